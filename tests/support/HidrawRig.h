#pragma once

#include "hid/linux/HidrawBackend.h"
#include "hid/sim/SimHidBus.h"
#include "sim/uhid/UhidBus.h"
#include "support/FakeHidrawKernel.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Where the hidraw scenarios run: the tests' model of the kernel (FakeHidrawKernel on a fake
// sysfs tree) or the real kernel (uhid devices, /sys, /dev and udev). Both give a bus the
// simulated products plug into, the hidraw backend that sees them, and the file calls under it,
// so that one scenario list runs against both and must give the same results.
class HidrawRig {
public:
    virtual ~HidrawRig() = default;
    virtual std::string Name() const = 0;
    // The products' bus: SimulatedDevices and SimProduct plug their interfaces into it.
    virtual std::shared_ptr<SimHidBus> Bus() = 0;
    virtual std::shared_ptr<HidrawBackend> Backend() = 0;
    virtual std::shared_ptr<HidrawFiles> Files() = 0;
    virtual std::string DevRoot() const = 0;
    virtual std::string SysRoot() const = 0;
    // The hidraw name of an interface of the bus ("hidraw3"); "" when it has none.
    virtual std::string HidrawName(int interfaceId) = 0;
    // A stalled interface answers nothing (the fake holds writes as a stalled USB transfer; a
    // uhid device takes them and stays silent).
    virtual void SetStalled(int interfaceId, bool stalled) = 0;
    // True when the backend has a udev monitor (only the real kernel with udevd).
    virtual bool HasMonitor() = 0;
};

// The simulated products on FakeHidrawKernel: each interface plugged becomes a fake hidraw node
// with the lowest free number, as the kernel numbers them, and a phys string like a USB
// interface's.
class FakeKernelBus : public SimHidBus {
public:
    explicit FakeKernelBus(std::shared_ptr<FakeHidrawKernel> kernel) : m_kernel(std::move(kernel)) {}
    ~FakeKernelBus() override
    {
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
        std::unique_lock guard(m_lock);
        std::string name;
        for (int n = 0; name.empty(); ++n) {
            const std::string candidate = "hidraw" + std::to_string(n);
            if (!m_kernel->NameTaken(candidate))
                name = candidate;
        }
        const uint32_t product = static_cast<uint32_t>(spec.vendorId) << 16 | spec.productId;
        if (!m_ports.count(product))
            m_ports[product] = static_cast<int>(m_ports.size()) + 2;
        const int id = m_nextId++;
        m_names[id] = name;
        guard.unlock();
        char hidId[32];
        std::snprintf(hidId, sizeof hidId, "0003:%08X:%08X", spec.vendorId, spec.productId);
        const std::string phys =
            "usb-0000:00:14.0-" + std::to_string(m_ports[product]) + "/input" + std::to_string(spec.interfaceNumber);
        m_kernel->Plug(name, hidId, phys, spec.reportDescriptor);
        if (endpoint) {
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
    mutable std::mutex m_lock;
    std::map<int, std::string> m_names;
    std::map<uint32_t, int> m_ports;
    int m_nextId = 1;
};

class FakeHidrawRig : public HidrawRig {
public:
    FakeHidrawRig()
        : m_kernel(std::make_shared<FakeHidrawKernel>()), m_bus(std::make_shared<FakeKernelBus>(m_kernel)),
          m_backend(std::make_shared<HidrawBackend>(m_kernel->Sys(), m_kernel->Dev(), m_kernel))
    {
    }
    std::string Name() const override { return "fake"; }
    std::shared_ptr<SimHidBus> Bus() override { return m_bus; }
    std::shared_ptr<HidrawBackend> Backend() override { return m_backend; }
    std::shared_ptr<HidrawFiles> Files() override { return m_kernel; }
    std::string DevRoot() const override { return m_kernel->Dev(); }
    std::string SysRoot() const override { return m_kernel->Sys(); }
    std::string HidrawName(int interfaceId) override { return m_bus->Name(interfaceId); }
    void SetStalled(int interfaceId, bool stalled) override { m_kernel->Stall(m_bus->Name(interfaceId), stalled); }
    bool HasMonitor() override { return m_backend->MonitorFd() >= 0; }
    FakeHidrawKernel& Kernel() { return *m_kernel; }

private:
    std::shared_ptr<FakeHidrawKernel> m_kernel;
    std::shared_ptr<FakeKernelBus> m_bus;
    std::shared_ptr<HidrawBackend> m_backend;
};

class KernelHidrawRig : public HidrawRig {
public:
    KernelHidrawRig() : m_bus(std::make_shared<UhidBus>()), m_backend(std::make_shared<HidrawBackend>()) {}
    // False with a reason where this machine has no /dev/uhid to use (no module, not root).
    static bool Available(std::string& why) { return UhidBus::Available(why); }
    std::string Name() const override { return "kernel"; }
    std::shared_ptr<SimHidBus> Bus() override { return m_bus; }
    std::shared_ptr<HidrawBackend> Backend() override { return m_backend; }
    std::shared_ptr<HidrawFiles> Files() override { return HidrawFiles::System(); }
    std::string DevRoot() const override { return "/dev"; }
    std::string SysRoot() const override { return "/sys"; }
    std::string HidrawName(int interfaceId) override { return m_bus->HidrawName(interfaceId); }
    void SetStalled(int interfaceId, bool stalled) override { m_bus->SetStalled(interfaceId, stalled); }
    bool HasMonitor() override { return m_backend->MonitorFd() >= 0; }
    UhidBus& Uhid() { return *m_bus; }

private:
    std::shared_ptr<UhidBus> m_bus;
    std::shared_ptr<HidrawBackend> m_backend;
};

} // namespace testsupport
