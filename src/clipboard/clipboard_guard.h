#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/main_queue.h"
#include "platform/pasteboard.h"

namespace quendle {

class BridgeMessage;

// Clears note text from the clipboard a while after the last write, but only
// while the clipboard still holds that text: whatever the user copies in the
// meantime is never touched.
class ClipboardGuard {
public:
    static constexpr double defaultClearAfter = 60;
    static constexpr double longestClearAfter = 3600;

    ClipboardGuard(Pasteboard& pasteboard, MainQueue& queue);
    ClipboardGuard(const ClipboardGuard&) = delete;
    ClipboardGuard& operator=(const ClipboardGuard&) = delete;

    // The process's one guard, made by the process entry and never destroyed.
    static ClipboardGuard& shared();
    static void makeShared(Pasteboard& pasteboard, MainQueue& queue);

    // Records that the clipboard, as it is now, holds `text` written by us and
    // restarts the countdown to the clear.
    void markOwned(std::string_view text);
    // Clears the clipboard if it still holds our text; afterwards the guard
    // owns nothing either way. True when it cleared.
    bool clearIfStillOwned();
    // At quit our text goes, unless the automatic clear is off.
    void quit();

    // Takes "clearAfterSec" from a bridge message, held between 0 and 3600.
    void applyOptions(const BridgeMessage& message);

    double clearAfter() const { return clearAfter_; }
    void setClearAfter(double seconds);
    bool clearPending() const { return work_ && work_->pending(); }
    bool owns() const { return ownedChangeCount_ >= 0; }

    Pasteboard& pasteboard() { return pasteboard_; }

private:
    Pasteboard& pasteboard_;
    MainQueue& queue_;
    double clearAfter_ = defaultClearAfter;
    long ownedChangeCount_ = -1;
    std::size_t ownedHash_ = 0;
    std::unique_ptr<Scheduled> work_;
};

// The one way note text reaches the clipboard: writes it, reads it back, and
// on a faithful write hands ownership to the guard. True when the clipboard
// now holds exactly `text` (up to canonical equivalence) and the guard owns it.
bool copyToClipboard(ClipboardGuard& guard, std::string_view text);

}  // namespace quendle
