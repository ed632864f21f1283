// fuzz-deps: qv742_profile qv742_macro
// fuzz-sources: src/ui/LanguageList.cpp
// Feeds JSON values of every shape (built from the input, with the member names the program's
// files use) to every reader of the program's files: profiles (every getter and setter, the
// light configuration and effect frames, the keyboard's and the headset's own sections), the
// profile list, the macro index, macro and shooting files, the audio-lighting file, the colour
// swatch file (reads and both saves) and the language list. Every input goes to the readers'
// parsed-document entry points; one run in 4096 (and the first) also goes through the files
// themselves (load, repair, save, the profile and macro libraries) in a memory-backed scratch
// folder. One input in sixteen is taken as raw file bytes instead of a built value. Any exception
// that escapes a reader ends the run.

#include "macro/MacroConfigFile.h"
#include "macro/MacroFile.h"
#include "macro/MacroLibrary.h"
#include "profile/AudioLightingFile.h"
#include "profile/CHs6533Profiledata.h"
#include "profile/CKeyboardProfiledata.h"
#include "profile/CMouseProfiledata.h"
#include "profile/ColorOptionFile.h"
#include "profile/JsonFile.h"
#include "profile/ProfileLibrary.h"
#include "profile/ProfileListFile.h"
#include "ui/LanguageList.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Member names for the built objects. RandomContainer picks one of these for about half the keys
// so the readers find the members they look for; the other keys are random strings of up to 12
// bytes. The spellings stand as the files use them.
constexpr const char* kKeys[] = {
    "Device", "profilename", "profileUUID", "profilelist", "profileselect", "profileislink", "profilelinkmame",
    "LightInfo", "SelectItem", "Light", "Speed", "Fx", "MultiColor", "Red", "Green", "Blue", "ZZCCLedMode",
    "CustomGroup", "OldLedmode", "AudioLightInfo", "AudioMode", "BkColorR", "FgColorB", "7ColorFlags",
    "ColorTypeFlags", "LightList", "LEDREGMode", "LEDBrightness", "LEDSpeed", "LEDDirection", "LEDMultiColor",
    "red", "green", "blue", "KeyList", "Assignment", "DefaultAssignment", "DPIStages", "StageActive", "StageDPIs",
    "StageXY", "StageDPIX", "StageDPIY", "StageColorR", "StageColorG", "StageColorB", "SystemStages",
    "DoubleClickTime", "ScorllPage", "WheelScorlllinse", "Logoledmode", "ReportStages", "SilentAltitude",
    "key_debounce_time", "MacroInfo", "MacroName", "Guid", "Events", "Type", "Button", "Action", "Delay",
    "Version", "LEDEffectList", "Time", "Cyle", "coloroptioninfo", "palletDialogcoloroption", "color", "UserData",
    "palletDialogcoloroption_selectitem", "palletDialogcollectcoloroption",
    "palletDialogcollectcoloroption_selectitem", "Language", "Language_ID", "Language_name", "Language_file",
    "Language_text", "Locale", "CustomLightMode", "CustomLightModeGroupIndex", "LightColorInfo", "Alpha",
    "Repeat", "RepeatDelay", "Key6Flag", "PollingRate", "WFlag", "WinFlag", "SystemSetStages", "SurroundSetStages",
    "EQHzValueInfo", "CustomEQNameInfo", "CustomEQHzValueInfo", "CustomEqSeletIndex", "EqType", "MagicEnable",
    "MagicType", "MicInSelect", "MicInValue", "MicMoniterSelect", "MicMoniterValue", "ReverbEnable",
    "ReverbEnvironment", "SurroundEnable", "Name", "value",
};

// Fixed string values that case 6 of RandomValue picks by index, alongside the random strings of
// case 5.
constexpr const char* kTexts[] = {
    "2026_01_01_00_00_00_000", "2026_01_01_00_00_00_001", "../../etc/passwd", "down", "up", "1", "65536", "-3",
    "FF00FF00", "zz", "", "\xE4\xB8\x80", "{8A5C-GUID}", "lan_en.xml",
};

// At this depth RandomValue draws only from cases 0 to 6, which leaves out the two container
// cases. Containers can therefore be made only at depths 0 to 6, so a built value nests at most
// seven containers deep.
constexpr int kMaxDepth = 7;

// Declared ahead because RandomValue and RandomContainer call each other.
Json::Value RandomValue(FuzzedDataProvider& in, int depth);

