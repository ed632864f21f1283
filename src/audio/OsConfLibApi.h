#pragma once

// The exports of the audio chip's configuration library as the program binds them at run time.
// A test hands the bridge functions of its own through the same table instead of a library file.

#include "osconflib/OsConfLibExports.h"

struct AudioLibraryFunctions {
    OsConfLibInitFn confLibInit = nullptr;
    OsConfCreateDeviceListFn createDeviceList = nullptr;
    OsConfGetDeviceCountFn getDeviceCount = nullptr;
    OsConfGetDeviceByIdFn getDeviceById = nullptr;
    OsConfPropertyControlFn propertyControl = nullptr;
    // Bound but never called.
    OsConfRegisterCallbackFunctionFn registerCallbackFunction = nullptr;
    OsConfLibUnInitFn confLibUnInit = nullptr;
    OsConfShowAsioPanelFn showAsioPanel = nullptr;
    OsConfPlayTestSoundFn playTestSound = nullptr;
    OsConfStopTestSoundFn stopTestSound = nullptr;
    OsConfCloseTestSoundFn closeTestSound = nullptr;
};
