// The program's entry point: one instance per user, the window host, the skin, the main
// window and its message loop. The command line is ignored and the exit code is always 0.

#include "app/CMainWnd.h"
#include "app/ControlRegistry.h"
#include "platform/AtomicFile.h"
#include "platform/DebugOutput.h"
#include "platform/Folders.h"
#include "platform/MessageBus.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "sim/SimulatedDevices.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/qt/QtHostFactory.h"
#include "ui/InterfaceFonts.h"

#include <cstdio>
#include <string>

namespace {

const char kNoDisplayMessage[] =
    "qv742-core: no display to show the window on (set DISPLAY, or QT_QPA_PLATFORM=offscreen).";

// A second start wakes the running program and ends.
void WakeRunningInstance()
{
    platform::BusFrame wake;
    wake.message = kInstanceMessageName;
    wake.wParam = 0;
    wake.lParam = 1;
    platform::MessageBus().Broadcast(wake);
}

// Another local user may own the folder, or see into it: nothing of ours starts there.
std::string RuntimeFolderRefusal(const std::string& lockPath)
{
    const std::string folder = lockPath.substr(0, lockPath.find_last_of('/'));
    return "qv742-core: the runtime folder " + folder +
           " is not yours alone (another owner, group or other access, or a link); nothing was started. "
           "Remove it, or set XDG_RUNTIME_DIR to a folder of yours with mode 0700.\n";
}

} // namespace

int main(int argc, char** argv)
{
    // A termination request ends the start at once wherever it stands, and closes the window as
    // the tray's "exit" does once the bus thread watches for it.
    platform::TerminationSignals::Install();
    platform::SingleInstance instance(kInstanceMessageName);
    if (!instance.Acquire()) {
        if (instance.FolderRefused()) {
            std::fprintf(stderr, "%s", RuntimeFolderRefusal(instance.Path()).c_str());
            return 0;
        }
        WakeRunningInstance();
        return 0;
    }
    if (!QtDisplayAvailable()) {
        std::puts(kNoDisplayMessage);
        return 0;
    }
    auto host = CreateQtHost(argc, argv, kNoDisplayMessage);
    std::string programFolder = platform::Folders::ProgramFolder();
    InterfaceFonts::LoadPrivateFonts(programFolder);
    InterfaceFonts::MapFacesToSystemFonts();
    platform::Folders::EnsureUserDataFolder();
    // Temporaries of writes that a crash interrupted; no write of ours is under way yet.
    platform::AtomicFile::RemoveStaleTemporaries(platform::Folders::UserDataFolder());
    platform::AtomicFile::RemoveStaleTemporaries(platform::Folders::UserConfigFolder());
    platform::AtomicFile::RemoveStaleTemporaries(platform::Folders::UserStateFolder());
    std::shared_ptr<SimulatedDevices> simulated = SimulatedDevices::InstallFromEnvironment();

    CPaintManagerUI::SetInstancePath(programFolder + "/");
    CPaintManagerUI::SetResourcePath(programFolder + "/skin/");
    if (!CResourceManager::GetInstance().LoadResource("res.xml")) {
        std::fprintf(stderr, "qv742-core: the skin in %s/skin cannot be read.\n", programFolder.c_str());
        return 0;
    }
    RegisterProgramControls();

    auto* window = new CMainWnd;
    window->SetSimulatedDevices(simulated);
    window->Create(nullptr, "QV742-CORE", 0x96CA0000, 0, 0, 0, 800, 572);
    window->CenterWindow();
    CPaintManagerUI::MessageLoop();
    delete window;
    CResourceManager::GetInstance().Release();
    return 0;
}
