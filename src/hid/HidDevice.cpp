/*
 * Wraps one top-level collection of a HID node reached through a HidBackend, or serves as an
 * enumerator of collection paths. EnumeratePaths writes one path for each collection of every node
 * whose descriptor parses. Open and LoadDescription read that node's descriptor back, select the
 * collection the path names, and build per-report-type buffers and usage tables. Reads and writes
 * borrow the open node through BeginIo and EndIo; Close takes the node away under m_ioLock, shuts
 * it down and waits for that count to reach zero before freeing anything. ParseInputReport decodes
 * a received report into the input usage table.
 */
#include "hid/HidDevice.h"

#include "hid/HidDeadline.h"
#include "hid/HidPaths.h"

#include <algorithm>
#include <cstring>

// Sections: enumeration, open and close, capabilities, report I/O, report parsing.

namespace {

// A longer path is refused by LoadDescription, which leaves the error at Gone.
constexpr size_t kMaxPathLength = 259;

// Sign-extends raw when the logical range is signed, then maps the logical range linearly onto the
// physical one; an empty or inverted range on either side returns the value unscaled. Example: 8
// bits, logical -127..127, physical -1270..1270, raw 0xFF: sign-extended to -1, then (-1 + 127) *
// 2540 / 254 - 1270 = -10.
int32_t ScaleValue(const HidValueCaps& caps, uint32_t raw)
{
    int32_t value = static_cast<int32_t>(raw);
    if (caps.logicalMin < 0 && caps.bitSize > 0 && caps.bitSize < 32 && (raw & (1u << (caps.bitSize - 1))))
        value = static_cast<int32_t>(raw | ~((1u << caps.bitSize) - 1)); // sign-extend
    if (caps.logicalMax <= caps.logicalMin || caps.physicalMax <= caps.physicalMin)
        return value;
    // Computed in 64 bits so that a 32-bit value times the physical span cannot overflow before
    // the division.
    const int64_t span = static_cast<int64_t>(caps.physicalMax) - caps.physicalMin;
    const int64_t range = static_cast<int64_t>(caps.logicalMax) - caps.logicalMin;
    return static_cast<int32_t>((static_cast<int64_t>(value) - caps.logicalMin) * span / range + caps.physicalMin);
}

} // namespace

HidDevice::HidDevice(std::shared_ptr<HidBackend> backend) : m_backend(std::move(backend)) {}

HidDevice::~HidDevice()
{
    Close();
    ClearPaths();
}

std::shared_ptr<HidBackend> HidDevice::Backend() const
{
    return m_backend ? m_backend : HidBackend::Current();
}

bool HidDevice::EnumeratePaths()
{
    ClearPaths();
    // Held for the whole pass, even if another thread replaces the current backend meanwhile.
    const std::shared_ptr<HidBackend> backend = Backend();
    std::vector<HidNodeInfo> nodes;
    if (!backend->ListNodes(nodes))
        return false;
    m_pathCapacity = kInitialPathCapacity;
    m_paths.reserve(m_pathCapacity);
    for (const HidNodeInfo& node : nodes) {
        ReportDescriptor descriptor;
        if (!ParseReportDescriptor(node.reportDescriptor.data(), node.reportDescriptor.size(), descriptor))
            continue; // an interface we cannot read offers no collection
        const size_t count = descriptor.collections.size();
        for (size_t c = 0; c < count; ++c) {
            // A node with one collection is passed collection 0, and a node with several numbers
            // them from 1: three collections give 1, 2 and 3. LoadCapabilities accepts exactly
            // these forms.
            const int collection = count == 1 ? 0 : static_cast<int>(c + 1);
            AddPath(MakeInterfacePath(node.node, node.vendorId, node.productId, node.interfaceNumber, collection));
        }
    }
    return true;
}

void HidDevice::AddPath(std::string path)
{
    // Grows by doubling: the ninth path raises the capacity from 8 to 16, and the seventeenth
    // raises it to 32.
    if (m_paths.size() == m_pathCapacity) {
        m_pathCapacity *= 2;
        m_paths.reserve(m_pathCapacity);
    }
    m_paths.push_back(std::move(path));
}

std::optional<std::string> HidDevice::NextPath()
{
    if (m_cursor >= m_paths.size())
        return std::nullopt;
    // Returns a copy, so the list can be cleared while the caller still holds the path.
    return m_paths[m_cursor++];
}

void HidDevice::ClearPaths()
{
    // Assigning an empty vector also drops the storage that clear would keep.
    m_paths = {};
    m_pathCapacity = 0;
    m_cursor = 0;
}

