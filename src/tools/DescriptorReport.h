#pragma once

// "qv742-ctl descriptor PATH": a HID report descriptor as our parser reads it, from a hidraw
// node (asked of the kernel) or from a file holding the raw bytes, such as a device's
// report_descriptor file in sysfs.

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

class DescriptorReport {
public:
    // The descriptor's bytes; false with error set when the path cannot be read as one.
    static bool Read(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
    // What the parser makes of bytes: size, whether reports are numbered, and per top-level
    // collection its usage page and usage, report ids and report byte lengths. Null with error
    // set when the parser refuses the bytes.
    static Json::Value Describe(const std::vector<uint8_t>& bytes, std::string& error);
    // Describe's result for people.
    static std::string Text(const Json::Value& report);
};