// Builds an array or an object of 0 to 8 members, each built one level deeper. In an object, a key
// drawn twice replaces the earlier member through operator[], so an object can end up with fewer
// members than count.
Json::Value RandomContainer(FuzzedDataProvider& in, int depth, bool object)
{
    Json::Value container(object ? Json::objectValue : Json::arrayValue);
    const int count = in.ConsumeIntegralInRange(0, 8);
    // Stops as soon as the input is used up, so a short input gives a short container instead of a
    // run of default values.
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        if (!object) {
            container.append(RandomValue(in, depth + 1));
            continue;
        }
        std::string key = in.ConsumeBool() ? kKeys[in.ConsumeIntegralInRange<size_t>(0, std::size(kKeys) - 1)]
                                           : in.ConsumeRandomLengthString(12);
        container[key] = RandomValue(in, depth + 1);
    }
    return container;
}

Json::Value RandomValue(FuzzedDataProvider& in, int depth)
{
    // Picks the shape: 0 null, 1 bool, 2 a small integer from -300 to 70000, 3 any 64-bit integer,
    // 4 a double, 5 a random string, 6 a fixed text, 7 an array, 8 an object. When the provider
    // has run dry it returns the low end of the range, so the value is null and the recursion
    // ends.
    switch (in.ConsumeIntegralInRange(0, depth >= kMaxDepth ? 6 : 8)) {
    case 0: return Json::Value();
    case 1: return Json::Value(in.ConsumeBool());
    case 2: return Json::Value(static_cast<Json::Int64>(in.ConsumeIntegralInRange<int64_t>(-300, 70000)));
    case 3: return Json::Value(static_cast<Json::Int64>(in.ConsumeIntegral<int64_t>()));
    case 4: return Json::Value(in.ConsumeFloatingPoint<double>());
    case 5: return Json::Value(in.ConsumeRandomLengthString(24));
    case 6: return Json::Value(kTexts[in.ConsumeIntegralInRange<size_t>(0, std::size(kTexts) - 1)]);
    case 7: return RandomContainer(in, depth, false);
    // Reached only for 8, since at kMaxDepth the range stops at 6.
    default: return RandomContainer(in, depth, true);
    }
}

// One scratch folder per fuzzing process in memory-backed storage, removed when it ends.
struct ScratchFolder {
    // Prefers /dev/shm when it exists, otherwise the system temporary folder. mkdtemp fills in the
    // XXXXXX inside pattern's buffer and creates the folder, and path takes the resulting name.
    ScratchFolder()
    {
        std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/qv742-fuzz-XXXXXX";
        path = mkdtemp(pattern.data());
    }
    // The folder lives in a function-local static, so this runs once, at the end of the fuzzing
    // process, and removes the folder with everything in it.
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    // Removes what the folder holds but keeps the folder itself, so path stays valid for the next
    // file run.
    void Empty() const
    {
        for (const auto& item : std::filesystem::directory_iterator(path))
            std::filesystem::remove_all(item.path());
    }
    std::string path;
};

// Created on first use, which is the first file run, and shared by every later run in the process.
const ScratchFolder& Scratch()
{
    static const ScratchFolder folder;
    return folder;
}

// Joins a name onto the scratch folder; the first call creates that folder.
std::string InFolder(const std::string& name)
{
    return Scratch().path + "/" + name;
}

// The temporary stream is closed at the end of the statement, so the whole of bytes is on disk,
// replacing any older content, before a reader opens the file.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// One file-name stem shared by the profile, its .light file, the list's profile file and the macro
// file that each file run writes.
const char kGuid[] = "2026_01_01_00_00_00_000";

// The same text serves as the profile, the light configuration and the .light file. The default
// path is never written, so any fall-back to the default meets a missing file. Each getter's
// result goes back unchanged through the matching setter before SaveProfile, and the saved file is
// then read again as the other profile.
void ExerciseProfile(const std::string& text)
{
    const std::string path = InFolder(std::string(kGuid) + ".Json");
    WriteFile(path, text);
    WriteFile(InFolder("tavix_light.config"), text);
    WriteFile(InFolder(std::string(kGuid) + ".light"), text);
    CMouseProfiledata profile;
    profile.SetDefaultProfilePath(InFolder("missing-default.Json"));
    profile.SetProfilePath(path);
    profile.SetLightConfigPath(InFolder("tavix_light.config"));
    profile.LoadProfile(path);
    LightInfo light = profile.GetLightInfo();
    AudioLightInfo audio = profile.GetAudioLightInfo();
    profile.GetLightList();
    profile.LoadLightConfig(profile.GetLightConfigPath());
    profile.GetLightEffectSteps();
    std::vector<KeyAssignment> keys = profile.GetKeyList();
    std::vector<DpiStage> stages = profile.GetDpiStages();
    MouseSystemSettings system = profile.GetMouseSystem();
    profile.SetLightInfo(light);
    profile.SetAudioLightInfo(audio);
    profile.SetKeyList(keys);
    profile.SetDpiStages(stages);
    profile.SetActiveStage(profile.GetActiveStage());
    profile.SetMouseSystem(system);
    profile.SaveProfile();
    profile.LoadOtherProfile(path);
    profile.SetOtherKeyList(profile.GetOtherKeyList());
    profile.SaveOtherProfile(path);
}

