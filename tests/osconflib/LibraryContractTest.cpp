/*
 * Drives the built library only through its exported C functions, as the program does. It checks
 * the promised contract: device lists, property reads and writes, their result codes, and the JSON
 * store kept on disk. Before SetUp runs init, the fixture points the data, runtime and device
 * variables at a fresh temporary folder. Each test therefore starts with an empty store and no
 * sound server. PropertyCalls wraps PropertyControl so that reads come back as decimal text and
 * failed reads as the text Error builds.
 */
#include "LoadedLibrary.h"
#include "PropertyCalls.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

using testsupport::ReadFileBytes;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

// The text a failed calls.Read is compared against, built from the result code.
std::string Error(int code)
{
    return "error " + std::to_string(code);
}

// The library serving the store alone (the program runs a simulated headset), its store in a
// fresh data folder.
class LibraryContract : public ::testing::Test {
protected:
    void SetUp() override
    {
        // dlerror gives the reason when loading failed; without these two checks, later steps
        // would call null pointers.
        ASSERT_TRUE(lib.handle) << dlerror();
        ASSERT_TRUE(lib.AllBound());
        // init must come before createDeviceList, and both before the records are fetched. Every
        // later call passes the records taken from index 0 of each list.
        ASSERT_EQ(lib.init(), OSCONF_RESULT_OK);
        ASSERT_EQ(lib.createDeviceList(), OSCONF_RESULT_OK);
        playback = lib.Device(OSCONF_LIST_PLAYBACK);
        capture = lib.Device(OSCONF_LIST_CAPTURE);
    }
    void TearDown() override { lib.unInit(); }

    std::string StorePath() const { return m_data / "QV742-CORE/HD/osConfLib.json"; }
    // Clears the library's state and starts it again, so later reads come from what was saved to
    // the store file.
    void Restart()
    {
        lib.unInit();
        ASSERT_EQ(lib.init(), OSCONF_RESULT_OK);
    }

    // Declared first, because members are built in declaration order: the folder exists before the
    // ScopedEnv members below take paths in it, and all of them before SetUp.
    TempFolder m_data;
    ScopedEnv m_home{"XDG_DATA_HOME", m_data.Path()};
    ScopedEnv m_simulated{"QV742_SIM", "headset"};
    ScopedEnv m_device{"QV742_OSCONF_ALSA_DEVICE", ""};
    // No sound server: a runtime folder without one.
    ScopedEnv m_runtime{"XDG_RUNTIME_DIR", m_data / "run"};
    // One instance is shared by every test in the process, so TearDown's unInit is what separates
    // one test from the next.
    const LoadedLibrary& lib = LoadedLibrary::Get();
    PropertyCalls<OsConfPropertyControlFn> calls{lib.propertyControl};
    OsConfDeviceRecord playback{};
    OsConfDeviceRecord capture{};
};

