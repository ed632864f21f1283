/*
 * Simulates a HID bus in memory: Plug registers an interface spec and an endpoint under a fresh
 * id, and the bus answers the same listing, opening, presence and change-waiting calls as a real
 * backend, with node names "sim:<id>". Each opened SimHandle registers itself on its interface,
 * and SendInputReport queues a copy of a report in every open handle, which Read releases once its
 * delay has passed. Writes go straight to the endpoint. Unplugging marks the interface so its
 * handles fail, and each plug, unplug or access change bumps a counter that WaitForChange compares
 * with the last count it saw. The bus lock guards the map and the counters; each interface lock
 * guards its handles and their queues.
 */
#include "hid/sim/SimHidBus.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kNodePrefix[] = "sim:";

class SimHandle;

} // namespace

// One plugged interface, shared by the bus map and by every handle opened on it, so a handle
// outlives Unplug and then sees plugged as false.
struct SimHidBus::Interface {
    int id = 0;
    SimInterfaceSpec spec;
    std::shared_ptr<SimHidEndpoint> endpoint;
    std::mutex lock; // guards everything below and the queues of the handles
    std::condition_variable changed;
    bool plugged = true;
    SimAccess access = SimAccess::Granted; // guarded by the bus lock
    // Each handle adds itself in its constructor and removes itself in its destructor, both under
    // the lock, so the list only ever holds live handles.
    std::vector<SimHandle*> handles;
};

namespace {

// A report copy held back until readyAt; this is how the delay of SendInputReport is modelled.
struct QueuedReport {
    Clock::time_point readyAt;
    std::vector<uint8_t> bytes;
};

class SimHandle : public HidNode {
public:
    explicit SimHandle(std::shared_ptr<SimHidBus::Interface> iface) : m_iface(std::move(iface))
    {
        std::lock_guard guard(m_iface->lock);
        m_iface->handles.push_back(this);
    }

    ~SimHandle() override
    {
        std::lock_guard guard(m_iface->lock);
        auto& handles = m_iface->handles;
        handles.erase(std::remove(handles.begin(), handles.end(), this), handles.end());
    }

    // Called with the interface lock held. Like a hidraw file, a handle holds at most
    // kHidQueuedReports reports and drops those that arrive while it is full; reports its owner
    // does not want are dropped at once.
    void Queue(Clock::time_point readyAt, const std::vector<uint8_t>& bytes)
    {
        if (!Wanted(bytes) || m_queue.size() >= kHidQueuedReports)
            return;
        m_queue.push_back({readyAt, bytes});
    }

    void KeepInputReports(std::vector<uint8_t> reportIds) override
    {
        std::lock_guard guard(m_iface->lock);
        m_filtered = true;
        m_keep = std::move(reportIds);
        // The new filter is applied to reports already queued as well, and those it removes are
        // gone for good.
        std::erase_if(m_queue, [this](const QueuedReport& report) { return !Wanted(report.bytes); });
    }

    HidIoResult Read(uint8_t* buffer, size_t capacity, size_t& received, int timeoutMs) override
    {
        received = 0;
        // A negative timeout waits forever; the max only keeps the deadline from being computed in
        // the past, and the timeoutMs >= 0 checks below ignore it.
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        std::unique_lock guard(m_iface->lock);
        for (;;) {
            if (const auto ended = EndedResult())
                return *ended;
            const auto now = Clock::now();
            // Only the front is checked, so reports come out in arrival order: a report with a
            // long delay holds back any report queued after it, even one whose time has already
            // come.
            if (!m_queue.empty() && m_queue.front().readyAt <= now) {
                const std::vector<uint8_t>& bytes = m_queue.front().bytes;
                received = std::min(capacity, bytes.size());
                std::memcpy(buffer, bytes.data(), received);
                m_queue.pop_front();
                return HidIoResult::Done;
            }
            if (timeoutMs >= 0 && now >= deadline)
                return HidIoResult::TimedOut;
            // Sleeps until the deadline or the front report's readyAt, whichever is sooner; for
            // example, a deadline 50 ms away and a front report due in 20 ms wake it at 20 ms. New
            // reports, aborts and unplugs wake it early through changed.
            auto wakeAt = timeoutMs >= 0 ? deadline : Clock::time_point::max();
            if (!m_queue.empty())
                wakeAt = std::min(wakeAt, m_queue.front().readyAt);
            if (wakeAt == Clock::time_point::max())
                m_iface->changed.wait(guard);
            else
                m_iface->changed.wait_until(guard, wakeAt);
        }
    }

    // The timeout is ignored because a simulated write finishes at once.
    HidIoResult Write(const uint8_t* data, size_t length, size_t& written, int) override
    {
        return Send(data, length, written, false);
    }

    HidIoResult SetOutputReport(const uint8_t* data, size_t length, size_t& written, int) override
    {
        return Send(data, length, written, true);
    }

