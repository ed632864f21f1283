#pragma once

#include "hid/DeviceMatchTable.h"
#include "hid/HidBackend.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class HidDevice;

// One pass of the device scan: offer every new served interface to a free slot and free the
// slots whose interface vanished. The scan thread runs it every 100 ms.
class DeviceScanPass {
public:
    struct Result {
        bool enumerated = false;        // the interface list was read this pass
        bool enumerationFailed = false; // the list could not be built: the scan should end
    };
    using SlotHandler = std::function<void(int slotIndex)>;
    // refused true: a served interface that fits the free slot is there, but the user may not
    // open it (seat: what the system says of its node). refused false: that ended, because the
    // interface opened (its arrival came first) or went away.
    using AccessHandler = std::function<void(int slotIndex, bool refused, HidSeatAccess seat)>;
    // A served interface could not be opened; said once while the same path fails the same way.
    using FailureHandler = std::function<void(const std::string& path, HidOpenError error)>;

    DeviceScanPass(DeviceSlotList& slots, std::shared_ptr<HidBackend> backend = nullptr);

    void SetAccessHandlers(AccessHandler access, FailureHandler failed);

    // arrived(slot) for every slot claimed, removed(slot) for every slot freed; both run on the
    // calling thread, arrived while the probe is still open.
    Result Run(const SlotHandler& arrived, const SlotHandler& removed);

private:
    using Refusals = std::map<int, HidSeatAccess>;

    void OfferPath(const std::string& path, const SlotHandler& arrived, Refusals& refused,
                   std::map<std::string, HidOpenError>& failures);
    // The slot a path refused to the user would have claimed, -1 for none.
    int SlotRefused(HidDevice& probe, const std::string& path, DeviceMatchEntry entry);
    void ReportRefusals(const Refusals& refused);
    HidBackend& Backend() const;

    DeviceSlotList& m_slots;
    std::shared_ptr<HidBackend> m_backend;
    AccessHandler m_onAccess;
    FailureHandler m_onFailure;
    Refusals m_refused;
    std::map<std::string, HidOpenError> m_failures;
};
