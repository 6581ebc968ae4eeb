/*
 * Keeps note text from lingering on the clipboard. copyToClipboard writes the text and reads it
 * back, and markOwned records the pasteboard's change count and a canonical hash of the text and
 * schedules a clear on the main queue. clearIfStillOwned clears only while both still match. One
 * shared instance lives for the whole process.
 */
#include "clipboard/clipboard_guard.h"

#include <algorithm>
#include <cassert>

#include "page/bridge_message.h"
#include "text/unicode.h"

namespace quendle {

namespace {
ClipboardGuard* sharedGuard = nullptr;
}

ClipboardGuard::ClipboardGuard(Pasteboard& pasteboard, MainQueue& queue)
    : pasteboard_(pasteboard)
    , queue_(queue)
{
}

ClipboardGuard& ClipboardGuard::shared()
{
    assert(sharedGuard && "the process entry makes the shared guard first");
    return *sharedGuard;
}

void ClipboardGuard::makeShared(Pasteboard& pasteboard, MainQueue& queue)
{
    assert(!sharedGuard);
    // Never destroyed, so no static destructor runs while the toolkit lives.
    sharedGuard = new ClipboardGuard(pasteboard, queue);
}

void ClipboardGuard::markOwned(std::string_view text)
{
    ownedChangeCount_ = pasteboard_.changeCount();
    ownedHash_ = text::canonicalHash(text);
    work_.reset();
    // Resetting first cancels any earlier countdown, so only the latest copy's clear stays
    // scheduled.
    if (clearAfter_ > 0)
        work_ = queue_.after(clearAfter_, [this] { clearIfStillOwned(); });
}

bool ClipboardGuard::clearIfStillOwned()
{
    // Cancel first, so a scheduled clear and a direct call never both clear.
    work_.reset();
    bool cleared = false;
    // Both must match: a newer change count means something else wrote to the clipboard, and the
    // hash compares the text itself.
    if (ownedChangeCount_ >= 0 && pasteboard_.changeCount() == ownedChangeCount_) {
        const auto current = pasteboard_.text();
        if (current && text::canonicalHash(*current) == ownedHash_) {
            pasteboard_.clear();
            cleared = true;
        }
    }
    ownedChangeCount_ = -1;
    return cleared;
}

void ClipboardGuard::quit()
{
    if (clearAfter_ > 0)
        clearIfStillOwned();
}

// For example, 7200 becomes 3600, 30 stays 30, and -5 becomes 0.
void ClipboardGuard::setClearAfter(double seconds)
{
    // Not a number, like any value at or below 0, switches the clear off.
    clearAfter_ = seconds > 0 ? std::min(seconds, longestClearAfter) : 0;
}

void ClipboardGuard::applyOptions(const BridgeMessage& message)
{
    if (const auto seconds = message.number("clearAfterSec"))
        setClearAfter(*seconds);
}

bool copyToClipboard(ClipboardGuard& guard, std::string_view text)
{
    auto& pasteboard = guard.pasteboard();
    pasteboard.clear();
    pasteboard.setText(text);
    const auto written = pasteboard.text();
    if (!written || !text::canonicallyEqual(*written, text))
        return false;
    guard.markOwned(text);
    return true;
}

}  // namespace quendle
