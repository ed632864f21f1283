// Stands in for KWin or GNOME Shell on a test's private session bus: owns the name given as its
// argument, answers KWin's scripting calls and GNOME Shell's extension query (printing each to
// its output), and on the test's Activate(appId, instance, pid, title) makes the call the KWin
// script or the shell extension would make to the program, from the desktop's own connection.
// As KWin, a new process knows no script: it reports focus only once the program has loaded
// and run its script in this process.

#include <systemd/sd-bus.h>

#include <cstdio>
#include <string>

namespace {

sd_bus* g_bus = nullptr;
bool g_isKWin = false;
bool g_scriptRunning = false;

int LoadScript(sd_bus_message* message, void*, sd_bus_error*)
{
    const char* path = nullptr;
    const char* name = nullptr;
    sd_bus_message_read(message, "ss", &path, &name);
    std::printf("loadScript %s %s\n", path, name);
    return sd_bus_reply_method_return(message, "i", 0);
}

int UnloadScript(sd_bus_message* message, void*, sd_bus_error*)
{
    const char* name = nullptr;
    sd_bus_message_read(message, "s", &name);
    std::printf("unloadScript %s\n", name);
    g_scriptRunning = false;
    return sd_bus_reply_method_return(message, "b", 1);
}

int RunScript(sd_bus_message* message, void*, sd_bus_error*)
{
    std::printf("run %s\n", sd_bus_message_get_path(message));
    g_scriptRunning = true;
    return sd_bus_reply_method_return(message, "");
}

int GetExtensionInfo(sd_bus_message* message, void*, sd_bus_error*)
{
    const char* uuid = nullptr;
    sd_bus_message_read(message, "s", &uuid);
    std::printf("GetExtensionInfo %s\n", uuid);
    return sd_bus_reply_method_return(message, "a{sv}", 2, "uuid", "s", uuid, "state", "d", 1.0);
}

int Activate(sd_bus_message* message, void*, sd_bus_error*)
{
    const char* fields[4] = {};
    sd_bus_message_read(message, "ssss", &fields[0], &fields[1], &fields[2], &fields[3]);
    if (g_isKWin && !g_scriptRunning) {
        std::printf("WindowActivated %s: no script running\n", fields[0]);
        return sd_bus_reply_method_return(message, "b", 0);
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int result = sd_bus_call_method(g_bus, "org.qv742.Core", "/org/qv742/Core/Focus", "org.qv742.Core.Focus",
                                    "WindowActivated", &error, nullptr, "ssss", fields[0], fields[1], fields[2], fields[3]);
    std::printf("WindowActivated %s: %s\n", fields[0], result >= 0 ? "ok" : error.message);
    sd_bus_error_free(&error);
    return sd_bus_reply_method_return(message, "b", result >= 0);
}

const sd_bus_vtable kScripting[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("loadScript", "ss", "i", LoadScript, 0),
    SD_BUS_METHOD("unloadScript", "s", "b", UnloadScript, 0),
    SD_BUS_VTABLE_END,
};
const sd_bus_vtable kScript[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("run", "", "", RunScript, 0),
    SD_BUS_VTABLE_END,
};
const sd_bus_vtable kExtensions[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetExtensionInfo", "s", "a{sv}", GetExtensionInfo, 0),
    SD_BUS_VTABLE_END,
};
const sd_bus_vtable kTest[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Activate", "ssss", "b", Activate, 0),
    SD_BUS_VTABLE_END,
};

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc != 2 || sd_bus_open_user(&g_bus) < 0)
        return 2;
    g_isKWin = std::string(argv[1]) == "org.kde.KWin";
    sd_bus_add_object_vtable(g_bus, nullptr, "/Scripting", "org.kde.kwin.Scripting", kScripting, nullptr);
    sd_bus_add_object_vtable(g_bus, nullptr, "/Scripting/Script0", "org.kde.kwin.Script", kScript, nullptr);
    sd_bus_add_object_vtable(g_bus, nullptr, "/org/gnome/Shell", "org.gnome.Shell.Extensions", kExtensions, nullptr);
    sd_bus_add_object_vtable(g_bus, nullptr, "/org/qv742/Test", "org.qv742.Test.Desktop", kTest, nullptr);
    if (sd_bus_request_name(g_bus, argv[1], 0) < 0)
        return 3;
    std::printf("ready %s\n", argv[1]);
    while (sd_bus_process(g_bus, nullptr) >= 0) {
        if (sd_bus_wait(g_bus, UINT64_MAX) < 0)
            break;
    }
    sd_bus_flush_close_unref(g_bus);
    return 0;
}
