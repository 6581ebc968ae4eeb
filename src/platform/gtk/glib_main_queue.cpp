#include "platform/gtk/glib_main_queue.h"

#include <cmath>
#include <memory>
#include <utility>

#include <glib.h>

namespace quendle::gtk {

namespace {

// The callback lives in a block shared by the GLib source and the handle, so
// that a handle destroyed from inside its own callback (a clear that cancels
// itself) never frees the function while it runs.
struct Work {
    std::function<void()> run;
    bool repeating = false;
    guint source = 0;
};

class GlibScheduled : public Scheduled {
public:
    explicit GlibScheduled(std::shared_ptr<Work> work)
        : work_(std::move(work))
    {
    }
    ~GlibScheduled() override { cancel(); }

    void cancel() override
    {
        if (work_->source != 0) {
            g_source_remove(work_->source);
            work_->source = 0;
        }
    }

    bool pending() const override { return work_->source != 0; }

private:
    std::shared_ptr<Work> work_;
};

gboolean fire(gpointer data)
{
    // Hold the work for the length of the call, whatever the callback does to
    // its handle.
    const auto work = *static_cast<std::shared_ptr<Work>*>(data);
    if (!work->repeating)
        work->source = 0;
    work->run();
    return work->repeating && work->source != 0 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void release(gpointer data)
{
    delete static_cast<std::shared_ptr<Work>*>(data);
}

std::unique_ptr<Scheduled> schedule(double seconds, std::function<void()> run, bool repeating)
{
    auto work = std::make_shared<Work>(Work{std::move(run), repeating, 0});
    const auto milliseconds = static_cast<guint>(std::llround(seconds * 1000));
    work->source = g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds, fire, new std::shared_ptr<Work>(work), release);
    return std::make_unique<GlibScheduled>(std::move(work));
}

}  // namespace

double GlibMainQueue::now() const
{
    return static_cast<double>(g_get_monotonic_time()) / 1e6;
}

std::unique_ptr<Scheduled> GlibMainQueue::scheduleOnce(double seconds, std::function<void()> work)
{
    return schedule(seconds, std::move(work), false);
}

std::unique_ptr<Scheduled> GlibMainQueue::scheduleRepeating(double interval, std::function<void()> tick)
{
    return schedule(interval, std::move(tick), true);
}

}  // namespace quendle::gtk
