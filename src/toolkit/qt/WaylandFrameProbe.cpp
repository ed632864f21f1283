#include "toolkit/qt/WaylandFrameProbe.h"

#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <cstring>

namespace {

// The compositor may send the first configure a dispatch after the round trip that carried the
// commit (wlroots does, from an idle callback): a few more round trips are waited for.
constexpr int kConfigureRoundTrips = 4;

struct ProbeState {
    wl_compositor* compositor = nullptr;
    xdg_wm_base* shell = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;
    bool configured = false;
    uint32_t mode = 0;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto& state = *static_cast<ProbeState*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        state.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        state.shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0)
        state.decorations = static_cast<zxdg_decoration_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1));
}

void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemoved};

// A client that leaves a ping unanswered may be taken for hung.
void OnPing(void*, xdg_wm_base* shell, uint32_t serial)
{
    xdg_wm_base_pong(shell, serial);
}

const xdg_wm_base_listener kShellListener = {OnPing};

void OnSurfaceConfigure(void* data, xdg_surface*, uint32_t)
{
    static_cast<ProbeState*>(data)->configured = true;
}

const xdg_surface_listener kSurfaceListener = {OnSurfaceConfigure};

void OnDecorationConfigure(void* data, zxdg_toplevel_decoration_v1*, uint32_t mode)
{
    static_cast<ProbeState*>(data)->mode = mode;
}

const zxdg_toplevel_decoration_v1_listener kDecorationListener = {OnDecorationConfigure};

// The mode configured for a toplevel that states no preference; 0 when none came.
uint32_t ConfiguredMode(wl_display* display, ProbeState& state)
{
    wl_surface* surface = wl_compositor_create_surface(state.compositor);
    xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(state.shell, surface);
    xdg_surface_add_listener(shellSurface, &kSurfaceListener, &state);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
    zxdg_toplevel_decoration_v1* decoration =
        zxdg_decoration_manager_v1_get_toplevel_decoration(state.decorations, toplevel);
    zxdg_toplevel_decoration_v1_add_listener(decoration, &kDecorationListener, &state);
    // A commit without a buffer asks for the first configure and shows nothing.
    wl_surface_commit(surface);
    for (int trip = 0; trip < kConfigureRoundTrips && !state.configured; ++trip)
        if (wl_display_roundtrip(display) < 0)
            break;
    // The decoration goes before its toplevel, which the protocol requires.
    zxdg_toplevel_decoration_v1_destroy(decoration);
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(shellSurface);
    wl_surface_destroy(surface);
    return state.configured ? state.mode : 0;
}

} // namespace

bool CWaylandFrameProbe::CompositorDrawsFrames(wl_display* display)
{
    ProbeState state;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &state);
    uint32_t mode = 0;
    if (wl_display_roundtrip(display) >= 0 && state.compositor && state.shell && state.decorations) {
        xdg_wm_base_add_listener(state.shell, &kShellListener, &state);
        mode = ConfiguredMode(display, state);
    }
    if (state.decorations)
        zxdg_decoration_manager_v1_destroy(state.decorations);
    if (state.shell)
        xdg_wm_base_destroy(state.shell);
    if (state.compositor)
        wl_compositor_destroy(state.compositor);
    wl_registry_destroy(registry);
    // Sends the destructions before the connection is handed on or closed.
    wl_display_flush(display);
    return mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE && wl_display_get_error(display) == 0;
}
