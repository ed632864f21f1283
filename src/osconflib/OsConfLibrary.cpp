/*
 * Holds the state behind the exported calls: the settings store, a mixer and an optional PipeWire
 * effects connection. Init opens the ALSA mixer when a device is named and falls back to a
 * store-backed mixer otherwise. Control checks its arguments, turns the name and device record
 * into a property and hands over to Read or Write. Reads render text from the feature list, the
 * unavailable-effect bits, the mixer or the store. Stored writes are heard first, then kept, and
 * the effects are rebuilt from the store when keeping them fails.
 */
#include "osconflib/OsConfLibrary.h"

#include "osconflib/AlsaMixerControls.h"
#include "osconflib/MixerProperties.h"
#include "osconflib/PipeWireEffects.h"
#include "osconflib/PropertyValue.h"
#include "osconflib/StoredMixerControls.h"

#include <array>
#include <string>
#include <string_view>

namespace osconf {

namespace {

// word0 of the two device records: the library's device numbers.
constexpr uint32_t kPlaybackDevice = 1;
constexpr uint32_t kCaptureDevice = 2;

// Property names are short ASCII; longer or other text names no property.
constexpr size_t kMaxNameLength = 64;

// Names of up to 64 characters are accepted. A 65-character name fails when i reaches 64, as does
// any character outside printable ASCII.
std::optional<std::string> AsciiName(const OsConfChar* name)
{
    std::string ascii;
    for (size_t i = 0; name[i] != 0; ++i) {
        if (i == kMaxNameLength || name[i] > 0x7E || name[i] < 0x20)
            return std::nullopt;
        ascii.push_back(static_cast<char>(name[i]));
    }
    return ascii;
}

} // namespace

// A named device that cannot be opened still initialises the library on the stored mixer, but the
// call reports DEVICE_FAILED in place of the store's result.
int OsConfLibrary::Init(const LibraryOptions& options)
{
    std::unique_ptr<MixerControls> mixer;
    if (options.alsaDevice)
        mixer = AlsaMixerControls::Open(options.alsaDevice);
    bool cardMissing = options.alsaDevice && !mixer;
    int result = Init(options, std::move(mixer));
    return cardMissing ? OSCONF_RESULT_DEVICE_FAILED : result;
}

int OsConfLibrary::Init(const LibraryOptions& options, std::unique_ptr<MixerControls> mixer)
{
    // Releasing everything first means a repeated Init starts afresh.
    UnInit();
    m_store = std::make_unique<PropertyStore>(options.storePath);
    // A store that fails to load only changes the result; initialisation still goes on.
    int result = m_store->Load();
    // The card number is shifted by one, so card 0 becomes 1 and 0 means no card. Without a real
    // mixer it is forced back to 0.
    m_card = options.card >= 0 ? static_cast<uint32_t>(options.card) + 1 : 0;
    m_mixer = std::move(mixer);
    if (!m_mixer) {
        m_mixer = std::make_unique<StoredMixerControls>(*m_store);
        m_card = 0;
    }
    if (options.headsetNodes)
        m_effects = PipeWireEffects::Connect(*options.headsetNodes);
    // The effects start out matching what the store keeps.
    ApplyEffects();
    return result;
}

void OsConfLibrary::UnInit()
{
    // The stored mixer holds a reference to the store, so it is released before the store.
    m_effects.reset();
    m_mixer.reset();
    m_store.reset();
}

int OsConfLibrary::DeviceCount(int list, int32_t& count) const
{
    // The count is zeroed before any check, so every failure reports 0.
    count = 0;
    if (!IsInitialised())
        return OSCONF_RESULT_NOT_INITIALISED;
    if (list != OSCONF_LIST_PLAYBACK && list != OSCONF_LIST_CAPTURE)
        return OSCONF_RESULT_BAD_ARGUMENT;
    // Each of the two lists holds exactly one device.
    count = 1;
    return OSCONF_RESULT_OK;
}

int OsConfLibrary::DeviceById(int list, int index, OsConfDeviceRecord& record) const
{
    // The record is zeroed first, so every failure leaves it all zeros.
    record = OsConfDeviceRecord{};
    int32_t count = 0;
    if (int result = DeviceCount(list, count); result != OSCONF_RESULT_OK)
        return result;
    if (index < 0 || index >= count)
        return OSCONF_RESULT_BAD_ARGUMENT;
    bool playback = list == OSCONF_LIST_PLAYBACK;
    record.word0 = playback ? kPlaybackDevice : kCaptureDevice;
    record.type = playback ? OSCONF_DEVICE_TYPE_PLAYBACK : OSCONF_DEVICE_TYPE_CAPTURE;
    // word2 carries the shifted card number from Init.
    record.word2 = m_card;
    record.state = OSCONF_DEVICE_STATE_ACTIVE;
    return OSCONF_RESULT_OK;
}

std::optional<DeviceRole> OsConfLibrary::RoleOf(const OsConfDeviceRecord& device) const
{
    // word0 and type must both match; a record with either one changed names no device.
    if (device.word0 == kPlaybackDevice && device.type == OSCONF_DEVICE_TYPE_PLAYBACK)
        return DeviceRole::Playback;
    if (device.word0 == kCaptureDevice && device.type == OSCONF_DEVICE_TYPE_CAPTURE)
        return DeviceRole::Capture;
    return std::nullopt;
}

int OsConfLibrary::Control(const OsConfDeviceRecord& device, const OsConfChar* name, void** value, void** index,
                           int direction)
{
    if (!IsInitialised())
        return OSCONF_RESULT_NOT_INITIALISED;
    // A value buffer is required; the index may be null, but one that is passed must point to a
    // buffer.
    if (!name || !value || !*value || (index && !*index) ||
        (direction != OSCONF_DIRECTION_READ && direction != OSCONF_DIRECTION_WRITE))
        return OSCONF_RESULT_BAD_ARGUMENT;
    std::optional<std::string> ascii = AsciiName(name);
    const PropertyInfo* property = ascii ? FindProperty(*ascii) : nullptr;
    if (!property)
        return OSCONF_RESULT_UNKNOWN_PROPERTY;
    std::optional<DeviceRole> role = RoleOf(device);
    if (!role)
        return OSCONF_RESULT_NO_DEVICE;
    // A property of the other device is reported as unknown, not as a device error.
    if (property->device != DeviceRole::Either && property->device != *role)
        return OSCONF_RESULT_UNKNOWN_PROPERTY;
    // Every property holds one value per device; the index only has to be one of the forms.
    if (index && PropertyValue::FromWriteBytes(ValueEncoding::Integer, *index).AsInteger() < -1)
        return OSCONF_RESULT_BAD_ARGUMENT;
    // The index is only checked, never used, so both directions act on the one value of the
    // device.
    return direction == OSCONF_DIRECTION_READ ? Read(*property, *value) : Write(*property, *value);
}

std::u16string OsConfLibrary::FeatureText()
{
    MixerRange range;
    // These features are always advertised; the monitor bit is added only when the card answers
    // Range for the monitor control.
    int32_t bits = kFeatureEqualiser | kFeatureSurround | kFeatureReverb | kFeatureNoiseCancelling |
                   kFeatureMicrophoneLevel | kFeatureMicrophoneMute | kFeatureVoiceChanger;
    if (m_mixer->Range(MixerControl::Monitor, range) == OSCONF_RESULT_OK)
        bits |= kFeatureMonitor;
    // Tokens 4 and 6 are kept by the program: the voice types and the surround channels.
    const std::array<int32_t, 7> tokens = {
        bits, kBandCount, kBandLevelMinimum, kBandLevelMaximum, kVoiceTypeCount, kReverbEnvironmentCount,
        kSurroundChannels};
    return JoinTokens(tokens.data(), tokens.size());
}

int OsConfLibrary::Read(const PropertyInfo& property, void* buffer)
{
    std::u16string text;
    if (int result = ReadText(property, text); result != OSCONF_RESULT_OK)
        return result;
    // Text that does not fit OSCONF_VALUE_BUFFER_BYTES fails as TOO_LONG.
    return CopyText(text, buffer, OSCONF_VALUE_BUFFER_BYTES) ? OSCONF_RESULT_OK : OSCONF_RESULT_TOO_LONG;
}

int OsConfLibrary::ReadText(const PropertyInfo& property, std::u16string& text)
{
    if (property.backing == PropertyBacking::Features) {
        text = FeatureText();
        return OSCONF_RESULT_OK;
    }
    if (property.backing == PropertyBacking::Unavailable) {
        // Without an effects connection, every effect in kEffectFeatures is reported unavailable.
        text = PropertyValue::Integer(m_effects ? m_effects->UnavailableEffects() : kEffectFeatures).Text();
        return OSCONF_RESULT_OK;
    }
    PropertyValue value = PropertyValue::Integer(0);
    if (property.backing == PropertyBacking::Mixer) {
        if (int result = MixerProperties(*m_mixer).Read(property, value); result != OSCONF_RESULT_OK)
            return result;
    } else {
        std::optional<int32_t> stored = m_store->Integer(property.device, property.name);
        // A hand-edited value outside the property's range was never a value of it.
        if (!stored || *stored < property.minimum || *stored > property.maximum)
            return OSCONF_RESULT_NOT_SET;
        value = PropertyValue::Integer(*stored);
    }
    text = value.Text();
    return OSCONF_RESULT_OK;
}

int OsConfLibrary::Write(const PropertyInfo& property, const void* bytes)
{
    if (IsReadOnly(property))
        return OSCONF_RESULT_READ_ONLY;
    // The encoding of the property decides whether the four bytes are read as a float or as an
    // integer.
    PropertyValue value = PropertyValue::FromWriteBytes(property.encoding, bytes);
    if (property.backing == PropertyBacking::Mixer)
        return MixerProperties(*m_mixer).Write(property, value);
    if (value.AsInteger() < property.minimum || value.AsInteger() > property.maximum)
        return OSCONF_RESULT_BAD_VALUE;
    // The changes start with the written property; the equaliser switch may be appended to them.
    std::vector<Change> changes = {{property.device, std::string(property.name), value.AsInteger()}};
    // The program turns the equaliser on with a preset or a custom curve, never with one band:
    // a band moved on a fresh store would not be heard. A band moved off 0 turns it on too.
    if (property.name.starts_with("EQ_Slider") && value.AsInteger() != 0 &&
        m_store->Integer(DeviceRole::Playback, "Enable_EQ_GFX") != 1)
        changes.push_back({DeviceRole::Playback, "Enable_EQ_GFX", 1});
    // Heard first: each store write waits for the disk, longer than a change may take to be heard.
    if (m_effects)
        m_effects->Apply(StoredEffects(changes));
    // Store writes stop at the first failure, so the changes after it are not kept.
    int result = OSCONF_RESULT_OK;
    for (const Change& change : changes) {
        if (result == OSCONF_RESULT_OK)
            result = m_store->SetInteger(change.device, change.name, change.value);
    }
    // What is heard follows what is kept.
    if (result != OSCONF_RESULT_OK)
        ApplyEffects();
    return result;
}

EffectSettings OsConfLibrary::StoredEffects(const std::vector<Change>& changes) const
{
    // A pending change overrides the stored value, and when several match, the last one wins.
    auto stored = [&](DeviceRole device, std::string_view name) {
        const PropertyInfo* property = FindProperty(name);
        std::optional<int32_t> value = m_store->Integer(device, name);
        for (const Change& change : changes) {
            if (change.device == device && change.name == name)
                value = change.value;
        }
        // What reads as not set counts as off.
        return value && *value >= property->minimum && *value <= property->maximum ? *value : 0;
    };
    EffectSettings settings;
    // Switches count as on for any nonzero value in range.
    settings.equaliser = stored(DeviceRole::Playback, "Enable_EQ_GFX") != 0;
    for (int band = 0; band < kBandCount; ++band)
        settings.bands[band] = stored(DeviceRole::Playback, "EQ_Slider" + std::to_string(band + 1));
    settings.surround = stored(DeviceRole::Playback, "VirtualSurroundEffectControl") != 0;
    settings.reverb = stored(DeviceRole::Playback, "Enable_RFX_GFX") != 0;
    settings.environment = stored(DeviceRole::Playback, "RFX_ENVIRONMENT");
    settings.roomSize = stored(DeviceRole::Playback, "RFX_ROOMSIZE");
    settings.noiseCancelling = stored(DeviceRole::Capture, "Enable_ENC_LFX") != 0;
    settings.voiceChanger = stored(DeviceRole::Capture, "Enable_MAGICVOICE") != 0;
    settings.voiceType = stored(DeviceRole::Capture, "MagicVoice_Selection");
    return settings;
}

void OsConfLibrary::ApplyEffects()
{
    if (m_effects)
        m_effects->Apply(StoredEffects());
}

} // namespace osconf
