#pragma once

#include "app/ApplicationProfileSwitcher.h"
#include "platform/FocusWatcher.h"
#include "ui/ListedApplication.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDeviceList;
class COrlithUSBDevice;
class CDeviceProfileUI;
namespace platform {
class CDeviceHook;
}

// Switches the device pages' profiles to the ones linked to the application in focus. The
// desktop's focus watcher reports on its own thread; the report is carried to the UI thread,
// where the switching rules run and a selection is made as the profile combo's settled choice
// makes it: the list file, the page, the device.
class ApplicationFocusFollower : public IProfileSwitchTarget {
public:
    // The identifiers the program's own windows have on the desktop.
    static const std::vector<std::string>& OwnIdentifiers();

    ApplicationFocusFollower(CDeviceList& devices, platform::CDeviceHook& hook);
    ~ApplicationFocusFollower() override;

    // Starts the desktop's watcher; false when none works here.
    bool Start();
    void Stop();
    // The running backend's name ("x11", "wlroots"...); empty when none runs.
    std::string BackendName() const;
    // The applications the watcher has seen windows of, then the other programs the user runs
    // (by their program's name), each once, named and drawn as their desktop entries say.
    std::vector<ListedApplication> RunningApplications() const;
    const platform::FocusedApplication& Focused() const { return m_switcher.Focused(); }

    // On the UI thread: every focus change reported, and every profile switched by focus.
    std::function<void(const platform::FocusedApplication& app)> onFocus;
    std::function<void(COrlithUSBDevice& device, int index)> onSwitched;

    size_t FamilyCount() override;
    int LinkedProfile(size_t family, const std::vector<std::string>& identifiers) override;
    int CurrentProfile(size_t family) override;
    void SelectProfile(size_t family, int index) override;
    bool CaptureRunning() override;

private:
    // The pages that have a profile panel, in the device list's order.
    std::vector<COrlithUSBDevice*> Pages() const;
    CDeviceProfileUI* PanelAt(size_t family) const;
    void OnFocusReported(const platform::FocusedApplication& app);
    void OnTimer();
    void Arm(int delayMs);

    CDeviceList& m_devices;
    platform::CDeviceHook& m_hook;
    ApplicationProfileSwitcher m_switcher;
    std::unique_ptr<platform::IFocusWatcher> m_watcher;
    // Reports queued for the UI thread find the follower through this, and nothing once it is gone.
    std::shared_ptr<ApplicationFocusFollower*> m_self;
};
