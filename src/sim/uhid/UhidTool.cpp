// qv742-uhid: the simulated products (the firmware models of QV742_SIM) as uhid devices of the
// running kernel, so that the program, qv742-ctl and the tests meet them as hidraw nodes.
//
//   qv742-uhid [--control SOCKET] [--plug LIST] [--flash FILE]
//       serves until stdin ends or `quit`; commands come from stdin and, one per connection,
//       from the Unix socket SOCKET (created; removed at the end)
//   qv742-uhid --send SOCKET COMMAND [ARGUMENTS...]
//       sends one command to a running qv742-uhid, prints its answer, exits 1 on an error
//
// Every answer is one line starting with "ok" or "error". Commands (`help` lists them):
//   plug NAME | unplug NAME           NAME: mouse, receiver, pad, headset, keyboard, keyboard-receiver
//   link [mouse|keyboard] | unlink [mouse|keyboard]
//   stall NAME | resume NAME          the command interface takes reports and answers nothing
//   nodes                             "NAME command|notification hidrawN phys" per plugged interface
//   notice NAME CODE                  a change notice (hexadecimal code)
//   motion NAME COUNT [PERIOD_MS]     pointer reports on the notification interface (interface 0)
//   noise NAME COUNT [PERIOD_MS]      reports of the command interface's other collection (0x11)
//   press NAME | effect NAME MODE SPEED
//   memory NAME REGION OFFSET LENGTH  hex bytes of a region: info, keys, lightindex, profile,
//                                     macro, pattern, indexed, lightstream, power
//   requests NAME                     how many requests the firmware answered
//   lights NAME                       how many light reports arrived, and the last in hex
//   quit
#include "sim/SimulatedDevices.h"
#include "sim/uhid/UhidBus.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Printed on stderr, with exit code 2, whenever the options do not parse, including a `--send`
// that lacks a command.
constexpr char kUsage[] =
    "usage: qv742-uhid [--control SOCKET] [--plug LIST] [--flash FILE]\n"
    "       qv742-uhid --send SOCKET COMMAND [ARGUMENTS...]\n";

// This is the answer to `help`. It starts with "ok" like every successful answer, so `--send
// SOCKET help` exits 0.
constexpr char kCommands[] =
    "ok commands: plug NAME, unplug NAME, link [mouse|keyboard], unlink [mouse|keyboard], stall NAME, "
    "resume NAME, nodes, notice NAME CODE, motion NAME COUNT [PERIOD_MS], noise NAME COUNT [PERIOD_MS], "
    "press NAME, effect NAME MODE SPEED, memory NAME REGION OFFSET LENGTH, requests NAME, lights NAME, quit";

// These names set the order of the `nodes` listing. Each one must resolve through Product(),
// because `nodes` uses the returned pointer without checking it.
const char* const kNames[] = {"mouse", "receiver", "pad", "headset", "keyboard", "keyboard-receiver"};

// Set by `quit`, whether it comes from stdin or the socket. The main loop checks it before each
// poll, so the run ends at the next pass; lines already buffered from the same stdin read still
// run first.
std::atomic<bool> g_quit{false};

// Writes two lowercase hex digits per byte with no separators, so {0x01, 0xab} gives "01ab". The
// buffer holds the two digits and the terminating NUL.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char two[4];
    for (uint8_t byte : bytes) {
        std::snprintf(two, sizeof two, "%02x", byte);
        text += two;
    }
    return text;
}

// Base 0 takes decimal, "0x" hexadecimal and leading-zero octal. The whole text must be consumed,
// so "12x" fails. The empty check is needed because strtol would leave end at the terminator and
// pass. errno is reset so that an out-of-range value (ERANGE) fails. A leading minus sign parses,
// so callers reject negatives themselves.
bool ParseNumber(const std::string& text, long& value, int base = 0)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, base);
    return errno == 0 && end && *end == '\0';
}

class Server {
public:
    // m_bus is declared before m_devices, so it is built first and m_devices receives an already
    // constructed bus.
    Server() : m_bus(std::make_shared<UhidBus>()), m_devices(m_bus) {}

    void KeepFlashIn(const std::string& path) { m_devices.KeepFlashIn(path); }

    // Splits on any whitespace and holds m_lock through Execute, including the sleeps of `motion`
    // and `noise`. Another Run waits for the whole stream to finish.
    std::string Run(const std::string& line)
    {
        std::lock_guard guard(m_lock);
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        if (words.empty())
            return "error: empty command";
        return Execute(words);
    }

private:
    // Returns the address of a product held by m_devices, or nullptr for a name it does not know.
    SimProduct* Product(const std::string& name)
    {
        if (name == "mouse")
            return &m_devices.Mouse().Wired();
        if (name == "receiver")
            return &m_devices.Mouse().Receiver();
        if (name == "pad")
            return &m_devices.MousePad();
        if (name == "headset")
            return &m_devices.Headset();
        if (name == "keyboard")
            return &m_devices.KeyboardProducts().Wired();
        if (name == "keyboard-receiver")
            return &m_devices.KeyboardProducts().Receiver();
        return nullptr;
    }

