/*
 * Backs the simulated bus with real kernel HID devices. Each plugged interface opens its own uhid
 * file, creates a device with UHID_CREATE2 and runs a reader thread that answers the kernel's
 * events. Output and SET_REPORT events are logged and passed to the interface's endpoint,
 * GET_REPORT is answered from the last input report with the asked id, and SendInputReport injects
 * UHID_INPUT2. Plug waits for the kernel's hidraw node, found through a uniq string built from the
 * process id and interface id. The bus lock guards the device list, port table and last error;
 * each Device's lock guards its flags and records.
 */
#include "sim/uhid/UhidBus.h"

#include <linux/input.h>
#include <linux/uhid.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <sstream>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

// Sections: one uhid device, the bus.

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Also stated as "10 s" in Plug's failure message.
constexpr int kNodeWaitMs = 10000;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Retries only on EINTR; a short write or any other error returns false, leaving errno for the
// caller's message.
bool WriteEvent(int fd, const uhid_event& event)
{
    for (;;) {
        const ssize_t n = write(fd, &event, sizeof event);
        if (n == static_cast<ssize_t>(sizeof event))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

// Zero-fills first and copies at most capacity - 1 bytes, so the result always ends in a zero
// byte.
void Copy(uint8_t* target, size_t capacity, const std::string& text)
{
    std::memset(target, 0, capacity);
    std::memcpy(target, text.data(), std::min(capacity - 1, text.size()));
}

} // namespace

// The bus list, the reader thread's lambda and each caller of FindDevice hold the device by
// shared_ptr, so its descriptors close only after the last of them lets go.
struct UhidBus::Device {
    int id = 0;
    SimInterfaceSpec spec;
    std::shared_ptr<SimHidEndpoint> endpoint;
    std::string phys;
    std::string uniq;
    int fd = -1;
    int stopFd = -1;
    std::thread reader;

    std::mutex lock; // guards everything below
    bool destroyed = false;
    bool stalled = false;
    bool opened = false;
    bool started = false;
    std::map<uint8_t, std::vector<uint8_t>> lastInput; // by report id, for GET_REPORT
    std::vector<UhidBus::Output> outputs;

    ~Device()
    {
        if (fd >= 0)
            close(fd);
        if (stopFd >= 0)
            close(stopFd);
    }

    bool Send(const uhid_event& event)
    {
        // The kernel takes one event per write; writes from several threads do not interleave.
        return WriteEvent(fd, event);
    }

    void Handle(const uhid_event& event)
    {
        switch (event.type) {
        case UHID_START: {
            std::lock_guard guard(lock);
            started = true;
            break;
        }
        case UHID_OPEN:
        case UHID_CLOSE: {
            std::lock_guard guard(lock);
            opened = event.type == UHID_OPEN;
            break;
        }
        case UHID_OUTPUT: {
            const auto& output = event.u.output;
            // The size the kernel gives is clamped to the data buffer.
            std::vector<uint8_t> data(output.data, output.data + std::min<size_t>(output.size, UHID_DATA_MAX));
            {
                std::lock_guard guard(lock);
                // Outputs are logged even while stalled; a stalled device records them but neither
                // delivers nor answers.
                outputs.push_back({data, false, output.rtype});
                if (stalled)
                    return;
            }
            // The endpoint runs outside the lock, so it may call back into the bus, even to unplug
            // this very device.
            if (endpoint && output.rtype == UHID_OUTPUT_REPORT)
                endpoint->OnOutputReport(id, data);
            break;
        }
        case UHID_SET_REPORT: {
            const auto& request = event.u.set_report;
            std::vector<uint8_t> data(request.data, request.data + std::min<size_t>(request.size, UHID_DATA_MAX));
            {
                std::lock_guard guard(lock);
                outputs.push_back({data, true, request.rtype});
                if (stalled)
                    return;
            }
            // Only output-type SET_REPORTs reach the endpoint, but every one that is not stalled
            // is acknowledged with success.
            if (endpoint && request.rtype == UHID_OUTPUT_REPORT)
                endpoint->OnSetOutputReport(id, data);
            uhid_event reply{};
            reply.type = UHID_SET_REPORT_REPLY;
            reply.u.set_report_reply.id = request.id;
            reply.u.set_report_reply.err = 0;
            Send(reply);
            break;
        }
        case UHID_GET_REPORT: {
            const auto& request = event.u.get_report;
            uhid_event reply{};
            reply.type = UHID_GET_REPORT_REPLY;
            reply.u.get_report_reply.id = request.id;
            {
                std::lock_guard guard(lock);
                // A stalled device leaves the request unanswered.
                if (stalled)
                    return;
                const auto found = lastInput.find(request.rnum);
                // Feature and output requests, and report ids no input report has used yet, are
                // answered with EIO.
                if (request.rtype != UHID_INPUT_REPORT || found == lastInput.end()) {
                    reply.u.get_report_reply.err = EIO;
                } else {
                    reply.u.get_report_reply.size = static_cast<uint16_t>(found->second.size());
                    std::memcpy(reply.u.get_report_reply.data, found->second.data(), found->second.size());
                }
            }
            Send(reply);
            break;
        }
        default:
            break;
        }
    }

    void Run()
    {
        // Kept on the heap because uhid_event holds a data buffer of UHID_DATA_MAX bytes.
        auto event = std::make_unique<uhid_event>();
        for (;;) {
            pollfd fds[2] = {{stopFd, POLLIN, 0}, {fd, POLLIN, 0}};
            const int ready = poll(fds, 2, -1);
            if (ready < 0 && errno == EINTR)
                continue;
            // A write to stopFd, or a poll failure other than EINTR, ends the thread.
            if (ready < 0 || (fds[0].revents & POLLIN))
                return;
            // A hangup or error on the uhid file ends the thread as well.
            if (fds[1].revents & (POLLHUP | POLLERR))
                return;
            if (!(fds[1].revents & POLLIN))
                continue;
            const ssize_t n = read(fd, event.get(), sizeof *event);
            // A zero-byte read or any other error ends the thread.
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                return;
            Handle(*event);
        }
    }

    // The hidraw node's name, found by the uniq string only this device carries.
    std::string HidrawName(std::string* sysfsName = nullptr) const
    {
        std::error_code error;
        // If the directory cannot be opened, the loop has no entries and the result is "".
        for (const auto& entry : fs::directory_iterator("/sys/class/hidraw", error)) {
            const std::string uevent = ReadText(entry.path() / "device" / "uevent");
            // The newlines on both sides keep "qv742-p-1" from matching a line ending in
            // "qv742-p-12".
            if (uevent.find("\nHID_UNIQ=" + uniq + "\n") == std::string::npos)
                continue;
            // The sysfs name is the last component of the resolved HID device directory that owns
            // the node.
            if (sysfsName)
                *sysfsName = fs::canonical(entry.path() / "device", error).filename().string();
            return entry.path().filename().string();
        }
        return {};
    }
};

UhidBus::UhidBus(std::string uhidPath) : m_uhidPath(std::move(uhidPath)) {}

UhidBus::~UhidBus()
{
    // Interfaces returns a copy of the ids, so Unplug can erase entries from the list during the
    // loop.
    for (int id : Interfaces())
        Unplug(id);
}

bool UhidBus::Available(std::string& why, const std::string& uhidPath)
{
    // Opens and closes the file only to learn whether it can be opened read-write; why gets the
    // path and the error text.
    const int fd = open(uhidPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        why = uhidPath + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    return true;
}

int UhidBus::Plug(SimInterfaceSpec spec, std::shared_ptr<SimHidEndpoint> endpoint)
{
    auto device = std::make_shared<Device>();
    {
        std::lock_guard guard(m_lock);
        device->id = m_nextId++;
        const uint32_t product = static_cast<uint32_t>(spec.vendorId) << 16 | spec.productId;
        // The same vendor and product always get the same port, so all interfaces of one product
        // share a phys prefix; the first new product gets port 2, the next 3.
        int port = 0;
        for (const auto& [known, knownPort] : m_ports)
            port = known == product ? knownPort : port;
        if (!port) {
            port = static_cast<int>(m_ports.size()) + 2;
            m_ports.emplace_back(product, port);
        }
        device->phys = "usb-0000:00:14.0-" + std::to_string(port) + "/input" + std::to_string(spec.interfaceNumber);
        // The process id keeps concurrent runs from producing the same uniq, and the interface id
        // makes it unique within this bus.
        device->uniq = "qv742-" + std::to_string(getpid()) + "-" + std::to_string(device->id);
    }
    device->spec = std::move(spec);
    device->endpoint = std::move(endpoint);
    // Records the error under the bus lock and returns 0, which SimProduct reads as not plugged.
    auto fail = [&](const std::string& why) {
        std::lock_guard guard(m_lock);
        m_lastError = why;
        return 0;
    };
    // Checked before the descriptor is copied into the fixed rd_data buffer.
    if (device->spec.reportDescriptor.size() > HID_MAX_DESCRIPTOR_SIZE)
        return fail("the report descriptor is too long for uhid");
    device->fd = open(m_uhidPath.c_str(), O_RDWR | O_CLOEXEC);
    if (device->fd < 0)
        return fail(m_uhidPath + ": " + std::strerror(errno));
    device->stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (device->stopFd < 0)
        return fail(std::string("eventfd: ") + std::strerror(errno));

    auto create = std::make_unique<uhid_event>();
    // Zeroed so that fields not set below go to the kernel as zero.
    std::memset(create.get(), 0, sizeof *create);
    create->type = UHID_CREATE2;
    auto& request = create->u.create2;
    char name[64];
    std::snprintf(name, sizeof name, "QV742 simulated %04X:%04X", device->spec.vendorId, device->spec.productId);
    Copy(request.name, sizeof request.name, name);
    Copy(request.phys, sizeof request.phys, device->phys);
    Copy(request.uniq, sizeof request.uniq, device->uniq);
    request.rd_size = static_cast<uint16_t>(device->spec.reportDescriptor.size());
    request.bus = BUS_USB;
    request.vendor = device->spec.vendorId;
    request.product = device->spec.productId;
    request.version = device->spec.versionNumber;
    std::memcpy(request.rd_data, device->spec.reportDescriptor.data(), device->spec.reportDescriptor.size());
    if (!device->Send(*create))
        return fail(std::string("UHID_CREATE2: ") + std::strerror(errno));
    // The thread holds its own shared_ptr, so the Device outlives Unplug's erase until the thread
    // ends.
    device->reader = std::thread([device] { device->Run(); });
    {
        std::lock_guard guard(m_lock);
        // Listed before the wait, so a timeout can remove it through Unplug and endpoints can find
        // it as soon as events arrive.
        m_devices.push_back(device);
    }
    // The kernel adds the HID device on a worker: wait for its hidraw node.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kNodeWaitMs);
    for (;;) {
        const std::string node = device->HidrawName();
        std::error_code error;
        // Both the sysfs entry and the /dev node must exist before the interface counts as
        // plugged.
        if (!node.empty() && fs::exists("/dev/" + node, error))
            break;
        if (Clock::now() > deadline) {
            // Destroys the device and stops its reader before reporting the failure.
            Unplug(device->id);
            return fail("the kernel made no hidraw node for " + device->phys + " within 10 s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return device->id;
}

bool UhidBus::Unplug(int interfaceId)
{
    std::shared_ptr<Device> device;
    {
        std::lock_guard guard(m_lock);
        for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
            if ((*it)->id == interfaceId) {
                device = *it;
                m_devices.erase(it);
                break;
            }
        }
    }
    if (!device)
        return false;
    {
        std::lock_guard guard(device->lock);
        // Marked first, so a concurrent SendInputReport stops injecting before the device is
        // destroyed.
        device->destroyed = true;
    }
    uhid_event destroy{};
    destroy.type = UHID_DESTROY;
    device->Send(destroy);
    const uint64_t one = 1;
    // Waking the reader through stopFd ends its poll, whether or not the kernel still delivers
    // events on fd.
    [[maybe_unused]] ssize_t n = write(device->stopFd, &one, sizeof one);
    // An endpoint may unplug its own product while answering (a firmware fault): its reader
    // cannot wait for itself.
    if (device->reader.get_id() == std::this_thread::get_id())
        device->reader.detach();
    else if (device->reader.joinable())
        device->reader.join();
    return true;
}

bool UhidBus::IsPlugged(int interfaceId) const
{
    return FindDevice(interfaceId) != nullptr;
}

void UhidBus::SendInputReport(int interfaceId, std::vector<uint8_t> report, int delayMs)
{
    // The delay runs on the caller's thread before the lookup. When the caller is a reader
    // answering a command, that device's later events wait too, and an interface unplugged
    // meanwhile gets nothing.
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    const std::shared_ptr<Device> device = FindDevice(interfaceId);
    if (!device || report.empty() || report.size() > UHID_DATA_MAX)
        return;
    {
        std::lock_guard guard(device->lock);
        if (device->destroyed)
            return;
        // Stored by its first byte, the report id, so GET_REPORT for that id returns the newest
        // one.
        device->lastInput[report[0]] = report;
    }
    auto event = std::make_unique<uhid_event>();
    std::memset(event.get(), 0, sizeof *event);
    event->type = UHID_INPUT2;
    event->u.input2.size = static_cast<uint16_t>(report.size());
    std::memcpy(event->u.input2.data, report.data(), report.size());
    device->Send(*event);
}

int UhidBus::OpenHandleCount(int interfaceId) const
{
    const std::shared_ptr<Device> device = FindDevice(interfaceId);
    if (!device)
        return 0;
    std::lock_guard guard(device->lock);
    // opened follows only open and close events, so the count is 0 or 1, never the number of
    // handles.
    return device->opened ? 1 : 0;
}

void UhidBus::SetStalled(int interfaceId, bool stalled)
{
    if (const std::shared_ptr<Device> device = FindDevice(interfaceId)) {
        std::lock_guard guard(device->lock);
        // Takes effect with the next event the reader handles.
        device->stalled = stalled;
    }
}

std::string UhidBus::HidrawName(int interfaceId) const
{
    const std::shared_ptr<Device> device = FindDevice(interfaceId);
    return device ? device->HidrawName() : std::string();
}

std::string UhidBus::SysfsName(int interfaceId) const
{
    const std::shared_ptr<Device> device = FindDevice(interfaceId);
    std::string name;
    if (device)
        device->HidrawName(&name);
    return name;
}

std::string UhidBus::Phys(int interfaceId) const
{
    const std::shared_ptr<Device> device = FindDevice(interfaceId);
    return device ? device->phys : std::string();
}

SimInterfaceSpec UhidBus::Spec(int interfaceId) const
{
    const std::shared_ptr<Device> device = FindDevice(interfaceId);
    return device ? device->spec : SimInterfaceSpec{};
}

std::vector<UhidBus::Output> UhidBus::Outputs(int interfaceId) const
{
    const std::shared_ptr<Device> device = FindDevice(interfaceId);
    if (!device)
        return {};
    std::lock_guard guard(device->lock);
    // Returns a copy taken under the lock, so callers can read it while the reader keeps
    // appending.
    return device->outputs;
}

std::vector<int> UhidBus::Interfaces() const
{
    std::lock_guard guard(m_lock);
    std::vector<int> ids;
    for (const auto& device : m_devices)
        ids.push_back(device->id);
    return ids;
}

std::string UhidBus::LastError() const
{
    std::lock_guard guard(m_lock);
    return m_lastError;
}

// Returns shared ownership, so a device found here stays valid even if Unplug removes it
// meanwhile.
std::shared_ptr<UhidBus::Device> UhidBus::FindDevice(int interfaceId) const
{
    std::lock_guard guard(m_lock);
    for (const auto& device : m_devices) {
        if (device->id == interfaceId)
            return device;
    }
    return nullptr;
}
