#pragma once

#include <string>
#include <vector>

// The rules that user-given names of profiles and macros follow.
class NameRules {
public:
    // The longest profile name, in bytes of the system's narrow encoding (UTF-8 here).
    static constexpr size_t kMaxProfileNameBytes = 16;
    // The longest macro name, in characters: what the macro name field takes.
    static constexpr size_t kMaxMacroNameCharacters = 24;

    // What a typed name of a kind may hold.
    struct Limits {
        size_t maxBytes;            // UTF-8 bytes
        size_t maxCharacters;       // code points
        bool forbidsFileCharacters; // none of HasForbiddenCharacter's characters
        int firstCopyNumber;        // "(k)" appended to a taken name counts from this k
    };
    static constexpr Limits kProfileNames {kMaxProfileNameBytes, kMaxProfileNameBytes, true, 1};
    static constexpr Limits kMacroNames {kMaxMacroNameCharacters * 4, kMaxMacroNameCharacters, false, 2};

    // True when a and b are the same text without regard to letter case.
    static bool EqualIgnoringCase(const std::string& a, const std::string& b);
    // True when name equals, without regard to case, any of names other than position skip.
    static bool IsTaken(const std::string& name, const std::vector<std::string>& names, int skip = -1);
    // True when name holds a character a profile name may not hold: < > : " space / \ | ? # % & * =
    static bool HasForbiddenCharacter(const std::string& name);
    // A name made from text that did not come from the user's typing (a file's name): control
    // characters and the characters limits forbid are left out, the rest is cut to the limits,
    // fallback stands in for a blank result, and a name taken in names gets "(k)", all of it
    // within the limits, so that it passes every rule a typed name passes.
    static std::string NameFromText(const std::string& text, const std::vector<std::string>& names,
                                    const Limits& limits, const std::string& fallback);
};
