#pragma once

// The products whose layouts the panels know, by the device kind numbers their owners hand over
// (the device layer checks that the numbers agree).
enum PanelProduct : int {
    kPanelKeyboard = 1,
    kPanelMouse = 2,
    kPanelMousePad = 3,
    kPanelHeadset = 7,
};
