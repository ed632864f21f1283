/*
 * Answers control requests from another process: list, get, set and profile. Readings come from
 * the mouse's stored profile and lighting settings. Changes go through the controls of the mouse's
 * device page: options selected, sliders moved, combos chosen, notifications sent. Handle splits
 * the words into a command and its rest and turns the resulting Outcome (a status plus a JSON
 * body) into a reply of styled JSON text. Each setting is a row of kSettings pairing a name with a
 * getter and a setter. Set checks the row's argument count, picks a mouse with TargetMouse, runs
 * the setter (empty text on success, an error text otherwise) and answers with a fresh reading.
 */
#include "app/CtlRequestHandler.h"

#include "app/CDeviceOptionUI.h"
#include "app/CMainWnd.h"
#include "app/CMpDevicePowerUI.h"
#include "app/ProfileCommands.h"
#include "device/DeviceKind.h"
#include "device/mouse/COrlithMouseDevice.h"
#include "panels/CLightControlUI.h"
#include "profile/JsonFile.h"
#include "profile/StringUtils.h"
#include "toolkit/ColorPaletteUI.h"
#include "toolkit/ComboUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/SliderUI.h"
#include "toolkit/UIParse.h"
#include "ui/CDeviceProfileUI.h"
#include "ui/LanguageText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

// Users count stages from 1 to kStages, and DpiStages lists at most this many entries.
constexpr int kStages = static_cast<int>(CMouseProfiledata::kMaxDpiStages);
// Only polling_rate_option_0 to polling_rate_option_4 are looked at; ReportRate shows option 0 for
// a stored code at or above this count.
constexpr int kReportRateOptions = 5;
// Index n is the word for Silent_Altitude_option_n; LiftOff reads a stored 1 as "high" and
// anything else as "low".
const char* const kLiftOffNames[] = {"low", "high"};
// sizeof counts the terminating null, so ModeName strips sizeof - 1 characters, the prefix's
// length.
const char kModeKeyPrefix[] = "light_mode_";

template <typename T>
T* As(CControlUI* control, const char* interface)
{
    // A null control gives null without asking for the interface, so a lookup that found nothing
    // falls straight through to the callers' own checks.
    return control ? static_cast<T*>(control->GetInterface(interface)) : nullptr;
}

std::string Indexed(const char* prefix, int index)
{
    // The page's rows are named prefix plus a 0-based number: Indexed("DPI_slider_", 2) is
    // "DPI_slider_2".
    return prefix + std::to_string(index);
}

// A whole decimal number and nothing else.
bool ParseNumber(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    // from_chars takes no sign '+' and no spaces, and requiring at == end refuses trailing text,
    // so "12", "-3" pass while "12x", " 12" and an overflowing number (result_out_of_range) fail;
    // empty text is refused on its own.
    return !text.empty() && error == std::errc() && at == end;
}

// The number a label starts with ("1000 Hz", "4 ms"); -1 without one.
int LeadingNumber(const std::string& text)
{
    int value = -1;
    // from_chars stops at the first non-digit, so "1000 Hz" gives 1000; with no leading digit it
    // leaves value untouched, which keeps the -1.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string Join(const std::vector<int>& values)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i)
        text += (i == 0 ? "" : i + 1 == values.size() ? " or " : ", ") + std::to_string(values[i]);
    return text;
}

// A stage number as users count them, 1 to 7, into the page's 0 to 6.
bool ParseStage(const std::string& text, int& stage, std::string& error)
{
    // "3" passes and becomes stage 2; "0", a number past kStages and "two" all fail with a message
    // naming the range.
    if (!ParseNumber(text, stage) || stage < 1 || stage > kStages) {
        error = text + " is not a stage number from 1 to " + std::to_string(kStages);
        return false;
    }
    --stage;
    return true;
}

// text is taken by value, so erasing the '#' leaves the caller's string as it was.
bool ParseColour(std::string text, uint32_t& rgb)
{
    if (!text.empty() && text[0] == '#')
        text.erase(0, 1);
    // Exactly six digits are needed: "#ff8000" gives 0xFF8000, while "f80" and "ff80001" are
    // refused.
    if (text.size() != 6)
        return false;
    // Base 16 accepts upper- and lower-case digits, and at must land on the sixth character, so
    // "ff80zz" fails.
    auto [at, error] = std::from_chars(text.data(), text.data() + 6, rgb, 16);
    return error == std::errc() && at == text.data() + 6;
}

std::string ColourText(int red, int green, int blue)
{
    char text[8];
    // Masking keeps each channel to two digits, so six digits plus the null fit the 8 bytes: 255,
    // 128, 0 becomes "ff8000".
    std::snprintf(text, sizeof text, "%02x%02x%02x", red & 0xFF, green & 0xFF, blue & 0xFF);
    return text;
}

