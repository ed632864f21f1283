// A pointer for tests under a wlroots compositor (Sway): it joins the seat through
// zwlr_virtual_pointer_v1 and plays real pointer input, which reaches the clients as from a
// mouse. One run is one gesture:
//   virtual_pointer WIDTH HEIGHT X Y [click|right|move]
// moves to (X, Y) of an output of WIDTH x HEIGHT and clicks the left or right button there
// (or only moves). Ends with 0 once the compositor has taken the input, 1 when it cannot.

#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The protocol's requests, in the order of its definition (wlr-virtual-pointer-unstable-v1).
enum PointerRequest : uint32_t { kMotion, kMotionAbsolute, kButton, kAxis, kFrame, kAxisSource, kAxisStop,
                                 kAxisDiscrete, kDestroy };
constexpr uint32_t kCreateVirtualPointer = 0;
constexpr uint32_t kLeftButton = 0x110;  // BTN_LEFT
constexpr uint32_t kRightButton = 0x111; // BTN_RIGHT

const wl_message kPointerRequests[] = {
    {"motion", "uff", nullptr},        {"motion_absolute", "uuuuu", nullptr}, {"button", "uuu", nullptr},
    {"axis", "uuf", nullptr},          {"frame", "", nullptr},                {"axis_source", "u", nullptr},
    {"axis_stop", "uu", nullptr},      {"axis_discrete", "uufi", nullptr},    {"destroy", "", nullptr},
};
const wl_interface kPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9, kPointerRequests, 0, nullptr};

const wl_interface* kCreateTypes[] = {&wl_seat_interface, &kPointerInterface};
const wl_message kManagerRequests[] = {
    {"create_virtual_pointer", "?on", kCreateTypes},
    {"destroy", "", nullptr},
};
const wl_interface kManagerInterface = {"zwlr_virtual_pointer_manager_v1", 1, 2, kManagerRequests, 0, nullptr};

struct Globals {
    wl_proxy* manager = nullptr;
    wl_seat* seat = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, kManagerInterface.name) == 0)
        globals->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManagerInterface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

uint32_t NowMs()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Settle(wl_display* display, int ms)
{
    wl_display_roundtrip(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    wl_display_roundtrip(display);
}

void Button(wl_display* display, wl_proxy* pointer, uint32_t button)
{
    for (uint32_t state : {1u, 0u}) {
        wl_proxy_marshal_flags(pointer, kButton, nullptr, 1, 0, NowMs(), button, state);
        wl_proxy_marshal_flags(pointer, kFrame, nullptr, 1, 0);
        Settle(display, 60);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fputs("usage: virtual_pointer WIDTH HEIGHT X Y [click|right|move]\n", stderr);
        return 64;
    }
    const uint32_t width = std::strtoul(argv[1], nullptr, 10), height = std::strtoul(argv[2], nullptr, 10);
    const uint32_t x = std::strtoul(argv[3], nullptr, 10), y = std::strtoul(argv[4], nullptr, 10);
    const std::string gesture = argc > 5 ? argv[5] : "click";
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return 1;
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.manager) {
        std::fputs("virtual_pointer: the compositor offers no zwlr_virtual_pointer_manager_v1\n", stderr);
        return 1;
    }
    auto* pointer = wl_proxy_marshal_flags(globals.manager, kCreateVirtualPointer, &kPointerInterface, 1, 0,
                                           globals.seat, nullptr);
    // The clients learn of the seat's new pointer before the first motion.
    Settle(display, 150);
    wl_proxy_marshal_flags(pointer, kMotionAbsolute, nullptr, 1, 0, NowMs(), x, y, width, height);
    wl_proxy_marshal_flags(pointer, kFrame, nullptr, 1, 0);
    Settle(display, 120);
    if (gesture == "click" || gesture == "right")
        Button(display, pointer, gesture == "click" ? kLeftButton : kRightButton);
    wl_proxy_marshal_flags(pointer, kDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
