#pragma once

#include "platform/main_queue.h"

namespace quendle::gtk {

// The main queue on the GLib main loop of the default context.
class GlibMainQueue : public MainQueue {
public:
    double now() const override;

protected:
    std::unique_ptr<Scheduled> scheduleOnce(double seconds, std::function<void()> work) override;
    std::unique_ptr<Scheduled> scheduleRepeating(double interval, std::function<void()> tick) override;
};

}  // namespace quendle::gtk