// An entry of the light mode list as users name it: the mode's language key without
// "light_mode_", or a saved effect's own name (they follow the modes); empty past the list.
std::string ModeName(const LightNameLists& names, int item)
{
    // A negative item gives empty text, which LightMode turns into a number.
    if (item < 0)
        return {};
    if (item < names.ModeCount()) {
        const std::string& key = names.modeNames[static_cast<size_t>(item)];
        // rfind(prefix, 0) matches only at position 0: "light_mode_breath" becomes "breath", and a
        // key without the prefix is returned whole.
        return key.rfind(kModeKeyPrefix, 0) == 0 ? key.substr(sizeof kModeKeyPrefix - 1) : key;
    }
    // Saved effects are numbered after the modes: item ModeCount() + 1 is customNames[1].
    const size_t custom = static_cast<size_t>(item - names.ModeCount());
    return custom < names.customNames.size() ? names.customNames[custom] : std::string();
}

COrlithMouseDevice* AsMouse(COrlithUSBDevice* device)
{
    // Asks the device for its mouse interface; a null device gives null.
    return device ? static_cast<COrlithMouseDevice*>(device->GetInterface("OrlithMouseDevice")) : nullptr;
}

} // namespace

// A result starts as a success with an empty JSON object; Error puts the text under "error" with
// kCtlError unless a usage status is given.
struct CtlRequestHandler::Outcome {
    uint8_t status = platform::kCtlOk;
    Json::Value body{Json::objectValue};

    static Outcome Error(const std::string& text, uint8_t status = platform::kCtlError)
    {
        Outcome outcome;
        outcome.status = status;
        outcome.body["error"] = text;
        return outcome;
    }
};

// setArgs is the exact count of values Set requires after the name; get builds the reading stored
// under key; set returns empty text on success or a reason.
struct CtlRequestHandler::Setting {
    const char* name;
    const char* key; // the reading's member in replies
    size_t setArgs;
    Json::Value (*get)(CtlRequestHandler& self, COrlithMouseDevice& mouse);
    std::string (*set)(CtlRequestHandler& self, COrlithMouseDevice& mouse, const std::vector<std::string>& args);
};

using H = CtlRequestHandler;
using Args = std::vector<std::string>;

// A full get reads the rows in this order. "dpi-enabled" shares the key "dpi", so a get with no
// setting skips it and reads the stages once, and a set of either row answers with the whole stage
// list. The sleep setters use a[0] only, which Set's count check guarantees to exist.
const CtlRequestHandler::Setting CtlRequestHandler::kSettings[] = {
    {"dpi", "dpi", 2, [](H& h, COrlithMouseDevice& m) { return h.DpiStages(m); },
     [](H& h, COrlithMouseDevice& m, const Args& a) { return h.SetDpi(m, a); }},
    {"dpi-enabled", "dpi", 2, [](H& h, COrlithMouseDevice& m) { return h.DpiStages(m); },
     [](H& h, COrlithMouseDevice& m, const Args& a) { return h.SetDpiEnabled(m, a); }},
    {"stage", "stage", 1, [](H& h, COrlithMouseDevice& m) { return h.CurrentStage(m); },
     [](H& h, COrlithMouseDevice& m, const Args& a) { return h.SetStage(m, a); }},
    {"rate", "rate", 1, [](H& h, COrlithMouseDevice& m) { return h.ReportRate(m); },
     [](H& h, COrlithMouseDevice& m, const Args& a) { return h.SetReportRate(m, a); }},
    {"liftoff", "liftoff", 1, [](H& h, COrlithMouseDevice& m) { return h.LiftOff(m); },
     [](H& h, COrlithMouseDevice& m, const Args& a) { return h.SetLiftOff(m, a); }},
    {"debounce", "debounce", 1, [](H& h, COrlithMouseDevice& m) { return h.Debounce(m); },
     [](H& h, COrlithMouseDevice& m, const Args& a) { return h.SetDebounce(m, a); }},
    {"sleep", "sleep", 1, [](H& h, COrlithMouseDevice& m) { return h.SleepMinutes(m, MouseSystemSettings::DeviceSleep1); },
     [](H& h, COrlithMouseDevice& m, const Args& a) { return h.SetSleep(m, "device_sleep1_combo", a[0]); }},
    {"deep-sleep", "deep-sleep", 1,
     [](H& h, COrlithMouseDevice& m) { return h.SleepMinutes(m, MouseSystemSettings::DeviceSleep2); },
     [](H& h, COrlithMouseDevice& m, const Args& a) { return h.SetSleep(m, "device_sleep2_combo", a[0]); }},
    {"wireless-sleep", "wireless-sleep", 1,
     [](H& h, COrlithMouseDevice& m) { return h.SleepMinutes(m, MouseSystemSettings::BleSleep1); },
     [](H& h, COrlithMouseDevice& m, const Args& a) { return h.SetSleep(m, "ble_sleep1_combo", a[0]); }},
    {"wireless-deep-sleep", "wireless-deep-sleep", 1,
     [](H& h, COrlithMouseDevice& m) { return h.SleepMinutes(m, MouseSystemSettings::BleSleep2); },
     [](H& h, COrlithMouseDevice& m, const Args& a) { return h.SetSleep(m, "ble_sleep2_combo", a[0]); }},
    {"light-mode", "light-mode", 1, [](H& h, COrlithMouseDevice& m) { return h.LightMode(m); },
     [](H& h, COrlithMouseDevice& m, const Args& a) { return h.SetLightMode(m, a); }},
    {"light-colour", "light-colour", 1, [](H& h, COrlithMouseDevice& m) { return h.LightColour(m); },
     [](H& h, COrlithMouseDevice& m, const Args& a) { return h.SetLightColour(m, a); }},
};

