/*
 * Implements the device base. It opens the command channel on a slot's path and runs two
 * notification interfaces, wired and receiver, each read by its own worker thread. A lighting
 * thread steps a LightEngine and copies its frames into a per-light colour vector, which the UI
 * thread paints into the page's light spots. Reader threads post to the main window instead of
 * touching timers, so tile timers are armed on the UI thread. The engine is guarded by
 * m_engineLock and the per-light colours by m_lightLock, and m_lightSerial counts colour changes
 * so the preview repaints only when something moved. SetCounts creates the engine and must come
 * before StartLighting, which does nothing without one.
 */
#include "device/COrlithUSBDevice.h"

#include "device/DeviceKind.h"
#include "device/DeviceMessages.h"
#include "panels/LightPanelView.h"
#include "platform/DebugOutput.h"
#include "platform/Folders.h"
#include "profile/CBasicProfiledata.h"
#include "profile/OfferedValues.h"
#include "profile/ProfileLibrary.h"
#include "toolkit/ContainerUI.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/TabLayoutUI.h"
#include "toolkit/custom/DeviceKeyButtonUI.h"

#include <chrono>
#include <cstring>
#include <thread>

// One per path. open records whether the last HID open succeeded (IsNotificationOpen reads it),
// and thread runs RunNotificationReader.
struct COrlithUSBDevice::NotificationReader {
    explicit NotificationReader(const char* name) : thread(name) {}
    platform::WorkerThread thread;
    bool open = false;
};

namespace {

// How long a reader gets to exit after the abort; on timeout the interface is closed anyway after
// a debug line.
constexpr int kReaderStopMs = 500;
constexpr int kFailedReadPauseMs = 50;
constexpr int kLightingStopMs = 1000;
constexpr int kNoticeKeyPress = 0x0403;
// With the default m_linkRetryPauseMs of 50, a switch to the receiver waits at most 25 × 50 = 1250
// ms for the link.
constexpr int kLinkRetries = 25;

// rfind from position 0 matches only at the start: "light_12" with "light_" gives 0, so true;
// "xlight_1" gives npos.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Calls visit for every control below root, depth first.
template <typename Visit>
void ForEachControl(CControlUI* root, const Visit& visit)
{
    // A control without the "Container" interface ends the recursion; each child is visited before
    // its own descendants.
    auto* container = static_cast<CContainerUI*>(root->GetInterface("Container"));
    if (!container)
        return;
    for (int i = 0; i < container->GetCount(); ++i) {
        CControlUI* child = container->GetItemAt(i);
        visit(child);
        ForEachControl(child, visit);
    }
}

// atoi reads the digits after the prefix: "key_7" with 4 gives 7, while "key_x" gives 0 and so
// maps to index 0.
int IndexAfter(const std::string& name, size_t prefixLength)
{
    return std::atoi(name.c_str() + prefixLength);
}

} // namespace

// The readers live on the heap so NotificationReader can stay defined in this file only.
COrlithUSBDevice::COrlithUSBDevice()
    : m_wiredReader(std::make_unique<NotificationReader>("wired notices")),
      m_receiverReader(std::make_unique<NotificationReader>("receiver notices"))
{
}

// The lighting thread stops first, then both readers, and the command interfaces close last.
COrlithUSBDevice::~COrlithUSBDevice()
{
    StopLighting();
    CloseNotificationInterface(false);
    CloseNotificationInterface(true);
    DetachCommandInterface();
}

