/*
 * Reads and writes the sound library's settings by name. LoadAudioLibrary takes its function table
 * from a process-wide test source when one is set, otherwise from the library file.
 * InitAudioLibrary then initialises the library, selects devices, writes 0 to each setting that
 * cannot be read, and reads the state and the unavailable effects. Every property call goes
 * through Control, which fills the member buffers m_value and m_index and hands the selected
 * device record to PropertyControl; reads leave UTF-16 text in m_value, and writes put a raw
 * 32-bit value at its start. Each call overwrites the buffers, so an answer must be taken before
 * the next call.
 */
#include "audio/AudioDriverBridge.h"

#include "platform/DebugOutput.h"
#include "platform/DynamicLibrary.h"
#include "platform/Folders.h"

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <mutex>

namespace {

// Playback device types in the order the search prefers them.
constexpr uint32_t kPlaybackTypes[] = {1, 12, 7, 4};
// Only capture devices of this type are considered, and unlike playback their state is not
// checked.
constexpr uint32_t kCaptureType = 2;
constexpr uint32_t kUsableState = 1;
// ReadFeatures reads token index 6, so a list needs at least seven tokens.
constexpr size_t kFeatureTokens = 7;
// The library's selection 0..3 maps to voice types 1..4.
constexpr int kVoiceTypes = 4;

// Guards Source, which SetLibrarySource replaces and LoadAudioLibrary copies; both statics are
// created on first use.
std::mutex& SourceLock()
{
    static std::mutex lock;
    return lock;
}

AudioDriverBridge::LibrarySource& Source()
{
    static AudioDriverBridge::LibrarySource source;
    return source;
}

// Property names are plain ASCII; the library takes them as UTF-16.
std::u16string Utf16(const char* ascii)
{
    return std::u16string(ascii, ascii + std::strlen(ascii));
}

// The library's answers are decimal numbers and commas: anything else becomes '?', which no
// number parses.
std::string AsciiOf(const char16_t* text)
{
    // Stops at the first zero unit; Control writes one at the end of every read buffer.
    std::string ascii;
    for (; *text; ++text)
        ascii += *text < 0x80 ? static_cast<char>(*text) : '?';
    return ascii;
}

// The comma-separated tokens of a feature list.
std::vector<std::string> Tokens(const std::string& text)
{
    // Empty fields stay as empty tokens: "1,,3" gives "1", "", "3", and "" gives one empty token.
    std::vector<std::string> tokens;
    size_t begin = 0;
    for (;;) {
        const size_t comma = text.find(',', begin);
        tokens.push_back(text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
        if (comma == std::string::npos)
            return tokens;
        begin = comma + 1;
    }
}

int32_t DecimalOf(const std::string& text)
{
    // Parsing stops at the first non-digit and yields 0 when no digit leads: "12" gives 12, "?"
    // gives 0.
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

template <typename T>
T Bind(const platform::DynamicLibrary& library, const char* name)
{
    // The address is cast without a check; the callers in this file test each pointer they call
    // before using it.
    return reinterpret_cast<T>(library.Symbol(name));
}

} // namespace

// m_value is sized for the feature-list read; every valueBytes passed to Control must fit in it.
AudioDriverBridge::AudioDriverBridge() : m_value(kFeatureBufferBytes, 0), m_index(kBufferBytes, 0) {}

AudioDriverBridge::~AudioDriverBridge() = default;

void AudioDriverBridge::SetLibrarySource(LibrarySource source)
{
    std::lock_guard guard(SourceLock());
    Source() = std::move(source);
}

int AudioDriverBridge::LoadAudioLibrary()
{
    // Once loaded, later calls return 1 at once; a failed load leaves m_loaded false, so the next
    // call tries again.
    if (m_loaded)
        return 1;
    // The source is copied under the lock and called outside it, so the lock is not held while the
    // source runs.
    LibrarySource source;
    {
        std::lock_guard guard(SourceLock());
        source = Source();
    }
    // With a source the file is never opened and m_library stays empty.
    if (source) {
        m_loaded = source(m_functions);
        if (!m_loaded)
            m_loadError = "no library";
        return m_loaded ? 1 : 0;
    }
    auto library = std::make_unique<platform::DynamicLibrary>();
    if (!library->Open(platform::Folders::ProgramFolder() + "/" + kLibraryFile)) {
        m_loadError = library->Error();
        platform::DebugOutput("osConfLib: " + m_loadError);
        return 0;
    }
    // Each export is bound on its own; a missing one leaves that pointer as Symbol returned it,
    // and the load still counts as done.
    m_functions.confLibInit = Bind<OsConfLibInitFn>(*library, "ConfLibInit");
    m_functions.createDeviceList = Bind<OsConfCreateDeviceListFn>(*library, "CreateDeviceList");
    m_functions.getDeviceCount = Bind<OsConfGetDeviceCountFn>(*library, "GetDeviceCount");
    m_functions.getDeviceById = Bind<OsConfGetDeviceByIdFn>(*library, "GetDeviceById");
    m_functions.propertyControl = Bind<OsConfPropertyControlFn>(*library, "PropertyControl");
    m_functions.registerCallbackFunction = Bind<OsConfRegisterCallbackFunctionFn>(*library, "RegisterCallbackFunction");
    m_functions.confLibUnInit = Bind<OsConfLibUnInitFn>(*library, "ConfLibUnInit");
    m_functions.showAsioPanel = Bind<OsConfShowAsioPanelFn>(*library, "ShowAsioPanel");
    m_functions.playTestSound = Bind<OsConfPlayTestSoundFn>(*library, "PlayTestSound");
    m_functions.stopTestSound = Bind<OsConfStopTestSoundFn>(*library, "StopTestSound");
    m_functions.closeTestSound = Bind<OsConfCloseTestSoundFn>(*library, "CloseTestSound");
    // Kept so the library stays open while the bound pointers are in use.
    m_library = std::move(library);
    m_loaded = true;
    return 1;
}

void AudioDriverBridge::InitAudioLibrary()
{
    if (!LoadAudioLibrary())
        return;
    // A missing export counts as a failed call: the library loaded but cannot serve it.
    if (!m_functions.confLibInit || m_functions.confLibInit() != 0)
        Message("ConfLibInit called failed!");
    if (m_functions.createDeviceList)
        m_functions.createDeviceList();
    // count stays 0 when the export is missing or no playback device exists; selection is then
    // skipped and IsAvailable stays false.
    int32_t count = 0;
    if (m_functions.getDeviceCount)
        m_functions.getDeviceCount(OSCONF_LIST_PLAYBACK, &count);
    if (count <= 0)
        return;
    SelectAudioDevices();
    EnsureAudioDefaults();
    ReadAudioState();
    int unavailable = 0;
    // m_unavailableEffects changes only when the read succeeds.
    if (GetInt(Target::Playback, "GetUnavailableFeature", PropertyIndex::None(), unavailable))
        m_unavailableEffects = unavailable;
}

void AudioDriverBridge::SelectAudioDevices()
{
    if (!m_functions.getDeviceCount || !m_functions.getDeviceById)
        return;
    int32_t count = 0;
    m_functions.getDeviceCount(OSCONF_LIST_PLAYBACK, &count);
    bool found = false;
    // Types are tried in kPlaybackTypes order, each over all devices, so the earliest listed type
    // wins over the device index: with usable type 7 at index 0 and usable type 1 at index 1,
    // index 1 is chosen. With none found m_playback keeps its earlier words.
    for (uint32_t type : kPlaybackTypes) {
        for (int i = 0; i < count && !found; ++i) {
            OsConfDeviceRecord words {};
            m_functions.getDeviceById(OSCONF_LIST_PLAYBACK, i, &words);
            if (words.type == type && words.state == kUsableState) {
                m_playback.words = words;
                found = true;
            }
        }
        if (found)
            break;
    }
    // Reset so that a count the call does not write reads as no devices.
    count = 0;
    m_functions.getDeviceCount(OSCONF_LIST_CAPTURE, &count);
    for (int i = 0; i < count; ++i) {
        OsConfDeviceRecord words {};
        m_functions.getDeviceById(OSCONF_LIST_CAPTURE, i, &words);
        if (words.type == kCaptureType) {
            m_capture.words = words;
            break;
        }
    }
    // ReadFeatures skips a record whose type is below 1, as the zeroed record of an unmatched
    // search is.
    ReadFeatures(m_capture);
    ReadFeatures(m_playback);
    // Set even when no device matched.
    m_devicesSelected = true;
}

void AudioDriverBridge::ReadFeatures(AudioDeviceRecord& record)
{
    if (record.words.type < 1)
        return;
    // The target follows from which member was passed, compared by address.
    const Target target = &record == &m_capture ? Target::Capture : Target::Playback;
    if (!Control(target, "GetSupportFeature", nullptr, OSCONF_DIRECTION_READ, kFeatureBufferBytes))
        return;
    const std::vector<std::string> tokens = Tokens(AsciiOf(reinterpret_cast<const char16_t*>(m_value.data())));
    // On a short list the record's feature fields keep their earlier values.
    if (tokens.size() < kFeatureTokens) {
        Message("UpdateAPOAvailable failed!");
        return;
    }
    // Only tokens 0, 4 and 6 are kept.
    record.feature0 = DecimalOf(tokens[0]);
    record.feature4 = DecimalOf(tokens[4]);
    record.feature6 = DecimalOf(tokens[6]);
}

void AudioDriverBridge::EnsureAudioDefaults()
{
    using T = Target;
    const PropertyIndex none = PropertyIndex::None();
    const PropertyIndex minusOne = PropertyIndex::Value(-1);
    const PropertyIndex zero = PropertyIndex::Value(0);
    EnsureDefault(T::Playback, "VirtualSurroundEffectControl", PropertyIndex::SurroundRecord(),
                  PropertyIndex::SurroundRecord());
    // Read with a (zeroed) index buffer, written without one.
    EnsureDefault(T::Capture, "Enable_ENC_LFX", zero, none);
    EnsureDefault(T::Capture, "VolumeControl", minusOne, minusOne);
    EnsureDefault(T::Playback, "Enable_EQ_GFX", none, none);
    // Bands EQ_Slider1 to EQ_Slider10.
    for (int band = 1; band <= 10; ++band) {
        const std::string name = "EQ_Slider" + std::to_string(band);
        EnsureDefault(T::Playback, name.c_str(), none, none);
    }
    for (const char* name : {"Enable_RFX_GFX", "RFX_ENVIRONMENT", "RFX_ROOMSIZE"})
        EnsureDefault(T::Playback, name, none, none);
    EnsureDefault(T::Capture, "MuteControl", none, none);
    EnsureDefault(T::Capture, "VolumeScalarControl", minusOne, minusOne);
    EnsureDefault(T::Capture, "AAVolumeControl", zero, zero);
    EnsureDefault(T::Capture, "AAMuteControl", none, none);
    EnsureDefault(T::Capture, "AAVolumeScalarControl", zero, zero);
    EnsureDefault(T::Capture, "Enable_MAGICVOICE", none, none);
    EnsureDefault(T::Capture, "MagicVoice_Selection", none, none);
}

void AudioDriverBridge::EnsureDefault(Target target, const char* name, const PropertyIndex& readIndex,
                                      const PropertyIndex& writeIndex)
{
    // The text is not used; only whether the read succeeded matters.
    std::string text;
    if (GetProperty(target, name, readIndex, text))
        return;
    // A zero value buffer is 0 in either encoding (integer or float).
    SetInt(target, name, 0, writeIndex);
}

AudioStateReadout AudioDriverBridge::ReadAudioState()
{
    using T = Target;
    AudioStateReadout state;
    const PropertyIndex none = PropertyIndex::None();
    const PropertyIndex minusOne = PropertyIndex::Value(-1);
    const PropertyIndex zero = PropertyIndex::Value(0);
    std::string unused;
    // Read and discarded; only the fields below fill the readout.
    for (const char* name : {"GetMaxVol", "GetMinVol", "GetVolStep"})
        GetProperty(T::Capture, name, none, unused);
    GetProperty(T::Capture, "VolumeControl", minusOne, unused);
    state.micMuteRead = GetInt(T::Capture, "MuteControl", none, state.micMute);
    double fraction = 0;
    if (GetFloat(T::Capture, "VolumeScalarControl", minusOne, fraction)) {
        state.micLevelRead = true;
        // The scalar becomes a percentage rounded to nearest: 0.126 gives 13.
        state.micLevel = static_cast<int>(std::lround(fraction * 100));
    }
    // The monitor values and the equaliser band reads happen only when GetAAMaxVol can be read.
    if (GetProperty(T::Capture, "GetAAMaxVol", none, unused)) {
        GetProperty(T::Capture, "GetAAMinVol", none, unused);
        GetProperty(T::Capture, "GetAAVolStep", none, unused);
        GetProperty(T::Capture, "AAVolumeControl", zero, unused);
        state.monitorMuteRead = GetInt(T::Capture, "AAMuteControl", none, state.monitorMute);
        if (GetFloat(T::Capture, "AAVolumeScalarControl", zero, fraction)) {
            state.monitorLevelRead = true;
            state.monitorLevel = static_cast<int>(std::lround(fraction * 100));
        }
        for (int band = 1; band <= 10; ++band)
            GetProperty(T::Playback, ("EQ_Slider" + std::to_string(band)).c_str(), none, unused);
    }
    // Enable_MAGICVOICE is read only when the capture device's feature0 has the voice-changer bit;
    // the selection below is read regardless.
    if (m_capture.feature0 & kVoiceChangerFeature)
        state.magicEnableRead = GetInt(T::Capture, "Enable_MAGICVOICE", none, state.magicEnable);
    int selection = -1;
    // Selection 2 becomes type 3; a value outside 0..3, or a failed read, leaves magicTypeRead
    // false.
    if (GetInt(T::Capture, "MagicVoice_Selection", none, selection) && selection >= 0 && selection < kVoiceTypes) {
        state.magicTypeRead = true;
        state.magicType = selection + 1;
    }
    return state;
}

bool AudioDriverBridge::GetProperty(Target target, const char* name, const PropertyIndex& index, std::string& text)
{
    // An index with count 0 sends no index buffer at all.
    if (!Control(target, name, index.count ? &index : nullptr, OSCONF_DIRECTION_READ, kBufferBytes))
        return false;
    text = AsciiOf(reinterpret_cast<const char16_t*>(m_value.data()));
    return true;
}

bool AudioDriverBridge::GetInt(Target target, const char* name, const PropertyIndex& index, int& value)
{
    std::string text;
    if (!GetProperty(target, name, index, text))
        return false;
    // Text that is not a number still succeeds, with value 0.
    value = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
    return true;
}

bool AudioDriverBridge::GetFloat(Target target, const char* name, const PropertyIndex& index, double& value)
{
    std::string text;
    if (!GetProperty(target, name, index, text))
        return false;
    // The library writes numbers with a '.', whatever the locale.
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    double read = 0;
    // Unparsable text and infinite or NaN values both fail and leave value unchanged.
    if (!(stream >> read))
        return false;
    if (!std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool AudioDriverBridge::SetInt(Target target, const char* name, int32_t value, const PropertyIndex& index)
{
    // The whole buffer is cleared, then the 4 bytes go in native order at its start; Control keeps
    // them because it clears the buffer only for reads.
    std::fill(m_value.begin(), m_value.end(), 0);
    std::memcpy(m_value.data(), &value, sizeof value);
    // valueBytes is 0 because a write neither clears nor terminates the value buffer.
    return Control(target, name, index.count ? &index : nullptr, OSCONF_DIRECTION_WRITE, 0);
}

bool AudioDriverBridge::SetFloat(Target target, const char* name, float value, const PropertyIndex& index)
{
    std::fill(m_value.begin(), m_value.end(), 0);
    std::memcpy(m_value.data(), &value, sizeof value);
    return Control(target, name, index.count ? &index : nullptr, OSCONF_DIRECTION_WRITE, 0);
}

bool AudioDriverBridge::Control(Target target, const char* name, const PropertyIndex* index, int direction,
                                size_t valueBytes)
{
    if (!m_loaded || !m_functions.propertyControl)
        return false;
    // A read gets a clean buffer; a write keeps the value its caller put there.
    if (direction == OSCONF_DIRECTION_READ)
        std::fill(m_value.begin(), m_value.begin() + static_cast<long>(valueBytes), 0);
    // The whole index buffer is cleared so words past index->count are 0.
    std::fill(m_index.begin(), m_index.end(), 0);
    if (index)
        std::memcpy(m_index.data(), index->words.data(), index->count * sizeof(int32_t));
    // The library receives the address of each buffer pointer, not the pointer itself.
    void* value = m_value.data();
    void* indexBuffer = m_index.data();
    const std::u16string wideName = Utf16(name);
    const int result =
        m_functions.propertyControl(RecordOf(target).words, wideName.c_str(), &value, index ? &indexBuffer : nullptr, direction);
    if (direction == OSCONF_DIRECTION_READ) {
        // Whatever the library wrote, the text ends inside the buffer.
        auto* text = reinterpret_cast<char16_t*>(m_value.data());
        // Puts a zero in the last unit of the read region: 2048 bytes puts it at unit 1023.
        // valueBytes must be at least 2.
        text[valueBytes / sizeof(char16_t) - 1] = u'\0';
    }
    // A nonzero result is a failure, though a read's buffer is still terminated.
    return result == 0;
}

const AudioDeviceRecord& AudioDriverBridge::RecordOf(Target target) const
{
    // Anything other than Playback is the capture record.
    return target == Target::Playback ? m_playback : m_capture;
}

void AudioDriverBridge::Message(const char* text)
{
    // Always sent to debug output; to the sink only when one is set.
    platform::DebugOutput(text);
    if (m_messages)
        m_messages(text);
}