bool HidDevice::Open(const std::string& path, bool read, bool write, bool overlapped, bool exclusive)
{
    // Any previous node and its capabilities are released first. The open flags are recorded even
    // when the open then fails, and only read and write reach the backend.
    Close();
    m_openRead = read;
    m_openWrite = write;
    m_openOverlapped = overlapped;
    m_openExclusive = exclusive;
    if (!LoadDescription(path))
        return false;
    // A failure here leaves the reason that OpenNode wrote into m_openError, and the capabilities
    // just loaded are dropped again.
    std::shared_ptr<HidNode> opened = Backend()->OpenNode(PathNode(path), read, write, m_openError);
    if (!opened) {
        ReleaseCapabilities();
        return false;
    }
    // With numbered reports the node keeps only this collection's input ids, so reports of sibling
    // collections cannot fill the queue of this open file.
    if (m_numberedReports)
        opened->KeepInputReports(m_collection.inputReportIds);
    std::lock_guard guard(m_ioLock);
    m_node = std::move(opened);
    return true;
}

bool HidDevice::LoadDescription(const std::string& path)
{
    // The error advances with each step: Gone until the node answers, Failed until its descriptor
    // yields the named collection, and None on success.
    m_openError = HidOpenError::Gone;
    if (path.size() > kMaxPathLength)
        return false;
    m_path = path;
    HidNodeInfo info;
    if (!Backend()->ReadNodeInfo(PathNode(path), info))
        return false;
    m_openError = HidOpenError::Failed;
    if (!LoadCapabilities(info, ParsePathNumber(path, "&col")))
        return false;
    m_openError = HidOpenError::None;
    return true;
}

void HidDevice::Close()
{
    std::shared_ptr<HidNode> node;
    {
        std::unique_lock guard(m_ioLock);
        // Taking the node out under the lock makes every later BeginIo return null, so no new
        // transfer can start while the running ones drain.
        node = std::move(m_node);
        m_node.reset();
        if (node && m_pendingIo > 0) {
            // Waiting reads and writes end at once; the buffers they fill stay valid until they have.
            node->Shutdown();
            // Shutdown ends the waiting transfers, and EndIo notifies m_ioIdle as each one
            // finishes; the node is dropped only once the count is zero.
            m_ioIdle.wait(guard, [this] { return m_pendingIo == 0; });
        }
    }
    node.reset();
    ReleaseCapabilities();
}

bool HidDevice::IsOpen() const
{
    std::lock_guard guard(m_ioLock);
    return m_node != nullptr;
}

bool HidDevice::PathPresent(const std::string& path, const std::shared_ptr<HidBackend>& backend)
{
    const std::shared_ptr<HidBackend> use = backend ? backend : HidBackend::Current();
    // Asks only whether the node exists, so an interface the user may not open still counts as
    // present.
    return use->NodePresent(PathNode(path));
}

bool HidDevice::LoadCapabilities(const HidNodeInfo& info, int collection)
{
    ReportDescriptor descriptor;
    if (!ParseReportDescriptor(info.reportDescriptor.data(), info.reportDescriptor.size(), descriptor))
        return false;
    const size_t count = descriptor.collections.size();
    // A path names a collection exactly as enumeration wrote it: no "&col" for a single one.
    const bool named = collection == 0 ? count == 1 : static_cast<size_t>(collection) <= count && count > 1;
    if (!named)
        return false;
    // Collection numbers start at 1, so collection 2 selects index 1.
    m_collection = descriptor.collections[collection == 0 ? 0 : collection - 1];
    m_numberedReports = descriptor.usesReportIds;
    m_attributes = {info.vendorId, info.productId, info.versionNumber};

    m_caps = HidCaps{};
    m_caps.usage = m_collection.usage;
    m_caps.usagePage = m_collection.usagePage;
    m_caps.inputReportByteLength = m_collection.reportByteLength[0];
    m_caps.outputReportByteLength = m_collection.reportByteLength[1];
    m_caps.featureReportByteLength = m_collection.reportByteLength[2];
    m_caps.numberLinkCollectionNodes = m_collection.linkCollectionCount;
    for (int t = 0; t < kHidReportTypeCount; ++t) {
        m_caps.numberButtonCaps[t] = static_cast<uint16_t>(m_collection.buttonCaps[t].size());
        m_caps.numberValueCaps[t] = static_cast<uint16_t>(m_collection.valueCaps[t].size());
        // Each buffer is zero-filled to the collection's byte length for that report type, with
        // input at index 0.
        m_reports[t].buffer.assign(m_collection.reportByteLength[t], 0);
        // A table over its limit undoes everything loaded so far, so a failed load leaves no
        // capabilities behind.
        if (!BuildUsageTable(static_cast<HidReportType>(t))) {
            ReleaseCapabilities();
            return false;
        }
    }
    m_interfaceNumber = ParsePathNumber(m_path, "&mi_");
    m_collectionNumber = ParsePathNumber(m_path, "&col");
    return true;
}

