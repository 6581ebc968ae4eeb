#include "platform/main_queue.h"

#include <algorithm>
#include <utility>

namespace quendle {

namespace {
constexpr double minimumInterval = 0.001;
// No product delay comes near this; the cap keeps every backend's millisecond
// arithmetic far from overflow.
constexpr double longestDelay = 30.0 * 24 * 3600;
}

std::unique_ptr<Scheduled> MainQueue::after(double seconds, std::function<void()> work)
{
    if (!(seconds > 0))
        seconds = 0;
    seconds = std::min(seconds, longestDelay);
    return scheduleOnce(seconds, std::move(work));
}

std::unique_ptr<Scheduled> MainQueue::every(double interval, std::function<void()> tick)
{
    if (!(interval >= minimumInterval))
        interval = minimumInterval;
    interval = std::min(interval, longestDelay);
    return scheduleRepeating(interval, std::move(tick));
}

}  // namespace quendle
