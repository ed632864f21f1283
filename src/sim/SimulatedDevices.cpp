/*
 * Owns every simulated product on one bus, and Product maps the names used by tests and the
 * environment to the product behind each one. The mouse and keyboard each bring one firmware
 * shared by cable and receiver; the pad and headset are single products built here. The
 * user-action methods write straight into a firmware's profile region or power status and then
 * send a notice. InstallFromEnvironment wires up a flash file, the plug and deny lists, and the
 * bus as HID backend from environment variables.
 */
#include "sim/SimulatedDevices.h"

#include <algorithm>
#include <cstdio>

#include "platform/Folders.h"

#include <cstdlib>
#include <sstream>

SimulatedDevices::SimulatedDevices(std::shared_ptr<SimHidBus> bus)
    : m_bus(std::move(bus)), m_mouse(m_bus), m_keyboard(m_bus)
{
    SimProductSpec pad;
    pad.productId = kPadProductId;
    pad.commandCollection = 4;
    m_pad = SimProduct::Create(m_bus, pad, std::make_shared<SimFirmware>(SimFirmware::MousePadLayout()));

    SimProductSpec headset;
    headset.vendorId = kHeadsetVendorId;
    headset.productId = kHeadsetProductId;
    headset.commandInterface = 3;
    headset.commandCollection = 0;
    // The headset's only interface is its command interface 3 with a single collection, so its
    // notices travel on that interface too.
    headset.notificationInterface = false;
    headset.lightReports = true;
    m_headset = SimProduct::Create(m_bus, headset, std::make_shared<SimFirmware>(SimFirmware::HeadsetLayout()));
}

SimulatedDevices::~SimulatedDevices()
{
    // Saves only when KeepFlashIn was called.
    if (m_flash)
        m_flash->Save();
}

SimFlashFile::LoadResult SimulatedDevices::KeepFlashIn(const std::string& path)
{
    m_flash = std::make_shared<SimFlashFile>(path);
    // Only the four wired or single products are registered: each receiver shares its cable's
    // firmware, so its memory is kept through that entry.
    for (const char* name : {"mouse", "pad", "headset", "keyboard"})
        m_flash->Add(name, Product(name)->SharedFirmware());
    // Loads after every firmware is registered, so each saved section can find its firmware.
    return m_flash->Load();
}

SimProduct* SimulatedDevices::Product(const std::string& name)
{
    if (name == "mouse")
        return &m_mouse.Wired();
    if (name == "receiver")
        return &m_mouse.Receiver();
    if (name == "pad")
        return m_pad.get();
    if (name == "headset")
        return m_headset.get();
    if (name == "keyboard")
        return &m_keyboard.Wired();
    if (name == "keyboard-receiver")
        return &m_keyboard.Receiver();
    // Unknown names give null; every caller checks it, except those that pass only the fixed names
    // above.
    return nullptr;
}

void SimulatedDevices::ClearRecords()
{
    m_mouse.Firmware().ClearRequests();
    m_keyboard.Firmware().ClearRequests();
    for (SimProduct* product : {&m_mouse.Wired(), &m_mouse.Receiver(), m_pad.get(), m_headset.get(), &m_keyboard.Wired(),
                                &m_keyboard.Receiver()}) {
        product->Firmware().ClearRequests();
        product->ClearLightReports();
    }
}

bool SimulatedDevices::Plug(const std::string& name)
{
    SimProduct* product = Product(name);
    // An unknown name returns false without plugging anything.
    return product && product->Plug();
}

bool SimulatedDevices::Unplug(const std::string& name)
{
    SimProduct* product = Product(name);
    // A product that is not plugged returns false rather than being unplugged again.
    if (!product || !product->IsPlugged())
        return false;
    product->Unplug();
    return true;
}

bool SimulatedDevices::IsPlugged(const std::string& name)
{
    SimProduct* product = Product(name);
    return product && product->IsPlugged();
}

bool SimulatedDevices::PressDpiButton(const std::string& name)
{
    if (name != "mouse" && name != "receiver")
        return false;
    m_mouse.PressDpiButton();
    return true;
}

bool SimulatedDevices::SetBattery(const std::string& text)
{
    const size_t colon = text.find(':');
    int level = -1, charge = 0;
    // sscanf returns the number of fields read: "mouse:80" sets only the level and leaves charge
    // 0, while "mouse:x" reads none and fails. Both values must fit 0..255.
    if (colon == std::string::npos || std::sscanf(text.c_str() + colon + 1, "%d:%d", &level, &charge) < 1 || level < 0 ||
        level > 255 || charge < 0 || charge > 255)
        return false;
    const std::string name = text.substr(0, colon);
    // The receiver names pick the same firmware as their cable, since the two share it.
    SimFirmware* firmware = name == "mouse" || name == "receiver"                 ? &m_mouse.Firmware()
                            : name == "keyboard" || name == "keyboard-receiver" ? &m_keyboard.Firmware()
                                                                                 : nullptr;
    if (!firmware)
        return false;
    std::vector<uint8_t> status = firmware->PowerStatus();
    // Grows the status to at least two bytes and keeps any bytes past them unchanged.
    status.resize(std::max<size_t>(status.size(), 2));
    status[0] = static_cast<uint8_t>(level);
    status[1] = static_cast<uint8_t>(charge);
    firmware->SetPowerStatus(status);
    return true;
}

