#pragma once

#include <string>
#include <vector>

namespace platform {

// What /proc tells about another process of the user.
class ProcessNames {
public:
    // The file name of the program process pid runs ("firefox-esr"); empty when unknown.
    static std::string Executable(int pid);
    // The process ids of the programs the user runs now, the calling process left out.
    static std::vector<int> UserProcesses();
};

} // namespace platform
