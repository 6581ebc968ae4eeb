#pragma once

namespace quendle {

// The keys the paste engine types.
enum class Key { a, v, tab };

// Posts synthetic key strokes to whatever has the keyboard focus.
class KeyPoster {
public:
    virtual ~KeyPoster() = default;

    // One whole stroke, with the primary modifier (Control here) held around
    // it when asked: modifier down, key down, key up, modifier up. Returns at
    // once; the events have reached the display server.
    virtual void postKey(Key key, bool primary) = 0;
};

}  // namespace quendle
