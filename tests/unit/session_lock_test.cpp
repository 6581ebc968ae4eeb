/*
 * Tests when the app locks the page and clears clipboard text. In normal mode it locks on each
 * session event, on minimise and on hide, while in self-test mode it locks only on an explicit
 * lock. A lock removes clipboard text only while the guard still owns it, and the clear runs even
 * before any page exists.
 */
#include <gtest/gtest.h>

#include "app_delegate_fixture.h"
#include "clipboard/clipboard_guard.h"

namespace quendle {
namespace {

using testing::AppDelegateTest;

// lockNow sends the "manual" reason; locks triggered by the system send "native".
constexpr const char* manualLock = "window.QuendleApp && window.QuendleApp.lock && window.QuendleApp.lock(\"manual\")";
constexpr const char* nativeLock = "window.QuendleApp && window.QuendleApp.lock && window.QuendleApp.lock(\"native\")";

TEST_F(AppDelegateTest, NormalModeLocksOnEverySessionEventMinimiseAndHide)
{
    auto app = make();
    shell.alertAnswers = {0};
    app->launch();
    // A normal launch registers the minimise and session callbacks on the fake shell, and the test
    // fires them directly.
    ASSERT_TRUE(shell.minimised && shell.sessionEvent);

    shell.log.clear();
    // screensaverStarted comes twice to show that a repeated event locks again each time.
    for (const auto event : {SessionEvent::willSleep, SessionEvent::sessionLocked, SessionEvent::sessionInactive,
                             SessionEvent::screensaverStarted, SessionEvent::screensaverStarted})
        shell.sessionEvent(event);
    shell.minimised();
    app->hide();
    app->lockNow();
    // Five session events, one minimise and one hide make seven native locks, and lockNow then
    // adds one manual lock.
    auto expected = std::vector<std::string>(7, nativeLock);
    expected.push_back(manualLock);
    EXPECT_EQ(shell.page.scripts, expected);
    // Each lock logs one clear, which makes eight in all. On hide, the window hides first and the
    // clear follows.
    EXPECT_EQ(shell.log, "clear own text; clear own text; clear own text; clear own text; clear own text; "
                         "clear own text; hide; clear own text; clear own text; ");

    // The observers are installed once.
    app->installLockObservers();
    // The log was cleared after launch, so any watch entry here could only come from this second
    // install call.
    EXPECT_EQ(shell.log.find("watch session; "), std::string::npos);
}

TEST_F(AppDelegateTest, SelfTestModeLocksOnlyOnCommand)
{
    auto app = make(true);
    app->launch();
    EXPECT_FALSE(shell.minimised);
    // In self-test mode both callbacks stay empty, so no system event can lock.
    EXPECT_FALSE(shell.sessionEvent);
    app->hide();
    app->lockNow();
    // Only the manual script appears, because hide did not lock in this mode.
    EXPECT_EQ(shell.page.transcript(), manualLock);
}

TEST_F(AppDelegateTest, LockTakesTheNoteOffTheClipboardButNotTheClinicianOwnCopy)
{
    auto app = make(true);
    app->launch();
    guard.setClearAfter(0);
    ASSERT_TRUE(copyToClipboard(guard, "the note"));
    app->lockNow();
    // A lock clears owned text even when the timed clear is set to zero.
    EXPECT_EQ(pasteboard.text(), std::nullopt) << "a lock clears even with the timed clear off";
    EXPECT_FALSE(guard.owns());

    ASSERT_TRUE(copyToClipboard(guard, "the note"));
    // Another application's copy takes ownership away from the guard, so the next lock leaves the
    // clipboard as it is.
    pasteboard.otherApplicationCopies("copied elsewhere");
    app->lockNow();
    EXPECT_EQ(pasteboard.text(), "copied elsewhere");
}

TEST_F(AppDelegateTest, LockBeforeThereIsAPageStillClearsOurText)
{
    auto app = make();
    app->lockNow();
    // Without launch there is no page to script, yet the clipboard clear still runs.
    EXPECT_EQ(shell.log, "clear own text; ");
    EXPECT_TRUE(shell.page.scripts.empty());
}

}  // namespace
}  // namespace quendle
