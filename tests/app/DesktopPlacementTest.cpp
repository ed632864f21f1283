// The main window on the Qt host on two desktops the test starts itself: a headless Sway
// (Wayland, clicks through a virtual pointer) and a private X server (clicks through XTEST).
// What is checked is what the window system shows: the window on the output at its first map,
// the profile drop-down flush under its combo on the screenshot, a click outside the background
// picker closing it without reaching any control, and × without a tray leaving the window.

#include "ProgramSkin.h"
#include "app/CMainWnd.h"
#include "app/ControlRegistry.h"
#include "hid/DeviceScanPass.h"
#include "hid/HidBackend.h"
#include "device/DeviceMessages.h"
#include "profile/JsonFile.h"
#include "sim/SimulatedDevices.h"
#include "support/ProgramRun.h"
#include "support/SwayCompositor.h"
#include "support/TempFolder.h"
#include "support/XvfbDisplay.h"
#include "toolkit/ComboUI.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/qt/QtHost.h"
#include "ui/CSkinFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <json/reader.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

// Qt's Wayland plugin allocates through frames without frame pointers; the leak checker walks
// the whole stack so that its suppressions for the Wayland client libraries can match.
extern "C" const char* __lsan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

namespace {

using testsupport::ProgramRun;
using testsupport::ScopedEnv;

// One desktop: where the main window is on the screen, clicks and screenshots.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool Ready() const = 0;
    virtual std::string Failure() const = 0;
    // The outer rectangle of the program's main window as the window system has it; empty
    // while it shows none.
    virtual RECT MainWindowRect(CWindowWnd& window) = 0;
    virtual std::vector<std::string> ClickCommand(POINT at) = 0;
    virtual std::vector<std::string> ScreenshotCommand(const std::string& file) = 0;
    RECT Output() const { return RECT{0, 0, kWidth, kHeight}; }
    static constexpr int kWidth = testsupport::SwayCompositor::kWidth;
    static constexpr int kHeight = testsupport::SwayCompositor::kHeight;
};

class SwayDesktop : public Desktop {
public:
    SwayDesktop()
        : m_display("WAYLAND_DISPLAY", m_sway.Socket()), m_platform("QT_QPA_PLATFORM", "wayland")
    {
    }
    bool Ready() const override { return m_sway.Running(); }
    std::string Failure() const override { return m_sway.Failure() + m_sway.Ipc("-t get_tree"); }
    RECT MainWindowRect(CWindowWnd&) override
    {
        Json::Value tree;
        Json::Reader().parse(m_sway.Ipc("-t get_tree"), tree);
        return Find(tree);
    }
    std::vector<std::string> ClickCommand(POINT at) override
    {
        return {"tests/virtual_pointer", std::to_string(kWidth), std::to_string(kHeight), std::to_string(at.x),
                std::to_string(at.y)};
    }
    std::vector<std::string> ScreenshotCommand(const std::string& file) override { return {"grim", file}; }

private:
    static RECT Find(const Json::Value& node)
    {
        if (node["pid"].asInt() == ::getpid() && node["name"].asString() == "QV742-CORE") {
            const Json::Value& r = node["rect"];
            return RECT{r["x"].asInt(), r["y"].asInt(), r["x"].asInt() + r["width"].asInt(),
                        r["y"].asInt() + r["height"].asInt()};
        }
        for (const char* children : {"nodes", "floating_nodes"})
            for (const Json::Value& child : node[children])
                if (RECT found = Find(child); found.right > found.left)
                    return found;
        return RECT{};
    }

    testsupport::SwayCompositor m_sway;
    ScopedEnv m_display, m_platform;
};

