/*
 * Follows the focus under compositors that offer the wlr foreign-toplevel protocol, whose
 * interface tables are defined here for libwayland. Start connects, binds the manager from the
 * registry and runs two round trips so the existing toplevels arrive. Each toplevel becomes a
 * Toplevel in a list, with a listener that gathers its title, app id and state until "done".
 * OnDone then publishes the gathered values and reports a newly active or changed window. Run
 * dispatches events on a worker thread until Stop, and Disconnect frees the proxies.
 */
#include "platform/wayland/WlrFocusWatcher.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// The interfaces of wlr-foreign-toplevel-management-unstable-v1 (version 3), in the order of the
// protocol's definition, as libwayland describes them.
extern const wl_interface kHandleInterface;

const wl_interface* kSeatTypes[] = {&wl_seat_interface};
const wl_interface* kRectangleTypes[] = {&wl_surface_interface, nullptr, nullptr, nullptr, nullptr};
const wl_interface* kOutputTypes[] = {&wl_output_interface};
const wl_interface* kHandleTypes[] = {&kHandleInterface};
const wl_interface* kNoTypes[] = {nullptr};

// The array order sets the opcodes: kHandleDestroy is 7 because "destroy" is the eighth entry. A
// "2" or "3" prefix marks the version a message starts in, and "?" marks a nullable object.
const wl_message kHandleRequests[] = {
    {"set_maximized", "", nullptr},          {"unset_maximized", "", nullptr},
    {"set_minimized", "", nullptr},          {"unset_minimized", "", nullptr},
    {"activate", "o", kSeatTypes},           {"close", "", nullptr},
    {"set_rectangle", "oiiii", kRectangleTypes}, {"destroy", "", nullptr},
    {"set_fullscreen", "2?o", kOutputTypes}, {"unset_fullscreen", "2", nullptr},
};
const wl_message kHandleEvents[] = {
    {"title", "s", kNoTypes},        {"app_id", "s", kNoTypes},  {"output_enter", "o", kOutputTypes},
    {"output_leave", "o", kOutputTypes}, {"state", "a", kNoTypes}, {"done", "", nullptr},
    {"closed", "", nullptr},         {"parent", "3?o", kHandleTypes},
};
// The counts 10 and 8 must match the lengths of the request and event arrays above.
const wl_interface kHandleInterface = {"zwlr_foreign_toplevel_handle_v1", 3, 10, kHandleRequests, 8, kHandleEvents};

const wl_message kManagerRequests[] = {{"stop", "", nullptr}};
const wl_message kManagerEvents[] = {{"toplevel", "n", kHandleTypes}, {"finished", "", nullptr}};
const wl_interface kManagerInterface = {"zwlr_foreign_toplevel_manager_v1", 3, 1, kManagerRequests, 2,
                                        kManagerEvents};

constexpr uint32_t kHandleDestroy = 7;
constexpr uint32_t kManagerStop = 0;
// Compared against the entries of the state event's array.
constexpr uint32_t kStateActivated = 2;

using Toplevel = WlrFocusWatcher::Toplevel;

Toplevel& Of(void* data)
{
    return *static_cast<Toplevel*>(data);
}

void OnTitle(void* data, wl_proxy*, const char* title)
{
    Of(data).pending.title = title ? title : "";
}

void OnAppId(void* data, wl_proxy*, const char* appId)
{
    Of(data).pending.appId = appId ? appId : "";
}

void OnOutput(void*, wl_proxy*, wl_proxy*) {}

void OnState(void* data, wl_proxy*, wl_array* states)
{
    // The array holds 32-bit enum values and its size is in bytes, so every four bytes make one
    // entry.
    const auto* begin = static_cast<const uint32_t*>(states->data);
    const auto* end = begin + states->size / sizeof(uint32_t);
    Of(data).pendingActive = std::find(begin, end, kStateActivated) != end;
}

void OnDone(void* data, wl_proxy*)
{
    Of(data).owner->OnDone(Of(data));
}

void OnClosed(void* data, wl_proxy*)
{
    Of(data).owner->OnClosed(Of(data));
}

void OnParent(void*, wl_proxy*, wl_proxy*) {}

// Listener tables are arrays of functions in event order, as libwayland calls them.
struct HandleListener {
    void (*title)(void*, wl_proxy*, const char*);
    void (*appId)(void*, wl_proxy*, const char*);
    void (*outputEnter)(void*, wl_proxy*, wl_proxy*);
    void (*outputLeave)(void*, wl_proxy*, wl_proxy*);
    void (*state)(void*, wl_proxy*, wl_array*);
    void (*done)(void*, wl_proxy*);
    void (*closed)(void*, wl_proxy*);
    void (*parent)(void*, wl_proxy*, wl_proxy*);
};
// The order matches kHandleEvents, since libwayland calls the function at each event's opcode;
// both output events share the no-op.
const HandleListener kHandleListener = {OnTitle, OnAppId, OnOutput, OnOutput, OnState, OnDone, OnClosed, OnParent};

struct ManagerListener {
    void (*toplevel)(void*, wl_proxy*, wl_proxy*);
    void (*finished)(void*, wl_proxy*);
};
const ManagerListener kManagerListener = {
    [](void* data, wl_proxy*, wl_proxy* handle) { static_cast<WlrFocusWatcher*>(data)->OnToplevel(handle); },
    [](void*, wl_proxy*) {},
};