    // Sends count reports on an interface, one every periodMs (a mouse sends one per USB frame).
    void Stream(int interfaceId, const std::vector<uint8_t>& report, long count, long periodMs)
    {
        // Byte 2 of each copy gets the low 8 bits of the index so successive reports differ;
        // report 300 carries 0x2c. Reports of two bytes or fewer go out unchanged. The sleep also
        // follows the last report.
        for (long i = 0; i < count; ++i) {
            std::vector<uint8_t> numbered = report;
            if (numbered.size() > 2)
                numbered[2] = static_cast<uint8_t>(i);
            m_bus->SendInputReport(interfaceId, numbered, 0);
            if (periodMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
        }
    }

    // Run never passes an empty w. Commands that take no product name are handled first;
    // everything after the `n < 2` check needs a valid name.
    std::string Execute(const std::vector<std::string>& w)
    {
        const std::string& command = w[0];
        const size_t n = w.size();
        if (command == "help")
            return kCommands;
        if (command == "quit") {
            g_quit = true;
            return "ok quitting";
        }
        if (command == "nodes") {
            std::string text = "ok";
            for (const char* name : kNames) {
                SimProduct* product = Product(name);
                const int ids[2] = {product->CommandInterfaceId(), product->NotificationInterfaceId()};
                for (int i = 0; i < 2; ++i) {
                    // An id of 0 means that interface is not plugged, so it is skipped. HidrawName
                    // can still be "" if the kernel has not named the node yet.
                    if (ids[i])
                        text += std::string("\n") + name + (i == 0 ? " command " : " notification ") +
                                m_bus->HidrawName(ids[i]) + " " + m_bus->Phys(ids[i]);
                }
            }
            return text;
        }
        if (command == "link" || command == "unlink") {
            // A bare `link` or `unlink` acts on the mouse.
            const std::string which = n > 1 ? w[1] : "mouse";
            const bool link = command == "link";
            if (which == "mouse")
                link ? m_devices.Mouse().Link() : m_devices.Mouse().Unlink();
            else if (which == "keyboard")
                link ? m_devices.KeyboardProducts().Link() : m_devices.KeyboardProducts().Unlink();
            else
                return "error: link and unlink take mouse or keyboard";
            return "ok " + command + " " + which;
        }
        // An unknown single-word command such as "foo" ends here, with the needs-a-product-name
        // error rather than the unknown-command one.
        if (n < 2)
            return "error: " + command + " needs a product name (help lists the commands)";
        SimProduct* product = Product(w[1]);
        if (!product)
            return "error: no product named " + w[1];
        if (command == "plug") {
            if (product->IsPlugged())
                return "error: " + w[1] + " is plugged already";
            product->Plug();
            // Plugging counts as failed unless the command interface got a nonzero id and the bus
            // reports it plugged. The reason comes from the bus's LastError.
            if (!product->CommandInterfaceId() || !m_bus->IsPlugged(product->CommandInterfaceId()))
                return "error: plugging " + w[1] + " failed: " + m_bus->LastError();
            return "ok plugged " + w[1];
        }
        if (command == "unplug") {
            if (!product->IsPlugged())
                return "error: " + w[1] + " is not plugged";
            product->Unplug();
            return "ok unplugged " + w[1];
        }
        if (command == "stall" || command == "resume") {
            if (!product->IsPlugged())
                return "error: " + w[1] + " is not plugged";
            // Only the command interface is stalled or resumed; the notification interface keeps
            // working.
            m_bus->SetStalled(product->CommandInterfaceId(), command == "stall");
            return "ok " + command + " " + w[1];
        }
        // Any other word count falls through to the final error. Base 16 also accepts a "0x"
        // prefix, and the cast keeps the low 16 bits: 12345 becomes 0x2345 and -1 becomes 0xffff.
        if (command == "notice" && n == 3) {
            long code = 0;
            if (!ParseNumber(w[2], code, 16))
                return "error: notice takes a hexadecimal code";
            product->SendNotice(static_cast<uint16_t>(code));
            return "ok";
        }
        if ((command == "motion" || command == "noise") && (n == 3 || n == 4)) {
            // The period defaults to 1 ms. A period of 0 or less sends reports back to back. A
            // count of 0 sends nothing yet still answers "ok sent 0".
            long count = 0, period = 1;
            if (!ParseNumber(w[2], count) || (n == 4 && !ParseNumber(w[3], period)) || count < 0)
                return "error: " + command + " takes a count and a period in milliseconds";
            if (command == "motion") {
                const int id = product->NotificationInterfaceId();
                if (!id)
                    return "error: " + w[1] + " has no notification interface plugged";
                Stream(id, {0x01, 0x00, 0x00, 0x00, 0x01, 0x00}, count, period);
            } else {
                const int id = product->CommandInterfaceId();
                // The `noise` reports are only sent when the command interface's spec has a
                // commandCollection of at least 2.
                if (!id || product->Spec().commandCollection < 2)
                    return "error: " + w[1] + " has no other collection on its command interface";
                Stream(id, {0x11, 0, 0, 0, 0, 0, 0, 0, 0}, count, period);
            }
            // The count is echoed as typed, so `motion mouse 0x10` answers "ok sent 0x10" after 16
            // reports.
            return "ok sent " + w[2];
        }
        // Words after the name are ignored.
        if (command == "press")
            return m_devices.Press(w[1]) ? "ok" : "error: " + w[1] + " has no button";
        if (command == "effect" && n == 4) {
            long mode = 0, speed = 0;
            // A parse failure and a refusal by SetEffect give the same error.
            if (!ParseNumber(w[2], mode) || !ParseNumber(w[3], speed) || !m_devices.SetEffect(w[1], mode, speed))
                return "error: effect takes a product with effects, a mode and a speed 0..4";
            return "ok";
        }
        if (command == "memory" && n == 5) {
            const SimFirmware& firmware = product->Firmware();
            std::vector<uint8_t> bytes;
            const std::string& region = w[2];
            if (region == "info")
                bytes = firmware.InfoBlock();
            else if (region == "keys")
                bytes = firmware.KeyBlock();
            else if (region == "lightindex")
                bytes = firmware.Region(SimRegion::LightIndexBlock);
            else if (region == "profile")
                bytes = firmware.ProfileRegion();
            else if (region == "macro")
                bytes = firmware.MacroMemory();
            else if (region == "pattern")
                bytes = firmware.PatternMemory();
            else if (region == "indexed")
                bytes = firmware.IndexedRegion();
            else if (region == "lightstream")
                bytes = firmware.LightStream();
            else if (region == "power")
                bytes = firmware.PowerStatus();
            else
                return "error: no region named " + region;
            // For a 16-byte region, offset 10 with length 6 reaches 16 and passes, while length 7
            // fails. Length 0 answers "ok " with no hex.
            long offset = 0, length = 0;
            if (!ParseNumber(w[3], offset) || !ParseNumber(w[4], length) || offset < 0 || length < 0 ||
                static_cast<size_t>(offset + length) > bytes.size())
                return "error: the span is outside the region (" + std::to_string(bytes.size()) + " bytes)";
            return "ok " + Hex(std::vector<uint8_t>(bytes.begin() + offset, bytes.begin() + offset + length));
        }
        if (command == "requests")
            return "ok " + std::to_string(product->Firmware().RequestCount());
        // With no light reports the answer is just "ok 0".
        if (command == "lights") {
            const uint64_t count = product->LightReportCount();
            return "ok " + std::to_string(count) + (count == 0 ? "" : " " + Hex(product->NewestLightReport()));
        }
        return "error: unknown command or wrong arguments: " + command + " (help lists the commands)";
    }

    std::mutex m_lock;
    std::shared_ptr<UhidBus> m_bus;
    SimulatedDevices m_devices;
};

// Any file already at the path is removed first, because bind fails on an existing path. The path
// must fit sun_path with its terminating NUL. Returns -1 on failure, and main then reports errno.
// The backlog is 8 pending connections.
int Listen(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::strcpy(address.sun_path, path.c_str());
    unlink(path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 || listen(fd, 8) < 0)
        return -1;
    return fd;
}

// One command per connection: a line in, a line (or several) out.
void ServeConnection(Server& server, int connection)
{
    std::string line;
    char c;
    // Reads one byte at a time up to the newline, end of stream, a read error or 4096 characters.
    // A longer line is cut and runs truncated.
    while (line.size() < 4096 && read(connection, &c, 1) == 1 && c != '\n')
        line += c;
    // An answer may span several lines (`nodes`). Closing the connection is what ends the read
    // loop in Send.
    const std::string answer = server.Run(line) + "\n";
    // The write result is ignored. SIGPIPE is ignored in main, so a client that has already gone
    // makes this write fail instead of ending the process.
    [[maybe_unused]] ssize_t n = write(connection, answer.data(), answer.size());
    close(connection);
}

// Returns 2 when the socket cannot be reached, 0 when the answer starts with "ok", and 1
// otherwise. It reads until the server closes the connection.
int Send(const std::string& path, const std::string& command)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
        std::fprintf(stderr, "qv742-uhid: cannot reach %s: %s\n", path.c_str(), std::strerror(errno));
        return 2;
    }
    const std::string line = command + "\n";
    [[maybe_unused]] ssize_t n = write(fd, line.data(), line.size());
    std::string answer;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        answer.append(buffer, static_cast<size_t>(got));
    close(fd);
    std::fputs(answer.c_str(), stdout);
    return answer.rfind("ok", 0) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // The words after the socket are joined by single spaces, so `--send s memory mouse info 0 16`
    // sends "memory mouse info 0 16".
    if (args.size() >= 3 && args[0] == "--send") {
        std::string command;
        for (size_t i = 2; i < args.size(); ++i)
            command += (i > 2 ? " " : "") + args[i];
        return Send(args[1], command);
    }
    std::string control, plug, flash;
    // Each option needs a value and a repeated option keeps its last value. Anything else prints
    // the usage and exits 2.
    for (size_t i = 0; i < args.size(); ++i) {
        if (i + 1 < args.size() && args[i] == "--control")
            control = args[++i];
        else if (i + 1 < args.size() && args[i] == "--plug")
            plug = args[++i];
        else if (i + 1 < args.size() && args[i] == "--flash")
            flash = args[++i];
        else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    std::string why;
    if (!UhidBus::Available(why)) {
        std::fprintf(stderr, "qv742-uhid: %s (load the uhid module; root or access to /dev/uhid is needed)\n",
                     why.c_str());
        return 1;
    }
    // Without this, writing an answer to a socket whose client has closed would terminate the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    Server server;
    if (!flash.empty())
        server.KeepFlashIn(flash);
    std::istringstream names(plug);
    // The list is comma-separated and empty entries are skipped, so "mouse,,pad" plugs two
    // products. The first failure exits 1 before the control socket exists.
    for (std::string name; std::getline(names, name, ',');) {
        if (name.empty())
            continue;
        const std::string answer = server.Run("plug " + name);
        std::printf("%s\n", answer.c_str());
        if (answer.rfind("ok", 0) != 0)
            return 1;
    }
    const int listener = control.empty() ? -1 : Listen(control);
    if (!control.empty() && listener < 0) {
        std::fprintf(stderr, "qv742-uhid: cannot listen on %s: %s\n", control.c_str(), std::strerror(errno));
        return 1;
    }
    // Printed and flushed only after the plugs and the socket exist, so whoever reads stdout can
    // take it as the sign that both are ready.
    std::printf("ok ready\n");
    std::fflush(stdout);
    std::string line;
    bool stdinOpen = true;
    while (!g_quit) {
        // poll ignores a negative descriptor, which disables stdin once it has ended and the
        // socket when there is none. The 200 ms timeout makes the loop recheck g_quit even with no
        // input.
        pollfd fds[2] = {{stdinOpen ? 0 : -1, POLLIN, 0}, {listener, POLLIN, 0}};
        if (poll(fds, 2, 200) < 0 && errno != EINTR)
            break;
        // Connections are served one at a time on this thread, so stdin waits while a connection
        // is being read and answered.
        if (fds[1].revents & POLLIN) {
            const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0)
                ServeConnection(server, connection);
        }
        // POLLHUP is included so a closed pipe is noticed; the read then returns 0.
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buffer[1024];
            const ssize_t got = read(0, buffer, sizeof buffer);
            // With a control socket the run continues after stdin ends; only the socket can then
            // send `quit`. A partial line left without a newline is never run.
            if (got <= 0) {
                stdinOpen = false;
                // Without a control socket, the end of stdin is the end of the run.
                if (listener < 0)
                    break;
                continue;
            }
            // Reads can split or join lines, so bytes accumulate here and only complete lines run.
            // The loop's increment erases each line, including skipped empty ones.
            line.append(buffer, static_cast<size_t>(got));
            for (size_t end; (end = line.find('\n')) != std::string::npos; line.erase(0, end + 1)) {
                const std::string command = line.substr(0, end);
                if (command.empty())
                    continue;
                // Answers to stdin commands go to stdout; answers to socket commands go only to
                // their connection.
                std::printf("%s\n", server.Run(command).c_str());
                std::fflush(stdout);
            }
        }
    }
    // The socket file is removed only when the loop ends normally, through `quit`, the end of
    // stdin or a poll failure. The exit code is then 0.
    if (listener >= 0) {
        close(listener);
        unlink(control.c_str());
    }
    return 0;
}
