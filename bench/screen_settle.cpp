// bench-deps: xcb xcb-damage
// The time from starting a program to its settled picture, from the X server's own reports of
// what was drawn (the DAMAGE extension on the root window), with no picture taken: the figure
// costs the program nothing. Drawing is counted in 10 ms slices; a slice counts when more than
// MIN_PIXELS pixels were drawn in it (an animated preview's lights draw less); the picture is
// settled at the end of the last slice that counted, once SETTLE_MS passed without one, or when
// LIMIT_MS passed since the start.
//
//   bench_screen_settle SETTLE_MS LIMIT_MS MIN_PIXELS COMMAND [ARGS...]
//
// Prints the program's process id at once, then the settled time in milliseconds ("-" when it
// drew nothing that large), and leaves the program running (the caller measures its memory and
// ends it). The program's own output goes to /dev/null.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSliceMs = 10;

int Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

// Subscribes to every rectangle drawn on the screen; false when the server lacks DAMAGE.
bool WatchDrawing(xcb_connection_t* connection, xcb_window_t root, uint8_t& firstEvent)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!extension || !extension->present)
        return false;
    firstEvent = extension->first_event;
    std::unique_ptr<xcb_damage_query_version_reply_t, decltype(&free)> version(
        xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr), &free);
    if (!version)
        return false;
    xcb_damage_create(connection, xcb_generate_id(connection), root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(connection);
    return true;
}

pid_t Start(char** command)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // The program's own output would mix with the figures.
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
        execvp(command[0], command);
        _exit(127);
    }
    return pid;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s SETTLE_MS LIMIT_MS MIN_PIXELS COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    const int settleMs = std::atoi(argv[1]);
    const int limitMs = std::atoi(argv[2]);
    const long minPixels = std::atol(argv[3]);
    // BENCH_SETTLE_TRACE=1: each slice's drawn pixels on standard error, to see what kept a
    // picture from settling.
    const bool trace = std::getenv("BENCH_SETTLE_TRACE") != nullptr;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    uint8_t damageEvent = 0;
    if (!WatchDrawing(connection, root, damageEvent)) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 1;
    }

    const Clock::time_point start = Clock::now();
    const pid_t pid = Start(argv + 4);
    std::printf("%d\n", static_cast<int>(pid));
    std::fflush(stdout);

    int slice = -1;       // the slice being counted
    long sliceArea = 0;   // pixels drawn in it
    int settled = 0;      // end of the last slice that counted
    pollfd watch{xcb_get_file_descriptor(connection), POLLIN, 0};
    for (;;) {
        const int now = Milliseconds(start, Clock::now());
        if (now >= limitMs || (settled > 0 && now - settled >= settleMs))
            break;
        const int wait = settled > 0 ? settled + settleMs - now : limitMs - now;
        if (poll(&watch, 1, wait) < 0 || xcb_connection_has_error(connection))
            break;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7F) == damageEvent + XCB_DAMAGE_NOTIFY) {
                const auto* drawn = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                const int at = Milliseconds(start, Clock::now()) / kSliceMs;
                if (at != slice) {
                    if (trace && slice >= 0)
                        std::fprintf(stderr, "%5d ms %8ld px\n", slice * kSliceMs, sliceArea);
                    slice = at;
                    sliceArea = 0;
                }
                sliceArea += long(drawn->area.width) * drawn->area.height;
                if (sliceArea > minPixels)
                    settled = (slice + 1) * kSliceMs;
            }
            free(event);
        }
    }
    if (settled > 0)
        std::printf("%d\n", settled);
    else
        std::printf("-\n");
    xcb_disconnect(connection);
    return 0;
}
