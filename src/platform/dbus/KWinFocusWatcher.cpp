#include "platform/dbus/KWinFocusWatcher.h"

#include "platform/DebugOutput.h"
#include "platform/Folders.h"

namespace platform {

namespace {

constexpr const char* kKWin = "org.kde.KWin";
constexpr const char* kScripting = "org.kde.kwin.Scripting";

} // namespace

KWinFocusWatcher::~KWinFocusWatcher()
{
    Stop();
}

bool KWinFocusWatcher::Start(Handler onFocus)
{
    m_script = Folders::ProgramFolder() + "/kwin/" + kScriptName + ".js";
    if (m_loaded || !Folders::FileExists(m_script) || !m_receiver.Open(kKWin, std::move(onFocus)))
        return false;
    // A restarted KWin has forgotten the script: it is loaded into the new one.
    auto reload = [this] {
        if (!LoadScript(m_script))
            DebugOutput("focus: the restarted KWin did not run the focus script " + m_script + "\n");
    };
    if (!LoadScript(m_script) || !m_receiver.Listen(reload)) {
        DebugOutput("focus: KWin did not run the focus script " + m_script);
        Stop();
        return false;
    }
    return true;
}

bool KWinFocusWatcher::LoadScript(const std::string& path)
{
    // A script of an earlier run that ended without unloading it would keep the name.
    sd_bus_message_unref(m_receiver.CallDesktop("/Scripting", kScripting, "unloadScript", "s", kScriptName));
    sd_bus_message* reply = m_receiver.CallDesktop("/Scripting", kScripting, "loadScript", "ss", path.c_str(), kScriptName);
    int32_t id = -1;
    const bool read = reply && sd_bus_message_read(reply, "i", &id) >= 0;
    sd_bus_message_unref(reply);
    m_loaded = read && id >= 0;
    if (!m_loaded)
        return false;
    // Plasma 6 keeps each script's object under /Scripting, Plasma 5 at the root.
    for (const std::string& object : {"/Scripting/Script" + std::to_string(id), "/" + std::to_string(id)}) {
        if (sd_bus_message* ran = m_receiver.CallDesktop(object.c_str(), "org.kde.kwin.Script", "run", "")) {
            sd_bus_message_unref(ran);
            return true;
        }
    }
    return false;
}

void KWinFocusWatcher::UnloadScript()
{
    if (m_loaded)
        sd_bus_message_unref(m_receiver.CallDesktop("/Scripting", kScripting, "unloadScript", "s", kScriptName));
    m_loaded = false;
}

void KWinFocusWatcher::Stop()
{
    m_receiver.StopListening();
    UnloadScript();
    m_receiver.Close();
}

} // namespace platform
