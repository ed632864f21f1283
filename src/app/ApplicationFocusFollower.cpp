/*
 * Follows the application that has the focus and switches each device's profile to the one linked
 * to it. Start gives the focus watcher a callback that only posts each report to the message
 * queue, so OnFocusReported runs there. OnFocusReported hands the report to m_switcher, which
 * returns a delay; Arm turns that delay into a settle timer, and OnTimer asks m_switcher again.
 * The family methods count, read and select profiles over the devices that have a profile panel,
 * in device-list order. RunningApplications builds the list of applications that can be linked.
 */
#include "app/ApplicationFocusFollower.h"

#include "app/CDeviceList.h"
#include "app/ProfileCommands.h"
#include "device/COrlithUSBDevice.h"
#include "platform/CDeviceHook.h"
#include "platform/DebugOutput.h"
#include "platform/DesktopEntries.h"
#include "platform/FocusWatcherFactory.h"
#include "platform/IconLookup.h"
#include "platform/ProcessNames.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/UIHost.h"
#include "ui/CDeviceProfileUI.h"

#include <unistd.h>

#include <chrono>
#include <set>

namespace {

// The one timer id this object uses; OnTimer kills it before arming again.
constexpr UINT kSettleTimer = 1;
// The icon size looked for: the list's 20-pixel icons, sharp up to 150 % scaling.
constexpr int kIconPixels = 32;

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

const std::vector<std::string>& ApplicationFocusFollower::OwnIdentifiers()
{
    static const std::vector<std::string> ids {"qv742-core", "org.qv742.Core"};
    return ids;
}

// m_self holds a pointer to this object. Posted tasks keep only a weak_ptr to it, so a task that
// runs after destruction finds it expired and does nothing.
ApplicationFocusFollower::ApplicationFocusFollower(CDeviceList& devices, platform::CDeviceHook& hook)
    : m_devices(devices), m_hook(hook), m_switcher(*this, static_cast<int>(::getpid()), OwnIdentifiers()),
      m_self(std::make_shared<ApplicationFocusFollower*>(this))
{
}

ApplicationFocusFollower::~ApplicationFocusFollower()
{
    Stop();
}

// Calling Start again while a watcher runs returns true without starting a second one. It returns
// false when the factory gives no watcher.
bool ApplicationFocusFollower::Start()
{
    if (m_watcher)
        return true;
    std::weak_ptr<ApplicationFocusFollower*> self = m_self;
    m_watcher = platform::FocusWatcherFactory::Start([self](const platform::FocusedApplication& app) {
        CMessageQueue::Instance().PostTask([self, app] {
            if (auto follower = self.lock())
                (*follower)->OnFocusReported(app);
        });
    });
    return m_watcher != nullptr;
}

// Also kills every timer of this object, so no OnTimer arrives after Stop or after destruction.
void ApplicationFocusFollower::Stop()
{
    if (m_watcher)
        m_watcher->Stop();
    m_watcher.reset();
    CMessageQueue::Instance().KillTimers(this);
}

std::string ApplicationFocusFollower::BackendName() const
{
    return m_watcher ? m_watcher->Name() : "";
}

std::vector<ListedApplication> ApplicationFocusFollower::RunningApplications() const
{
    platform::DesktopEntries entries;
    entries.Load();
    const std::string theme = IconThemeName();
    std::vector<ListedApplication> apps;
    std::set<std::string> seen;
    // The key is the appId, or the executable when there is none. The ":" entries in seen mark
    // executables that already have a window. For example, a window with appId "bar.App" and
    // executable "bar" inserts ":bar", so the process entry for "bar" that comes later (with no
    // appId) is skipped.
    auto add = [&](const platform::FocusedApplication& app) {
        const std::string key = app.appId.empty() ? app.executable : app.appId;
        // A program's windows stand for its process; different windows of one program (a
        // launcher's games, a browser's web apps) are different applications.
        const bool windowShown = app.appId.empty() && seen.count(":" + app.executable);
        if (key.empty() || windowShown || m_switcher.IsOwn(app) || !seen.insert(key).second)
            return;
        if (!app.executable.empty())
            seen.insert(":" + app.executable);
        ListedApplication listed {key, app.title, "", app.executable};
        if (const platform::DesktopEntry* entry = entries.Match(app)) {
            listed.name = entry->name.empty() ? listed.name : entry->name;
            listed.icon = platform::IconLookup::Find(entry->icon, theme, kIconPixels);
        }
        apps.push_back(std::move(listed));
    };
    // Windows come before processes so that the ":" markers are in place before the processes are
    // added.
    if (m_watcher) {
        for (const platform::FocusedApplication& app : m_watcher->KnownWindows())
            add(app);
    }
    for (int pid : platform::ProcessNames::UserProcesses()) {
        platform::FocusedApplication app;
        app.pid = pid;
        app.executable = platform::ProcessNames::Executable(pid);
        add(app);
    }
    return apps;
}

void ApplicationFocusFollower::OnFocusReported(const platform::FocusedApplication& app)
{
    // onFocus sees every report, even those that lead to no switch.
    if (onFocus)
        onFocus(app);
    Arm(m_switcher.OnFocus(app, NowMs()));
}

void ApplicationFocusFollower::OnTimer()
{
    CMessageQueue::Instance().KillTimer(this, kSettleTimer);
    Arm(m_switcher.OnTimer(NowMs()));
}

void ApplicationFocusFollower::Arm(int delayMs)
{
    // A negative delay means m_switcher wants no timer.
    if (delayMs >= 0)
        CMessageQueue::Instance().SetTimer(this, kSettleTimer, static_cast<UINT>(delayMs), [this] { OnTimer(); });
}

// Rebuilt on each call from the device list, so a family index means the position among the
// devices that have a panel at that moment.
std::vector<COrlithUSBDevice*> ApplicationFocusFollower::Pages() const
{
    std::vector<COrlithUSBDevice*> pages;
    for (COrlithUSBDevice* device : m_devices.AllDevices()) {
        if (ProfileCommands::PanelOf(device))
            pages.push_back(device);
    }
    return pages;
}

CDeviceProfileUI* ApplicationFocusFollower::PanelAt(size_t family) const
{
    std::vector<COrlithUSBDevice*> pages = Pages();
    return family < pages.size() ? ProfileCommands::PanelOf(pages[family]) : nullptr;
}

size_t ApplicationFocusFollower::FamilyCount()
{
    return Pages().size();
}

int ApplicationFocusFollower::LinkedProfile(size_t family, const std::vector<std::string>& identifiers)
{
    CDeviceProfileUI* panel = PanelAt(family);
    return panel ? panel->Library().LinkedIndex(identifiers) : -1;
}

int ApplicationFocusFollower::CurrentProfile(size_t family)
{
    CDeviceProfileUI* panel = PanelAt(family);
    return panel ? panel->CurrentIndex() : -1;
}

void ApplicationFocusFollower::SelectProfile(size_t family, int index)
{
    std::vector<COrlithUSBDevice*> pages = Pages();
    if (family >= pages.size())
        return;
    COrlithUSBDevice& device = *pages[family];
    // Not null, since Pages keeps only devices that have a panel.
    CDeviceProfileUI* panel = ProfileCommands::PanelOf(&device);
    // As the combo's settled choice: the list file records it, then the device loads it. A
    // failed upload is not shown: a message box would take the focus from the application.
    panel->Select(index, false);
    if (int result = device.ApplyProfile(panel->CurrentProfilePath()); result != 0)
        platform::DebugOutput("profile by focus: upload result " + std::to_string(result) + "\n");
    if (onSwitched)
        onSwitched(device, index);
}

bool ApplicationFocusFollower::CaptureRunning()
{
    return m_hook.IsRunning();
}
