#pragma once

#include "hid/sim/SimHidBus.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The simulated products' bus on a real kernel: every interface plugged is one uhid device
// (/dev/uhid) with the interface's report descriptor, vendor and product ids, and a phys string
// shaped like a USB interface's ("usb-0000:00:14.0-2/input1", one port per product), so the
// kernel's hid-generic and hidraw drivers make hidraw nodes of them as they do of a real device.
// Output reports from the host (UHID_OUTPUT, and UHID_SET_REPORT of an output report) go to the
// interface's endpoint as the simulated bus hands them over; input reports go to the kernel as
// UHID_INPUT2. A stalled interface takes what the host sends and answers nothing: output reports
// are dropped and GET_REPORT and SET_REPORT requests get no reply (the kernel gives up after 5 s).
// Linux only; for the tests and qv742-uhid, not for the program.
class UhidBus : public SimHidBus {
public:
    // One output the host sent to an interface, as the uhid device received it.
    struct Output {
        std::vector<uint8_t> data;
        bool setReport = false; // UHID_SET_REPORT (a control request) rather than UHID_OUTPUT
        uint8_t reportType = 0; // UHID_OUTPUT_REPORT, UHID_FEATURE_REPORT or UHID_INPUT_REPORT
    };

    explicit UhidBus(std::string uhidPath = "/dev/uhid");
    ~UhidBus() override;

    // False with a reason when /dev/uhid cannot be opened (no module, no rights).
    static bool Available(std::string& why, const std::string& uhidPath = "/dev/uhid");

    // Creates the uhid device and waits (up to 10 s) until the kernel has made its hidraw node;
    // 0 when it could not (LastError says why).
    int Plug(SimInterfaceSpec spec, std::shared_ptr<SimHidEndpoint> endpoint) override;
    // Destroys the uhid device.
    bool Unplug(int interfaceId) override;
    bool IsPlugged(int interfaceId) const override;
    // Sends one input report (UHID_INPUT2) after delayMs, on the calling thread.
    void SendInputReport(int interfaceId, std::vector<uint8_t> report, int delayMs = 0) override;
    // 1 while the kernel has the device open (UHID_OPEN until UHID_CLOSE), else 0.
    int OpenHandleCount(int interfaceId) const override;

    void SetStalled(int interfaceId, bool stalled);
    // The hidraw name the kernel gave the interface ("hidraw3"), "" when it has none (now).
    std::string HidrawName(int interfaceId) const;
    // The HID device's sysfs name ("0003:320F:22A4.0005"), "" when it has none.
    std::string SysfsName(int interfaceId) const;
    std::string Phys(int interfaceId) const;
    // The interface as plugged (an empty spec when it is not).
    SimInterfaceSpec Spec(int interfaceId) const;
    // Every output received, oldest first.
    std::vector<Output> Outputs(int interfaceId) const;
    // Interfaces plugged now, in the order they were plugged.
    std::vector<int> Interfaces() const;
    std::string LastError() const;

    struct Device;

private:
    std::shared_ptr<Device> FindDevice(int interfaceId) const;

    std::string m_uhidPath;
    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<Device>> m_devices;
    std::vector<std::pair<uint32_t, int>> m_ports; // vendor << 16 | product → USB port
    int m_nextId = 1;
    std::string m_lastError;
};
