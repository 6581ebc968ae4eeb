/*
 * Tests runClipboardSelfTest, which drives a ClipboardGuard through six checks on the virtual
 * queue, puts back any text the user had, and then calls its completion with a report and a pass
 * flag. reportFor rebuilds the expected report from the outcome of each check. Rig records every
 * completion call, so a test can see it happened exactly once. In the fake pasteboard a restore
 * finishes only when completeRestore is called, and until then the report is held back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clipboard/clipboard_guard.h"
#include "clipboard/clipboard_self_test.h"
#include "fake_pasteboard.h"
#include "virtual_main_queue.h"

namespace quendle {
namespace {

// The order matters: reportFor pairs each name with the outcome at the same index, so passes must
// hold six entries.
const std::vector<std::string> checkNames = {
    "copy verified",
    "clear scheduled",
    "cleared after 1 s while it still held Quendle text",
    "NOT cleared after the user copied something else",
    "Off: no clear scheduled",
    "quit path clears when still ours",
};

// The report for the given outcome of each check, in order.
std::string reportFor(const std::vector<bool>& passes)
{
    // The report is a header, then one PASS or FAIL line per check, then a verdict that reads PASS
    // only if every check passed. For example, a false second entry gives "FAIL clear scheduled"
    // and a final FAIL.
    std::string report = "QUENDLE CLIPBOARD SELF-TEST\n";
    bool all = true;
    for (std::size_t i = 0; i < checkNames.size(); ++i) {
        report += (passes[i] ? "PASS " : "FAIL ") + checkNames[i] + "\n";
        all = all && passes[i];
    }
    return report + (all ? "PASS" : "FAIL");
}

struct Rig {
    fakes::VirtualMainQueue queue;
    fakes::FakePasteboard pasteboard;
    // The guard is declared after the queue and pasteboard it refers to, so it is built after
    // them.
    ClipboardGuard guard{pasteboard, queue};
    int finishes = 0;
    std::string report;
    bool passed = false;

    void start()
    {
        // The completion counts its calls and keeps the latest report and flag for the test to
        // inspect.
        runClipboardSelfTest(guard, queue, [this](const std::string& text, bool ok) {
            ++finishes;
            report = text;
            passed = ok;
        });
    }
};

TEST(ClipboardSelfTest, PassesInThreePhasesAndWaitsForTheUsersTextBeforeFinishing)
{
    Rig t;
    t.pasteboard.otherApplicationCopies("the user's own text");
    t.start();
    // At 3.199 s nothing has been restored yet.
    t.queue.advance(3.199);
    EXPECT_EQ(t.pasteboard.restored(), std::nullopt) << "the last phase starts 3.2 s in";
    t.queue.advance(0.001);
    EXPECT_EQ(t.pasteboard.restored(), "the user's own text");
    EXPECT_EQ(t.finishes, 0) << "the report waits until the user's text is safe";

    // Finishing the restore is what releases the report.
    t.pasteboard.completeRestore();
    EXPECT_EQ(t.finishes, 1);
    EXPECT_EQ(t.report, reportFor({true, true, true, true, true, true}));
    EXPECT_TRUE(t.passed);
    EXPECT_EQ(t.pasteboard.text(), "the user's own text");
    // Two minutes later there are no further completions and no queued work.
    t.queue.advance(120);
    EXPECT_EQ(t.finishes, 1);
    EXPECT_EQ(t.queue.waiting(), 0u);
}

TEST(ClipboardSelfTest, AnEmptyClipboardEndsEmptyWithNothingRestored)
{
    Rig t;
    t.start();
    // With no user text there is nothing to restore, so the report arrives at 3.2 s without
    // completeRestore, and the clipboard ends empty.
    t.queue.advance(3.2);
    EXPECT_EQ(t.finishes, 1);
    EXPECT_TRUE(t.passed);
    EXPECT_EQ(t.pasteboard.text(), std::nullopt);
    EXPECT_EQ(t.pasteboard.restored(), std::nullopt);
}

TEST(ClipboardSelfTest, FaultsGiveFailLinesAndStillRestoreTheUsersText)
{
    struct Row {
        const char* fault;
        // Starts the test with the fault in it and runs it 3.2 s.
        std::function<void(Rig&)> run;
        std::vector<bool> passes;
    };
    // A copy at 0.5 s fails only the one-second clear check. A copy at 2 s fails only the fourth
    // check. A garbled first write fails the first three checks while the later three still pass.
    const Row rows[] = {
        {"another application copies before the first clear",
            [](Rig& t) {
                t.start();
                t.queue.advance(0.5);
                t.pasteboard.otherApplicationCopies("copied meanwhile");
                t.queue.advance(2.7);
            },
            {true, true, false, true, true, true}},
        {"another application copies after the foreign text",
            [](Rig& t) {
                t.start();
                t.queue.advance(2);
                t.pasteboard.otherApplicationCopies("copied meanwhile");
                t.queue.advance(1.2);
            },
            {true, true, true, false, true, true}},
        {"the pasteboard garbles the first write",
            [](Rig& t) {
                t.pasteboard.storeNextWriteAs("garbled");
                t.start();
                t.queue.advance(3.2);
            },
            {false, false, false, true, true, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        Rig t;
        t.pasteboard.otherApplicationCopies("the user's own text");
        row.run(t);
        // Every fault path still leaves the user's text waiting to be restored.
        ASSERT_TRUE(t.pasteboard.restorePending());
        t.pasteboard.completeRestore();
        EXPECT_EQ(t.finishes, 1);
        EXPECT_EQ(t.report, reportFor(row.passes));
        // A single FAIL line makes the pass flag false.
        EXPECT_FALSE(t.passed);
        EXPECT_EQ(t.pasteboard.text(), "the user's own text");
    }
}

}  // namespace
}  // namespace quendle
