#pragma once

// What the program sets up before its main window, for fixtures that build one: the shipped
// skin and texts, the program's own controls, and the simulated bus (without latency) in place
// of the machine's devices.

#include "app/ControlRegistry.h"
#include "hid/HidBackend.h"
#include "sim/SimulatedDevices.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/ResourceManager.h"

#include <string>

namespace testsupport {

inline void LoadProgramSkinOnSimulatedBus(SimulatedDevices& sim)
{
    CPaintManagerUI::SetResourcePath(std::string(QV742_TEST_SOURCE_DIR) + "/data/skin/");
    CPaintManagerUI::ClearSharedImages();
    CResourceManager::GetInstance().Release();
    CResourceManager::GetInstance().LoadResource("res.xml");
    RegisterProgramControls();
    sim.SetLatencyMs(0);
    HidBackend::SetCurrent(sim.Bus());
}

} // namespace testsupport
