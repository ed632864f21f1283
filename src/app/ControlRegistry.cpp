/*
 * Registers creators for the program's own control and device classes with the toolkit's single
 * control factory, each under its class name as a string. Each creator is a capture-free lambda
 * that returns a newly allocated object of that class on each call, so anything the factory builds
 * by one of these names gets its own fresh instance. Registration has to run before the factory is
 * asked for any of these names.
 */
#include "app/ControlRegistry.h"

#include "app/CDeviceOptionUI.h"
#include "app/CMpDevicePowerUI.h"
#include "audio/CMagicControlUI.h"
#include "audio/CSurroundControlUI.h"
#include "audio/CVoice6533ControlUI.h"
#include "device/COrlithUSBDevice.h"
#include "device/headset/COrlithHS6533Device.h"
#include "device/pad/COrlithMousePadDevice.h"
#include "panels/CKeySetControlUI.h"
#include "panels/CLightControlUI.h"
#include "panels/CMacroControlUI.h"
#include "panels/CShootControlUI.h"
#include "toolkit/ControlFactory.h"
#include "toolkit/custom/AudioRecordUI.h"
#include "toolkit/custom/ChartViewUI.h"
#include "toolkit/custom/CircleProgressUI.h"
#include "toolkit/custom/CloudShareListItemUI.h"
#include "toolkit/custom/ComboEditContainerElementUI.h"
#include "toolkit/custom/DeviceKeyButtonUI.h"
#include "toolkit/custom/HandImgButtonUI.h"
#include "toolkit/custom/HandImgSelectButtonUI.h"
#include "toolkit/custom/RedioMacroButtonUI.h"
#include "toolkit/custom/SelectPanelUI.h"
#include "toolkit/custom/WndUI.h"
#include "ui/CDeviceProfileUI.h"

// In the order of the program's class table; the panels of later features join it as they come.
void RegisterProgramControls()
{
    // The factory is a process-wide instance, so every registration here is visible to all later
    // lookups.
    CControlFactory& factory = *CControlFactory::GetInstance();
    // The string is the key the factory looks up; it has to match the class name exactly.
    factory.RegistControl("CCircleProgressUI", [] { return new CCircleProgressUI; });
    factory.RegistControl("CChartViewUI", [] { return new CChartViewUI; });
    factory.RegistControl("CWndUI", [] { return new CWndUI; });
    factory.RegistControl("CSelectPanelUI", [] { return new CSelectPanelUI; });
    factory.RegistControl("CDeviceKeyButtonUI", [] { return new CDeviceKeyButtonUI; });
    factory.RegistControl("CCloudShareListItemUI", [] { return new CCloudShareListItemUI; });
    factory.RegistControl("CDeviceOptionUI", [] { return new CDeviceOptionUI; });
    factory.RegistControl("CMpDevicePowerUI", [] { return new CMpDevicePowerUI; });
    factory.RegistControl("CDeviceProfileUI", [] { return new CDeviceProfileUI; });
    factory.RegistControl("CLightControlUI", [] { return new CLightControlUI; });
    factory.RegistControl("CComboEditContainerElementUI", [] { return new CComboEditContainerElementUI; });
    factory.RegistControl("CHandImgButtonUI", [] { return new CHandImgButtonUI; });
    factory.RegistControl("CHandImgSelectButtonUI", [] { return new CHandImgSelectButtonUI; });
    factory.RegistControl("CRedioMacroButtonUI", [] { return new CRedioMacroButtonUI; });
    factory.RegistControl("CAudioRecordUI", [] { return new CAudioRecordUI; });
    factory.RegistControl("CMacroControlUI", [] { return new CMacroControlUI; });
    factory.RegistControl("CKeySetControlUI", [] { return new CKeySetControlUI; });
    // Device classes go through the same factory as controls, so they can be created by name the
    // same way.
    factory.RegistControl("COrlithUSBDevice", [] { return new COrlithUSBDevice; });
    factory.RegistControl("COrlithMousePadDevice", [] { return new COrlithMousePadDevice; });
    factory.RegistControl("COrlithHS6533Device", [] { return new COrlithHS6533Device; });
    factory.RegistControl("CShootControlUI", [] { return new CShootControlUI; });
    factory.RegistControl("CVoice6533ControlUI", [] { return new CVoice6533ControlUI; });
    factory.RegistControl("CMagicControlUI", [] { return new CMagicControlUI; });
    // Adding a class means adding one line here with its name string and a creator.
    factory.RegistControl("CSurroundControlUI", [] { return new CSurroundControlUI; });
}
