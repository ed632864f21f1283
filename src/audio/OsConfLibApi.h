#pragma once

// The call contract of the audio chip's configuration library "libosConfLib.so": its export
// names and their signatures. The program binds them at run time into AudioLibraryFunctions, so
// a test can hand the bridge functions of its own instead of a library file.

#include <cstdint>

#pragma pack(push, 1)
// What GetDeviceById fills; passed back to PropertyControl by value.
struct OsConfDeviceWords {
    uint32_t word0 = 0; // the library's own, passed back unchanged
    uint32_t type = 0;  // device type: 1, 12, 7, 4 playback; 2 capture
    uint32_t word2 = 0; // the library's own, passed back unchanged
    uint32_t state = 0; // 1 for a usable playback device
};
#pragma pack(pop)
static_assert(sizeof(OsConfDeviceWords) == 16);

extern "C" {
using ConfLibInitFn = int (*)();
using CreateDeviceListFn = int (*)();
// list: 0 playback, 1 capture.
using GetDeviceCountFn = int (*)(int list, int32_t* count);
using GetDeviceByIdFn = int (*)(int list, int index, OsConfDeviceWords* record);
// value and index: addresses of variables that point to the caller's buffers (index may be null);
// direction 0 reads (decimal wide text into the value buffer), 1 writes (raw 4 bytes). 0: done.
using PropertyControlFn = int (*)(OsConfDeviceWords device, const wchar_t* name, void** value, void** index,
                                  int direction);
// The exports the program binds but never calls.
using UnusedExportFn = int (*)();
}

struct AudioLibraryFunctions {
    ConfLibInitFn confLibInit = nullptr;
    CreateDeviceListFn createDeviceList = nullptr;
    GetDeviceCountFn getDeviceCount = nullptr;
    GetDeviceByIdFn getDeviceById = nullptr;
    PropertyControlFn propertyControl = nullptr;
    UnusedExportFn registerCallbackFunction = nullptr;
    UnusedExportFn confLibUnInit = nullptr;
    UnusedExportFn showAsioPanel = nullptr;
    UnusedExportFn playTestSound = nullptr;
    UnusedExportFn stopTestSound = nullptr;
    UnusedExportFn closeTestSound = nullptr;
};

constexpr int kPropertyRead = 0;
constexpr int kPropertyWrite = 1;
constexpr int kPlaybackList = 0;
constexpr int kCaptureList = 1;
