#pragma once

#include <string>
#include <string_view>

namespace platform {

// Whole-file reads and log appends that never block on a device node or a pipe, and that never
// reach one of the user's files through a symbolic link: a link put in its place, inside the
// user's folders or out of them, is treated as a file that cannot be used.
class FileAccess {
public:
    enum class ReadStatus {
        Missing,    // nothing at the path
        Read,       // bytes holds the whole file
        Unreadable, // there, but no regular file, larger than allowed, unreadable, a link where a
                    // user's file belongs, or changed while being read
    };

    enum class Links {
        // The program's own data and files the user picked; a path in the user's folders
        // (Folders::IsInUserFolders) is still never read through a link.
        FollowOutsideUserFolders,
        Refused, // the user's files: a link in the file's place is unreadable
    };

    // Reads the whole regular file at path, of at most maxBytes.
    static ReadStatus ReadWhole(const std::string& path, long maxBytes, Links links, std::string& bytes);

    // Appends text to the file at path, creating it; a file already larger than restartAbove is
    // emptied first. A link in the file's place is kept aside and replaced by a new file rather
    // than written through. False when the file could not be opened.
    static bool Append(const std::string& path, std::string_view text, long restartAbove);
};

} // namespace platform