platform::CtlReply CtlRequestHandler::Handle(const std::vector<std::string>& words)
{
    Outcome outcome;
    // With no words the command is empty text and falls through to the unknown-command error.
    const std::string command = words.empty() ? std::string() : words[0];
    // begin() + 1 is used only when there is a first word; for an empty list the range is end() to
    // end(), an empty rest.
    const std::vector<std::string> rest(words.empty() ? words.end() : words.begin() + 1, words.end());
    if (command == "list")
        outcome = rest.empty() ? List() : Outcome::Error("list takes no argument", platform::kCtlUsage);
    else if (command == "get")
        outcome = Get(rest);
    else if (command == "set")
        outcome = Set(rest);
    else if (command == "profile")
        outcome = Profile(rest);
    else
        outcome = Outcome::Error("unknown command \"" + command + "\"", platform::kCtlUsage);
    platform::CtlReply reply;
    reply.status = outcome.status;
    // Errors are sent as JSON as well, with their text under "error".
    reply.body = JsonFile::StyledText(outcome.body);
    return reply;
}

// ---- products

CtlRequestHandler::Outcome CtlRequestHandler::List()
{
    Outcome outcome;
    // products is made an array before the loop, so a window without devices still answers with an
    // empty list.
    Json::Value& products = outcome.body["products"] = Json::Value(Json::arrayValue);
    CDeviceList& devices = m_window.Devices();
    for (int i = 0; i < devices.TileCount(); ++i) {
        CDeviceOptionUI* tile = devices.TileAt(i);
        COrlithUSBDevice* device = tile ? tile->Device() : nullptr;
        // Tiles without a device or not shown as present are left out.
        if (!device || !tile->IsPresent())
            continue;
        Json::Value product;
        product["family"] = device->FamilyName();
        DeviceChannel& channel = device->Channel();
        const bool open = channel.IsOpen();
        const bool receiver = open && channel.IsReceiverMode();
        // A closed channel reads "none"; an open one reads "receiver" in receiver mode and "wired"
        // otherwise.
        product["connection"] = !open ? "none" : receiver ? "receiver" : "wired";
        // The version is taken from the receiver's device or the wired device to match the
        // connection; a closed channel gives 0.
        const int version =
            !open ? 0 : (receiver ? channel.ReceiverDevice() : channel.WiredDevice()).Attributes().versionNumber;
        char firmware[8];
        // A version of 0x0102 prints "0102"; a version of 0 gives a null firmware member.
        std::snprintf(firmware, sizeof firmware, "%04x", version);
        product["firmware"] = version ? Json::Value(firmware) : Json::Value();
        auto* power = dynamic_cast<CMpDevicePowerUI*>(device->PowerTile());
        // Battery and charging are null when the power tile is not a CMpDevicePowerUI or reports a
        // negative value.
        product["battery"] = power && power->Level() >= 0 ? Json::Value(power->Level()) : Json::Value();
        product["charging"] = power && power->ChargeState() >= 0 ? Json::Value(power->ChargeState()) : Json::Value();
        product["selected"] = device == m_window.SelectedDevice();
        const std::optional<DeviceAccessAdvice>& noAccess = tile->NoAccess();
        product["access"] = noAccess ? "refused" : "granted";
        // A refused product also carries the problem's id, the advice resolved into the window's
        // language and the command to run.
        if (noAccess) {
            product["access_problem"] = noAccess->id;
            product["advice"] = LanguageText::Resolve(&m_window.GetPaintManager(), noAccess->textKey);
            product["command"] = noAccess->command;
        }
        products.append(product);
    }
    return outcome;
}

