/*
 * Tests the fake main queue, which runs on a virtual clock. advance moves time forward relative to
 * the current time and runs due work in due-time order, including work scheduled while it runs.
 * Handles from after and every cancel through cancel() or when they are destroyed, and every keeps
 * repeating until cancelled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "virtual_main_queue.h"

namespace quendle::fakes {
namespace {

TEST(VirtualMainQueue, RunsDueWorkInDueOrderAndWorkScheduledWhileAdvancing)
{
    VirtualMainQueue queue;
    std::string log;
    std::unique_ptr<Scheduled> late;
    // to_string(0.2) gives "0.200000", cut here to "0.200". The second advance runs from 0.15 to
    // 0.35, yet b sees 0.2, so the clock reads the task's own due time.
    auto b = queue.after(0.2, [&] { log += "b@" + std::to_string(queue.now()).substr(0, 5) + " "; });
    auto a = queue.after(0.1, [&] {
        log += "a ";
        // This task is due at 0.1 plus 0.05, which is 0.15, still inside the first advance.
        // Storing the handle in late keeps it from being cancelled.
        late = queue.after(0.05, [&] { log += "late "; });
    });
    // Due at the same time as b; it runs after b because it was scheduled later.
    auto tie = queue.after(0.2, [&] { log += "tie "; });
    auto never = queue.after(0.3, [&] { log += "never "; });
    never->cancel();

    queue.advance(0.15);
    EXPECT_EQ(log, "a late ");
    queue.advance(0.2);
    EXPECT_EQ(log, "a late b@0.200 tie ");
    EXPECT_FALSE(never->pending());
    // The cancelled task is not counted as waiting.
    EXPECT_EQ(queue.waiting(), 0u);
}

TEST(VirtualMainQueue, DestroyedHandleCancelsAndRepeatingTimerTicksUntilCancelled)
{
    VirtualMainQueue queue;
    int once = 0;
    int ticks = 0;
    (void)queue.after(1, [&] { ++once; });  // handle dropped at once: cancelled
    auto timer = queue.every(0.2, [&] { ++ticks; });
    queue.advance(1.0);
    EXPECT_EQ(once, 0);
    // Ticks fall at 0.2, 0.4, 0.6, 0.8 and 1.0. Work due exactly at the target time runs, which
    // gives five.
    EXPECT_EQ(ticks, 5);
    EXPECT_TRUE(timer->pending());
    timer->cancel();
    queue.advance(1.0);
    EXPECT_EQ(ticks, 5);
    EXPECT_FALSE(timer->pending());
}

TEST(VirtualMainQueue, NegativeOrNanDelayRunsAtOnceOnNextAdvance)
{
    VirtualMainQueue queue;
    int runs = 0;
    // Negative and NaN delays count as zero, so advance(0) runs both tasks.
    auto a = queue.after(-5, [&] { ++runs; });
    auto b = queue.after(std::nan(""), [&] { ++runs; });
    queue.advance(0);
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace quendle::fakes
