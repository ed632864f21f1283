#include "osconflib/LibraryEnvironment.h"
#include "osconflib/OsConfLibExports.h"
#include "osconflib/OsConfLibrary.h"

#include <mutex>

// The exported entry points: each takes the library's lock and hands over to the one
// OsConfLibrary of the process. Nothing thrown inside leaves the library.

namespace {

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

osconf::OsConfLibrary& Library()
{
    static osconf::OsConfLibrary library;
    return library;
}

template <typename Call>
int32_t Guarded(Call call)
{
    try {
        std::lock_guard<std::mutex> hold(Lock());
        return call(Library());
    } catch (...) {
        return OSCONF_RESULT_DEVICE_FAILED;
    }
}

} // namespace

extern "C" {

int32_t ConfLibInit(void)
{
    return Guarded([](osconf::OsConfLibrary& library) { return library.Init(osconf::LibraryEnvironment::Options()); });
}

int32_t ConfLibUnInit(void)
{
    return Guarded([](osconf::OsConfLibrary& library) {
        library.UnInit();
        return OSCONF_RESULT_OK;
    });
}

int32_t CreateDeviceList(void)
{
    return Guarded([](osconf::OsConfLibrary& library) {
        return library.IsInitialised() ? OSCONF_RESULT_OK : OSCONF_RESULT_NOT_INITIALISED;
    });
}

int32_t GetDeviceCount(int32_t list, int32_t* count)
{
    if (!count)
        return OSCONF_RESULT_BAD_ARGUMENT;
    return Guarded([&](osconf::OsConfLibrary& library) { return library.DeviceCount(list, *count); });
}

int32_t GetDeviceById(int32_t list, int32_t index, OsConfDeviceRecord* record)
{
    if (!record)
        return OSCONF_RESULT_BAD_ARGUMENT;
    return Guarded([&](osconf::OsConfLibrary& library) { return library.DeviceById(list, index, *record); });
}

int32_t PropertyControl(OsConfDeviceRecord device, const OsConfChar* name, void** value, void** index,
                        int32_t direction)
{
    return Guarded([&](osconf::OsConfLibrary& library) {
        return library.Control(device, name, value, index, direction);
    });
}

int32_t RegisterCallbackFunction(OsConfCallback, void*)
{
    // The library has nothing to tell: a changed level is read back on the next read.
    return OSCONF_RESULT_OK;
}

int32_t ShowAsioPanel(void)
{
    return OSCONF_RESULT_NOT_SUPPORTED;
}

int32_t PlayTestSound(void)
{
    return OSCONF_RESULT_NOT_SUPPORTED;
}

int32_t StopTestSound(void)
{
    return OSCONF_RESULT_NOT_SUPPORTED;
}

int32_t CloseTestSound(void)
{
    return OSCONF_RESULT_NOT_SUPPORTED;
}

} // extern "C"
