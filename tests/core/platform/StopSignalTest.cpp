#include "core/platform/StopSignal.h"

#include <gtest/gtest.h>

#include <thread>

using namespace skiffmark;

namespace {

TEST(StopSignalTest, RequestBeforeTheWaitEndsItAtOnce)
{
    TStopSignal signal;
    EXPECT_FALSE(signal.Requested());
    EXPECT_FALSE(signal.WaitFor(std::chrono::milliseconds(0)));
    signal.Request();
    EXPECT_TRUE(signal.Requested());
    EXPECT_TRUE(signal.WaitFor(std::chrono::hours(1)));
}

TEST(StopSignalTest, RequestRacingTheStartOfTheWaitIsNeverLost)
{
    // Requests land at every moment around the sleeper's check and wait. A
    // lost one leaves the sleeper in its hour-long wait, and the test is cut
    // by its time-out.
    for (int round = 0; round < 2000; ++round) {
        TStopSignal signal;
        std::thread sleeper([&] { EXPECT_TRUE(signal.WaitFor(std::chrono::hours(1))); });
        if (round % 2 == 0)
            std::this_thread::yield();
        signal.Request();
        sleeper.join();
    }
}

}  // namespace
