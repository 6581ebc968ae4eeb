#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quendle::gtk {

// On X11 a clipboard's text lives in the process that owns the clipboard. To
// leave the user's text there after we exit, a keeper process (this binary,
// freshly executed with the switch below) takes the clipboard and serves the
// text until another application takes it.
inline constexpr std::string_view clipboardKeeperSwitch = "--keep-clipboard";

// The keeper mode, for the process entry when argv holds the switch: reads
// the text from standard input, owns the clipboard with it, writes one byte to
// standard output once it does, serves the text until another application
// takes the clipboard, and returns the exit status.
int runClipboardKeeper();

// Starts a keeper with `utf8` on its standard input, without blocking, and
// calls `done` once the keeper owns the clipboard, or once it is clear that
// it never will.
void handToClipboardKeeper(std::string utf8, std::function<void()> done);

}  // namespace quendle::gtk
