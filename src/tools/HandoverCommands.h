#pragma once

#include <string>
#include <vector>

// qv742-msg playing the other side of the lighting hand-over: the program that takes the lights
// ("takeover", "giveback"), a game sending its events ("game NAME CODE MODE") and the tool window
// that asks the program to describe itself ("worktool", waiting up to timeoutMs, < 0: 2000).
// The exit code, or -1 when command is none of these.
int RunHandoverCommand(const std::string& command, const std::vector<std::string>& arguments, long timeoutMs);
