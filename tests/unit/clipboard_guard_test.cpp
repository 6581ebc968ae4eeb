/*
 * Tests ClipboardGuard against a fake pasteboard and a virtual main queue whose advance moves time
 * forward and runs the work that falls due. A successful copy records that the guard owns the
 * clipboard and schedules one clear clearAfter seconds after the latest write. That clear,
 * clearIfStillOwned and quit empty the clipboard only while it still holds the guard's own write.
 * Options reach the guard through BridgeMessage and are clamped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "page/bridge_message.h"
#include "clipboard/clipboard_guard.h"
#include "fake_pasteboard.h"
#include "virtual_main_queue.h"

namespace quendle {
namespace {

// The queue and pasteboard are declared before the guard, and members are built in declaration
// order, so both exist when the guard takes references to them.
class ClipboardGuardTest : public ::testing::Test {
protected:
    fakes::VirtualMainQueue queue;
    fakes::FakePasteboard pasteboard;
    ClipboardGuard guard{pasteboard, queue};

    std::optional<std::string> clipboard() { return pasteboard.text(); }
};

// The default delay here is 60 s. The second write at t=30 moves the clear to t=90, not t=60. At
// 59.999 s after that write the text remains, and 0.001 s more clears it.
TEST_F(ClipboardGuardTest, ClearsExactlyClearAfterSecondsAfterTheLastWrite)
{
    ASSERT_TRUE(copyToClipboard(guard, "first note"));
    queue.advance(30);
    ASSERT_TRUE(copyToClipboard(guard, "second note"));
    // Rescheduling replaces the earlier pending clear rather than queuing a second one.
    EXPECT_EQ(queue.waiting(), 1u) << "one pending clear at a time";
    queue.advance(59.999);
    EXPECT_EQ(clipboard(), "second note");
    queue.advance(0.001);
    EXPECT_EQ(clipboard(), std::nullopt);
    EXPECT_FALSE(guard.owns());
    EXPECT_FALSE(guard.clearPending());
}

TEST_F(ClipboardGuardTest, NeverClearsAnotherApplicationsText)
{
    ASSERT_TRUE(copyToClipboard(guard, "note"));
    queue.advance(10);
    // The foreign copy at t=10 moves the change count, so the clear that falls due at t=60 leaves
    // the text alone.
    pasteboard.otherApplicationCopies("the user copied something else");
    queue.advance(60);
    EXPECT_EQ(clipboard(), "the user copied something else");
    EXPECT_FALSE(guard.owns());

    // The same text copied again by someone else is still not ours: the
    // change count moved on.
    ASSERT_TRUE(copyToClipboard(guard, "note"));
    pasteboard.otherApplicationCopies("note");
    // Matching text is not enough: the changed count alone makes the guard refuse to clear.
    EXPECT_FALSE(guard.clearIfStillOwned());
    EXPECT_EQ(clipboard(), "note");
}

TEST_F(ClipboardGuardTest, CanonicallyEquivalentReadBackCountsAsOurs)
{
    // The fake reads back different bytes from those written, yet the copy succeeds and the guard
    // still treats the text as its own.
    pasteboard.storeNextWriteAs("cafe\xCC\x81");
    ASSERT_TRUE(copyToClipboard(guard, "caf\xC3\xA9"));
    EXPECT_TRUE(guard.clearIfStillOwned());
    EXPECT_EQ(clipboard(), std::nullopt);
}

TEST_F(ClipboardGuardTest, FailedWriteRecordsNothingAndKeepsThePendingClear)
{
    ASSERT_TRUE(copyToClipboard(guard, "first"));
    queue.advance(20);
    // A read-back that differs from what was written makes the copy fail and records no ownership.
    pasteboard.storeNextWriteAs("mangled");
    EXPECT_FALSE(copyToClipboard(guard, "second"));
    // A read-back of nothing fails the same way.
    pasteboard.storeNextWriteAs(std::nullopt);
    EXPECT_FALSE(copyToClipboard(guard, "third"));
    EXPECT_TRUE(guard.clearPending());
    // The pending clear of "first" finds the clipboard changed and leaves it.
    queue.advance(40);
    EXPECT_FALSE(guard.owns());
}

TEST_F(ClipboardGuardTest, QuitClearsOurTextButNotTheUsersAndSecondClearDoesNothing)
{
    ASSERT_TRUE(copyToClipboard(guard, "note"));
    // quit clears at once when the guard still owns the text.
    guard.quit();
    EXPECT_EQ(clipboard(), std::nullopt);
    EXPECT_FALSE(guard.clearIfStillOwned());
    EXPECT_FALSE(guard.clearPending());

    ASSERT_TRUE(copyToClipboard(guard, "note"));
    // After another application copies, quit leaves the user's text in place.
    pasteboard.otherApplicationCopies("mine");
    guard.quit();
    EXPECT_EQ(clipboard(), "mine");
}

TEST_F(ClipboardGuardTest, OffSchedulesNothingQuitLeavesItAndTurningOnLaterDoesNotCatchUp)
{
    // A delay of zero turns the clear off, but a copy still records ownership.
    guard.setClearAfter(0);
    ASSERT_TRUE(copyToClipboard(guard, "note"));
    EXPECT_TRUE(guard.owns());
    EXPECT_FALSE(guard.clearPending());
    guard.quit();
    EXPECT_EQ(clipboard(), "note");

    // Switching the clear back on schedules nothing for the earlier copy, so an hour later the
    // note is still there.
    guard.setClearAfter(60);
    queue.advance(3600);
    EXPECT_EQ(clipboard(), "note");
    // Ownership was recorded while the clear was off, so quitting now clears.
    guard.quit();
    EXPECT_EQ(clipboard(), std::nullopt);
}

TEST_F(ClipboardGuardTest, ClearAfterSecFromMessagesIsClamped)
{
    struct Row {
        nlohmann::json value;
        double clearAfter;
    };
    // Rows run in order against one guard. Numbers are clamped into 0 to 3600, so -3 gives 0 and
    // 99999 gives 3600. A string, null or boolean is ignored and leaves the previous 0.5.
    const Row rows[] = {{5, 5}, {-3, 0}, {99999, 3600}, {0.5, 0.5}, {"30", 0.5}, {nullptr, 0.5}, {true, 0.5}};
    for (const auto& row : rows) {
        guard.applyOptions(*BridgeMessage::from({{"action", "x"}, {"clearAfterSec", row.value}}));
        EXPECT_DOUBLE_EQ(guard.clearAfter(), row.clearAfter) << row.value.dump();
    }
    // NaN becomes 0, which turns the clear off.
    guard.setClearAfter(std::nan(""));
    EXPECT_EQ(guard.clearAfter(), 0);
}

}  // namespace
}  // namespace quendle