// Prefers the selected device when it is a connected mouse; otherwise takes the first present,
// connected mouse tile in row order. A read returns it without touching the selection. A change
// selects that tile first and returns whatever the window then reports as selected; when that is
// no mouse, the loop tries the next tile. error is written only when nothing is found.
COrlithMouseDevice* CtlRequestHandler::TargetMouse(std::string& error, bool forChange)
{
    // A mouse the user may not open is shown, but there is nothing to read or change.
    if (COrlithMouseDevice* mouse = AsMouse(m_window.SelectedDevice()); mouse && mouse->IsConnected())
        return mouse;
    CDeviceList& devices = m_window.Devices();
    for (int i = 0; i < devices.TileCount(); ++i) {
        CDeviceOptionUI* tile = devices.TileAt(i);
        if (!tile || !tile->IsPresent() || !AsMouse(tile->Device()) || !tile->Device()->IsConnected())
            continue;
        if (!forChange)
            return AsMouse(tile->Device());
        // The page's controls report to the selected product only.
        tile->SetDeviceSelected(true);
        // SelectedDevice is asked again after the selection.
        if (COrlithMouseDevice* mouse = AsMouse(m_window.SelectedDevice()))
            return mouse;
    }
    error = "no mouse is connected";
    return nullptr;
}

CControlUI* CtlRequestHandler::Control(COrlithMouseDevice& mouse, const std::string& name)
{
    CPaintManagerUI* manager = mouse.GetManager();
    // The search runs only among the mouse's own controls, so two mice with equal control names do
    // not mix; there is no result without a manager.
    return manager ? manager->FindSubControlByName(&mouse, name.c_str()) : nullptr;
}

// ---- get and set

CtlRequestHandler::Outcome CtlRequestHandler::Get(const std::vector<std::string>& words)
{
    // "get dpi 3" and "get dpi-enabled 3" both give stage 3's entry.
    if (words.size() == 2 && (words[0] == "dpi" || words[0] == "dpi-enabled"))
        return GetStage(words[1]);
    if (words.size() > 1)
        return Outcome::Error("get takes one setting or none (dpi takes a stage too)", platform::kCtlUsage);
    std::string error;
    COrlithMouseDevice* mouse = TargetMouse(error, false);
    Outcome outcome;
    for (const Setting& setting : kSettings) {
        // With no setting named, each row whose name equals its key is read (every row but
        // dpi-enabled); with one, only that row.
        const bool asked = words.empty() ? std::string(setting.name) == setting.key : words[0] == setting.name;
        if (asked && mouse)
            outcome.body[setting.key] = setting.get(*this, *mouse);
        else if (asked)
            return Outcome::Error(error);
    }
    // An empty body means no row was asked. words[0] exists here: with no words the "dpi" row is
    // asked, and that either fills the body or returns early.
    if (outcome.body.empty())
        return Outcome::Error("unknown setting \"" + words[0] + "\"", platform::kCtlUsage);
    return outcome;
}

CtlRequestHandler::Outcome CtlRequestHandler::GetStage(const std::string& stageText)
{
    int stage = 0;
    std::string error;
    if (!ParseStage(stageText, stage, error))
        return Outcome::Error("dpi: " + error, platform::kCtlUsage);
    COrlithMouseDevice* mouse = TargetMouse(error, false);
    if (!mouse)
        return Outcome::Error(error);
    const Json::Value stages = DpiStages(*mouse);
    // The profile may list fewer stages than kStages, so a valid stage number can still be absent.
    if (stage >= static_cast<int>(stages.size()))
        return Outcome::Error("dpi: the mouse has no stage " + stageText);
    Outcome outcome;
    // A single stage comes back as an array of one entry, the same shape as the full list.
    outcome.body["dpi"].append(stages[static_cast<Json::ArrayIndex>(stage)]);
    return outcome;
}

