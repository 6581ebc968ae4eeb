#pragma once

#include <functional>
#include <string>

#include "clipboard/clipboard_guard.h"
#include "platform/main_queue.h"

namespace quendle {

// Checks the guard against the real clipboard in three phases 1.6 s apart, so
// that the guard's own one-second clears fall due in between. Returns at once;
// the test keeps itself alive until it calls `finish`, exactly once, with the
// report and whether every check passed. The user's clipboard text is put
// back before `finish` runs, whatever the checks found.
void runClipboardSelfTest(ClipboardGuard& guard, MainQueue& queue,
    std::function<void(const std::string& report, bool passed)> finish);

}  // namespace quendle
