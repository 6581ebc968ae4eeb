#pragma once

#include <memory>

#include "platform/key_poster.h"

namespace quendle::gtk {

// Key strokes through the X server's XTest extension, on a display connection
// of its own, so that the toolkit's connection and its event queue are never
// touched. The events go to whatever window has the keyboard focus.
class XTestKeyPoster : public KeyPoster {
public:
    XTestKeyPoster();
    ~XTestKeyPoster() override;
    XTestKeyPoster(const XTestKeyPoster&) = delete;
    XTestKeyPoster& operator=(const XTestKeyPoster&) = delete;

    // True when the display could be opened and has the XTest extension.
    bool available() const;
    void postKey(Key key, bool primary) override;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace quendle::gtk