CtlRequestHandler::Outcome CtlRequestHandler::Set(const std::vector<std::string>& words)
{
    for (const Setting& setting : kSettings) {
        // With no words no row matches, and the loop ends at the unknown-setting error with an
        // empty name.
        if (words.empty() || words[0] != setting.name)
            continue;
        const std::vector<std::string> args(words.begin() + 1, words.end());
        // The count is checked before TargetMouse runs, so a usage error changes no selection.
        if (args.size() != setting.setArgs)
            return Outcome::Error(std::string("set ") + setting.name + " takes " + std::to_string(setting.setArgs) +
                                      (setting.setArgs == 1 ? " value" : " values"),
                                  platform::kCtlUsage);
        std::string error;
        COrlithMouseDevice* mouse = TargetMouse(error, true);
        if (!mouse)
            return Outcome::Error(error);
        error = setting.set(*this, *mouse, args);
        if (!error.empty())
            return Outcome::Error(std::string(setting.name) + ": " + error);
        Outcome outcome;
        // The reply reads the setting again through the row's getter.
        outcome.body[setting.key] = setting.get(*this, *mouse);
        return outcome;
    }
    return Outcome::Error("unknown setting \"" + (words.empty() ? std::string() : words[0]) + "\"",
                          platform::kCtlUsage);
}

// ---- resolution stages

Json::Value CtlRequestHandler::DpiStages(COrlithMouseDevice& mouse)
{
    Json::Value stages(Json::arrayValue);
    // The DPI value comes from the stage's sensor index through the mouse's sensor; current
    // compares the 0-based active stage.
    const std::vector<DpiStage> list = mouse.Profile().GetDpiStages();
    const int current = mouse.Profile().GetActiveStage();
    // Stops at kStages even if the profile lists more stages.
    for (int i = 0; i < kStages && i < static_cast<int>(list.size()); ++i) {
        const DpiStage& stage = list[static_cast<size_t>(i)];
        Json::Value entry;
        entry["stage"] = i + 1;
        entry["value"] = mouse.Commands().Sensor().IndexToDpi(mouse.Commands().Sensor().StageIndex(stage));
        entry["enabled"] = stage.enabled != 0;
        entry["current"] = i == current;
        entry["colour"] = ColourText(stage.red, stage.green, stage.blue);
        stages.append(entry);
    }
    return stages;
}

Json::Value CtlRequestHandler::CurrentStage(COrlithMouseDevice& mouse)
{
    // The profile's 0-based active stage, reported as users count it.
    return mouse.Profile().GetActiveStage() + 1;
}

std::string CtlRequestHandler::SetDpi(COrlithMouseDevice& mouse, const std::vector<std::string>& args)
{
    int stage = 0, value = 0;
    std::string error;
    if (!ParseStage(args[0], stage, error))
        return error;
    // Stages are 0-based by now, so user stage 3 looks for "DPI_slider_2".
    auto* slider = As<CSliderUI>(Control(mouse, Indexed("DPI_slider_", stage)), "Slider");
    if (!slider)
        return "the page has no slider for stage " + args[0];
    const MouseSensor& sensor = mouse.Commands().Sensor();
    // Slider positions are sensor indices; the limits in DPI come from the slider's two ends.
    const int lowest = sensor.IndexToDpi(slider->GetMinValue());
    const int highest = sensor.IndexToDpi(slider->GetMaxValue());
    if (!ParseNumber(args[1], value) || value < lowest || value > highest)
        return args[1] + " is outside " + std::to_string(lowest) + " to " + std::to_string(highest) +
               " for this mouse's sensor";
    // The slider's positions are the values the sensor offers; a value between two is refused.
    int below = lowest, above = highest;
    // Each position is converted to DPI and compared exactly. With steps of 400, 800 and 1200,
    // asking for 1000 fails with the nearest 800 and 1200: below keeps the largest step under the
    // value, above the smallest over it, each starting at the range's end.
    for (int index = slider->GetMinValue(); index <= slider->GetMaxValue(); ++index) {
        const int at = sensor.IndexToDpi(index);
        if (at == value) {
            slider->SetValue(index);
            // The slider is moved, then "valuechanged" is sent from it through the mouse's
            // manager.
            mouse.GetManager()->SendNotify(slider, "valuechanged");
            return {};
        }
        if (at < value)
            below = std::max(below, at);
        else
            above = std::min(above, at);
    }
    return std::to_string(value) + " is not a step of this mouse's sensor; the nearest are " + std::to_string(below) +
           " and " + std::to_string(above);
}

std::string CtlRequestHandler::SetDpiEnabled(COrlithMouseDevice& mouse, const std::vector<std::string>& args)
{
    int stage = 0;
    std::string error;
    if (!ParseStage(args[0], stage, error))
        return error;
    // Only the exact words "on" and "off" are taken.
    if (args[1] != "on" && args[1] != "off")
        return args[1] + " is neither on nor off";
    auto* check = As<COptionUI>(Control(mouse, Indexed("DPI_enable_check_", stage)), "Option");
    if (!check)
        return "the page has no switch for stage " + args[0];
    const bool on = args[1] == "on";
    // Asking for the state a stage already has succeeds with nothing touched.
    if (check->IsSelected() == on)
        return {};
    // The page keeps the current stage and the last enabled one switched on.
    if (!check->IsEnabled())
        return "stage " + args[0] + " is the current stage or the last one enabled and stays on";
    check->Selected(on);
    return {};
}

