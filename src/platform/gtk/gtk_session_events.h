#pragma once

#include <memory>

#include "platform/session_events.h"

namespace quendle::gtk {

// The session's events from D-Bus: logind's PrepareForSleep, and the Lock
// signal and Active property of our own session, on the system bus; the
// screensaver's ActiveChanged under its freedesktop and GNOME names, on the
// session bus. Only the services' own names are listened to, so another
// client on the bus cannot pose as them. A bus or service that is not there
// is skipped without a word.
class GtkSessionEvents : public SessionEvents {
public:
    GtkSessionEvents();
    ~GtkSessionEvents() override;

    void watch(std::function<void(SessionEvent)> listener) override;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace quendle::gtk