bool HidDevice::BuildUsageTable(HidReportType type)
{
    const int t = static_cast<int>(type);
    const auto& buttons = m_collection.buttonCaps[t];
    const auto& values = m_collection.valueCaps[t];
    // Counts one entry per button capability and one per usage of each value capability, so a
    // value range 0x30..0x32 counts three.
    size_t size = buttons.size();
    for (const HidValueCaps& caps : values)
        size += caps.isRange ? static_cast<size_t>(caps.usageMax - caps.usageMin) + 1 : 1;
    if (size > kMaxUsageEntries)
        return false;

    std::vector<HidUsageData>& table = m_reports[t].usageTable;
    table.clear();
    table.reserve(size);
    for (size_t i = 0; i < buttons.size(); ++i) {
        HidUsageData entry;
        entry.isButton = true;
        entry.usagePage = buttons[i].usagePage;
        entry.reportId = buttons[i].reportId;
        entry.usageMin = buttons[i].usageMin;
        entry.usageMax = buttons[i].usageMax;
        // Each button entry gets room for every button field of its page in this report type,
        // summed over all button capabilities of that page, whatever their report ids.
        entry.maxUsageListLength = MaxUsageListLength(type, entry.usagePage);
        entry.usages.assign(entry.maxUsageListLength, 0);
        entry.capsIndex = i;
        table.push_back(std::move(entry));
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const uint32_t last = values[i].isRange ? values[i].usageMax : values[i].usageMin;
        for (uint32_t usage = values[i].usageMin; usage <= last; ++usage) {
            HidUsageData entry;
            entry.usagePage = values[i].usagePage;
            entry.reportId = values[i].reportId;
            entry.usage = static_cast<uint16_t>(usage);
            entry.capsIndex = i;
            table.push_back(std::move(entry));
        }
    }
    return true;
}

uint32_t HidDevice::MaxUsageListLength(HidReportType type, uint16_t usagePage) const
{
    // Adds up reportCount over the button capabilities on usagePage: two capabilities of 8 and 3
    // fields give 11.
    uint32_t length = 0;
    for (const HidButtonCaps& caps : m_collection.buttonCaps[static_cast<int>(type)]) {
        if (caps.usagePage == usagePage)
            length += caps.reportCount;
    }
    return length;
}

void HidDevice::ReleaseCapabilities()
{
    for (ReportState& report : m_reports)
        report = ReportState{};
    m_collection = HidTopCollection{};
    m_caps = HidCaps{};
    m_attributes = HidAttributes{};
    m_interfaceNumber = 0;
    m_collectionNumber = 0;
}

const std::vector<HidUsageData>& HidDevice::UsageTable(HidReportType type) const
{
    return m_reports[static_cast<int>(type)].usageTable;
}

std::shared_ptr<HidNode> HidDevice::BeginIo()
{
    std::lock_guard guard(m_ioLock);
    if (!m_node)
        return nullptr;
    // The transfer is counted while the node is still in m_node, and the returned pointer keeps
    // the node alive even if Close takes it away meanwhile.
    ++m_pendingIo;
    return m_node;
}

void HidDevice::EndIo()
{
    std::lock_guard guard(m_ioLock);
    --m_pendingIo;
    // Wakes a Close that is waiting for the count to reach zero.
    m_ioIdle.notify_all();
}

bool HidDevice::ReadInputReport(uint8_t* buffer, size_t length, size_t& transferred, int timeoutMs)
{
    // Set before the node check, so IsReadWaiting is true for the whole call.
    m_readWaiting = true;
    transferred = 0;
    std::shared_ptr<HidNode> node = BeginIo();
    if (!node) {
        m_readWaiting = false;
        return false;
    }
    // One deadline covers every read, so skipping foreign reports does not extend the time-out.
    const HidDeadline deadline(timeoutMs);
    // Unnumbered reports arrive without an id byte; callers always see one (0) in byte 0.
    const size_t idBytes = m_numberedReports ? 0 : 1;
    // The spare byte beyond the larger of length and kMaxReportBytes makes room for the id byte
    // added for unnumbered reports.
    std::vector<uint8_t> report(std::max<size_t>(length, kMaxReportBytes) + 1, 0);
    bool result = false;
    for (;;) {
        size_t received = 0;
        const HidIoResult io = node->Read(report.data() + idBytes, report.size() - idBytes, received,
                                          deadline.RemainingMs());
        if (io != HidIoResult::Done)
            break;
        // received + idBytes is zero only for an empty read of numbered reports.
        if (received + idBytes == 0 || !m_collection.OwnsInputReport(report[0]))
            continue; // a report of another collection of the same interface
        // Cut to the caller's length: a 9-byte unnumbered read becomes 10 bytes with the 0 id, and
        // a length of 8 copies the first 8.
        transferred = std::min(length, received + idBytes);
        std::memcpy(buffer, report.data(), transferred);
        result = true;
        break;
    }
    EndIo();
    m_readWaiting = false;
    return result;
}