    HidIoResult Send(const uint8_t* data, size_t length, size_t& written, bool controlPipe)
    {
        written = 0;
        std::shared_ptr<SimHidEndpoint> endpoint;
        {
            std::lock_guard guard(m_iface->lock);
            if (const auto ended = EndedResult())
                return *ended;
            // The endpoint is copied under the lock and called after the lock is released, so a
            // callback that sends input reports back can take the same non-recursive interface
            // lock without deadlocking.
            endpoint = m_iface->endpoint;
        }
        std::vector<uint8_t> report(data, data + length);
        if (endpoint && controlPipe)
            endpoint->OnSetOutputReport(m_iface->id, report);
        else if (endpoint)
            endpoint->OnOutputReport(m_iface->id, report);
        // Every byte counts as written, even when no endpoint is attached.
        written = length;
        return HidIoResult::Done;
    }

    void Abort() override
    {
        std::lock_guard guard(m_iface->lock);
        m_abortSignalled = true;
        m_iface->changed.notify_all();
    }

    void Shutdown() override
    {
        std::lock_guard guard(m_iface->lock);
        m_shutdown = true;
        m_iface->changed.notify_all();
    }

    void Flush() override
    {
        std::lock_guard guard(m_iface->lock);
        const auto now = Clock::now();
        // Only reports that are already due are dropped; those still waiting out their delay stay
        // queued.
        while (!m_queue.empty() && m_queue.front().readyAt <= now)
            m_queue.pop_front();
    }

private:
    bool Wanted(const std::vector<uint8_t>& bytes) const
    {
        return !m_filtered || (!bytes.empty() && std::find(m_keep.begin(), m_keep.end(), bytes[0]) != m_keep.end());
    }

    // Why the next operation ends at once, if it does; consumes a one-shot abort.
    std::optional<HidIoResult> EndedResult()
    {
        if (m_shutdown)
            return HidIoResult::Aborted;
        if (m_abortSignalled) {
            m_abortSignalled = false;
            return HidIoResult::Aborted;
        }
        // The plug check comes after the abort checks, so a shut-down or aborted handle reports
        // Aborted rather than Failed even once its interface is gone.
        if (!m_iface->plugged)
            return HidIoResult::Failed;
        return std::nullopt;
    }

    std::shared_ptr<SimHidBus::Interface> m_iface;
    std::deque<QueuedReport> m_queue;
    bool m_filtered = false;
    std::vector<uint8_t> m_keep;
    bool m_abortSignalled = false;
    bool m_shutdown = false;
};

HidNodeInfo InfoOf(const SimHidBus::Interface& iface)
{
    HidNodeInfo info;
    // The name is rebuilt from the id, so it always matches what Find parses.
    info.node = SimHidBus::NodeName(iface.id);
    info.vendorId = iface.spec.vendorId;
    info.productId = iface.spec.productId;
    info.versionNumber = iface.spec.versionNumber;
    info.interfaceNumber = iface.spec.interfaceNumber;
    info.reportDescriptor = iface.spec.reportDescriptor;
    return info;
}

} // namespace

SimHidBus::SimHidBus() = default;

SimHidBus::~SimHidBus()
{
    // The ids are copied first because Unplug takes m_lock itself and erases from the map being
    // walked; unplugging makes open handles fail instead of waiting on.
    std::vector<int> ids;
    {
        std::lock_guard guard(m_lock);
        for (const auto& [id, iface] : m_interfaces)
            ids.push_back(id);
    }
    for (int id : ids)
        Unplug(id);
}

int SimHidBus::Plug(SimInterfaceSpec spec, std::shared_ptr<SimHidEndpoint> endpoint)
{
    auto iface = std::make_shared<Interface>();
    iface->spec = std::move(spec);
    iface->endpoint = std::move(endpoint);
    {
        std::lock_guard guard(m_lock);
        // Ids only ever grow, so an unplugged id is not reused and an old node name cannot reach a
        // newer interface.
        iface->id = m_nextId++;
        m_interfaces[iface->id] = iface;
    }
    NoteChange();
    return iface->id;
}

bool SimHidBus::Unplug(int interfaceId)
{
    std::shared_ptr<Interface> iface;
    {
        std::lock_guard guard(m_lock);
        auto found = m_interfaces.find(interfaceId);
        if (found == m_interfaces.end())
            return false;
        iface = found->second;
        m_interfaces.erase(found);
    }
    {
        // Set under the interface lock and notified, so readers blocked in Read wake and return
        // Failed.
        std::lock_guard guard(iface->lock);
        iface->plugged = false;
        iface->changed.notify_all();
    }
    NoteChange();
    return true;
}

bool SimHidBus::IsPlugged(int interfaceId) const
{
    return Find(interfaceId) != nullptr;
}

void SimHidBus::SendInputReport(int interfaceId, std::vector<uint8_t> report, int delayMs)
{
    std::shared_ptr<Interface> iface = Find(interfaceId);
    if (!iface)
        return;
    // Every handle gets the same readyAt, and a negative delay counts as zero.
    const auto readyAt = Clock::now() + std::chrono::milliseconds(std::max(delayMs, 0));
    std::lock_guard guard(iface->lock);
    // Only handles that are open now receive the report; a handle opened later misses it.
    for (SimHandle* handle : iface->handles)
        handle->Queue(readyAt, report);
    iface->changed.notify_all();
}

