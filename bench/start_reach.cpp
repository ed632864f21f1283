// bench-deps: xcb
// Starts of qv742-core on a fresh X server that starts over whenever its last client leaves:
// for each start fresh folders, the time from the fork to the window mapped, then the program is
// killed. Counts the starts that ended without a window and gives the median and the worst time,
// first on a quiet machine, then with busy loops keeping the cores occupied.
//
//   bench_start_reach [quiet-starts] [busy-starts] [busy-loops]    (default 1000 300 2)

#include "support/ProgramStart.h"
#include "support/XvfbDisplay.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

void RunStarts(const char* label, int starts, int busyLoops)
{
    std::atomic<bool> busy{true};
    std::vector<std::thread> loops;
    for (int i = 0; i < busyLoops; ++i)
        loops.emplace_back([&busy] {
            volatile unsigned long spin = 0;
            while (busy.load(std::memory_order_relaxed))
                spin = spin + 1;
        });

    testsupport::XvfbDisplay xvfb(testsupport::XvfbDisplay::WhenIdle::StartOver);
    std::vector<double> times;
    int failed = 0;
    std::string firstFailure;
    for (int start = 0; start < starts && !xvfb.Name().empty(); ++start) {
        const testsupport::ProgramStartResult result = testsupport::StartUntilWindowMaps(xvfb.Name());
        if (result.windowMapped) {
            times.push_back(Milliseconds(result.sinceFork).count());
            continue;
        }
        ++failed;
        if (firstFailure.empty())
            firstFailure = result.output;
    }
    busy = false;
    for (std::thread& loop : loops)
        loop.join();

    std::sort(times.begin(), times.end());
    const double median = times.empty() ? 0 : times[times.size() / 2];
    const double worst = times.empty() ? 0 : times.back();
    std::printf("%s: %d starts, %d without a window; fork to window mapped: median %.0f ms, worst %.0f ms\n", label,
                starts, failed, median, worst);
    if (!firstFailure.empty())
        std::printf("  the first start without a window said:\n%s\n", firstFailure.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const int quiet = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int busy = argc > 2 ? std::atoi(argv[2]) : 300;
    const int loops = argc > 3 ? std::atoi(argv[3]) : 2;
    RunStarts("quiet", quiet, 0);
    const std::string label = "with " + std::to_string(loops) + " busy loops";
    RunStarts(label.c_str(), busy, loops);
    return 0;
}
