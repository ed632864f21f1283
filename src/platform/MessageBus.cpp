/*
 * Gives each cooperating process a named datagram socket file in one private folder and moves
 * packed BusFrame bytes between them. A process binds its name once with Listen, then watches Fd
 * and drains frames with Receive. Each send opens a short-lived unbound socket and addresses the
 * target by its path. Broadcast sends to every name that Endpoints finds in the folder except the
 * caller's own.
 */
#include "platform/MessageBus.h"

#include "platform/DebugOutput.h"
#include "platform/Folders.h"
#include "platform/SingleInstance.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

const char kSuffix[] = ".sock";

// Keeps a name to one file inside the folder: 1 to 64 bytes, no slash or NUL, and no leading dot,
// which also rules out "..".
bool ValidEndpoint(const std::string& name)
{
    if (name.empty() || name.size() > 64 || name[0] == '.')
        return false;
    for (char c : name) {
        if (c == '/' || c == '\0')
            return false;
    }
    return true;
}

// The copy includes the terminating NUL, so a path exactly sizeof sun_path long is refused.
bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

MessageBus::MessageBus(std::string folder) : m_folder(folder.empty() ? Folders::RuntimeFolder() : std::move(folder)) {}

MessageBus::~MessageBus()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    ::unlink(SocketPath(m_endpoint).c_str());
}

std::string MessageBus::SocketPath(const std::string& endpoint) const
{
    return m_folder + "/" + endpoint + kSuffix;
}

// A second Listen on one bus is refused. The unlink before bind replaces a leftover file of the
// same name, since bind fails on an existing path.
bool MessageBus::Listen(const std::string& endpoint)
{
    sockaddr_un address;
    if (m_fd >= 0 || !ValidEndpoint(endpoint) || !EnsurePrivateFolder(m_folder) ||
        !MakeAddress(SocketPath(endpoint), address))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ::unlink(address.sun_path);
    // Without SO_PASSCRED no credentials arrive with datagrams, and Receive would drop every
    // frame.
    int on = 1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_endpoint = endpoint;
    return true;
}

// Loops past rejected datagrams until one unpacks or recvmsg fails. An empty queue fails at once,
// so Receive never waits.
std::optional<BusFrame> MessageBus::Receive()
{
    if (m_fd < 0)
        return std::nullopt;
    // The buffer is one byte past the largest frame, so a longer datagram is flagged MSG_TRUNC and
    // dropped rather than unpacked in part.
    std::string buffer(BusFrame::kMaxFrameSize + 1, '\0');
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    for (;;) {
        iovec io{buffer.data(), buffer.size()};
        msghdr message {};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        ssize_t received = ::recvmsg(m_fd, &message, MSG_DONTWAIT);
        if (received < 0)
            return std::nullopt; // nothing waiting (or the socket failed)
        const ucred* sender = nullptr;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS)
                sender = reinterpret_cast<const ucred*>(CMSG_DATA(c));
        }
        if (!sender || sender->uid != geteuid() || (message.msg_flags & MSG_TRUNC)) {
            DebugOutput("message bus: dropped a frame from another user or oversized");
            continue;
        }
        if (auto frame = BusFrame::Unpack(buffer.substr(0, static_cast<size_t>(received))))
            return frame;
        DebugOutput("message bus: dropped a malformed frame");
    }
}

bool MessageBus::SendBytes(const std::string& endpoint, const std::string& bytes) const
{
    sockaddr_un address;
    if (bytes.empty() || !ValidEndpoint(endpoint) || !MakeAddress(SocketPath(endpoint), address))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ssize_t sent = ::sendto(fd, bytes.data(), bytes.size(), MSG_DONTWAIT,
                            reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(fd);
    return sent == static_cast<ssize_t>(bytes.size());
}

bool MessageBus::Send(const std::string& endpoint, const BusFrame& frame) const
{
    return SendBytes(endpoint, frame.Pack());
}

// Connects first so that poll can wait for room in the reader's queue. A bad frame or name gives
// Refused. A missing socket, a failed connect, or a poll error without POLLOUT gives NoListener. A
// timeout, or a send that still finds the queue full, gives Busy.
MessageBus::Delivery MessageBus::SendWithin(const std::string& endpoint, const BusFrame& frame, int timeoutMs) const
{
    const std::string bytes = frame.Pack();
    sockaddr_un address;
    if (bytes.empty() || !ValidEndpoint(endpoint) || !MakeAddress(SocketPath(endpoint), address))
        return Delivery::Refused;
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Delivery::NoListener;
    // Connected, the socket polls writable only once the reader's queue has room again.
    Delivery result = Delivery::NoListener;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        pollfd watch{fd, POLLOUT, 0};
        int ready = 0;
        // An interrupted poll restarts with the whole timeout, so the total wait can exceed
        // timeoutMs.
        do
            ready = ::poll(&watch, 1, timeoutMs);
        while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            result = Delivery::Busy;
        } else if (ready > 0 && (watch.revents & POLLOUT) != 0) {
            const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT);
            result = sent == static_cast<ssize_t>(bytes.size()) ? Delivery::Sent
                     : sent < 0 && errno == EAGAIN                ? Delivery::Busy
                                                                   : Delivery::NoListener;
        }
    }
    ::close(fd);
    return result;
}

// On a bus that never listened m_endpoint is empty, so no name is skipped. A stale socket file or
// a full queue makes SendBytes fail, and that endpoint is not counted.
int MessageBus::Broadcast(const BusFrame& frame) const
{
    std::string bytes = frame.Pack();
    int reached = 0;
    for (const std::string& endpoint : Endpoints()) {
        if (endpoint != m_endpoint && SendBytes(endpoint, bytes))
            ++reached;
    }
    return reached;
}

std::vector<std::string> MessageBus::Endpoints() const
{
    std::vector<std::string> names;
    DIR* folder = ::opendir(m_folder.c_str());
    if (!folder)
        return names;
    const size_t suffixLength = sizeof kSuffix - 1;
    while (dirent* entry = ::readdir(folder)) {
        std::string name = entry->d_name;
        // Any entry ending in the suffix counts, stale ones included. The length test needs at
        // least one character before the suffix, so a file named just ".sock" is skipped.
        if (name.size() > suffixLength && name.compare(name.size() - suffixLength, suffixLength, kSuffix) == 0)
            names.push_back(name.substr(0, name.size() - suffixLength));
    }
    ::closedir(folder);
    return names;
}

} // namespace platform
