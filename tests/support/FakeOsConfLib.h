#pragma once

// An in-memory audio library behind the function table of AudioDriverBridge, as a library of
// our own behaves: a property reads as failed until it was written; reads return wide decimal
// text, writes take four raw bytes (float for the two scalar volumes, integer otherwise). Every
// call is recorded. The functions are plain C functions over one process-wide state.

#include "audio/AudioDriverBridge.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

class FakeOsConfLib {
public:
    struct Call {
        std::string name;
        int direction = 0;
        uint32_t deviceType = 0;
        bool hasIndex = false;
        int32_t index[3] {};
        uint8_t value[4] {};
    };

    std::vector<OsConfDeviceRecord> playback;
    std::vector<OsConfDeviceRecord> capture;
    std::map<std::string, std::u16string> store; // property name -> text a read gives
    std::set<std::string> failing;             // reads and writes of these fail
    std::u16string features = u"131072,0,0,0,0,0,0";
    int initResult = 0;
    std::vector<Call> calls;

    static FakeOsConfLib& Instance()
    {
        static FakeOsConfLib fake;
        return fake;
    }

    // A headset as the real library shows it: one usable playback device and one capture device.
    void Reset()
    {
        *this = FakeOsConfLib();
        playback = {{0, 1, 0, 1}};
        capture = {{0, 2, 0, 0}};
    }

    // Makes every new bridge use this library.
    static void Install()
    {
        Instance().Reset();
        AudioDriverBridge::SetLibrarySource([](AudioLibraryFunctions& functions) {
            functions.confLibInit = [] { return Instance().initResult; };
            functions.createDeviceList = [] { return 0; };
            functions.getDeviceCount = &GetDeviceCount;
            functions.getDeviceById = &GetDeviceById;
            functions.propertyControl = &PropertyControl;
            return true;
        });
    }

    static void Uninstall() { AudioDriverBridge::SetLibrarySource({}); }

    std::vector<Call> Writes(const std::string& name) const
    {
        std::vector<Call> found;
        for (const Call& call : calls)
            if (call.name == name && call.direction == OSCONF_DIRECTION_WRITE)
                found.push_back(call);
        return found;
    }

    int32_t IntOf(const Call& call) const
    {
        int32_t value;
        std::memcpy(&value, call.value, sizeof value);
        return value;
    }

    float FloatOf(const Call& call) const
    {
        float value;
        std::memcpy(&value, call.value, sizeof value);
        return value;
    }

private:
    static int32_t GetDeviceCount(int32_t list, int32_t* count)
    {
        *count = static_cast<int32_t>(list == OSCONF_LIST_PLAYBACK ? Instance().playback.size() : Instance().capture.size());
        return 0;
    }

    static int32_t GetDeviceById(int32_t list, int32_t index, OsConfDeviceRecord* record)
    {
        const auto& devices = list == OSCONF_LIST_PLAYBACK ? Instance().playback : Instance().capture;
        if (index < 0 || index >= static_cast<int>(devices.size()))
            return -1;
        *record = devices[static_cast<size_t>(index)];
        return 0;
    }

    static std::u16string Utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

    static void Copy(void* buffer, const std::u16string& text)
    {
        std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    }

    static bool IsScalar(const std::string& name)
    {
        return name == "VolumeScalarControl" || name == "AAVolumeScalarControl";
    }

    static int32_t PropertyControl(OsConfDeviceRecord device, const char16_t* wideName, void** value, void** index,
                                   int32_t direction)
    {
        FakeOsConfLib& fake = Instance();
        Call call;
        for (const char16_t* c = wideName; *c; ++c)
            call.name += static_cast<char>(*c);
        call.direction = direction;
        call.deviceType = device.type;
        call.hasIndex = index != nullptr;
        if (index)
            std::memcpy(call.index, *index, sizeof call.index);
        if (direction == OSCONF_DIRECTION_WRITE)
            std::memcpy(call.value, *value, sizeof call.value);
        fake.calls.push_back(call);
        if (fake.failing.count(call.name))
            return -1;
        if (call.name == "GetSupportFeature") {
            Copy(*value, fake.features);
            return 0;
        }
        if (direction == OSCONF_DIRECTION_WRITE) {
            fake.store[call.name] = Utf16(IsScalar(call.name) ? std::to_string(fake.FloatOf(call)) : std::to_string(fake.IntOf(call)));
            return 0;
        }
        auto stored = fake.store.find(call.name);
        if (stored == fake.store.end())
            return -1;
        Copy(*value, stored->second);
        return 0;
    }
};

} // namespace testsupport