TEST_F(LibraryContract, ExportsTheElevenNamesOnlyAndOffersOnePlaybackAndOneCaptureDevice)
{
    // A mangled inner method name must not resolve, so only the C entry points are exported.
    EXPECT_EQ(dlsym(lib.handle, "_ZN6osconf13OsConfLibrary6UnInitEv"), nullptr) << "an inner symbol is exported";
    int32_t count = -1;
    EXPECT_EQ(lib.getDeviceCount(OSCONF_LIST_PLAYBACK, &count), OSCONF_RESULT_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(lib.getDeviceCount(OSCONF_LIST_CAPTURE, &count), OSCONF_RESULT_OK);
    EXPECT_EQ(count, 1);
    // A list other than playback or capture is refused, and the count is still set to 0 rather
    // than left at -1.
    EXPECT_EQ(lib.getDeviceCount(2, &count), OSCONF_RESULT_BAD_ARGUMENT);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(playback.type, 1u);
    EXPECT_EQ(playback.state, 1u);
    EXPECT_EQ(capture.type, 2u);

    // Filled with 9s so the check below proves that a failed lookup zeroes all four words.
    OsConfDeviceRecord record{9, 9, 9, 9};
    // Each list holds one device, so index 1 is past the end.
    EXPECT_NE(lib.getDeviceById(OSCONF_LIST_CAPTURE, 1, &record), OSCONF_RESULT_OK);
    EXPECT_EQ(record.word0 | record.type | record.word2 | record.state, 0u);
    EXPECT_EQ(lib.showAsioPanel(), OSCONF_RESULT_NOT_SUPPORTED);
    EXPECT_EQ(lib.registerCallback(nullptr, nullptr), OSCONF_RESULT_OK);
}

// The program's start on a fresh store: each setting reads as failed, is written 0 with the
// same index, and then reads 0.
TEST_F(LibraryContract, SettingsReadAsFailedUntilWrittenThenAsWritten)
{
    // The index each setting is read and written with, as the program passes it; an empty optional
    // means the setting takes none.
    struct Default {
        bool onPlayback;
        const OsConfChar* name;
        std::optional<int32_t> index;
    };
    const Default defaults[] = {
        {true, u"VirtualSurroundEffectControl", 4}, {false, u"Enable_ENC_LFX", 0},
        {false, u"VolumeControl", -1},              {true, u"Enable_EQ_GFX", {}},
        {true, u"EQ_Slider1", {}},                  {true, u"EQ_Slider10", {}},
        {true, u"Enable_RFX_GFX", {}},              {true, u"RFX_ENVIRONMENT", {}},
        {true, u"RFX_ROOMSIZE", {}},                {false, u"MuteControl", {}},
        {false, u"AAVolumeControl", 0},             {false, u"AAMuteControl", {}},
        {false, u"Enable_MAGICVOICE", {}},          {false, u"MagicVoice_Selection", {}},
    };
    for (const Default& d : defaults) {
        // Reading a setting through the other list's record fails as unknown (see BadCalls), so
        // each default names its list.
        const OsConfDeviceRecord& device = d.onPlayback ? playback : capture;
        EXPECT_EQ(calls.Read(device, d.name, d.index), Error(OSCONF_RESULT_NOT_SET));
        EXPECT_EQ(calls.WriteInteger(device, d.name, 0, d.index), OSCONF_RESULT_OK);
        EXPECT_EQ(calls.Read(device, d.name, d.index), "0");
    }
    // A scalar volume is the level of the same control, set with it.
    EXPECT_EQ(calls.Read(capture, u"VolumeScalarControl", -1), "0");
    EXPECT_EQ(calls.Read(capture, u"AAVolumeScalarControl", 0), "0");
    // The ranges are facts of the control, there from the start.
    EXPECT_EQ(calls.Read(capture, u"GetAAMaxVol"), "100");
}

// Without a sound server every effect is said to be unavailable; the settings are kept as ever.
TEST_F(LibraryContract, WithoutASoundServerEveryEffectIsSaidToBeUnavailableAndStillKept)
{
    // The four effect bits plus the voice changer bit. With no server, all of them are reported
    // together as one decimal number.
    const std::string everyEffect = std::to_string(0x1 | 0x2 | 0x4 | 0x8 | OSCONF_FEATURE_VOICE_CHANGER);
    EXPECT_EQ(calls.Read(playback, u"GetUnavailableFeature"), everyEffect);
    EXPECT_EQ(calls.Read(capture, u"GetUnavailableFeature"), everyEffect);
    // A Get property is read-only even while it reports nothing available.
    EXPECT_EQ(calls.WriteInteger(playback, u"GetUnavailableFeature", 0), OSCONF_RESULT_READ_ONLY);
    // Unavailable effects still accept and keep their settings.
    ASSERT_EQ(calls.WriteInteger(playback, u"EQ_Slider1", 5), OSCONF_RESULT_OK);
    EXPECT_EQ(calls.Read(playback, u"EQ_Slider1"), "5");
}

// The program turns the equaliser on with a preset and moves single bands without it: a band
// moved off 0 turns it on, the defaults of a fresh start do not.
TEST_F(LibraryContract, ABandMovedOffZeroTurnsTheEqualiserOn)
{
    // Starts the way a fresh program does: equaliser off, then a band written at 0.
    ASSERT_EQ(calls.WriteInteger(playback, u"Enable_EQ_GFX", 0), OSCONF_RESULT_OK);
    ASSERT_EQ(calls.WriteInteger(playback, u"EQ_Slider6", 0), OSCONF_RESULT_OK);
    // A band written at 0 leaves the equaliser off.
    EXPECT_EQ(calls.Read(playback, u"Enable_EQ_GFX"), "0");
    ASSERT_EQ(calls.WriteInteger(playback, u"EQ_Slider6", 12), OSCONF_RESULT_OK);
    // Moving band 6 to 12 switched the equaliser on with no write to Enable_EQ_GFX.
    EXPECT_EQ(calls.Read(playback, u"Enable_EQ_GFX"), "1");
    EXPECT_EQ(calls.Read(playback, u"EQ_Slider6"), "12");
}

TEST_F(LibraryContract, EachEncodingIsReadBackAsDecimalTextAndKeptAcrossRestarts)
{
    // One value of each kind: a float fraction, a flag, a negative band and a selection. The
    // Restart forces every read below to come from the saved store.
    ASSERT_EQ(calls.WriteFloat(capture, u"VolumeScalarControl", 0.29f, -1), OSCONF_RESULT_OK);
    ASSERT_EQ(calls.WriteFloat(capture, u"AAVolumeScalarControl", 0.5f, 0), OSCONF_RESULT_OK);
    ASSERT_EQ(calls.WriteInteger(capture, u"MuteControl", 1), OSCONF_RESULT_OK);
    ASSERT_EQ(calls.WriteInteger(playback, u"EQ_Slider3", -13), OSCONF_RESULT_OK);
    ASSERT_EQ(calls.WriteInteger(capture, u"MagicVoice_Selection", 3), OSCONF_RESULT_OK);
    Restart();
    // 0.29 comes back as the short decimal, not the float's full digits.
    EXPECT_EQ(calls.Read(capture, u"VolumeScalarControl", -1), "0.29");
    EXPECT_EQ(calls.Read(capture, u"VolumeControl", -1), "29") << "the level of the same control";
    EXPECT_EQ(calls.Read(capture, u"AAVolumeScalarControl", 0), "0.5");
    // 0.5 of the store's levels up to 100 (GetAAMaxVol) is 50. This read passes index 1, while the
    // scalar write passed 0.
    EXPECT_EQ(calls.Read(capture, u"AAVolumeControl", 1), "50");
    EXPECT_EQ(calls.Read(capture, u"MuteControl"), "1");
    EXPECT_EQ(calls.Read(playback, u"EQ_Slider3"), "-13");
    EXPECT_EQ(calls.Read(capture, u"MagicVoice_Selection"), "3");

    Json::Value stored;
    // The store is plain JSON with Playback and Capture objects keyed by property name. The scalar
    // volume was saved as the VolumeControl level, 29.
    ASSERT_TRUE(Json::Reader().parse(ReadFileBytes(StorePath()), stored));
    EXPECT_EQ(stored["Playback"]["EQ_Slider3"].asInt(), -13);
    EXPECT_EQ(stored["Capture"]["VolumeControl"].asInt(), 29);
}

TEST_F(LibraryContract, BadCallsFailWithTheirCodeAndChangeNothing)
{
    // Two known values are set first, so the checks at the end show that none of the failed calls
    // below changed them.
    ASSERT_EQ(calls.WriteInteger(playback, u"Enable_EQ_GFX", 1), OSCONF_RESULT_OK);
    ASSERT_EQ(calls.WriteFloat(capture, u"VolumeScalarControl", 0.25f, -1), OSCONF_RESULT_OK);
    const std::u16string longName(300, u'A');
    EXPECT_EQ(calls.Read(playback, u"NoSuchControl"), Error(OSCONF_RESULT_UNKNOWN_PROPERTY));
    // A 300-character name is refused as unknown like any other unknown name.
    EXPECT_EQ(calls.Read(playback, longName.c_str()), Error(OSCONF_RESULT_UNKNOWN_PROPERTY));
    EXPECT_EQ(calls.Read(playback, u"MuteControl"), Error(OSCONF_RESULT_UNKNOWN_PROPERTY)) << "a capture setting";
    EXPECT_EQ(calls.Read(kNoDevice, u"MuteControl"), Error(OSCONF_RESULT_NO_DEVICE));
    // An index below -1 is a bad argument.
    EXPECT_EQ(calls.Read(playback, u"Enable_EQ_GFX", -2), Error(OSCONF_RESULT_BAD_ARGUMENT));
    // Values are range-checked per property: a switch takes only 0 or 1, and a band of 25 is out
    // of range.
    EXPECT_EQ(calls.WriteInteger(playback, u"Enable_EQ_GFX", 2), OSCONF_RESULT_BAD_VALUE);
    EXPECT_EQ(calls.WriteInteger(playback, u"EQ_Slider1", 25), OSCONF_RESULT_BAD_VALUE);
    // A voice selection of 4 is out of range. A scalar must be a number no lower than 0, so NaN
    // and -0.1 are both refused.
    EXPECT_EQ(calls.WriteInteger(capture, u"MagicVoice_Selection", 4), OSCONF_RESULT_BAD_VALUE);
    EXPECT_EQ(calls.WriteFloat(capture, u"VolumeScalarControl", std::nanf(""), -1), OSCONF_RESULT_BAD_VALUE);
    EXPECT_EQ(calls.WriteFloat(capture, u"VolumeScalarControl", -0.1f, -1), OSCONF_RESULT_BAD_VALUE);
    EXPECT_EQ(calls.WriteInteger(capture, u"GetSupportFeature", 0), OSCONF_RESULT_READ_ONLY);
    EXPECT_EQ(calls.Read(playback, u"Enable_EQ_GFX"), "1");
    EXPECT_EQ(calls.Read(capture, u"VolumeScalarControl", -1), "0.25");

    // Raw calls, to check the pointer rules that PropertyCalls itself never breaks.
    unsigned char buffer[OSCONF_VALUE_BUFFER_BYTES] = {};
    void* value = buffer;
    void* noBuffer = nullptr;
    // Refused here and below: a null value pointer, a value pointer to a null buffer, an index
    // pointer to a null record, a null name, and a direction of 2.
    EXPECT_EQ(lib.propertyControl(capture, u"MuteControl", nullptr, nullptr, 0), OSCONF_RESULT_BAD_ARGUMENT);
    EXPECT_EQ(lib.propertyControl(capture, u"MuteControl", &noBuffer, nullptr, 0), OSCONF_RESULT_BAD_ARGUMENT);
    EXPECT_EQ(lib.propertyControl(capture, u"MuteControl", &value, &noBuffer, 0), OSCONF_RESULT_BAD_ARGUMENT);
    EXPECT_EQ(lib.propertyControl(capture, nullptr, &value, nullptr, 0), OSCONF_RESULT_BAD_ARGUMENT);
    EXPECT_EQ(lib.propertyControl(capture, u"MuteControl", &value, nullptr, 2), OSCONF_RESULT_BAD_ARGUMENT);
    EXPECT_EQ(lib.getDeviceCount(OSCONF_LIST_CAPTURE, nullptr), OSCONF_RESULT_BAD_ARGUMENT);

    // After unInit, a property call fails as not initialised until init runs again.
    lib.unInit();
    EXPECT_EQ(calls.Read(playback, u"Enable_EQ_GFX"), Error(OSCONF_RESULT_NOT_INITIALISED));
}

// Buffers the size the program passes, each at the very end of its memory: a write reads four
// bytes of value and index (the surround index record is 12), a read writes within 1024 bytes.
TEST_F(LibraryContract, BuffersAreNeverReadOrWrittenPastTheirSize)
{
    // Three buffers, each ending where an inaccessible page begins.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Six pages: each buffer ends exactly where a PROT_NONE page begins. Touching even one byte
    // past a buffer raises a fault and stops the test.
    auto* memory = static_cast<unsigned char*>(
        mmap(nullptr, 6 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(memory, MAP_FAILED);
    // Pages 1, 3 and 5 become guards, and pages 0, 2 and 4 hold the buffers.
    for (size_t guard : {1, 3, 5})
        ASSERT_EQ(mprotect(memory + guard * page, page, PROT_NONE), 0);
    // Start of a buffer of size bytes whose last byte lies just before the guard page; for
    // example, endingAt(3, 4) is memory + 3 * page - 4.
    auto endingAt = [&](size_t guard, size_t size) { return memory + guard * page - size; };
    unsigned char* readBuffer = endingAt(1, OSCONF_VALUE_BUFFER_BYTES);
    unsigned char* fourBytes = endingAt(3, 4);
    unsigned char* indexRecord = endingAt(5, 12);

    const int32_t level = 7;
    const int32_t surround[3] = {4, -1, 0};
    std::memcpy(fourBytes, &level, 4);
    std::memcpy(indexRecord, surround, sizeof surround);
    void* value = fourBytes;
    void* index = indexRecord;
    // A write with no index pointer may read only the four value bytes.
    EXPECT_EQ(lib.propertyControl(playback, u"EQ_Slider2", &value, nullptr, OSCONF_DIRECTION_WRITE), OSCONF_RESULT_OK);
    // The surround write takes its value 0 from the same four-byte buffer, together with the
    // 12-byte index record {4, -1, 0}.
    std::memcpy(fourBytes, &surround[2], 4);
    EXPECT_EQ(lib.propertyControl(playback, u"VirtualSurroundEffectControl", &value, &index, OSCONF_DIRECTION_WRITE),
              OSCONF_RESULT_OK);

    value = readBuffer;
    // Each read refills the 0xAA-filled buffer with UTF-16 text. The index pointer is passed even
    // to settings that take no index.
    for (const OsConfChar* name : {u"EQ_Slider2", u"GetSupportFeature", u"VirtualSurroundEffectControl"}) {
        std::memset(readBuffer, 0xAA, OSCONF_VALUE_BUFFER_BYTES);
        EXPECT_EQ(lib.propertyControl(playback, name, &value, &index, OSCONF_DIRECTION_READ), OSCONF_RESULT_OK);
    }
    // Only the last read, surround, is checked: it must give "0" with a UTF-16 terminator.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(readBuffer)), u"0");
    munmap(memory, 6 * page);
}

TEST_F(LibraryContract, SupportedFeaturesListSevenTokensWithTheVoiceChanger)
{
    for (const OsConfDeviceRecord& device : {capture, playback}) {
        std::string text = calls.Read(device, u"GetSupportFeature");
        std::vector<long> tokens;
        size_t start = 0;
        // comma starts at 0 only so that the loop runs once. For "5,6" it takes 5, then 6 with
        // comma at npos, which ends the loop.
        for (size_t comma = 0; comma != std::string::npos; start = comma + 1) {
            comma = text.find(',', start);
            // std::stol throws on a token that is not a number, which fails the test.
            tokens.push_back(std::stol(text.substr(start, comma - start)));
        }
        ASSERT_GE(tokens.size(), 7u) << text;
        // Token 0 is the feature bit set; tokens 4 and 6 are counts.
        EXPECT_TRUE(tokens[0] & OSCONF_FEATURE_VOICE_CHANGER) << text;
        EXPECT_EQ(tokens[4], 4) << "voice types";
        EXPECT_EQ(tokens[6], 8) << "surround channels";
    }
}

TEST_F(LibraryContract, ADamagedStoreIsKeptAsideAndForeignMembersSurviveARewrite)
{
    // The library is stopped before the store file is replaced, so the next init reads the damaged
    // text.
    lib.unInit();
    WriteFileBytes(StorePath(), "{\"Capture\": {\"MuteControl\": 1");
    // Damaged JSON does not fail init; the store starts out empty instead.
    ASSERT_EQ(lib.init(), OSCONF_RESULT_OK);
    EXPECT_EQ(calls.Read(capture, u"MuteControl"), Error(OSCONF_RESULT_NOT_SET));
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(m_data / "QV742-CORE/HD")) {
        // The damaged file is renamed with this prefix plus a suffix. Exactly one such file must
        // appear, with its bytes unchanged.
        if (entry.path().filename().string().rfind("osConfLib.json.damaged-", 0) == 0)
            kept.push_back(entry.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadFileBytes(kept[0]), "{\"Capture\": {\"MuteControl\": 1");

    lib.unInit();
    // A valid store holding members the library does not use: Later inside Capture and Version at
    // the top.
    WriteFileBytes(StorePath(), R"({"Capture": {"Later": [1, 2], "MuteControl": 1}, "Version": 3})");
    ASSERT_EQ(lib.init(), OSCONF_RESULT_OK);
    EXPECT_EQ(calls.Read(capture, u"MuteControl"), "1");
    // A write saves the store at once, without unInit, which is why the file can be read just
    // below.
    ASSERT_EQ(calls.WriteInteger(playback, u"Enable_RFX_GFX", 1), OSCONF_RESULT_OK);
    Json::Value stored;
    ASSERT_TRUE(Json::Reader().parse(ReadFileBytes(StorePath()), stored));
    // The unused members are written back as they were, next to the new setting.
    EXPECT_EQ(stored["Capture"]["Later"].size(), 2u);
    EXPECT_EQ(stored["Version"].asInt(), 3);
    EXPECT_EQ(stored["Playback"]["Enable_RFX_GFX"].asInt(), 1);
}

TEST_F(LibraryContract, AnAlsaDeviceThatCannotBeOpenedFailsInitAndTheStoreStillServes)
{
    lib.unInit();
    ScopedEnv device("QV742_OSCONF_ALSA_DEVICE", "qv742-no-such-device");
    // init reports the device failure but still serves the store, as the write and read below
    // show.
    EXPECT_EQ(lib.init(), OSCONF_RESULT_DEVICE_FAILED);
    EXPECT_EQ(calls.WriteInteger(capture, u"MuteControl", 1), OSCONF_RESULT_OK);
    EXPECT_EQ(calls.Read(capture, u"MuteControl"), "1");
}

} // namespace
