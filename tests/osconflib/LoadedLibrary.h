/*
 * Loads the built library with dlopen and binds each exported C function by name into a typed
 * pointer, so tests call it as the program would. A failed load, or a name that is not found,
 * leaves the matching pointers null. Tests check for this with handle and AllBound before making
 * any call.
 */
#pragma once

#include "osconflib/OsConfLibExports.h"

#include <dlfcn.h>

#include <string>

// The built libosConfLib.so, loaded once per process from the build tree's "SDK" folder and
// bound by its eleven names, as the program binds it.
struct LoadedLibrary {
    void* handle = nullptr;
    OsConfLibInitFn init = nullptr;
    OsConfLibUnInitFn unInit = nullptr;
    OsConfCreateDeviceListFn createDeviceList = nullptr;
    OsConfGetDeviceCountFn getDeviceCount = nullptr;
    OsConfGetDeviceByIdFn getDeviceById = nullptr;
    OsConfPropertyControlFn propertyControl = nullptr;
    OsConfRegisterCallbackFunctionFn registerCallback = nullptr;
    OsConfShowAsioPanelFn showAsioPanel = nullptr;
    OsConfPlayTestSoundFn playTestSound = nullptr;
    OsConfStopTestSoundFn stopTestSound = nullptr;
    OsConfCloseTestSoundFn closeTestSound = nullptr;

    // The folder and file name come from macros set by the build.
    static std::string Path() { return std::string(QV742_TEST_BINARY_DIR) + "/SDK/" + OSCONF_LIBRARY_FILE_NAME; }

    static const LoadedLibrary& Get()
    {
        // A function-local static: built by Load on the first call, initialised thread-safely
        // since C++11, then shared by every later caller.
        static const LoadedLibrary library = Load();
        return library;
    }

    bool AllBound() const
    {
        // All eleven must be bound; a function that is renamed or not exported leaves its pointer
        // null and makes this false.
        return init && unInit && createDeviceList && getDeviceCount && getDeviceById && propertyControl &&
               registerCallback && showAsioPanel && playTestSound && stopTestSound && closeTestSound;
    }

    OsConfDeviceRecord Device(int list) const
    {
        OsConfDeviceRecord record{};
        // The result code is ignored; on a failed lookup the caller gets a zeroed record.
        getDeviceById(list, 0, &record);
        return record;
    }

private:
    template <typename Function>
    void Bind(Function& function, const char* name)
    {
        // The cast gives dlsym's void* the function type from the header; nothing checks that the
        // exported function has that signature.
        function = reinterpret_cast<Function>(dlsym(handle, name));
    }

    static LoadedLibrary Load()
    {
        LoadedLibrary library;
        // RTLD_NOW resolves every symbol at load time, so unresolved dependencies fail here rather
        // than on first use. RTLD_LOCAL keeps the library's symbols out of the global namespace.
        library.handle = dlopen(Path().c_str(), RTLD_NOW | RTLD_LOCAL);
        // The pointers stay null; SetUp reports the failure through dlerror.
        if (!library.handle)
            return library;
        library.Bind(library.init, "ConfLibInit");
        library.Bind(library.unInit, "ConfLibUnInit");
        library.Bind(library.createDeviceList, "CreateDeviceList");
        library.Bind(library.getDeviceCount, "GetDeviceCount");
        library.Bind(library.getDeviceById, "GetDeviceById");
        library.Bind(library.propertyControl, "PropertyControl");
        library.Bind(library.registerCallback, "RegisterCallbackFunction");
        library.Bind(library.showAsioPanel, "ShowAsioPanel");
        library.Bind(library.playTestSound, "PlayTestSound");
        library.Bind(library.stopTestSound, "StopTestSound");
        library.Bind(library.closeTestSound, "CloseTestSound");
        return library;
    }
};
