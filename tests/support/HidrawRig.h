#pragma once

#include "hid/linux/HidrawBackend.h"
#include "hid/sim/SimHidBus.h"
#include "sim/uhid/UhidBus.h"
#include "support/FakeHidrawKernel.h"
#include "support/FakeKernelBus.h"

#include <memory>
#include <string>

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
