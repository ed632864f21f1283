#pragma once

#include "profile/ProfileRecords.h"

#include <string>

// What the lighting panel asks of the page that holds it, handed over with each notification:
// the page's lighting settings and where its custom effects are kept. The panel reads and
// changes settings only through these calls and never holds a device.
class LightPanelOwner {
public:
    virtual ~LightPanelOwner() = default;
    // The DeviceKind of the page's device.
    virtual int Kind() const = 0;
    virtual LightInfo LightSettings() const = 0;
    // Synchronised lighting on or off for this device.
    virtual void SetSynchronised(bool synchronised) = 0;
    // settings become the working copy, the profile, the profile file and the preview, in that order.
    virtual void StoreLightSettings(const LightInfo& settings) = 0;
    // The stored settings go to the device.
    virtual void WriteLightSettings() = 0;
    // The folder that holds the family's custom effects; empty without one.
    virtual std::string EffectFolder() const = 0;
    // The family's place in the light configuration file.
    virtual int FamilyLightIndex() const = 0;
    // The panel's effect list is filled again (after a custom effect came or went).
    virtual void RefillLightPanel() = 0;
};