int SimHidBus::OpenHandleCount(int interfaceId) const
{
    std::shared_ptr<Interface> iface = Find(interfaceId);
    if (!iface)
        return 0;
    std::lock_guard guard(iface->lock);
    return static_cast<int>(iface->handles.size());
}

uint64_t SimHidBus::ChangeCount() const
{
    std::lock_guard guard(m_lock);
    return m_changeCount;
}

std::string SimHidBus::NodeName(int interfaceId)
{
    return kNodePrefix + std::to_string(interfaceId);
}

bool SimHidBus::ListNodes(std::vector<HidNodeInfo>& nodes)
{
    nodes.clear();
    std::lock_guard guard(m_lock);
    for (const auto& [id, iface] : m_interfaces)
        nodes.push_back(InfoOf(*iface));
    return true;
}

bool SimHidBus::ReadNodeInfo(const std::string& node, HidNodeInfo& info)
{
    std::shared_ptr<Interface> iface = Find(node);
    if (!iface)
        return false;
    info = InfoOf(*iface);
    return true;
}

std::unique_ptr<HidNode> SimHidBus::OpenNode(const std::string& node, bool, bool, HidOpenError& error)
{
    std::shared_ptr<Interface> iface = Find(node);
    // Gone is checked before access, because AccessOf reports Granted for a missing node. The read
    // and write flags are ignored.
    error = !iface ? HidOpenError::Gone : AccessOf(node) != SimAccess::Granted ? HidOpenError::NoAccess : HidOpenError::None;
    if (error != HidOpenError::None)
        return nullptr;
    return std::make_unique<SimHandle>(std::move(iface));
}

HidSeatAccess SimHidBus::SeatAccess(const std::string& node)
{
    // Refused reads as NotTagged and RefusedOffSeat as Tagged; Granted, which AccessOf also
    // returns for an absent node, gives Unknown.
    switch (AccessOf(node)) {
    case SimAccess::Refused:
        return HidSeatAccess::NotTagged;
    case SimAccess::RefusedOffSeat:
        return HidSeatAccess::Tagged;
    case SimAccess::Granted:
        break;
    }
    return HidSeatAccess::Unknown;
}

SimAccess SimHidBus::AccessOf(const std::string& node) const
{
    // Find takes m_lock itself, so it runs before the guard; access is then read under m_lock, as
    // its field requires.
    std::shared_ptr<Interface> iface = Find(node);
    std::lock_guard guard(m_lock);
    return iface ? iface->access : SimAccess::Granted;
}

bool SimHidBus::SetAccess(int interfaceId, SimAccess access)
{
    {
        std::lock_guard guard(m_lock);
        auto found = m_interfaces.find(interfaceId);
        if (found == m_interfaces.end())
            return false;
        found->second->access = access;
    }
    NoteChange();
    return true;
}

bool SimHidBus::NodePresent(const std::string& node)
{
    return Find(node) != nullptr;
}

bool SimHidBus::WaitForChange(int timeoutMs)
{
    std::unique_lock guard(m_lock);
    // The predicate also catches changes made before the call, so none is lost between two waits.
    auto woken = [this] { return m_changeCount != m_changesSeen || m_interrupted; };
    if (timeoutMs < 0)
        m_changed.wait(guard, woken);
    else
        m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), woken);
    // For example, a count of 5 with 3 seen returns true and sets seen to 5, while an interrupt
    // with nothing new returns false. Clearing the flag lets an interrupt end only one wait.
    const bool got = m_changeCount != m_changesSeen;
    m_changesSeen = m_changeCount;
    m_interrupted = false;
    return got;
}

void SimHidBus::InterruptWait()
{
    {
        std::lock_guard guard(m_lock);
        m_interrupted = true;
    }
    m_changed.notify_all();
}

std::shared_ptr<SimHidBus::Interface> SimHidBus::Find(const std::string& node) const
{
    if (node.rfind(kNodePrefix, 0) != 0)
        return nullptr;
    // sizeof counts the terminating null, hence the minus one.
    const std::string number = node.substr(sizeof kNodePrefix - 1);
    // At most nine digits, so stoi cannot overflow an int. Leading zeros pass, so "sim:07" finds
    // interface 7.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9)
        return nullptr;
    return Find(std::stoi(number));
}

std::shared_ptr<SimHidBus::Interface> SimHidBus::Find(int interfaceId) const
{
    std::lock_guard guard(m_lock);
    auto found = m_interfaces.find(interfaceId);
    return found == m_interfaces.end() ? nullptr : found->second;
}

void SimHidBus::NoteChange()
{
    std::lock_guard guard(m_lock);
    ++m_changeCount;
    m_changed.notify_all();
}
