#pragma once

#include <functional>
#include <memory>

namespace quendle {

// A piece of scheduled work. Its owner keeps it alive as long as the work may
// still run: destroying the handle cancels the work, so a timer never outlives
// the object it serves.
class Scheduled {
public:
    virtual ~Scheduled() = default;
    Scheduled(const Scheduled&) = delete;
    Scheduled& operator=(const Scheduled&) = delete;

    // A cancelled item never runs again, even when it is already due.
    virtual void cancel() = 0;
    // True while a one-shot item has neither run nor been cancelled, and while
    // a repeating timer has not been cancelled.
    virtual bool pending() const = 0;

protected:
    Scheduled() = default;
};

// The one thread on which everything runs. Long work is a chain of delayed
// steps on this queue; nothing sleeps.
class MainQueue {
public:
    virtual ~MainQueue() = default;

    // Seconds on a monotonic clock.
    virtual double now() const = 0;

    // Runs `work` once, `seconds` from now. A delay that is negative or not a
    // number counts as zero; delays are held below thirty days.
    [[nodiscard]] std::unique_ptr<Scheduled> after(double seconds, std::function<void()> work);

    // Runs `tick` every `interval` seconds until cancelled. An interval below
    // one millisecond is raised to one, so a timer can never spin the loop.
    [[nodiscard]] std::unique_ptr<Scheduled> every(double interval, std::function<void()> tick);

protected:
    virtual std::unique_ptr<Scheduled> scheduleOnce(double seconds, std::function<void()> work) = 0;
    virtual std::unique_ptr<Scheduled> scheduleRepeating(double interval, std::function<void()> tick) = 0;
};

}  // namespace quendle
