// Locking the page whenever the clinician may be leaving the computer. The
// page owns its lock and its unlock; the shell only tells it when, and takes
// our own text off the clipboard and the primary selection, where a note
// copied a moment ago or a quote selected in the page would otherwise wait
// for whoever comes to the computer next.
#include "app/app_delegate.h"
#include "clipboard/clipboard_guard.h"
#include "page/page_calls.h"
#include "platform/selections.h"
#include "platform/session_events.h"

namespace quendle {

namespace {

constexpr const char* manualReason = "manual";
constexpr const char* nativeReason = "native";

}  // namespace

void AppDelegate::lockNow()
{
    lockWebApp(manualReason);
}

void AppDelegate::lockWebApp(std::string_view reason)
{
    // The guard's note first, so that the guard knows it owns nothing now;
    // then whatever else of ours is still offered.
    guard_.clearIfStillOwned();
    platform_.selections.clearOwnText();
    evaluate(pagecall::lock(reason));
}

void AppDelegate::installLockObservers()
{
    if (lockObserversInstalled_)
        return;
    lockObserversInstalled_ = true;
    if (window_)
        window_->onMinimised([this] { lockWebApp(nativeReason); });
    platform_.sessionEvents.watch([this](SessionEvent) { lockWebApp(nativeReason); });
}

void AppDelegate::hide()
{
    platform_.application.hideAll();
    // Hiding is one of the moments the clinician may be leaving.
    if (lockObserversInstalled_)
        lockWebApp(nativeReason);
}

}  // namespace quendle