std::string CtlRequestHandler::SetStage(COrlithMouseDevice& mouse, const std::vector<std::string>& args)
{
    int stage = 0;
    std::string error;
    if (!ParseStage(args[0], stage, error))
        return error;
    const std::vector<DpiStage> stages = mouse.Profile().GetDpiStages();
    // A stage missing from the profile or switched off is refused before the page's choice is
    // touched.
    if (stage >= static_cast<int>(stages.size()) || stages[static_cast<size_t>(stage)].enabled == 0)
        return "stage " + args[0] + " is switched off";
    auto* check = As<COptionUI>(Control(mouse, Indexed("DPI_select_check_", stage)), "Option");
    if (!check)
        return "the page has no choice for stage " + args[0];
    check->Selected(true);
    return {};
}

// ---- report rate, lift-off, debounce, sleep

Json::Value CtlRequestHandler::ReportRate(COrlithMouseDevice& mouse)
{
    // The stored code is the index of a rate option.
    const int code = mouse.Profile().GetMouseSystem().words[MouseSystemSettings::ReportRate];
    // A stored code without an option shows the first option, as on the page.
    CControlUI* option = Control(mouse, Indexed("polling_rate_option_", code < kReportRateOptions ? code : 0));
    // The rate is the label's leading number ("1000 Hz" gives 1000); null when the page lacks that
    // option.
    return option ? Json::Value(LeadingNumber(option->GetText())) : Json::Value();
}

std::string CtlRequestHandler::SetReportRate(COrlithMouseDevice& mouse, const std::vector<std::string>& args)
{
    int hertz = 0;
    std::vector<int> offered;
    // Text that is no number still walks every option, so the error can list what is offered.
    const bool number = ParseNumber(args[0], hertz);
    for (int n = 0; n < kReportRateOptions; ++n) {
        // A missing option is skipped, so offered lists only the page's options in index order.
        auto* option = As<COptionUI>(Control(mouse, Indexed("polling_rate_option_", n)), "Option");
        if (!option)
            continue;
        offered.push_back(LeadingNumber(option->GetText()));
        if (number && offered.back() == hertz) {
            option->Selected(true);
            return {};
        }
    }
    // For example "750 is not offered; choose 125, 250, 500 or 1000 Hz".
    return args[0] + " is not offered; choose " + Join(offered) + " Hz";
}

Json::Value CtlRequestHandler::LiftOff(COrlithMouseDevice& mouse)
{
    const int choice = mouse.Profile().GetMouseSystem().words[MouseSystemSettings::SilentAltitude];
    // Any stored value but 1, even one past the names, reads "low", so the index stays 0 or 1.
    return kLiftOffNames[choice == 1 ? 1 : 0];
}

std::string CtlRequestHandler::SetLiftOff(COrlithMouseDevice& mouse, const std::vector<std::string>& args)
{
    for (int n = 0; n < 2; ++n) {
        // Only the exact words in kLiftOffNames match; the index picks the option of the same
        // number.
        if (args[0] != kLiftOffNames[n])
            continue;
        auto* option = As<COptionUI>(Control(mouse, Indexed("Silent_Altitude_option_", n)), "Option");
        if (!option)
            return "the page has no lift-off choice";
        option->Selected(true);
        return {};
    }
    return args[0] + " is neither low nor high";
}

Json::Value CtlRequestHandler::Debounce(COrlithMouseDevice& mouse)
{
    auto* combo = As<CComboUI>(Control(mouse, "Anti_Shake_combo_timeSelect"), "Combo");
    // The stored word is the combo's item index; the answer is that row's leading number in
    // milliseconds, null without a combo or row.
    const int item = mouse.Profile().GetMouseSystem().words[MouseSystemSettings::KeyDebounceTime];
    CControlUI* row = combo ? combo->GetItemAt(item) : nullptr;
    return row ? Json::Value(LeadingNumber(row->GetText())) : Json::Value();
}

std::string CtlRequestHandler::SetDebounce(COrlithMouseDevice& mouse, const std::vector<std::string>& args)
{
    auto* combo = As<CComboUI>(Control(mouse, "Anti_Shake_combo_timeSelect"), "Combo");
    if (!combo)
        return "the page has no debounce choice";
    int milliseconds = 0;
    std::vector<int> offered;
    const bool number = ParseNumber(args[0], milliseconds);
    // Each row's label gives a millisecond count; the first row matching the asked number is
    // chosen.
    for (int i = 0; i < combo->GetCount(); ++i) {
        offered.push_back(LeadingNumber(combo->GetItemAt(i)->GetText()));
        if (number && offered.back() == milliseconds) {
            combo->SelectItem(i, false, true);
            return {};
        }
    }
    return args[0] + " is not offered; choose " + Join(offered) + " ms";
}

