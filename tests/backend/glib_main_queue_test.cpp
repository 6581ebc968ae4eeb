// The GLib main queue on a real main loop (no display needed): order,
// cancellation, and handles destroyed from inside their own work.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <glib.h>

#include "platform/gtk/glib_main_queue.h"

namespace quendle::gtk {
namespace {

// Each test gets a fresh queue, a main loop on GLib's default context, and a log string that the
// callbacks append to, so that order and absence are checked as one string.
class GlibMainQueueTest : public ::testing::Test {
protected:
    GlibMainQueue queue;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::string log;

    ~GlibMainQueueTest() override { g_main_loop_unref(loop); }

    void runUntilQuit()
    {
        // A test that never quits the loop fails instead of hanging.
        auto guard = queue.after(5, [this] {
            log += "timeout ";
            g_main_loop_quit(loop);
        });
        g_main_loop_run(loop);
    }
};

TEST_F(GlibMainQueueTest, RunsInDueOrderAndNeverRunsCancelledWork)
{
    const double start = queue.now();
    // Due times 0.02 and 0.06 give the expected "early late ". The two 0.04 items are cancelled in
    // two ways, by cancel() and by destroying the handle, and neither may run.
    auto late = queue.after(0.06, [this] { log += "late "; });
    auto early = queue.after(0.02, [this] { log += "early "; });
    auto cancelled = queue.after(0.04, [this] { log += "cancelled "; });
    auto dropped = queue.after(0.04, [this] { log += "dropped "; });
    auto end = queue.after(0.08, [this] { g_main_loop_quit(loop); });
    cancelled->cancel();
    dropped.reset();
    EXPECT_TRUE(late->pending());
    EXPECT_FALSE(cancelled->pending());
    runUntilQuit();
    EXPECT_EQ(log, "early late ");
    EXPECT_FALSE(late->pending());
    // The end item is due at 0.08, so at least that much time has passed when the loop quits.
    EXPECT_GE(queue.now() - start, 0.08);
}

TEST_F(GlibMainQueueTest, WorkMayDestroyItsOwnHandleAndTimersStopWhenCancelledFromTheirTick)
{
    std::unique_ptr<Scheduled> self;
    // The work resets the only handle to itself while it runs. It must still finish its own body
    // and never run again.
    self = queue.after(0.01, [this, &self] {
        self.reset();
        log += "once ";
    });
    int ticks = 0;
    std::unique_ptr<Scheduled> timer;
    // Ticks every 0.01 s would allow about ten before the quit at 0.1 s. Exactly 3 shows that
    // resetting the handle from inside a tick stops the timer.
    timer = queue.every(0.01, [&] {
        if (++ticks == 3)
            timer.reset();
    });
    auto end = queue.after(0.1, [this] { g_main_loop_quit(loop); });
    runUntilQuit();
    EXPECT_EQ(log, "once ");
    EXPECT_EQ(ticks, 3);
}

}  // namespace
}  // namespace quendle::gtk
