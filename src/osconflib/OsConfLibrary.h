#pragma once

#include "osconflib/EffectHost.h"
#include "osconflib/HeadsetNodes.h"
#include "osconflib/MixerControls.h"
#include "osconflib/OsConfLibExports.h"
#include "osconflib/PropertyStore.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace osconf {

// Where the library keeps its settings and which sound card it drives.
struct LibraryOptions {
    std::string storePath; // the settings file; empty keeps them in memory
    // Names the ALSA device of the headset's card, at the start and again after it failed;
    // none serves the store alone.
    std::function<std::string()> alsaDevice;
    int card = -1; // its card number where known
    // The headset's nodes in the sound server, where the effects are heard; none runs no effects.
    std::optional<HeadsetNodes> headsetNodes;
};

// The library behind the exported functions: one playback and one capture device, the settings
// store and the mixer controls of the headset's card (or their stand-in in the store). Not
// thread-safe: the exported functions serialise their calls.
class OsConfLibrary {
public:
    // Loads the store and opens the card. A card that cannot be opened leaves the store serving
    // alone and answers OSCONF_RESULT_DEVICE_FAILED; a store file that cannot be kept aside
    // answers OSCONF_RESULT_STORE_FAILED; the library serves either way.
    int Init(const LibraryOptions& options);
    // The same with mixer controls of the caller's (the store's stand-in when null).
    int Init(const LibraryOptions& options, std::unique_ptr<MixerControls> mixer);
    void UnInit();
    bool IsInitialised() const { return m_store != nullptr; }

    int DeviceCount(int list, int32_t& count) const;
    int DeviceById(int list, int index, OsConfDeviceRecord& record) const;
    // PropertyControl's contract; see OsConfLibExports.h.
    int Control(const OsConfDeviceRecord& device, const OsConfChar* name, void** value, void** index, int direction);

    // The "GetSupportFeature" list as text.
    std::u16string FeatureText();

private:
    std::optional<DeviceRole> RoleOf(const OsConfDeviceRecord& device) const;
    int Read(const PropertyInfo& property, void* buffer);
    int ReadText(const PropertyInfo& property, std::u16string& text);
    int Write(const PropertyInfo& property, const void* bytes);
    // A value on its way to the store.
    struct Change {
        DeviceRole device;
        std::string name;
        int32_t value;
    };
    // The effects' settings as the store holds them with changes laid over, handed to where
    // they are heard.
    EffectSettings StoredEffects(const std::vector<Change>& changes = {}) const;
    void ApplyEffects();

    std::unique_ptr<PropertyStore> m_store;
    std::unique_ptr<MixerControls> m_mixer;
    std::unique_ptr<EffectHost> m_effects;
    uint32_t m_card = 0;
};

} // namespace osconf