// Writes the text both as the list file and as a profile file in a mouse subfolder. Then it reads
// the list and drives the library through Init, Select(1), Rename and Delete, whatever the list
// held; create_directory leaves an existing folder as it is.
void ExerciseProfileList(const std::string& text)
{
    const std::string folder = InFolder("mouse");
    std::filesystem::create_directory(folder);
    WriteFile(folder + "/ProfileList.ini", text);
    WriteFile(folder + "/" + kGuid + ".Json", text);
    ProfileListFile list;
    if (list.Read(folder + "/ProfileList.ini")) {
        for (size_t i = 0; i < list.entries.size(); ++i)
            list.FileId(i);
    }
    ProfileLibrary library;
    library.SetFolders(folder, InFolder("missing-default.Json"));
    library.Init();
    library.Names();
    library.Select(1);
    library.Rename("renamed");
    library.Delete();
}

// Loads at most 64 of the macros the index reports; a count of zero or less skips the loop. Then
// it saves macro 0 back as it loaded, renames it, deletes entry 1 and reads the .mac file again
// directly.
void ExerciseMacros(const std::string& text)
{
    const std::string folder = InFolder("keyboard");
    std::filesystem::create_directory(folder);
    WriteFile(folder + "/macro.config", text);
    WriteFile(folder + "/" + kGuid + ".mac", text);
    MacroLibrary macros;
    macros.SetFolder(folder);
    const int count = macros.LoadMacroList();
    for (int i = 0; i < count && i < 64; ++i)
        macros.LoadMacro(i);
    macros.SaveMacro(0, macros.LoadMacro(0));
    macros.RenameMacro(0, "renamed");
    macros.DeleteMacro(1);
    JsonFieldReader fields;
    MacroFile::ReadEvents(folder + "/" + kGuid + ".mac", fields);
}

// One file, input.json, is read in turn as a shooting file, a language list, a colour swatch file
// and an audio-lighting file. The swatch values read from it are saved back through both savers,
// each with its own selection argument (3 and -1).
void ExerciseOtherFiles(const std::string& text)
{
    const std::string path = InFolder("input.json");
    WriteFile(path, text);
    JsonFieldReader fields;
    MacroFile::ReadEvents(path, fields); // a shooting file "ShootData_<n>.Shoot"
    LanguageList languages;
    languages.Load(path);

    const Json::Value colours = ColorOptionFile::ReadOrCopyDefault(path, InFolder("missing-default"));
    std::vector<std::optional<uint32_t>> presets(ColorOptionFile::kSwatches);
    std::vector<std::optional<ColorOptionFile::Swatch>> swatches(ColorOptionFile::kSwatches);
    for (int i = 0; i < ColorOptionFile::kSwatches; ++i) {
        presets[i] = ColorOptionFile::Preset(colours, i);
        swatches[i] = ColorOptionFile::UserSwatch(colours, i);
    }
    ColorOptionFile::PresetSelection(colours);
    // Rewritten before each save and before the audio read, so that each one starts from the input
    // text and not from what the previous step left in the file.
    WriteFile(path, text);
    ColorOptionFile::SavePresets(path, presets, 3);
    ColorOptionFile::SaveUserSwatches(path, swatches, -1);

    WriteFile(path, text);
    AudioLightingFile::ReadOrCopyDefault(path, InFolder("missing-default"));
}

// The keyboard's and the headset's own sections, read, repaired and written back.
void ExerciseKeyboardAndHeadset(const Json::Value& document)
{
    CKeyboardProfiledata keyboard;
    keyboard.TakeDocument(document);
    keyboard.SetKeyboardSystem(keyboard.GetKeyboardSystem());
    const int group = keyboard.GetCustomLightGroup();
    keyboard.SetCustomLightColors(keyboard.GetCustomLightColors(group, 170), group);
    // One past the group that was read, so the setter sees a value that differs from the stored
    // one.
    keyboard.SetCustomLightGroup(group + 1);
    keyboard.GetLightInfo();
    keyboard.GetKeyList();

    CHs6533Profiledata headset;
    headset.TakeDocument(document);
    headset.SetHeadsetSystem(headset.GetHeadsetSystem());
    headset.SetSurround(headset.GetSurround());
    CHs6533Profiledata::Bands bands{};
    // Asks for every curve type from 0 to 14, then writes an all-zero set of bands, since bands is
    // value-initialised.
    for (int type = 0; type <= 14; ++type)
        headset.GetEqBands(type);
    headset.SetEqBands(2, bands);
    headset.SetCustomEqNames(headset.GetCustomEqNames());
    // Runs from -1 through kMaxCustomCurves itself, so both ends of the index range are asked for.
    for (int index = -1; index <= CHs6533Profiledata::kMaxCustomCurves; ++index)
        headset.GetCustomEqBands(index);
    headset.SetCustomEqBands(1, bands);
    headset.RemoveCustomEqBands(0);
}

