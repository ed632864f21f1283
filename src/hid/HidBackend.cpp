/*
 * Holds the process-wide backend behind one lock. Current creates a hidraw backend whenever none
 * is set, including after SetCurrent(nullptr), and HidOpenErrorName gives each open error a short
 * text.
 */
#include "hid/HidBackend.h"

#include "hid/linux/HidrawBackend.h"

#include <mutex>

namespace {

std::mutex g_currentLock;
std::shared_ptr<HidBackend> g_current;

} // namespace

std::shared_ptr<HidBackend> HidBackend::Current()
{
    std::lock_guard guard(g_currentLock);
    if (!g_current)
        g_current = std::make_shared<HidrawBackend>();
    return g_current;
}

void HidBackend::SetCurrent(std::shared_ptr<HidBackend> backend)
{
    std::lock_guard guard(g_currentLock);
    // Holders of the previous backend keep it alive until they release it.
    g_current = std::move(backend);
}

const char* HidOpenErrorName(HidOpenError error)
{
    switch (error) {
    case HidOpenError::None:
        return "opened";
    case HidOpenError::Gone:
        return "the node is gone";
    case HidOpenError::NoAccess:
        return "access refused";
    case HidOpenError::Busy:
        return "busy";
    case HidOpenError::Failed:
        break;
    }
    return "failed";
}
