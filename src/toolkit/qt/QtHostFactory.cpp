#include "toolkit/qt/QtHostFactory.h"

#include "toolkit/qt/QtHost.h"
#include "toolkit/qt/WaylandFrameProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

namespace {

std::string Env(const char* variable)
{
    const char* value = std::getenv(variable);
    return value ? value : "";
}

// The connection the display check made, kept open until Qt has made its own. An X server
// starts over when its last client leaves (unless run with -noreset) and drops every
// connection it accepted meanwhile; were the check's connection closed first, Qt's, made a
// moment later, would often be one of them. A compositor's connection is kept alike.
xcb_connection_t* g_heldXConnection = nullptr;
wl_display* g_heldCompositor = nullptr;

// A connected stream socket on path (in the abstract namespace when abstract), -1 when
// nothing accepts there.
int ConnectUnixSocket(const std::string& path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.empty() || path.size() + offset >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path + offset, path.c_str(), path.size());
    // An abstract name is exactly its bytes; a file name ends with its terminator.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool UnixSocketAccepts(const std::string& path, bool abstract)
{
    const int fd = ConnectUnixSocket(path, abstract);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// True when a server accepts connections on the local display that DISPLAY names, whatever it
// then answered. Remote displays count as not listening: they get no second try.
bool LocalXServerListening(std::string& displayName)
{
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, nullptr) == 0)
        return false;
    const std::string hostName = host ? host : "";
    std::free(host);
    displayName = hostName + ":" + std::to_string(display);
    if (!hostName.empty() && hostName != "unix")
        return false;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(display);
    return UnixSocketAccepts(path, true) || UnixSocketAccepts(path, false);
}

// An X server that is starting over accepts a connection and closes it without a word, the
// same refusal an Xorg gives in the moment after its last client left; where short-lived
// clients come and go (scripts polling the display) that moment comes again and again. A
// server that listens is therefore asked again, with growing pauses, for up to about 5 s (a
// loaded machine makes its restarts slow); nothing listening ends at once.
constexpr int kXConnectAttempts = 24;
constexpr int kFirstRetryPauseMs = 10;
constexpr int kLongestRetryPauseMs = 250;

xcb_connection_t* ConnectToXServer()
{
    for (int attempt = 1;; ++attempt) {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection) == 0)
            return connection;
        xcb_disconnect(connection);
        std::string displayName;
        if (attempt == kXConnectAttempts || !LocalXServerListening(displayName))
            return nullptr;
        std::fprintf(stderr, "qv742-core: the X server on %s closed the connection as it was made (it starts over "
                             "when its last client leaves); trying again (%d of %d)\n",
                     displayName.c_str(), attempt + 1, kXConnectAttempts);
        const int pause = std::min(kFirstRetryPauseMs << std::min(attempt - 1, 8), kLongestRetryPauseMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
}

bool XServerAnswers()
{
    if (Env("DISPLAY").empty())
        return false;
    if (g_heldXConnection)
        return true;
    g_heldXConnection = ConnectToXServer();
    return g_heldXConnection != nullptr;
}

// The compositor listens on $WAYLAND_DISPLAY (default "wayland-0"), relative to
// $XDG_RUNTIME_DIR unless it is an absolute path.
bool WaylandCompositorAnswers()
{
    if (!Env("WAYLAND_SOCKET").empty())
        return true;
    if (g_heldCompositor)
        return true;
    std::string name = Env("WAYLAND_DISPLAY");
    if (name.empty())
        name = "wayland-0";
    std::string path = name;
    if (name.front() != '/') {
        std::string runtime = Env("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return false;
        path = runtime + "/" + name;
    }
    const int fd = ConnectUnixSocket(path, false);
    if (fd < 0)
        return false;
    g_heldCompositor = wl_display_connect_to_fd(fd);
    if (!g_heldCompositor)
        ::close(fd);
    return g_heldCompositor != nullptr;
}

void ReleaseDisplayCheckConnections()
{
    if (g_heldXConnection)
        xcb_disconnect(g_heldXConnection);
    g_heldXConnection = nullptr;
    if (g_heldCompositor)
        wl_display_disconnect(g_heldCompositor);
    g_heldCompositor = nullptr;
}

// Qt 6.4's Wayland plugin decides at the first window it shows whether it may draw window frames,
// and to decide loads its EGL buffer integration (Mesa with LLVM, some 50 MB resident) although
// every window here paints in software. Where the compositor draws the frames itself, Qt is told
// to draw none and loads nothing; where it wants the client's frames (GNOME's), Qt keeps its own.
constexpr char kNoClientFramesVariable[] = "QT_WAYLAND_DISABLE_WINDOWDECORATION";

bool LeaveFramesToCompositor()
{
    if (!g_heldCompositor || qEnvironmentVariableIsSet(kNoClientFramesVariable))
        return false;
    if (!CWaylandFrameProbe::CompositorDrawsFrames(g_heldCompositor))
        return false;
    qputenv(kNoClientFramesVariable, "1");
    return true;
}

// Qt reads the variable once, when it shows its first window, which is exposed only after; at
// that first expose the variable goes, so that the programs started from here do not inherit it.
class CFrameChoiceCleaner : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose) {
            qunsetenv(kNoClientFramesVariable);
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

// The platform names Qt will try, in order, without their ":arguments".
std::vector<std::string> CandidatePlatforms()
{
    std::vector<std::string> names;
    std::string chosen = Env("QT_QPA_PLATFORM");
    if (chosen.empty()) {
        if (Env("XDG_SESSION_TYPE") == "wayland" || !Env("WAYLAND_DISPLAY").empty())
            names.push_back("wayland");
        names.push_back("xcb");
        return names;
    }
    std::istringstream list(chosen);
    for (std::string entry; std::getline(list, entry, ';');) {
        std::string name = entry.substr(0, entry.find(':'));
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

bool PlatformDisplayAnswers(const std::string& name)
{
    if (name == "xcb")
        return XServerAnswers();
    if (name.rfind("wayland", 0) == 0)
        return WaylandCompositorAnswers();
    // Display-less platforms (offscreen, minimal, vnc, framebuffers) need nothing to answer;
    // whether Qt has the plugin at all is for Qt to say.
    return true;
}

QtMessageHandler g_previousHandler = nullptr;
std::string g_noDisplayMessage;

// Qt reports a platform it cannot start as a fatal message and then aborts; the program ends
// with its own message and 0 instead.
void EndStartWithoutDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        if (g_previousHandler)
            g_previousHandler(type, context, text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::puts(g_noDisplayMessage.c_str());
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace

bool QtDisplayAvailable()
{
    for (const std::string& name : CandidatePlatforms())
        if (PlatformDisplayAnswers(name))
            return true;
    return false;
}

std::unique_ptr<IUIHost> CreateQtHost(int& argc, char** argv, const std::string& noDisplayMessage)
{
    g_noDisplayMessage = noDisplayMessage;
    g_previousHandler = qInstallMessageHandler(EndStartWithoutDisplay);
    const bool framesLeftToCompositor = LeaveFramesToCompositor();
    auto host = std::make_unique<CQtHost>(argc, argv);
    qInstallMessageHandler(g_previousHandler);
    if (framesLeftToCompositor) {
        QCoreApplication* app = QCoreApplication::instance();
        app->installEventFilter(new CFrameChoiceCleaner(app));
    }
    // Qt holds its own connection now.
    ReleaseDisplayCheckConnections();
    return host;
}
