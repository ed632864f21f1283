/*
 * Checks the handler that Install sets for SIGTERM, SIGINT and SIGHUP. While Watching is on, a
 * signal leaves the process running and makes Fd readable. Take then returns that signal once, and
 * 0 after. While no loop watches, the same signal ends the process with exit code 0.
 */
#include "platform/TerminationSignals.h"

#include "platform/ReadinessWaiter.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using platform::TerminationSignals;

TEST(TerminationSignals, EachRequestToEndBecomesOneByteForTheLoopInsteadOfEndingTheProcess)
{
    ASSERT_TRUE(TerminationSignals::Install());
    TerminationSignals::Watching(true);
    platform::ReadinessWaiter waiter;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        ASSERT_EQ(std::raise(signal), 0); // the process is still here
        EXPECT_EQ(waiter.Wait({TerminationSignals::Fd()}, 0).size(), 1u) << "the loop is woken";
        EXPECT_EQ(TerminationSignals::Take(), signal);
        EXPECT_EQ(TerminationSignals::Take(), 0) << "nothing else waits";
    }
    TerminationSignals::Watching(false);
}

// Each signal runs in a child process. The abort after raise is reached only if the signal did not
// end the child, and then the exit code is not 0, so the test fails.
TEST(TerminationSignalsDeathTest, WhileNoLoopWatchesARequestEndsTheProcessAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                TerminationSignals::Install();
                std::raise(signal);
                std::abort();
            },
            ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