// The same readers as the file paths, fed the parsed value directly with no file in between: mouse
// profile sections, light configuration and effect steps, profile list, macro index, macro events,
// audio and colour documents, and the language list.
void ExerciseDocuments(const Json::Value& document)
{
    CMouseProfiledata profile;
    profile.TakeDocument(document);
    LightInfo light = profile.GetLightInfo();
    AudioLightInfo audio = profile.GetAudioLightInfo();
    profile.GetLightList();
    profile.TakeLightConfig(document);
    profile.LightEffectStepsOf(document);
    std::vector<KeyAssignment> keys = profile.GetKeyList();
    std::vector<DpiStage> stages = profile.GetDpiStages();
    MouseSystemSettings system = profile.GetMouseSystem();
    profile.SetLightInfo(light);
    profile.SetAudioLightInfo(audio);
    profile.SetKeyList(keys);
    profile.SetDpiStages(stages);
    profile.SetActiveStage(profile.GetActiveStage());
    profile.SetMouseSystem(system);
    profile.SetOtherKeyList(profile.GetOtherKeyList());

    ProfileListFile list;
    if (list.FromDocument(document)) {
        for (size_t i = 0; i < list.entries.size(); ++i)
            list.FileId(i);
        // SetName(0) is only called when the list read has an entry 0.
        if (!list.entries.empty())
            list.SetName(0, "renamed");
    }
    MacroConfigFile index;
    if (index.FromDocument(document)) {
        for (size_t i = 0; i < index.entries.size(); ++i)
            index.FileGuid(i);
        if (!index.entries.empty())
            index.SetName(0, "renamed");
    }
    JsonFieldReader fields;
    MacroFile::EventsOf(document, fields); // macro files and shooting files "ShootData_<n>.Shoot"
    AudioLightingFile::IsAudioDocument(document);
    LanguageList languages;
    languages.LoadDocument(document);

    ColorOptionFile::IsColourDocument(document);
    std::vector<std::optional<uint32_t>> presets(ColorOptionFile::kSwatches);
    std::vector<std::optional<ColorOptionFile::Swatch>> swatches(ColorOptionFile::kSwatches);
    for (int i = 0; i < ColorOptionFile::kSwatches; ++i) {
        presets[i] = ColorOptionFile::Preset(document, i);
        swatches[i] = ColorOptionFile::UserSwatch(document, i);
    }
    ColorOptionFile::PresetSelection(document);
    // A fresh copy for each Put, so each writer starts from the input document and not from the
    // other writer's output.
    Json::Value written = document;
    ColorOptionFile::PutPresets(written, presets, 3);
    written = document;
    ColorOptionFile::PutUserSwatches(written, swatches, -1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // Chosen by count, not by the input, so that the corpus does not drift towards the slower
    // file path; a replayed input (the first run) always takes it.
    static uint64_t runs = 0;
    const bool throughFiles = runs++ % 4096 == 0;
    // One value in sixteen (15 out of 0 to 15) takes the raw path. Raw bytes are parsed as they
    // stand and the same bytes are written to the files; a built value is written out as styled
    // text, so the file readers see the same value the document readers got.
    const bool rawBytes = in.ConsumeIntegralInRange(0, 15) == 15;
    std::string text;
    Json::Value document;
    if (rawBytes) {
        text = in.ConsumeRemainingBytesAsString();
        document = JsonFile::ParseJson(text);
    } else {
        document = RandomValue(in, 0);
        text = JsonFile::StyledText(document);
    }
    ExerciseDocuments(document);
    ExerciseKeyboardAndHeadset(document);
    if (throughFiles) {
        ExerciseProfile(text);
        ExerciseProfileList(text);
        ExerciseMacros(text);
        ExerciseOtherFiles(text);
        // Clears what this file run wrote, so the next file run, 4096 runs later, starts in an
        // empty folder.
        Scratch().Empty();
    }
    return 0;
}