bool SimulatedDevices::Press(const std::string& name)
{
    if (name == "mouse" || name == "receiver") {
        m_mouse.PressKey();
        return true;
    }
    if (name == "keyboard" || name == "keyboard-receiver") {
        m_keyboard.PressKey();
        return true;
    }
    if (name != "pad")
        return false;
    // The pad's button steps through its own effects (wave ... zone ripple, off), skipping the
    // custom slot, in the record of its active profile.
    constexpr size_t kRecordStride = 25;
    constexpr uint8_t kCustomMode = 5;
    constexpr uint8_t kModes = 9;
    SimFirmware& firmware = m_pad->Firmware();
    const std::vector<uint8_t> region = firmware.ProfileRegion();
    // Byte 0 is used as the profile without masking: profile 2 puts the mode at byte 51. A mode
    // byte past the region returns false.
    const size_t modeByte = region[0] * kRecordStride + 1;
    if (modeByte >= region.size())
        return false;
    // Modes wrap from 8 to 0, and mode 4 goes to 6 because 5 is skipped.
    uint8_t mode = static_cast<uint8_t>((region[modeByte] + 1) % kModes);
    if (mode == kCustomMode)
        ++mode;
    firmware.WriteProfileRegion(modeByte, {mode});
    m_pad->SendNotice(SimMouse::kNoticeResync);
    return true;
}

bool SimulatedDevices::SetEffect(const std::string& name, int mode, int speed)
{
    // Records: the mouse's at profile x 128, the pad's at profile x 25; byte 1 the mode, byte 3
    // the speed turned round (4 - speed).
    const bool mouse = name == "mouse" || name == "receiver";
    if (!mouse && name != "pad")
        return false;
    SimFirmware& firmware = mouse ? m_mouse.Firmware() : m_pad->Firmware();
    const size_t stride = mouse ? 128 : 25;
    const std::vector<uint8_t> region = firmware.ProfileRegion();
    // For mouse profile 1 the mode goes to byte 129 and the speed to 131; the check needs byte
    // record + 3 inside the region.
    const size_t record = (region[0] & 0x0F) * stride;
    if (record + 4 > region.size() || speed < 0 || speed > 4 || mode < 0 || mode > 0xFF)
        return false;
    firmware.WriteProfileRegion(record + 1, {static_cast<uint8_t>(mode)});
    // Speed 4 writes 0 and speed 0 writes 4.
    firmware.WriteProfileRegion(record + 3, {static_cast<uint8_t>(4 - speed)});
    if (mouse)
        m_mouse.SendNotice(SimMouse::kNoticeResync);
    else
        m_pad->SendNotice(SimMouse::kNoticeResync);
    return true;
}

namespace {

// each(entry) for every entry of a comma-separated list; false when some call was.
template <typename Each>
bool ForEachListed(const std::string& list, Each each)
{
    std::istringstream entries(list);
    std::string entry;
    bool all = true;
    while (std::getline(entries, entry, ',')) {
        if (!entry.empty())
            all = each(entry) && all;
    }
    return all;
}

} // namespace

bool SimulatedDevices::PlugList(const std::string& list)
{
    return ForEachListed(list, [this](const std::string& name) {
        // An unknown name makes the result false while the others still plug; a name already
        // plugged still counts as success.
        if (!Product(name))
            return false;
        Plug(name);
        return true;
    });
}

bool SimulatedDevices::SetAccess(const std::string& name, SimAccess access)
{
    SimProduct* product = Product(name);
    if (!product)
        return false;
    product->SetAccess(access);
    return true;
}

bool SimulatedDevices::DenyList(const std::string& list)
{
    return ForEachListed(list, [this](const std::string& entry) {
        const size_t colon = entry.find(':');
        // The name is the text before the first colon; any suffix other than "seat" is ignored, so
        // "pad:x" refuses access as plain "pad" does.
        const bool offSeat = colon != std::string::npos && entry.substr(colon + 1) == "seat";
        return SetAccess(entry.substr(0, colon), offSeat ? SimAccess::RefusedOffSeat : SimAccess::Refused);
    });
}

void SimulatedDevices::SetLatencyMs(int milliseconds)
{
    // The receivers share these four firmwares, so they get the same latency.
    for (const char* name : {"mouse", "pad", "headset", "keyboard"})
        Product(name)->Firmware().SetLatencyMs(milliseconds);
}

std::vector<DeviceMatchEntry> SimulatedDevices::MatchTable()
{
    constexpr uint16_t kWiredKeyboard = 1;
    constexpr uint16_t kReceiverKeyboard = 9;
    std::vector<DeviceMatchEntry> table = DeviceMatchTable();
    for (DeviceMatchEntry& row : table) {
        if (row.kind == kWiredKeyboard)
            row.productId = kKeyboardProductId;
        else if (row.kind == kReceiverKeyboard)
            row.productId = kKeyboardReceiverProductId;
    }
    return table;
}

std::shared_ptr<SimulatedDevices> SimulatedDevices::InstallFromEnvironment()
{
    const char* list = std::getenv("QV742_SIM");
    // An unset or empty variable returns null and leaves the current backend in place.
    if (!list || !*list)
        return nullptr;
    auto devices = std::make_shared<SimulatedDevices>();
    // The flash is loaded before plugging, so products appear with their kept memory rather than
    // the factory's.
    devices->KeepFlashIn(platform::Folders::UserStateFolder() + "/" + kFlashFileName);
    devices->PlugList(list);
    if (const char* denied = std::getenv("QV742_SIM_DENY"))
        devices->DenyList(denied);
    // The bus becomes the backend only after the plugs and refusals are in place.
    HidBackend::SetCurrent(devices->Bus());
    return devices;
}
