/*
 * Reads and writes the audio-lighting JSON file, whose "Device" object holds the styles.
 * ReadOrCopyDefault and Restore fall back to the program's default file and copy it over the
 * user's file when ReadUserDocument allows. SaveDevice swaps only the "Device" member in the
 * user's file. ReadStyles and WriteStyles convert between that member's "AudioLightInfo" and an
 * AudioStyleSet, using the same key names in both directions.
 */
#include "profile/AudioLightingFile.h"

#include "profile/JsonFieldReader.h"
#include "profile/JsonFile.h"

bool AudioLightingFile::IsAudioDocument(const Json::Value& document)
{
    // document is const here, so a missing "Device" reads as null and is not added.
    return document.isObject() && !document["Device"].isNull();
}

Json::Value AudioLightingFile::ReadOrCopyDefault(const std::string& userPath, const std::string& defaultPath)
{
    JsonFile json;
    UserDocument read = json.ReadUserDocument(userPath, IsAudioDocument);
    if (read.IsUsable())
        return read.document;
    Json::Value document = json.ReadJsonDocument(defaultPath);
    if (!IsAudioDocument(document))
        return Json::Value();
    // The default document is returned even when the user's file may not be replaced, and the
    // result of the write is not used.
    if (read.MayReplace())
        json.WriteJsonDocument(userPath, document);
    return document;
}

AudioStyleSet AudioLightingFile::ReadStyles(const Json::Value& device)
{
    AudioStyleSet styles;
    if (!device.isObject() || !device.isMember("AudioLightInfo") || !device["AudioLightInfo"].isObject())
        return styles;
    const Json::Value& info = device["AudioLightInfo"];
    JsonFieldReader read;
    // The reader clamps the value into 0..3, so a stored 7 reads as style 3, the last one.
    styles.selected = static_cast<uint8_t>(read.Int(info.get("nAudioStyle", Json::Value()), 0, AudioStyleSet::kStyles - 1));
    for (int i = 0; i < AudioStyleSet::kStyles; ++i) {
        const std::string n = std::to_string(i);
        // Names are numbered from 1 but colours from 0: style 2 reads "nStyleName3" along with
        // "nStyleR2", "nStyleG2" and "nStyleB2".
        styles.names[size_t(i)] = read.Text(info.get("nStyleName" + std::to_string(i + 1), Json::Value()));
        const char* keys[3] = {"nStyleR", "nStyleG", "nStyleB"};
        for (size_t c = 0; c < 3; ++c)
            styles.colours[size_t(i)][c] =
                static_cast<uint8_t>(read.Int(info.get(keys[c] + n, Json::Value()), 0, AudioStyleSet::kMaxLevel));
    }
    return styles;
}

void AudioLightingFile::WriteStyles(Json::Value& device, const AudioStyleSet& styles)
{
    Json::Value& info = JsonFieldReader::ObjectMember(device, "AudioLightInfo");
    info["nAudioStyle"] = styles.selected;
    for (int i = 0; i < AudioStyleSet::kStyles; ++i) {
        const std::string n = std::to_string(i);
        // This is the same numbering ReadStyles uses, so a set that is written reads back
        // unchanged.
        info["nStyleName" + std::to_string(i + 1)] = styles.names[size_t(i)];
        info["nStyleR" + n] = styles.colours[size_t(i)][0];
        info["nStyleG" + n] = styles.colours[size_t(i)][1];
        info["nStyleB" + n] = styles.colours[size_t(i)][2];
    }
}

int AudioLightingFile::SaveDevice(const std::string& userPath, const Json::Value& device)
{
    JsonFile json;
    UserDocument read = json.ReadUserDocument(userPath);
    // A usable file is kept and edited. An unusable one is written over only when ReadUserDocument
    // permits it.
    if (!read.IsUsable() && !read.MayReplace())
        return -1;
    // Starting from an empty object drops whatever the unusable file held.
    Json::Value document = read.IsUsable() ? read.document : Json::Value(Json::objectValue);
    document["Device"] = device;
    return json.WriteJsonDocument(userPath, document);
}

Json::Value AudioLightingFile::Restore(const std::string& userPath, const std::string& defaultPath)
{
    JsonFile json;
    // The default is checked before the user's file is read, so an unusable default leaves the
    // user's file untouched.
    const Json::Value document = json.ReadJsonDocument(defaultPath);
    if (!IsAudioDocument(document))
        return Json::Value();
    // The user's file, damaged or not, is kept aside only when it cannot be used as it stands.
    UserDocument read = json.ReadUserDocument(userPath, IsAudioDocument);
    if (!read.MayReplace())
        return Json::Value();
    json.WriteJsonDocument(userPath, document);
    // The returned member comes from the default document whether or not the write succeeded.
    return document["Device"];
}
