#pragma once

#include <string>

namespace platform {

// What /proc tells about another process of the user.
class ProcessNames {
public:
    // The file name of the program process pid runs ("firefox-esr"); empty when unknown.
    static std::string Executable(int pid);
};

} // namespace platform