bool HidDevice::WriteOutputReport(const uint8_t* buffer, size_t length, size_t& transferred, int timeoutMs)
{
    return SendOutputReport(buffer, length, transferred, timeoutMs, false);
}

bool HidDevice::SetOutputReport(const uint8_t* buffer, size_t length)
{
    constexpr int kSetReportTimeoutMs = 1000;
    size_t transferred = 0;
    return SendOutputReport(buffer, length, transferred, kSetReportTimeoutMs, true);
}

bool HidDevice::SendOutputReport(const uint8_t* buffer, size_t length, size_t& transferred, int timeoutMs,
                                 bool controlPipe)
{
    m_writeWaiting = true;
    transferred = 0;
    std::shared_ptr<HidNode> node = BeginIo();
    bool result = false;
    // A zero-length report never reaches the node and returns false.
    if (node && length > 0) {
        const HidIoResult io = controlPipe ? node->SetOutputReport(buffer, length, transferred, timeoutMs)
                                           : node->Write(buffer, length, transferred, timeoutMs);
        result = io == HidIoResult::Done;
    }
    // EndIo is only called to balance a BeginIo that returned a node.
    if (node)
        EndIo();
    m_writeWaiting = false;
    return result;
}

void HidDevice::SignalAbort()
{
    std::lock_guard guard(m_ioLock);
    // Done under m_ioLock, so Close cannot take the node between the test and the call.
    if (m_node)
        m_node->Abort();
}

void HidDevice::FlushQueue()
{
    std::shared_ptr<HidNode> node = BeginIo();
    if (!node)
        return;
    node->Flush();
    EndIo();
}

bool HidDevice::ParseInputReport(const uint8_t* report, size_t length)
{
    if (length == 0)
        return false;
    const auto& valueCaps = m_collection.valueCaps[0];
    for (HidUsageData& entry : m_reports[0].usageTable) {
        // Only entries with the report's id are updated; the others keep their last data.
        if (entry.reportId != report[0])
            continue;
        entry.dataSet = true;
        entry.lastStatus = kHidStatusSuccess;
        if (entry.isButton) {
            std::vector<uint16_t> down = UsagesDown(entry.usagePage, report, length);
            // Cleared first, so that when fewer usages are down than there is room for, the list
            // ends with a 0.
            std::fill(entry.usages.begin(), entry.usages.end(), 0);
            size_t kept = 0;
            for (uint16_t usage : down) {
                if (usage >= entry.usageMin && usage <= entry.usageMax && kept < entry.usages.size())
                    entry.usages[kept++] = usage;
            }
            continue;
        }
        const HidValueCaps& caps = valueCaps[entry.capsIndex];
        // For a range, the usage's offset picks its field: a range 0x30..0x32 with 16-bit fields
        // starting at bit 8 reads usage 0x31 at bit 24.
        const uint32_t field = caps.isRange ? entry.usage - caps.usageMin : 0;
        if (!ExtractReportField(report, length, caps.bitPosition + field * caps.bitSize, caps.bitSize,
                                entry.rawValue)) {
            // The report is too short for this field; the entries after it are left as they were.
            entry.lastStatus = kHidStatusInvalidReportLength;
            return false;
        }
        entry.scaledValue = ScaleValue(caps, entry.rawValue);
    }
    return true;
}

std::vector<uint16_t> HidDevice::UsagesDown(uint16_t usagePage, const uint8_t* report, size_t length) const
{
    std::vector<uint16_t> down;
    for (const HidButtonCaps& caps : m_collection.buttonCaps[0]) {
        if (caps.usagePage != usagePage || caps.reportId != report[0])
            continue;
        for (uint32_t field = 0; field < caps.reportCount; ++field) {
            uint32_t value = 0;
            // A field past the end of the report stops this capability but not the others.
            if (!ExtractReportField(report, length, caps.bitPosition + field * caps.reportSize, caps.reportSize, value))
                break;
            if (!caps.isArray) {
                // Variable fields: a nonzero field n means usage usageMin + n, clamped to
                // usageMax.
                if (value)
                    down.push_back(static_cast<uint16_t>(std::min<uint32_t>(caps.usageMin + field, caps.usageMax)));
                continue;
            }
            // Array fields hold an index. With logicalMin 1, arrayIndexBase 0 and usageMin 4, a
            // value of 3 gives index 2 and usage 6, and a value of 0 gives -1 and is skipped.
            const int64_t index = static_cast<int64_t>(value) - caps.logicalMin - caps.arrayIndexBase;
            if (index >= 0 && index <= caps.usageMax - caps.usageMin)
                down.push_back(static_cast<uint16_t>(caps.usageMin + index));
        }
    }
    return down;
}
