/*
 * Puts one product on a simulated HID bus. Plug adds a command interface, whose output reports
 * reach OnCommandReport through a CommandEndpoint, and adds an endpoint-less notification
 * interface when the spec asks for one. Command reports go to the shared firmware, whose answer
 * returns as an input report after the firmware's latency; light reports are only recorded. m_lock
 * guards the interface ids, the access and the light reports. An id of zero means that interface
 * is not plugged, and every sender checks for it.
 */
#include "sim/SimProduct.h"

#include "hid/HidPaths.h"
#include "sim/SimDescriptors.h"

namespace {

constexpr int kNotificationInterface = 0;
constexpr uint8_t kCommandReportId = 0x04;
constexpr int kNoticeCollection = 3;

} // namespace

// Hands the host's reports to the product while it still exists.
class SimProduct::CommandEndpoint : public SimHidEndpoint {
public:
    explicit CommandEndpoint(std::weak_ptr<SimProduct> product) : m_product(std::move(product)) {}

    void OnOutputReport(int, const std::vector<uint8_t>& report) override
    {
        // The weak pointer keeps the bus's endpoint from holding the product alive; a report that
        // arrives after the product is gone is dropped.
        if (auto product = m_product.lock())
            product->OnCommandReport(report);
    }

private:
    std::weak_ptr<SimProduct> m_product;
};

std::shared_ptr<SimProduct> SimProduct::Create(std::shared_ptr<SimHidBus> bus, SimProductSpec spec,
                                               std::shared_ptr<SimFirmware> firmware)
{
    // Uses new because the constructor is private; owning the product through a shared_ptr from
    // the start is what lets Plug call weak_from_this.
    return std::shared_ptr<SimProduct>(new SimProduct(std::move(bus), spec, std::move(firmware)));
}

SimProduct::SimProduct(std::shared_ptr<SimHidBus> bus, SimProductSpec spec, std::shared_ptr<SimFirmware> firmware)
    : m_bus(std::move(bus)), m_spec(spec), m_firmware(std::move(firmware))
{
}

SimProduct::~SimProduct()
{
    // Takes the interfaces off the bus so it keeps no ids of a product that no longer exists.
    Unplug();
}

bool SimProduct::Plug()
{
    std::lock_guard guard(m_lock);
    // A nonzero command id means plugged, so a second Plug changes nothing and returns false.
    if (m_commandId != 0)
        return false;
    SimInterfaceSpec command{m_spec.vendorId, m_spec.productId, m_spec.versionNumber, m_spec.commandInterface,
                             CommandInterfaceDescriptor(m_spec)};
    m_commandId = m_bus->Plug(std::move(command), std::make_shared<CommandEndpoint>(weak_from_this()));
    if (m_spec.notificationInterface) {
        SimInterfaceSpec notification{m_spec.vendorId, m_spec.productId, m_spec.versionNumber,
                                      kNotificationInterface, NotificationInterfaceDescriptor()};
        m_notificationId = m_bus->Plug(std::move(notification), nullptr);
    }
    // Access set while unplugged is applied here, so a refusal holds across replugs.
    ApplyAccess();
    return true;
}

void SimProduct::SetAccess(SimAccess access)
{
    std::lock_guard guard(m_lock);
    m_access = access;
    ApplyAccess();
}

void SimProduct::ApplyAccess()
{
    // A zero id is an interface that is not plugged and is skipped.
    for (int id : {m_commandId, m_notificationId}) {
        if (id)
            m_bus->SetAccess(id, m_access);
    }
}

void SimProduct::Unplug()
{
    int command = 0;
    int notification = 0;
    {
        std::lock_guard guard(m_lock);
        std::swap(command, m_commandId);
        std::swap(notification, m_notificationId);
    }
    if (command)
        m_bus->Unplug(command);
    if (notification)
        m_bus->Unplug(notification);
}

bool SimProduct::IsPlugged() const
{
    std::lock_guard guard(m_lock);
    return m_commandId != 0;
}

void SimProduct::SetLinked(bool linked)
{
    // exchange returns the old value, so only a change from unlinked to linked sends the resync
    // notice; unlinking, or linking twice, sends none.
    if (m_linked.exchange(linked) != linked && linked)
        SendNotice(kNoticeResync);
}

void SimProduct::SendNotice(uint16_t code)
{
    // A product without a notification interface (the headset) carries notices beside its commands.
    const int id = m_spec.notificationInterface ? NotificationInterfaceId() : CommandInterfaceId();
    if (id)
        m_bus->SendInputReport(id, {kNoticeReportId, static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>(code >> 8)});
}

std::vector<std::vector<uint8_t>> SimProduct::LightReports() const
{
    std::lock_guard guard(m_lock);
    return m_lightReports.Kept();
}

void SimProduct::ClearLightReports()
{
    std::lock_guard guard(m_lock);
    m_lightReports.Clear();
}

uint64_t SimProduct::LightReportCount() const
{
    std::lock_guard guard(m_lock);
    return m_lightReports.Count();
}

std::vector<uint8_t> SimProduct::NewestLightReport() const
{
    std::lock_guard guard(m_lock);
    const std::vector<uint8_t>* newest = m_lightReports.Newest();
    // The newest report is copied out under the lock, since the kept set may change once the lock
    // is released.
    return newest ? *newest : std::vector<uint8_t>();
}

int SimProduct::CommandInterfaceId() const
{
    std::lock_guard guard(m_lock);
    return m_commandId;
}

int SimProduct::NotificationInterfaceId() const
{
    std::lock_guard guard(m_lock);
    return m_notificationId;
}

std::string SimProduct::CommandPath() const
{
    const int id = CommandInterfaceId();
    if (!id)
        return {};
    return MakeInterfacePath(SimHidBus::NodeName(id), m_spec.vendorId, m_spec.productId, m_spec.commandInterface,
                             m_spec.commandCollection);
}

std::string SimProduct::NotificationPath() const
{
    const int id = NotificationInterfaceId();
    if (!id)
        return {};
    return MakeInterfacePath(SimHidBus::NodeName(id), m_spec.vendorId, m_spec.productId, kNotificationInterface,
                             kNoticeCollection);
}

void SimProduct::OnCommandReport(const std::vector<uint8_t>& report)
{
    if (report.empty())
        return;
    // Light reports are recorded only when the spec accepts them; on other products an 0xFF report
    // falls through and the next check drops it.
    if (report[0] == kLightReportId && m_spec.lightReports) {
        std::lock_guard guard(m_lock);
        m_lightReports.Add(report);
        return;
    }
    if (report[0] != kCommandReportId)
        return;
    // The firmware is given the link state so that its answer can depend on it.
    const SimFirmware::Answer answer = m_firmware->Handle(report, m_linked);
    if (answer.unplug) {
        // A firmware that asks to unplug takes the product off the bus and sends no answer; this
        // runs on the bus's reader thread.
        Unplug();
        return;
    }
    const int id = CommandInterfaceId();
    // The answer goes out only while the command interface is still plugged, delayed by the
    // firmware's latency.
    if (answer.response && id)
        m_bus->SendInputReport(id, *answer.response, m_firmware->LatencyMs());
}