Json::Value CtlRequestHandler::SleepMinutes(COrlithMouseDevice& mouse, int word)
{
    // The stored word itself is the minute count; the row chooses which word.
    return mouse.Profile().GetMouseSystem().words[word];
}

std::string CtlRequestHandler::SetSleep(COrlithMouseDevice& mouse, const char* comboName, const std::string& minutes)
{
    auto* combo = As<CComboUI>(Control(mouse, comboName), "Combo");
    if (!combo)
        return "the page has no such sleep time";
    int wanted = 0;
    std::vector<int> offered;
    const bool number = ParseNumber(minutes, wanted);
    for (int i = 0; i < combo->GetCount(); ++i) {
        // Sleep rows carry their minutes in user data rather than in the label, unlike the
        // debounce rows.
        offered.push_back(LeadingNumber(combo->GetItemAt(i)->GetUserData()));
        if (number && offered.back() == wanted) {
            combo->SelectItem(i, false, true);
            return {};
        }
    }
    return minutes + " is not offered; choose " + Join(offered) + " minutes";
}

// ---- lighting

Json::Value CtlRequestHandler::LightMode(COrlithMouseDevice& mouse)
{
    // selectItem indexes the mode list and then the saved effects.
    const int mode = mouse.GetLightSettings().selectItem;
    const std::string name = ModeName(mouse.NameLists(), mode);
    // Without a name (a negative index or one past both lists) the raw index is answered.
    return name.empty() ? Json::Value(mode) : Json::Value(name);
}

std::string CtlRequestHandler::SetLightMode(COrlithMouseDevice& mouse, const std::vector<std::string>& args)
{
    auto* combo = As<CComboUI>(Control(mouse, "light_combo_modeSelect"), "Combo");
    if (!combo)
        return "the page has no light modes";
    std::vector<std::string> offered;
    // Rows hidden on this mouse's page and rows without a name are neither offered nor chosen;
    // names must match in case.
    for (int item = 0; item < combo->GetCount(); ++item) {
        const std::string name = ModeName(mouse.NameLists(), item);
        CControlUI* row = combo->GetItemAt(item);
        if (name.empty() || !row || !row->IsVisible())
            continue;
        offered.push_back(name);
        if (name == args[0]) {
            combo->SelectItem(item, false, true);
            return {};
        }
    }
    std::string list;
    for (const std::string& name : offered)
        list += (list.empty() ? "" : ", ") + name;
    return args[0] + " is not a light mode of this mouse; choose " + list;
}

Json::Value CtlRequestHandler::LightColour(COrlithMouseDevice& mouse)
{
    const LightInfo light = mouse.GetLightSettings();
    return ColourText(light.red, light.green, light.blue);
}

std::string CtlRequestHandler::SetLightColour(COrlithMouseDevice& mouse, const std::vector<std::string>& args)
{
    uint32_t rgb = 0;
    if (!ParseColour(args[0], rgb))
        return args[0] + " is no colour; write it as RRGGBB in hexadecimal";
    // The panel must be a CLightControlUI and the palette must exist; the group is checked only
    // when found.
    auto* panel = dynamic_cast<CLightControlUI*>(mouse.LightPanel());
    CControlUI* palette = Control(mouse, "deng_Color_Pallet");
    CControlUI* group = Control(mouse, "deng_color_layout");
    if (!panel || !palette)
        return "the page has no colour choice";
    // The page lets the colour be chosen only for modes that show one.
    if ((group && !group->IsEnabled()) || !palette->IsEnabled())
        return "the light mode " + LightMode(mouse).asString() + " takes no colour";
    // The top byte is set to 0xFF, so ff8000 becomes 0xFFFF8000; the palette then sends
    // "colorchanged" through the mouse's manager.
    panel->SetPaletteColour(0xFF000000u | rgb);
    mouse.GetManager()->SendNotify(palette, "colorchanged");
    return {};
}

// ---- profiles

Json::Value CtlRequestHandler::ProfileList(COrlithMouseDevice& mouse)
{
    Json::Value list(Json::arrayValue);
    // A mouse without a profile panel gives an empty list.
    CDeviceProfileUI* panel = ProfileCommands::PanelOf(&mouse);
    if (!panel)
        return list;
    const std::vector<std::string> names = panel->ProfileNames();
    for (size_t i = 0; i < names.size(); ++i) {
        Json::Value entry;
        // Indexes are 1-based, matching what select accepts as a number.
        entry["index"] = static_cast<int>(i) + 1;
        entry["name"] = names[i];
        entry["selected"] = static_cast<int>(i) == panel->CurrentIndex();
        list.append(entry);
    }
    return list;
}

