#pragma once

#include <functional>

namespace quendle {

// Moments when the clinician may be leaving the computer, as the desktop
// tells of them.
enum class SessionEvent { willSleep, sessionLocked, sessionInactive, screensaverStarted };

// The desktop's session: sleep, the session's lock and switch, the
// screensaver. Services that are not there are no error: their events just
// never come.
class SessionEvents {
public:
    virtual ~SessionEvents() = default;

    // Starts watching; `listener` runs on the main queue for each event, for
    // the life of the process. Called once.
    virtual void watch(std::function<void(SessionEvent)> listener) = 0;
};

}  // namespace quendle
