/*
 * Reads a HID report descriptor, either from a hidraw device through the kernel's ioctls or from a
 * regular file, and parses it with ParseReportDescriptor. Describe turns each top-level collection
 * into JSON: usage page, usage, a name when the table knows one, report ids and report sizes per
 * type. Text renders that JSON for people and reads only the members Describe writes.
 */
#include "tools/DescriptorReport.h"

#include "hid/ReportDescriptor.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Indexed by the same report type number that indexes reportByteLength, so the order here is the
// order of those lengths.
const char* const kReportTypeNames[kHidReportTypeCount] = {"input", "output", "feature"};

struct UsageName {
    uint16_t page;
    uint16_t usage; // 0: the page itself
    const char* name;
};
constexpr UsageName kUsageNames[] = {
    {0x01, 0, "Generic Desktop"}, {0x01, 0x01, "Pointer"},        {0x01, 0x02, "Mouse"},
    {0x01, 0x04, "Joystick"},     {0x01, 0x05, "Game Pad"},       {0x01, 0x06, "Keyboard"},
    {0x01, 0x07, "Keypad"},       {0x01, 0x80, "System Control"}, {0x07, 0, "Keyboard/Keypad"},
    {0x08, 0, "LED"},             {0x0C, 0, "Consumer"},          {0x0C, 0x01, "Consumer Control"},
};

// A usage on a vendor page from 0xFF00 up has no name, except the page itself. A pair absent from
// kUsageNames gives an empty name, which Text then leaves out.
std::string UsageText(uint16_t page, uint16_t usage)
{
    if (page >= 0xFF00)
        return usage == 0 ? "Vendor-defined" : "";
    for (const UsageName& entry : kUsageNames) {
        if (entry.page == page && entry.usage == usage)
            return entry.name;
    }
    return "";
}

std::string Hex(int value)
{
    // After masking to 16 bits, the widest result, "0xFFFF", takes six characters and the
    // terminator, so eight bytes suffice; 12 gives "0x000C".
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFF);
    return text;
}

bool ReadHidraw(int fd, std::vector<uint8_t>& bytes, std::string& error)
{
    int size = 0;
    // This ioctl fails on a character device that is not hidraw, which is how such devices are
    // told apart.
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0) {
        error = std::string("not a hidraw node (") + std::strerror(errno) + ")";
        return false;
    }
    hidraw_report_descriptor descriptor {};
    descriptor.size = static_cast<uint32_t>(size);
    // The reported size must fit descriptor.value, whose capacity is HID_MAX_DESCRIPTOR_SIZE,
    // before the kernel is asked to fill it; only that many bytes are copied out.
    if (size < 0 || size > HID_MAX_DESCRIPTOR_SIZE || ::ioctl(fd, HIDIOCGRDESC, &descriptor) < 0) {
        error = std::string("the kernel gave no descriptor (") + std::strerror(errno) + ")";
        return false;
    }
    bytes.assign(descriptor.value, descriptor.value + size);
    return true;
}

bool ReadFile(int fd, std::vector<uint8_t>& bytes, std::string& error)
{
    // sysfs reports a size that is not the content's: read until the end.
    uint8_t buffer[kMaxReportDescriptorSize + 1];
    size_t total = 0;
    for (;;) {
        ssize_t got = ::read(fd, buffer + total, sizeof buffer - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (got == 0)
            break;
        total += static_cast<size_t>(got);
        if (total == sizeof buffer) {
            error = "longer than " + std::to_string(kMaxReportDescriptorSize) + " bytes, no report descriptor";
            return false;
        }
    }
    bytes.assign(buffer, buffer + total);
    return true;
}

} // namespace

bool DescriptorReport::Read(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    // O_NONBLOCK keeps open from waiting on a FIFO, which fstat then turns away.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat status {};
    bool done = false;
    // Character devices take the hidraw path and regular files the plain read. The descriptor is
    // closed on every path once open has succeeded.
    if (::fstat(fd, &status) != 0)
        error = std::strerror(errno);
    else if (S_ISCHR(status.st_mode))
        done = ReadHidraw(fd, bytes, error);
    else if (S_ISREG(status.st_mode))
        done = ReadFile(fd, bytes, error);
    else
        error = "neither a hidraw node nor a file";
    ::close(fd);
    return done;
}

Json::Value DescriptorReport::Describe(const std::vector<uint8_t>& bytes, std::string& error)
{
    ReportDescriptor descriptor;
    // Empty input, a parse failure and a descriptor without top-level collections all give a null
    // value, which RunDescriptor tests for.
    if (bytes.empty() || !ParseReportDescriptor(bytes.data(), bytes.size(), descriptor) ||
        descriptor.collections.empty()) {
        error = "not a report descriptor that the parser accepts";
        return Json::Value();
    }
    Json::Value report;
    report["size"] = static_cast<int>(bytes.size());
    report["numberedReports"] = descriptor.usesReportIds;
    Json::Value& collections = report["collections"] = Json::Value(Json::arrayValue);
    for (const HidTopCollection& top : descriptor.collections) {
        Json::Value collection;
        collection["usagePage"] = top.usagePage;
        collection["usage"] = top.usage;
        collection["name"] = UsageText(top.usagePage, top.usage);
        Json::Value& ids = collection["reportIds"] = Json::Value(Json::arrayValue);
        for (uint8_t id : top.reportIds)
            ids.append(id);
        Json::Value& lengths = collection["reportBytes"];
        for (int type = 0; type < kHidReportTypeCount; ++type)
            lengths[kReportTypeNames[type]] = top.reportByteLength[type];
        collections.append(collection);
    }
    return report;
}

std::string DescriptorReport::Text(const Json::Value& report)
{
    std::string text = std::to_string(report["size"].asInt()) + " bytes, " +
                       (report["numberedReports"].asBool() ? "numbered reports" : "one unnumbered report") + "\n";
    int number = 0;
    for (const Json::Value& collection : report["collections"]) {
        const int page = collection["usagePage"].asInt();
        const int usage = collection["usage"].asInt();
        std::string pageName = UsageText(static_cast<uint16_t>(page), 0);
        std::string name = collection["name"].asString();
        // Gives, for example, "collection 1: usage page 0x0001 (Generic Desktop), usage 0x0002
        // (Mouse)". The usage name is dropped when it equals the page name, as for a vendor
        // collection with usage 0.
        text += "collection " + std::to_string(++number) + ": usage page " + Hex(page) +
                (pageName.empty() ? "" : " (" + pageName + ")") + ", usage " + Hex(usage) +
                (name.empty() || name == pageName ? "" : " (" + name + ")") + "\n  report ids:";
        for (const Json::Value& id : collection["reportIds"])
            text += " " + std::to_string(id.asInt());
        text += "\n  report bytes:";
        for (const char* type : kReportTypeNames) {
            const int bytes = collection["reportBytes"][type].asInt();
            text += std::string(" ") + type + " " + (bytes ? std::to_string(bytes) : "none");
        }
        text += "\n";
    }
    return text;
}
