#pragma once

#include <string>
#include <vector>

namespace platform {

// What /proc tells about another process of the user.
class ProcessNames {
public:
    // The file name of the program process pid runs ("firefox-esr"), also after the file was
    // replaced on disk; empty when unknown or run from memory (memfd).
    static std::string Executable(int pid);
    // The process ids of the programs the user runs now, the calling process left out.
    static std::vector<int> UserProcesses();
};

} // namespace platform
