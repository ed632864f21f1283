#include "osconflib/HeadsetCard.h"

#include "hid/DeviceMatchTable.h"

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <string>

namespace osconf {

namespace {

// The kind the match table gives the HS6533 headset's row (the program's DeviceKind 7); the
// library stands below the program's device classes and keeps its own copy of the number.
constexpr uint16_t kHs6533Kind = 7;

const DeviceMatchEntry* HeadsetRow()
{
    for (const DeviceMatchEntry& row : DeviceMatchTable()) {
        if (row.kind == kHs6533Kind)
            return &row;
    }
    return nullptr;
}

// The card number of a "cardN" folder name, or -1.
int CardNumber(const std::string& name)
{
    if (name.rfind("card", 0) != 0 || name.size() == 4 || name.size() > 7)
        return -1;
    int number = 0;
    for (size_t i = 4; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

bool UsbIdMatches(const std::string& path, uint16_t vendorId, uint16_t productId)
{
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line))
        return false;
    unsigned vendor = 0;
    unsigned product = 0;
    char end = 0;
    return std::sscanf(line.c_str(), "%4x:%4x%c", &vendor, &product, &end) == 2 && vendor == vendorId &&
           product == productId;
}

} // namespace

uint16_t HeadsetCard::VendorId()
{
    const DeviceMatchEntry* row = HeadsetRow();
    return row ? row->vendorId : 0;
}

uint16_t HeadsetCard::ProductId()
{
    const DeviceMatchEntry* row = HeadsetRow();
    return row ? row->productId : 0;
}

int HeadsetCard::Find(const std::string& asoundFolder, uint16_t vendorId, uint16_t productId)
{
    DIR* folder = opendir(asoundFolder.c_str());
    if (!folder)
        return -1;
    int found = -1;
    while (const dirent* entry = readdir(folder)) {
        int card = CardNumber(entry->d_name);
        if (card >= 0 && (found < 0 || card < found) &&
            UsbIdMatches(asoundFolder + "/" + entry->d_name + "/usbid", vendorId, productId))
            found = card;
    }
    closedir(folder);
    return found;
}

} // namespace osconf