std::string CtlRequestHandler::MessageText(const std::string& key)
{
    return LanguageText::Resolve(&m_window.GetPaintManager(), key);
}

std::string CtlRequestHandler::SelectProfile(CDeviceProfileUI& panel, COrlithMouseDevice& mouse,
                                             const std::string& which)
{
    const std::vector<std::string> names = panel.ProfileNames();
    int number = 0;
    // A number from 1 to the count picks by position first, so "2" means the second profile even
    // when another is named "2".
    int index = ParseNumber(which, number) && number >= 1 && number <= static_cast<int>(names.size()) ? number - 1 : -1;
    // Names differ without regard to case; an exact match goes first.
    for (size_t i = 0; index < 0 && i < names.size(); ++i) {
        if (names[i] == which)
            index = static_cast<int>(i);
    }
    // Among names differing only in case, the first in the list wins.
    for (size_t i = 0; index < 0 && i < names.size(); ++i) {
        if (EqualsNoCase(names[i], which))
            index = static_cast<int>(i);
    }
    if (index < 0)
        return "no profile \"" + which + "\"";
    // As the combo's settled selection does, without waiting for the combo's delay.
    panel.Select(index, false);
    long shown = 0;
    // Applies the chosen profile's file to the mouse and turns the result into a message key,
    // writing into shown the number the message needs.
    const std::string key = ProfileCommands::UploadNoticeKey(mouse.ApplyProfile(panel.CurrentProfilePath()),
                                                             mouse.MacroMemoryUnits(), false, shown);
    // An empty key is success.
    if (key.empty())
        return {};
    // "message_text_7" is resolved as plain text; any other key is formatted with shown.
    return key == "message_text_7" ? MessageText(key) : LanguageText::Format(&m_window.GetPaintManager(), key, shown);
}

CtlRequestHandler::Outcome CtlRequestHandler::Profile(const std::vector<std::string>& words)
{
    const std::string sub = words.empty() ? std::string() : words[0];
    // Accepted forms: "list" alone, "select", "export" or "import" with one argument, and "export
    // PATH" followed by kCtlForceWord.
    const bool takesArgument = sub == "select" || sub == "export" || sub == "import";
    // replace is true only in that last form, so "import PATH --force" is refused.
    const bool replace = sub == "export" && words.size() == 3 && words[2] == platform::kCtlForceWord;
    if (!(sub == "list" && words.size() == 1) && !(takesArgument && words.size() == 2) && !replace)
        return Outcome::Error("profile takes list, select NAME|N, export PATH [--force] or import PATH",
                              platform::kCtlUsage);
    std::string error;
    // Only list reads without selecting; the other forms may select a mouse tile first.
    COrlithMouseDevice* mouse = TargetMouse(error, sub != "list");
    CDeviceProfileUI* panel = mouse ? ProfileCommands::PanelOf(mouse) : nullptr;
    if (!panel)
        return Outcome::Error(mouse ? "the mouse page has no profiles" : error);
    // Paths come from another process whose folder may differ: only whole paths are taken.
    if ((sub == "export" || sub == "import") && (words[1].empty() || words[1][0] != '/'))
        return Outcome::Error("profile " + sub + ": the path must be absolute");
    // Select reports through its own text, so result stays kProfileDone for it.
    int result = kProfileDone;
    if (sub == "select") {
        error = SelectProfile(*panel, *mouse, words[1]);
        if (!error.empty())
            return Outcome::Error("profile select: " + error);
    } else if (sub == "export") {
        result = panel->Export(words[1], replace);
    } else if (sub == "import") {
        result = panel->Import(words[1]);
    }
    if (result != kProfileDone) {
        // An unmapped result gives "nothing was done"; kProfileTargetTaken adds a hint about the
        // force word.
        const std::string key = ProfileResultMessageKey(result);
        const std::string hint = result == kProfileTargetTaken ? " (--force replaces it)" : "";
        return Outcome::Error("profile " + sub + ": " + (key.empty() ? "nothing was done" : MessageText(key)) + hint);
    }
    Outcome outcome;
    // A successful command answers with the profile list as it stands afterward.
    outcome.body["profiles"] = ProfileList(*mouse);
    if (sub == "export")
        outcome.body["exported"] = words[1];
    if (sub == "import")
        outcome.body["imported"] = outcome.body["profiles"][outcome.body["profiles"].size() - 1]["name"];
    return outcome;
}
