#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/main_queue.h"

namespace quendle::fakes {

// A main queue on virtual time. Nothing runs until the test advances the
// clock; then due work runs in due order (ties in the order scheduled), and
// work scheduled while advancing runs too if it falls due within the window.
class VirtualMainQueue : public MainQueue {
public:
    VirtualMainQueue();
    ~VirtualMainQueue() override;

    double now() const override;
    // Moves the clock forward by `seconds`, running what falls due.
    void advance(double seconds);
    // Work items that are still waiting to run.
    std::size_t waiting() const;

    // The queue's state, shared with the handles it gives out so that a handle
    // may outlive the queue.
    struct Clock;

protected:
    std::unique_ptr<Scheduled> scheduleOnce(double seconds, std::function<void()> work) override;
    std::unique_ptr<Scheduled> scheduleRepeating(double interval, std::function<void()> tick) override;

private:
    std::shared_ptr<Clock> clock_;
};

}  // namespace quendle::fakes
