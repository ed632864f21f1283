/*
 * Plugs simulated HID interfaces into a FakeHidrawKernel and keeps a map from the bus's interface
 * ids to hidraw names. Plug picks the lowest hidrawN the kernel does not report as taken, gives
 * each vendor/product pair a USB port number, and routes the kernel's write and output-request
 * handlers to the endpoint. The other calls look the name up under m_lock and pass the work to the
 * kernel. Once an interface is unplugged its id maps to nothing, so those calls do nothing or
 * return zero.
 */
#pragma once

#include "hid/sim/SimHidBus.h"
#include "support/FakeHidrawKernel.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// The simulated products on FakeHidrawKernel: each interface plugged becomes a fake hidraw node
// with the lowest free number, as the kernel numbers them, and a phys string like a USB
// interface's.
class FakeKernelBus : public SimHidBus {
public:
    explicit FakeKernelBus(std::shared_ptr<FakeHidrawKernel> kernel) : m_kernel(std::move(kernel)) {}
    ~FakeKernelBus() override
    {
        // Ids are copied under the lock and unplugged after it is released, because Unplug takes
        // m_lock itself and the mutex is not recursive.
        std::vector<int> ids;
        {
            std::lock_guard guard(m_lock);
            for (const auto& [id, name] : m_names)
                ids.push_back(id);
        }
        for (int id : ids)
            Unplug(id);
    }

    int Plug(SimInterfaceSpec spec, std::shared_ptr<SimHidEndpoint> endpoint) override
    {
        // One plug at a time, and the kernel asked without the bus's lock held: the kernel's
        // handlers call back into the bus.
        std::lock_guard plugging(m_plugLock);
        std::string name;
        // Counts up from hidraw0: with hidraw0 and hidraw2 taken, the loop settles on hidraw1.
        for (int n = 0; name.empty(); ++n) {
            const std::string candidate = "hidraw" + std::to_string(n);
            if (!m_kernel->NameTaken(candidate))
                name = candidate;
        }
        std::unique_lock guard(m_lock);
        // Vendor in the high 16 bits, product in the low: vendor 0x320F and product 0x22A4 give
        // the key 0x320F22A4.
        const uint32_t product = static_cast<uint32_t>(spec.vendorId) << 16 | spec.productId;
        if (!m_ports.count(product))
            m_ports[product] = static_cast<int>(m_ports.size()) + 2;
        const int id = m_nextId++;
        m_names[id] = name;
        const std::string phys =
            "usb-0000:00:14.0-" + std::to_string(m_ports[product]) + "/input" + std::to_string(spec.interfaceNumber);
        guard.unlock();
        char hidId[32];
        // For example "0003:0000320F:000022A4", the form Plug on the kernel reads back as bus,
        // vendor and product.
        std::snprintf(hidId, sizeof hidId, "0003:%08X:%08X", spec.vendorId, spec.productId);
        m_kernel->Plug(name, hidId, phys, spec.reportDescriptor);
        if (endpoint) {
            // The handlers keep the endpoint alive and run on the writing thread after the kernel
            // has released its lock.
            m_kernel->OnWrite(name, [endpoint, id](const std::vector<uint8_t>& report) { endpoint->OnOutputReport(id, report); });
            m_kernel->OnOutputRequest(
                name, [endpoint, id](const std::vector<uint8_t>& report) { endpoint->OnSetOutputReport(id, report); });
        }
        return id;
    }

    bool Unplug(int interfaceId) override
    {
        const std::string name = Name(interfaceId);
        if (name.empty())
            return false;
        {
            std::lock_guard guard(m_lock);
            // The id is forgotten before the kernel unplugs, so IsPlugged turns false at once,
            // while the kernel keeps the hidraw name taken for files still open.
            m_names.erase(interfaceId);
        }
        m_kernel->Unplug(name);
        return true;
    }

    bool IsPlugged(int interfaceId) const override { return !Name(interfaceId).empty(); }

    void SendInputReport(int interfaceId, std::vector<uint8_t> report, int delayMs = 0) override
    {
        if (delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        // The name is looked up after the delay, so an interface unplugged during it gets no
        // report.
        const std::string name = Name(interfaceId);
        if (!name.empty())
            m_kernel->Report(name, report);
    }

    int OpenHandleCount(int interfaceId) const override
    {
        const std::string name = Name(interfaceId);
        return name.empty() ? 0 : m_kernel->OpenFileCount(name);
    }

    std::string Name(int interfaceId) const
    {
        std::lock_guard guard(m_lock);
        const auto found = m_names.find(interfaceId);
        return found == m_names.end() ? std::string() : found->second;
    }

private:
    std::shared_ptr<FakeHidrawKernel> m_kernel;
    std::mutex m_plugLock;
    // Mutable so that the const lookups can lock it.
    mutable std::mutex m_lock;
    std::map<int, std::string> m_names;
    std::map<uint32_t, int> m_ports;
    int m_nextId = 1;
};

} // namespace testsupport
