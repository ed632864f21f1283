/*
 * Prefixes a local-time stamp to a message and appends the line to a log file; WriteLog supplies
 * the current time and default path, WriteLogLine takes both from the caller.
 */
#include "log/LogFile.h"

#include "platform/FileAccess.h"
#include "platform/Folders.h"

#include <cstdio>

std::string FormatLogTimestamp(const std::tm& t)
{
    char buffer[64];
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted; a usual stamp takes 20 of
    // the 64 bytes.
    std::snprintf(buffer, sizeof buffer, "%4d-%02d-%02d-%02d-%02d-%02d:", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return buffer;
}

std::string LogFilePath()
{
    return platform::Folders::UserDataFolder() + "/Vintor.log";
}

void WriteLogLine(const std::string& path, const std::string& message, const std::tm& localTime)
{
    // Never through a link, even one to another file of the user's: it is kept aside and replaced.
    std::string line = FormatLogTimestamp(localTime) + message + "\n";
    if (!platform::FileAccess::Append(path, line, kLogSizeLimit))
        std::fputs("unable to open log file\n", stderr);
}

void WriteLog(const std::string& message)
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    WriteLogLine(LogFilePath(), message, local);
}