class XDesktop : public Desktop {
public:
    XDesktop() : m_display("DISPLAY", m_xvfb.Name()), m_platform("QT_QPA_PLATFORM", "xcb") {}
    bool Ready() const override { return !m_xvfb.Name().empty(); }
    std::string Failure() const override { return "Xvfb did not start"; }
    RECT MainWindowRect(CWindowWnd& window) override { return window.IsVisible() ? window.GetWindowRect() : RECT{}; }
    std::vector<std::string> ClickCommand(POINT at) override
    {
        return {"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"};
    }
    std::vector<std::string> ScreenshotCommand(const std::string& file) override
    {
        return {"import", "-window", "root", file};
    }

private:
    testsupport::XvfbDisplay m_xvfb;
    ScopedEnv m_display, m_platform;
};

class DesktopPlacement : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        desktop = std::string(GetParam()) == "sway" ? std::unique_ptr<Desktop>(new SwayDesktop)
                                                    : std::unique_ptr<Desktop>(new XDesktop);
        std::filesystem::create_directories(dir / "run");
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
        if (!desktop->Ready())
            GTEST_SKIP() << "no " << GetParam() << " desktop here: " << desktop->Failure();
        host = std::make_unique<CQtHost>(argc, argv);
        testsupport::LoadProgramSkinOnSimulatedBus(*sim);
        window = std::make_unique<CMainWnd>(dir / "run");
        window->SetStartThreads(false);
        window->Create(nullptr, "QV742-CORE", 0x96CA0000, 0, 0, 0, 800, 572);
        window->CenterWindow(); // as the program does; a Wayland compositor places it itself
        // The window maps as it is created and hides again at its first layout until the first
        // scan is done; a compositor may see it first at that show.
        for (int round = 0; round < 20 && firstMap.right <= firstMap.left; ++round) {
            firstMap = desktop->MainWindowRect(*window);
            Pump(20);
        }
        Pump(300);
        sim->Plug("mouse");
        DeviceScanPass pass(window->Devices().Slots(), sim->Bus());
        HWND hwnd = window->GetHWND();
        pass.Run([hwnd](int slot) { ::SendMessage(hwnd, kMsgDeviceArrived, slot, 0); }, [](int) {});
        frame = WaitForMap();
        if (firstMap.right <= firstMap.left)
            firstMap = frame;
        Pump(300);
    }

    void TearDown() override
    {
        if (window)
            window->DestroyWindow();
        window.reset();
        HidBackend::SetCurrent(nullptr);
        CResourceManager::GetInstance().Release();
        CPaintManagerUI::ClearSharedImages();
        host.reset();
    }

    void Pump(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            CMessageQueue::Instance().ProcessPending();
        }
    }

    RECT WaitForMap()
    {
        for (int round = 0; round < 200; ++round) {
            if (RECT rc = desktop->MainWindowRect(*window); rc.right > rc.left)
                return rc;
            Pump(25);
        }
        return RECT{};
    }

    // Runs a helper while the program goes on serving its windows, as it would.
    void RunServing(const std::vector<std::string>& command)
    {
        ProgramRun run(dir.Path(), {}, command, "helper.txt");
        for (int round = 0; round < 400 && run.Running(); ++round)
            Pump(25);
        Pump(200);
    }

    void ClickAt(POINT inWindow) { RunServing(desktop->ClickCommand({frame.left + inWindow.x, frame.top + inWindow.y})); }

    POINT CentreOf(const char* name)
    {
        CControlUI* control = window->GetPaintManager().FindControl(name);
        const RECT rc = control ? control->GetPos() : RECT{};
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }

    QImage Screenshot(const std::string& name)
    {
        const std::string file = dir / name;
        RunServing(desktop->ScreenshotCommand(file));
        return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
    }

    static bool Inside(const RECT& inner, const RECT& outer)
    {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom && inner.right > inner.left;
    }

    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    testsupport::TempFolder dir;
    ScopedEnv m_data{"XDG_DATA_HOME", dir / "data"}, m_config{"XDG_CONFIG_HOME", dir / "config"},
        m_runtime{"XDG_RUNTIME_DIR", dir / "run"},
        m_program{"QV742_DATA_DIR", std::string(QV742_TEST_SOURCE_DIR) + "/data"},
        m_noBus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir / "no-bus"};
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<CQtHost> host;
    std::shared_ptr<SimulatedDevices> sim = std::make_shared<SimulatedDevices>();
    std::unique_ptr<CMainWnd> window;
    RECT firstMap{}, frame{};
};

