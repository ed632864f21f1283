/*
 * Turns free text into a display name. It drops control characters, and file-name characters when
 * the limits ask for that, then cuts the name to character and byte limits. It adds a "(k)" suffix
 * until the name differs, ignoring case, from every existing name. The work runs on wide
 * characters, and bytes are measured in UTF-8.
 */
#include "profile/NameRules.h"

#include "profile/StringUtils.h"

#include <cwctype>

namespace {

bool IsControlCharacter(wchar_t c)
{
    // C0 controls, DEL and the C1 controls, plus the Unicode line and paragraph separators.
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

// The longest front of text within limits, whole characters only.
std::wstring CutToLimits(const std::wstring& text, const NameRules::Limits& limits, size_t reservedBytes,
                         size_t reservedCharacters)
{
    std::wstring cut;
    size_t bytes = 0;
    for (wchar_t c : text) {
        // Each character is measured in UTF-8 so that maxBytes holds for the joined name.
        const size_t size = WideToUtf8(std::wstring(1, c)).size();
        // The reserved counts keep room for a suffix: maxCharacters 10 with "(2)" leaves at most
        // seven characters of base.
        if (cut.size() + 1 + reservedCharacters > limits.maxCharacters || bytes + size + reservedBytes > limits.maxBytes)
            break;
        cut += c;
        bytes += size;
    }
    return cut;
}

std::wstring TrimmedSpaces(const std::wstring& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::iswspace(static_cast<wint_t>(text[first])))
        ++first;
    while (last > first && std::iswspace(static_cast<wint_t>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

} // namespace

bool NameRules::EqualIgnoringCase(const std::string& a, const std::string& b)
{
    std::wstring wideA = Utf8ToWide(a);
    std::wstring wideB = Utf8ToWide(b);
    if (wideA.size() != wideB.size())
        return false;
    for (size_t i = 0; i < wideA.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(wideA[i])) != std::towlower(static_cast<wint_t>(wideB[i])))
            return false;
    }
    return true;
}

bool NameRules::IsTaken(const std::string& name, const std::vector<std::string>& names, int skip)
{
    for (size_t i = 0; i < names.size(); ++i) {
        // skip is an index to ignore, such as that of the entry being renamed, so its own name
        // does not count as taken.
        if (static_cast<int>(i) != skip && EqualIgnoringCase(name, names[i]))
            return true;
    }
    return false;
}

bool NameRules::HasForbiddenCharacter(const std::string& name)
{
    // The space is among these characters, so a name filtered for files also loses its spaces.
    return name.find_first_of("<>:\" /\\|?#%&*=") != std::string::npos;
}

std::string NameRules::NameFromText(const std::string& text, const std::vector<std::string>& names, const Limits& limits,
                                    const std::string& fallback)
{
    std::wstring kept;
    for (wchar_t c : Utf8ToWide(text)) {
        const bool fileCharacter = c < 0x80 && HasForbiddenCharacter(std::string(1, static_cast<char>(c)));
        if (!IsControlCharacter(c) && !(limits.forbidsFileCharacters && fileCharacter))
            kept += c;
    }
    // Trimmed before cutting so leading spaces use up no room, and again after because a cut can
    // end on a space.
    std::wstring base = TrimmedSpaces(CutToLimits(TrimmedSpaces(kept), limits, 0, 0));
    if (base.empty() || IsBlankName(WideToUtf8(base)))
        base = Utf8ToWide(fallback);
    std::string name = WideToUtf8(base);
    // With "Red" taken and firstCopyNumber 2 the name becomes "Red(2)", then "Red(3)"; each round
    // cuts the base again to leave room for the suffix.
    for (int k = limits.firstCopyNumber; IsTaken(name, names); ++k) {
        const std::string suffix = "(" + std::to_string(k) + ")";
        name = WideToUtf8(CutToLimits(base, limits, suffix.size(), suffix.size())) + suffix;
    }
    return name;
}
