/*
 * Runs one scan of the served interfaces against a DeviceSlotList. Run enumerates interface paths
 * unless every slot is filled, and passes each path to OfferPath, which filters it by the numbers
 * in the path, probes the interface for read and write, and claims a slot with it. Refusals and
 * open failures of a pass are compared with those of the previous pass, so both handlers fire only
 * on change. Slots whose node has vanished are freed last.
 */
#include "hid/DeviceScanPass.h"

#include "hid/HidDevice.h"
#include "hid/HidPaths.h"

#include <utility>

DeviceScanPass::DeviceScanPass(DeviceSlotList& slots, std::shared_ptr<HidBackend> backend)
    : m_slots(slots), m_backend(std::move(backend))
{
}

void DeviceScanPass::SetAccessHandlers(AccessHandler access, FailureHandler failed)
{
    m_onAccess = std::move(access);
    m_onFailure = std::move(failed);
}

HidBackend& DeviceScanPass::Backend() const
{
    return m_backend ? *m_backend : *HidBackend::Current();
}

DeviceScanPass::Result DeviceScanPass::Run(const SlotHandler& arrived, const SlotHandler& removed)
{
    Result result;
    Refusals refused;
    std::map<std::string, HidOpenError> failures;
    // With every slot filled nothing is enumerated, so the pass records no refusals and no
    // failures, and refusals of the previous pass are reported as ended.
    if (!m_slots.AllSlotsPresent()) {
        HidDevice enumerator(m_backend);
        if (!enumerator.EnumeratePaths()) {
            result.enumerationFailed = true;
            return result;
        }
        result.enumerated = true;
        while (auto path = enumerator.NextPath())
            OfferPath(*path, arrived, refused, failures);
        enumerator.ClearPaths();
    }
    // Replaced rather than merged, so a path that stops failing and later fails the same way again
    // is reported again.
    m_failures = std::move(failures);
    ReportRefusals(refused);
    for (int i = 0; i < m_slots.Count(); ++i) {
        if (!m_slots.Slot(i).present || HidDevice::PathPresent(m_slots.Slot(i).path, m_backend))
            continue;
        m_slots.Release(i);
        removed(i);
    }
    return result;
}

void DeviceScanPass::OfferPath(const std::string& path, const SlotHandler& arrived, Refusals& refused,
                               std::map<std::string, HidOpenError>& failures)
{
    DeviceMatchEntry entry;
    entry.vendorId = ParsePathNumber(path, "vid_");
    entry.productId = ParsePathNumber(path, "pid_");
    entry.collectionNumber = ParsePathNumber(path, "&col");
    entry.interfaceNumber = ParsePathNumber(path, "&mi_");
    entry.path = path;
    // Filters on the numbers parsed from the path, so a path that fits no row with a free slot is
    // never opened.
    if (!m_slots.MatchByPath(entry))
        return;
    HidDevice probe(m_backend);
    // The probe asks for the access the interface is used with (read and write), so that a node
    // the user may not write is found refused here rather than failing after its arrival.
    if (!probe.Open(path, true, true, true, false)) {
        const HidOpenError error = probe.LastOpenError();
        if (error == HidOpenError::NoAccess) {
            if (const int slot = SlotRefused(probe, path, entry); slot >= 0)
                refused[slot] = Backend().SeatAccess(PathNode(path));
        }
        failures[path] = error;
        const auto known = m_failures.find(path);
        // Reported only when the path did not fail in the previous pass, or failed there with
        // another error.
        if (m_onFailure && (known == m_failures.end() || known->second != error))
            m_onFailure(path, error);
        return;
    }
    // Vendor and product come from the probe rather than the path, and usage page and usage come
    // from its capabilities, before the slot is matched.
    entry.vendorId = probe.Attributes().vendorId;
    entry.productId = probe.Attributes().productId;
    entry.usagePage = probe.Caps().usagePage;
    entry.usage = probe.Caps().usage;
    int slot = -1;
    if (m_slots.MatchAndClaim(entry, slot))
        arrived(slot);
    probe.Close();
}

int DeviceScanPass::SlotRefused(HidDevice& probe, const std::string& path, DeviceMatchEntry entry)
{
    if (!probe.LoadDescription(path))
        return -1;
    entry.vendorId = probe.Attributes().vendorId;
    entry.productId = probe.Attributes().productId;
    entry.usagePage = probe.Caps().usagePage;
    entry.usage = probe.Caps().usage;
    probe.Close();
    return m_slots.FreeSlotFor(entry);
}

void DeviceScanPass::ReportRefusals(const Refusals& refused)
{
    // Stored even when no handler is set, so a handler set later reports only changes from that
    // pass on.
    const Refusals before = std::exchange(m_refused, refused);
    if (!m_onAccess)
        return;
    for (const auto& [slot, seat] : before) {
        if (!refused.count(slot))
            m_onAccess(slot, false, seat);
    }
    for (const auto& [slot, seat] : refused) {
        const auto known = before.find(slot);
        if (known == before.end() || known->second != seat)
            m_onAccess(slot, true, seat);
    }
}