void* COrlithUSBDevice::GetInterface(std::string_view name)
{
    if (name == "OrlithUSBDevice")
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

// Negative counts become 0. The engine is replaced under its lock and given the current settings
// and audio record; m_engineSerial takes the new engine's frame serial, so StepLighting copies
// only frames made after this. Every light is reset to full white and the serial grows, so the
// next preview paint redraws.
void COrlithUSBDevice::SetCounts(int keyCount, int lightCount)
{
    m_keyCount = keyCount < 0 ? 0 : keyCount;
    m_lightCount = lightCount < 0 ? 0 : lightCount;
    {
        std::lock_guard engineGuard(m_engineLock);
        m_engine = CreateLightEngine(m_lightCount);
        m_engine->SetSettings(m_lightSettings);
        m_engine->SetAudioLight(m_audioLight);
        m_engineSerial = m_engine->FrameSerial();
    }
    std::lock_guard guard(m_lightLock);
    m_lightColours.assign(static_cast<size_t>(m_lightCount), lighting::kWhiteFull);
    ++m_lightSerial;
}

// The base engine runs on the mode table from SetLightModeTable; products with effects of their
// own override this.
std::unique_ptr<LightEngine> COrlithUSBDevice::CreateLightEngine(int lightCount)
{
    return std::make_unique<LightEngine>(m_lightModeTable, lightCount);
}

// The pause is stored only when there is a power tile; otherwise the previous value stays.
void COrlithUSBDevice::SetPowerTile(bool hasPowerTile, int powerQueryPause, PowerView* powerTile)
{
    m_hasPowerTile = hasPowerTile;
    if (hasPowerTile)
        m_powerQueryPause = powerQueryPause;
    m_powerTile = powerTile;
}

void COrlithUSBDevice::SetTile(CControlUI* tile, int tileIndex)
{
    m_tile = tile;
    m_tileIndex = tileIndex;
}

// An already-open channel returns true without reading slot, so identity and sub kind keep the
// values from the first attach. The open runs under IoLock so no other channel I/O interleaves
// with it; the mode is set to 2 for receiver slots and 1 for wired ones.
bool COrlithUSBDevice::AttachCommandInterface(const DeviceSlot& slot)
{
    if (m_channel.IsOpen())
        return true;
    bool receiver = IsReceiverKind(slot.kind);
    bool opened;
    {
        std::lock_guard guard(m_channel.IoLock());
        HidDevice& device = receiver ? m_channel.ReceiverDevice() : m_channel.WiredDevice();
        opened = device.Open(slot.path, true, true, true, false);
    }
    if (!opened)
        return false;
    m_channel.SetOpen(true);
    m_channel.SetMode(receiver ? 2 : 1);
    m_identity.path = slot.path;
    m_identity.present = 1;
    m_subKind = slot.role;
    ArmTileTimer(kTimerConnect, 500);
    WakeLighting();
    return true;
}

// Both paths are closed and the open flag cleared under one lock before the reopen, so no I/O runs
// on a half-switched channel; afterwards the open flag equals the open's result.
bool COrlithUSBDevice::SwitchCommandPath(const DeviceSlot& slot, bool toReceiver)
{
    bool opened;
    {
        std::lock_guard guard(m_channel.IoLock());
        m_channel.SetOpen(false);
        m_channel.WiredDevice().Close();
        m_channel.ReceiverDevice().Close();
        HidDevice& device = toReceiver ? m_channel.ReceiverDevice() : m_channel.WiredDevice();
        opened = device.Open(slot.path, true, true, true, false);
        m_channel.SetMode(toReceiver ? 2 : 1);
        m_channel.SetOpen(opened);
    }
    if (!opened)
        return false;
    // Receiver path: with a power tile, the link is tested up to kLinkRetries times, and the power
    // status is read whether or not the link came. Then come the keep-alive timer, config mode and
    // the link-watch timer.
    if (toReceiver) {
        if (m_hasPowerTile) {
            for (int attempt = 0; attempt < kLinkRetries && !m_channel.IsLinked(); ++attempt) {
                platform::DebugOutput("获取2.4G模式失败");
                std::this_thread::sleep_for(std::chrono::milliseconds(m_linkRetryPauseMs));
            }
            ReadPowerStatus();
        }
        ArmTileTimer(kTimerKeepAlive, 50);
        m_channel.EnterConfigMode();
        ArmTileTimer(kTimerLinkWatch, 2000);
    } else {
        // Wired path: the connect timer is armed and the main window is told synchronously to show
        // this tile.
        ArmTileTimer(kTimerConnect, 500);
        SendToWindow(kMsgTileVisible, static_cast<WPARAM>(m_tileIndex), 1);
        if (m_hasPowerTile)
            ReadPowerStatus();
    }
    return true;
}

void COrlithUSBDevice::DetachCommandInterface()
{
    // The flag is cleared before the lock, so the woken lighting thread finds the channel closed
    // and sleeps until a later wake.
    m_channel.SetOpen(false);
    WakeLighting(); // it goes to sleep until the product is back
    std::lock_guard guard(m_channel.IoLock());
    m_channel.WiredDevice().Close();
    m_channel.ReceiverDevice().Close();
}

COrlithUSBDevice::NotificationReader& COrlithUSBDevice::Reader(bool receiver)
{
    return receiver ? *m_receiverReader : *m_wiredReader;
}

// Any running reader is closed first, so two threads never read one device. The receiver uses the
// notify channel's SpareLock and the wired path its IoLock, so the two paths don't block each
// other. The thread starts only after a successful open.
bool COrlithUSBDevice::OpenNotificationInterface(const DeviceSlot& slot, bool receiver)
{
    CloseNotificationInterface(receiver);
    NotificationReader& reader = Reader(receiver);
    {
        std::lock_guard guard(receiver ? m_notifyChannel.SpareLock() : m_notifyChannel.IoLock());
        HidDevice& device = receiver ? m_notifyChannel.ReceiverDevice() : m_notifyChannel.WiredDevice();
        device.Close();
        reader.open = device.Open(slot.path, true, true, true, false);
    }
    if (!reader.open)
        return false;
    reader.thread.Start([this, receiver](platform::Event& stop) { RunNotificationReader(receiver, stop); });
    return true;
}

// Also called for a path that was never opened; the destructor calls it for both.
void COrlithUSBDevice::CloseNotificationInterface(bool receiver)
{
    NotificationReader& reader = Reader(receiver);
    HidDevice& device = receiver ? m_notifyChannel.ReceiverDevice() : m_notifyChannel.WiredDevice();
    // Stop first, then release a waiting read, so the reader sees the stop when it wakes.
    reader.thread.RequestStop();
    device.SignalAbort();
    // Stop waits up to kReaderStopMs; after a timeout the lock is still taken and the device
    // closed.
    if (!reader.thread.Stop(kReaderStopMs))
        platform::DebugOutput("线程退出：：对象处于非激发状态，超时");
    std::lock_guard guard(receiver ? m_notifyChannel.SpareLock() : m_notifyChannel.IoLock());
    reader.open = false;
    device.Close();
}

bool COrlithUSBDevice::IsNotificationOpen(bool receiver) const
{
    return receiver ? m_receiverReader->open : m_wiredReader->open;
}

// Runs on the reader thread. After a successful read, Wait(0) only checks for the stop and the
// next read starts at once; after a failed read each turn waits kFailedReadPauseMs.
void COrlithUSBDevice::RunNotificationReader(bool receiver, platform::Event& stop)
{
    HidDevice& device = receiver ? m_notifyChannel.ReceiverDevice() : m_notifyChannel.WiredDevice();
    bool failed = false;
    // A working read blocks until a report or the abort comes; a failing one (the product has
    // gone and the scan has not closed the interface yet) is retried after a pause, not in a spin.
    while (!stop.Wait(failed ? kFailedReadPauseMs : 0)) {
        size_t received = 0;
        failed = !device.ReadInputReport(device.InputReportBuffer(), device.InputReportLength(), received, kHidInfinite);
        if (failed)
            continue;
        device.ParseInputReport(device.InputReportBuffer(), received);
        platform::DebugOutput("接收到自动添加设备的同步信息要求  TEST");
        HandleNotice(receiver, device.InputReportBuffer(), received);
    }
    platform::DebugOutput("MS 设备同步线程设定退出");
}

// On the reader thread. exchange clears m_awaitingLink, so only the first receiver report after
// SetAwaitingLink(true) arms the connect timer, even when that report is shorter than 3 bytes.
void COrlithUSBDevice::HandleNotice(bool receiver, const uint8_t* report, size_t length)
{
    const bool backInRange = receiver && m_awaitingLink.exchange(false);
    if (backInRange)
        ArmTileTimerFromAnyThread(kTimerConnect);
    if (length < 3)
        return;
    // Byte 0 is the report id; bytes 1 and 2 carry the notice code, low byte first.
    int code = report[1] | (report[2] << 8);
    // The read on the way back in range covers what a re-read would.
    if (backInRange && IsResyncNotice(code))
        return;
    // A resync notice arms the reload timer through the main window, since this thread must not
    // touch timers.
    if (IsResyncNotice(code)) {
        platform::DebugOutput("接收到自动添加设备的同步信息要求");
        ArmTileTimerFromAnyThread(kTimerReload);
        return;
    }
    if (code == kNoticeKeyPress) {
        // A mouse on cable and receiver at once reports each press on both paths: the path the
        // channel uses counts, so the receiver alone also drives the key effects.
        if (receiver == m_channel.IsReceiverMode())
            OnKeyPressNotice();
        return;
    }
    // Remaining codes above 0x0401 go to the product. Lower codes, such as 0x0400, are dropped, as
    // is any code the product's IsResyncNotice claims.
    if (code > 0x0401)
        OnDeviceNotice(code, report, length);
}

// The base ignores notices; overrides run on the reader thread.
void COrlithUSBDevice::OnDeviceNotice(int code, const uint8_t* report, size_t length)
{
    (void)code;
    (void)report;
    (void)length;
}

// The panel is filled and shown before the spots are bound. Both vectors are sized to the counts
// and start null, and the selection panel is the first control in depth-first order with the
// "SelectPanel" interface. "key_N" controls need the DeviceKeyButton interface, while "light_N"
// controls are taken as they are and set to full white. Indices out of range are ignored, and for
// a repeated index the later control wins.
void COrlithUSBDevice::BindPageControls()
{
    FillLightPanel();
    ShowLightPanel();
    m_keyButtons.assign(static_cast<size_t>(m_keyCount), nullptr);
    m_lightControls.assign(static_cast<size_t>(m_lightCount), nullptr);
    // The page's picture of the product is its selection panel, whatever its name.
    CControlUI* panel = nullptr;
    ForEachControl(this, [&panel](CControlUI* control) {
        if (!panel && control->GetInterface("SelectPanel"))
            panel = control;
    });
    if (!panel)
        return;
    ForEachControl(panel, [this](CControlUI* control) {
        const CDuiString name = control->GetName();
        if (StartsWith(name, "key_") && control->GetInterface("DeviceKeyButton")) {
            int index = IndexAfter(name, 4);
            if (index >= 0 && index < m_keyCount)
                m_keyButtons[static_cast<size_t>(index)] = control;
        } else if (StartsWith(name, "light_")) {
            int index = IndexAfter(name, 6);
            if (index >= 0 && index < m_lightCount) {
                m_lightControls[static_cast<size_t>(index)] = control;
                SetLightColour(index, lighting::kWhiteFull);
            }
        }
    });
}

// Defaults come from the program folder's default_light.json and custom effects from the device
// folder, both for the family light index.
void COrlithUSBDevice::LoadNameLists()
{
    m_nameLists.LoadDefaults(platform::Folders::ProgramFolder() + "/DefaultData/default_light.json", m_familyLightIndex);
    m_nameLists.LoadCustomEffects(m_deviceFolder, m_familyLightIndex);
}

// The names are reloaded first so the item count is current.
bool COrlithUSBDevice::HoldProfileToOffer(CBasicProfiledata& profile, OfferedValues offer)
{
    LoadNameLists();
    // The mode is an item of the light table: a mode, then the custom effects.
    const int modes = m_nameLists.ModeCount();
    // Example: 6 modes and 3 custom effects give 9 items; with 0 modes the count is 0 whatever the
    // custom effects are.
    const int items = modes == 0 ? 0 : modes + static_cast<int>(m_nameLists.customNames.size());
    profile.AddLightOffer(offer, items);
    return profile.HoldToOffer(offer);
}

// The lookup is cached once found; a page without a panel is searched again on every call.
LightPanelView* COrlithUSBDevice::LightPanel()
{
    if (!m_lightPanel) {
        ForEachControl(this, [this](CControlUI* control) {
            if (!m_lightPanel && control->GetName() == LightPanelView::kItemName)
                m_lightPanel = static_cast<LightPanelView*>(control->GetInterface(LightPanelView::kInterface));
        });
    }
    return m_lightPanel;
}

// The panel reads into m_audioLight itself, so the stored record changes as a side effect.
AudioLightInfo COrlithUSBDevice::GetAudioLightColour(bool takeColour)
{
    if (LightPanelView* panel = LightPanel())
        panel->ReadAudioLightInfo(takeColour, m_audioLight);
    return m_audioLight;
}

void COrlithUSBDevice::FillLightPanel()
{
    LightPanelView* panel = LightPanel();
    if (!panel)
        return;
    // Every family's sliders run from 0 to 4.
    constexpr int kSliderMaximum = 4;
    panel->SetDeviceKind(m_kind);
    LoadNameLists();
    panel->FillModeList(m_nameLists.modeNames, m_nameLists.visible, kSliderMaximum, kSliderMaximum);
    panel->FillCustomEffects(m_nameLists.customNames);
}

void COrlithUSBDevice::ShowLightPanel()
{
    LightPanelView* panel = LightPanel();
    if (!panel)
        return;
    LoadNameLists();
    panel->ShowLightInfo(GetLightSettings());
}

// m_customFramesMissing is set by WithEngine. The panel is called only when the state differs from
// what was last shown; without a panel the shown flag stays, so the hint is tried again later.
void COrlithUSBDevice::ShowCustomFramesHint()
{
    const bool missing = m_customFramesMissing;
    if (missing == m_customFramesHintShown)
        return;
    if (LightPanelView* panel = LightPanel()) {
        panel->ShowCustomFramesHint(missing);
        m_customFramesHintShown = missing;
    }
}

// The serial check runs under the lock and returns false without touching any control when nothing
// changed. The serial is recorded before painting, so a change made during the paint triggers
// another one.
bool COrlithUSBDevice::PaintLightPreview()
{
    ShowCustomFramesHint();
    {
        std::lock_guard guard(m_lightLock);
        if (m_lightSerial == m_paintedSerial)
            return false;
        m_paintedSerial = m_lightSerial;
    }
    bool changed = false;
    for (int i = 0; i < static_cast<int>(m_lightControls.size()); ++i) {
        auto* light = m_lightControls[static_cast<size_t>(i)]
                          ? static_cast<CDeviceKeyButtonUI*>(m_lightControls[static_cast<size_t>(i)]->GetInterface("DeviceKeyButton"))
                          : nullptr;
        if (!light)
            continue;
        const uint32_t value = PreviewLightValue(i);
        const lighting::Rgb rgb = lighting::LightColourOf(value);
        // Packs 0x00RRGGBB: red 0x12, green 0x34, blue 0x56 give 0x123456.
        const DWORD colour = static_cast<DWORD>(rgb.red) << 16 | static_cast<DWORD>(rgb.green) << 8 | rgb.blue;
        const int level = lighting::LightLevelOf(value);
        // The spot counts as on only when its level is above 0.
        if (light->GetLightColour() == colour && light->GetLightLevel() == level && light->IsLightOn() == (level > 0))
            continue; // unchanged: nothing to repaint
        light->SetKeyLight(colour, level, level > 0);
        light->Invalidate();
        changed = true;
    }
    return changed;
}

// The requested type is stored before the remap and before the manager check, so GetFunctionPanel
// returns it even when no tabs change.
void COrlithUSBDevice::ShowFunctionPanel(int type)
{
    m_functionPanel = type;
    CPaintManagerUI* manager = GetManager();
    if (!manager)
        return;
    auto* functions = static_cast<CTabLayoutUI*>(manager->FindSubControlByName(this, "device_function_switch"));
    auto* keyFunctions = static_cast<CTabLayoutUI*>(manager->FindSubControlByName(this, "device_key_function_switch"));
    auto select = [](CTabLayoutUI* tabs, int index) {
        if (tabs)
            tabs->SelectItem(index);
    };
    bool mouseOrKeyboard = WiredKindOf(m_kind) == kDeviceMouse || WiredKindOf(m_kind) == kDeviceKeyboard;
    // Type 4 selects tab 3 only for mice and keyboards; other kinds get the type-7 tabs.
    if (type == 4 && !mouseOrKeyboard)
        type = 7;
    switch (type) {
    case 2:
    case 6:
        select(functions, 0);
        select(keyFunctions, 1);
        break;
    case 3:
    case 8:
        select(functions, 1);
        break;
    case 4:
        select(functions, 3);
        break;
    case 7:
        select(functions, 0);
        select(keyFunctions, 2);
        break;
    case 5:
        select(functions, 2);
        break;
    case 9:
        select(functions, 4);
        break;
    default:
        select(functions, 0);
        select(keyFunctions, 0);
        break;
    }
}

// Growing the serial makes the next PaintLightPreview pass its early exit and compare every spot.
void COrlithUSBDevice::RepaintLightPreview()
{
    std::lock_guard guard(m_lightLock);
    ++m_lightSerial;
}

void COrlithUSBDevice::SetLightColour(int index, uint32_t value)
{
    std::lock_guard guard(m_lightLock);
    if (index < 0 || index >= static_cast<int>(m_lightColours.size()))
        return;
    uint32_t& light = m_lightColours[static_cast<size_t>(index)];
    // The serial grows only on a real change, so writing the same value again causes no repaint.
    if (light != value) {
        light = value;
        ++m_lightSerial;
    }
}

LightInfo COrlithUSBDevice::GetLightSettings() const
{
    return m_lightSettings;
}

void COrlithUSBDevice::SetLightSettings(const LightInfo& settings)
{
    m_lightSettings = settings;
}

// The base keeps no profile, so only the stored settings go to the engine; before SetCounts there
// is no engine and nothing happens.
void COrlithUSBDevice::LoadLightState()
{
    if (!m_engine)
        return;
    const LightInfo settings = m_lightSettings;
    WithEngine([&settings](LightEngine& engine) { engine.SetSettings(settings); });
}

std::string COrlithUSBDevice::OpenFamilyProfiles(ProfileLibrary& library, CBasicProfiledata& profile, const char* family)
{
    // The family name given to the page wins over family, and the device folder wins over the
    // family folder.
    const std::string name = m_familyName.empty() ? std::string(family) : m_familyName;
    library.SetKind(m_kind);
    library.SetFolders(m_deviceFolder.empty() ? ProfileLibrary::FamilyFolder(name) : m_deviceFolder,
                       ProfileLibrary::DefaultProfilePathFor(name));
    library.Init();
    const std::string selected = library.CurrentProfilePath();
    profile.SetDefaultProfilePath(ProfileLibrary::DefaultProfilePathFor(name));
    profile.SetLightConfigPath(library.LightConfigPath());
    // An empty current path from the library falls back to the default profile path just given to
    // profile.
    return selected.empty() ? profile.GetDefaultProfilePath() : selected;
}

uint64_t COrlithUSBDevice::SteadyNowMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Without an engine, or with the thread disabled, nothing starts; repeated calls only wake the
// running thread.
void COrlithUSBDevice::StartLighting()
{
    if (!m_engine || !m_lightingThreadEnabled)
        return;
    if (!m_lightingThread.IsRunning())
        m_lightingThread.Start([this](platform::Event& stop) { RunLighting(stop); });
    WakeLighting();
}

void COrlithUSBDevice::StopLighting()
{
    // The stop is requested before the wake, so the woken thread sees it at its loop test.
    m_lightingThread.RequestStop();
    WakeLighting();
    if (!m_lightingThread.Stop(kLightingStopMs))
        platform::DebugOutput("线程退出：：对象处于非激发状态，超时");
}

bool COrlithUSBDevice::LightingActive() const
{
    // Active means an open channel, not paused (unless RunsWhileHidden), and not handed to the
    // sync thread.
    return IsConnected() && (!m_lightingPaused || RunsWhileHidden()) && !m_synchronised;
}

void COrlithUSBDevice::RunLighting(platform::Event& stop)
{
    // Sleeps until the next step is due; while the product is away, the window hidden or the
    // sync thread in charge, until something wakes it. Once the preview samples the effect at
    // each frame, the steps between frames are run by the sample and the thread only answers
    // new settings and input at once.
    while (!stop.IsSet()) {
        const int wait = LightingActive() ? StepLighting(SteadyNowMs()) : LightEngine::kNoWake;
        const bool sleeps = wait == LightEngine::kNoWake || m_previewSamples;
        // The wake event is auto-reset, so each wake ends one wait; settings changes, pauses and
        // detaches all re-run this test.
        m_lightingWake.Wait(sleeps ? platform::Event::kInfinite : wait);
    }
    platform::DebugOutput(m_lightingStopText);
}

// Called from the lighting thread and, through SampleLighting, from the UI thread. SetLightColour
// takes m_lightLock while m_engineLock is held, so any code holding both must take them in this
// order.
int COrlithUSBDevice::StepLighting(uint64_t nowMs)
{
    std::lock_guard engineGuard(m_engineLock);
    if (!m_engine)
        return LightEngine::kNoWake;
    const int wait = m_engine->Advance(nowMs);
    // A frame is copied only when the engine made a new one and no sync is in charge; only lights
    // whose value changed grow the serial.
    if (m_engine->FrameSerial() != m_engineSerial && !m_synchronised) {
        m_engineSerial = m_engine->FrameSerial();
        const std::vector<uint32_t>& lights = m_engine->Lights();
        for (size_t i = 0; i < lights.size(); ++i)
            SetLightColour(static_cast<int>(i), lights[i]);
    }
    return wait;
}

int COrlithUSBDevice::SampleLighting()
{
    // Effects driven by hand (no thread) keep the clock their driver gives them.
    if (!m_lightingThreadEnabled)
        return LightEngine::kNoWake;
    // Once set, this flag makes the lighting thread wait until woken instead of until the next
    // step.
    m_previewSamples = true;
    return LightingActive() ? StepLighting(SteadyNowMs()) : LightEngine::kNoWake;
}

void COrlithUSBDevice::SetLightingPaused(bool paused)
{
    m_lightingPaused = paused;
    WakeLighting();
}

void COrlithUSBDevice::SetSynchronised(bool synchronised)
{
    // Repeated values are ignored, so the main window is told only of real changes.
    if (m_synchronised == synchronised)
        return;
    m_synchronised = synchronised;
    if (m_hMainWnd)
        ::PostMessage(m_hMainWnd, kMsgSynchroChanged, 0, reinterpret_cast<LPARAM>(this));
    if (!synchronised) {
        // The own effect repaints every light at its next step.
        std::lock_guard engineGuard(m_engineLock);
        if (m_engine)
            m_engine->SetSettings(m_lightSettings);
        // ~0ull marks the copied frame as stale, so the restored effect's next frame is copied
        // over the synchronised colours.
        m_engineSerial = ~0ull;
    }
    WakeLighting();
}

void COrlithUSBDevice::OnKeyPressNotice()
{
    // The null check runs before WithEngine, which dereferences the engine under the lock and
    // wakes the thread.
    if (m_engine)
        WithEngine([](LightEngine& engine) { engine.OnKeyPress(); });
}

void COrlithUSBDevice::OnKeyEvent(uint32_t code, int event)
{
    if (m_engine)
        WithEngine([code, event](LightEngine& engine) { engine.OnKeyEvent(code, event); });
}

void COrlithUSBDevice::SetAudioLightColour(const AudioLightInfo& record)
{
    // Stored before the engine and panel calls, so GetAudioLightColour returns it even without a
    // panel.
    m_audioLight = record;
    if (m_engine)
        WithEngine([&record](LightEngine& engine) { engine.SetAudioLight(record); });
    if (LightPanelView* panel = LightPanel())
        panel->ShowAudioLightInfo(record);
}

// The audio modes step on their own clock, so a delivery does not wake the thread.
void COrlithUSBDevice::OnAudioLevels(const int32_t* levels, int count)
{
    // Takes the engine lock only; the thread is not woken.
    std::lock_guard guard(m_engineLock);
    if (m_engine)
        m_engine->OnAudioLevels(levels, count);
}

void COrlithUSBDevice::OnAudioValues(const int32_t* values, int count)
{
    std::lock_guard guard(m_engineLock);
    if (m_engine)
        m_engine->OnAudioValues(values, count);
}

uint32_t COrlithUSBDevice::GetLightColour(int index) const
{
    std::lock_guard guard(m_lightLock);
    if (index < 0 || index >= static_cast<int>(m_lightColours.size()))
        return 0;
    return m_lightColours[static_cast<size_t>(index)];
}

LRESULT COrlithUSBDevice::SendToWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    // SendMessage blocks until the main window has handled the message; without a window the
    // result is 0.
    return m_hMainWnd ? ::SendMessage(m_hMainWnd, message, wParam, lParam) : 0;
}

void COrlithUSBDevice::ArmTileTimerFromAnyThread(UINT timerId)
{
    // Posting keeps reader threads from blocking on the UI; the timer id goes in wParam and this
    // device in lParam.
    if (m_hMainWnd)
        ::PostMessage(m_hMainWnd, kMsgArmTileTimer, timerId, reinterpret_cast<LPARAM>(this));
}

void COrlithUSBDevice::ArmTileTimer(UINT timerId, UINT elapseMs)
{
    // Without a tile, or a tile not yet attached to a manager, nothing is armed.
    CPaintManagerUI* manager = m_tile ? m_tile->GetManager() : nullptr;
    if (manager)
        manager->SetTimer(m_tile, timerId, elapseMs);
}