const wl_registry_listener kRegistryListener = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        static_cast<WlrFocusWatcher*>(data)->OnGlobal(registry, name, interface, version);
    },
    [](void*, wl_registry*, uint32_t) {},
};

} // namespace

WlrFocusWatcher::~WlrFocusWatcher()
{
    Stop();
}

void WlrFocusWatcher::OnGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    // Only the first manager offered is bound.
    if (m_manager || std::strcmp(interface, kManagerInterface.name) != 0)
        return;
    // Bound at the lower of the offered version and the 3 described here, so events from later
    // versions never arrive.
    const uint32_t bound = std::min<uint32_t>(version, static_cast<uint32_t>(kManagerInterface.version));
    m_manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManagerInterface, bound));
    wl_proxy_add_listener(m_manager, reinterpret_cast<void (**)(void)>(const_cast<ManagerListener*>(&kManagerListener)),
                          this);
}

void WlrFocusWatcher::OnToplevel(wl_proxy* handle)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // A std::list keeps each Toplevel's address while others are added or removed, which the
    // listener's data pointer needs.
    Toplevel& toplevel = m_toplevels.emplace_back();
    toplevel.owner = this;
    toplevel.handle = handle;
    wl_proxy_add_listener(handle, reinterpret_cast<void (**)(void)>(const_cast<HandleListener*>(&kHandleListener)),
                          &toplevel);
}

void WlrFocusWatcher::OnDone(Toplevel& toplevel)
{
    bool report = false;
    FocusedApplication app;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // A report is made when the toplevel is active and either was not active before or its
        // values changed. So a title change in the focused window is reported again, while losing
        // focus is not.
        report = toplevel.pendingActive && (!toplevel.active || !(toplevel.pending == toplevel.shown));
        toplevel.shown = toplevel.pending;
        toplevel.active = toplevel.pendingActive;
        app = toplevel.shown;
    }
    // The lock is released first, so the handler may call KnownWindows without deadlock. Windows
    // without an app id are not reported.
    if (report && m_onFocus && !app.appId.empty())
        m_onFocus(app);
}

void WlrFocusWatcher::OnClosed(Toplevel& toplevel)
{
    // kHandleDestroy sends the protocol's destroy request before the proxy is freed locally.
    wl_proxy_marshal(toplevel.handle, kHandleDestroy);
    wl_proxy_destroy(toplevel.handle);
    std::lock_guard<std::mutex> hold(m_lock);
    m_toplevels.remove_if([&](const Toplevel& t) { return &t == &toplevel; });
}

bool WlrFocusWatcher::Start(Handler onFocus)
{
    if (m_display)
        return false;
    m_display = wl_display_connect(nullptr);
    if (!m_display)
        return false;
    // Set before the round trips, so the window that is active at start is reported during Start,
    // on the caller's thread.
    m_onFocus = std::move(onFocus);
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kRegistryListener, this);
    // The globals, then the toplevels that exist now with their state.
    if (wl_display_roundtrip(m_display) < 0 || !m_manager || wl_display_roundtrip(m_display) < 0) {
        Disconnect();
        return false;
    }
    return m_thread.Start([this](Event& stop) { Run(stop); });
}

void WlrFocusWatcher::Run(Event& stop)
{
    const int fd = wl_display_get_fd(m_display);
    while (!stop.Wait(0)) {
        // prepare_read succeeds only once the queue is empty, so queued events are dispatched
        // first; after that the thread may read the socket.
        while (wl_display_prepare_read(m_display) != 0)
            wl_display_dispatch_pending(m_display);
        wl_display_flush(m_display);
        // An empty result means a Wake rather than data, and the prepared read must be cancelled
        // before looping.
        if (m_waiter.Wait({fd}).empty()) {
            wl_display_cancel_read(m_display);
            continue;
        }
        if (wl_display_read_events(m_display) < 0 || wl_display_dispatch_pending(m_display) < 0)
            return; // the compositor went away
    }
}

void WlrFocusWatcher::Stop()
{
    m_thread.RequestStop();
    m_waiter.Wake();
    m_thread.Stop();
    // Disconnect comes after the thread has stopped, so no event handler runs on freed proxies.
    Disconnect();
}

void WlrFocusWatcher::Disconnect()
{
    if (!m_display)
        return;
    for (Toplevel& toplevel : m_toplevels)
        wl_proxy_destroy(toplevel.handle);
    m_toplevels.clear();
    if (m_manager) {
        // The stop request tells the compositor to end the manager; the flush below sends it
        // before disconnecting.
        wl_proxy_marshal(m_manager, kManagerStop);
        wl_proxy_destroy(m_manager);
    }
    m_manager = nullptr;
    if (m_registry)
        wl_registry_destroy(m_registry);
    m_registry = nullptr;
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
    m_display = nullptr;
}

std::vector<FocusedApplication> WlrFocusWatcher::KnownWindows() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<FocusedApplication> apps;
    for (const Toplevel& toplevel : m_toplevels) {
        // Toplevels that have not yet had a done with an app id are left out.
        if (!toplevel.shown.appId.empty())
            apps.push_back(toplevel.shown);
    }
    return apps;
}

} // namespace platform