TEST_P(DesktopPlacement, TheWindowMapsWholeOnTheOutputAtItsFinalSize)
{
    ASSERT_TRUE(Inside(firstMap, desktop->Output()))
        << desktop->Failure() << firstMap.left << "," << firstMap.top << " " << firstMap.right << "," << firstMap.bottom;
    const int dpi = CMainWnd::DpiForMonitor(desktop->Output());
    EXPECT_EQ(firstMap.right - firstMap.left, 1000 * dpi / 96) << "the first map has the final width";
    EXPECT_EQ(firstMap.bottom - firstMap.top, 640 * dpi / 96);
    EXPECT_TRUE(Inside(frame, desktop->Output())) << "after the first show";
}

// The list opens flush under the combo: its top-left corner on the screenshot is the combo's
// bottom-left corner plus the drop-down's gap, in the window as the compositor placed it.
TEST_P(DesktopPlacement, TheProfileDropDownOpensFlushUnderItsCombo)
{
    auto* combo = static_cast<CComboUI*>(window->GetPaintManager().FindControl("device_profile_combo"));
    ASSERT_NE(combo, nullptr);
    const QImage closed = Screenshot("closed.png");
    ClickAt(CentreOf("device_profile_combo"));
    ASSERT_TRUE(combo->IsDropped()) << "the click reached the combo";
    const QImage open = Screenshot("open.png");
    ASSERT_EQ(open.size(), closed.size());
    const RECT rc = combo->GetPos();
    const int gap = window->GetPaintManager().GetDPIObj()->Scale(2);
    // The changed pixels below the combo are the list's.
    int top = open.height(), left = open.width();
    for (int y = frame.top + rc.bottom + 1; y < std::min(open.height(), frame.top + rc.bottom + 200); ++y)
        for (int x = std::max(0, frame.left + rc.left - 100); x < frame.left + rc.right + 100 && x < open.width(); ++x)
            if (open.pixel(x, y) != closed.pixel(x, y)) {
                top = std::min(top, y);
                left = std::min(left, x);
            }
    EXPECT_NEAR(left, frame.left + rc.left, 2);
    EXPECT_NEAR(top, frame.top + rc.bottom + gap, 2);
}

TEST_P(DesktopPlacement, AClickOutsideTheBackgroundPickerClosesItAndReachesNothing)
{
    ClickAt(CentreOf("skinbtn"));
    ASSERT_NE(CSkinFrame::Current(), nullptr);
    // A file dialog would run its own loop; it is closed at once and remembered.
    bool dialog = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialog = true;
            modal->close();
        }
    });
    watch.start(50);
    // Left of the picker, on the window's device row: where Qt alone would have mapped the
    // press into the picker's own buttons on a desktop that hides window positions.
    const RECT picker = CSkinFrame::Current()->GetWindowRect();
    const int width = picker.right - picker.left;
    ClickAt(POINT{std::max(10, CentreOf("skinbtn").x - width - 40), CentreOf("skinbtn").y + 120});
    EXPECT_EQ(CSkinFrame::Current(), nullptr);
    EXPECT_FALSE(dialog) << "no control of the picker was pressed";
}

TEST_P(DesktopPlacement, CloseWithoutATrayLeavesTheWindowMinimisedNotHidden)
{
    platform::SettingsStore settings(platform::SettingsStore::DefaultPath());
    settings.SetDword("SOFTWARE\\QV742-CORE", WindowCloseChoice::kSettingsValue, 1);
    ClickAt(CentreOf("closebtn"));
    Pump(300);
    EXPECT_TRUE(window->IsMinimized() || window->IsVisible()) << "the window is still there to come back to";
    EXPECT_NE(desktop->MainWindowRect(*window).right, 0) << "the window system still lists the window";
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopPlacement, testing::Values("sway", "x11"));

} // namespace
