/*
 * Tests EHRPaster. A start arms a session with the note's non-blank sections, shows a floating
 * panel, and waits until another application is in front with a text-like field focused. It then
 * puts each section on the clipboard, optionally selects all, pastes, and presses Tab between
 * fields, reporting to the page and to onComplete. Rig wires a fake desktop (clipboard, focus,
 * keys, panel) and shell to a virtual queue. FakeDesktop stamps each action with virtual time in
 * one transcript, so timing is checked to the millisecond. Host supplies the page and whether the
 * practice form is key, and RecordingDriver stands in for keystrokes in startNow.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clipboard/clipboard_guard.h"
#include "fake_desktop.h"
#include "fake_shell.h"
#include "page/page_calls.h"
#include "paste/ehr_paster.h"
#include "paste/paste_host.h"
#include "paste/paste_hud.h"
#include "recording_web_view.h"
#include "virtual_main_queue.h"

namespace quendle {
namespace {

// Process ids that tell our own focused elements apart from the chart's.
constexpr long ourProcess = 100;
constexpr long chartProcess = 4242;

// A text field in the chart process: the element a clinician clicks by default.
const FocusedElement chartField{"AXTextField", chartProcess};

struct Host : PasteHost {
    fakes::RecordingWebView page;
    bool hasWebView = true;
    // When true, a field in our own process is also allowed to fire the paste.
    bool practiceForm = false;

    WebView* webView() override { return hasWebView ? &page : nullptr; }
    bool practiceFormIsKey() override { return practiceForm; }
};

// A key driver of the test's own, as the practice form would hand in.
struct RecordingDriver : EHRKeyDriver {
    // Records each key step instead of sending it.
    std::string log;
    void selectAll() override { log += "select all; "; }
    void paste() override { log += "paste; "; }
    void nextField() override { log += "next; "; }
    // Returns false so every section goes through the key path.
    bool setFocusedValue(std::string_view) override { return false; }
};

// One paste session on a fake desktop, fresh for each case.
struct Rig {
    fakes::VirtualMainQueue queue;
    fakes::FakeDesktop desktop{queue};
    fakes::FakeShell shell;
    ClipboardGuard guard{desktop, queue};
    Host host;
    EHRPaster paster{PasteServices{queue, guard, shell, shell, desktop, desktop, desktop, desktop, ourProcess}};

    Rig()
    {
        // The clinician starts in our window, with the chart open behind it.
        desktop.frontmost = EHRPaster::applicationId;
        desktop.focused = FocusedElement{"AXWebArea", ourProcess};
        paster.host = &host;
        // Completions are written into the transcript too, so their time is checked along with the
        // keys.
        paster.onComplete = [this](bool success, const std::string& message) {
            desktop.record(std::string(success ? "done " : "failed ") + message);
        };
    }

    // The clinician switches to the chart and clicks into `element`.
    void switchToChart(FocusedElement element = chartField)
    {
        // Marks our application as no longer active before focus moves into the chart.
        shell.active = false;
        desktop.frontmost = "Chart";
        desktop.moveFocus(element);
    }

    std::string transcriptAfter(double seconds)
    {
        queue.advance(seconds);
        return desktop.transcript;
    }
};

TEST(EHRPaster, ThreeFieldsFollowTheTimelineToTheMillisecond)
{
    Rig r;
    r.paster.start({"Subjective", "Objective", "Plan"}, true);
    r.switchToChart();
    EXPECT_EQ(r.transcriptAfter(5),
              "0.000 panel up; 0.000 panel down; 0.000 clipboard Subjective; 0.180 ctrl+a; 0.260 ctrl+v; "
              "0.460 tab; 0.600 clipboard Objective; 0.780 ctrl+a; 0.860 ctrl+v; 1.060 tab; "
              "1.200 clipboard Plan; 1.380 ctrl+a; 1.460 ctrl+v; 1.460 done Pasted 3 fields into EHR.; ");
    EXPECT_EQ(r.desktop.fields[0], "Subjective");
    EXPECT_EQ(r.desktop.fields[1], "Objective");
    EXPECT_EQ(r.desktop.fields[2], "Plan");
    ASSERT_EQ(r.host.page.scripts.size(), 1u);
    // The page gets exactly one script: the success result.
    EXPECT_EQ(r.host.page.scripts[0], pagecall::pasteResult(true, "Pasted 3 fields into EHR."));
}

TEST(EHRPaster, WholeNotePastesOnlyTheFirstSectionAndCountsThemAll)
{
    struct Case {
        std::vector<std::string> sections;
        std::string expected;
    };
    const Case cases[] = {
        {{"Line one\nLine two"},
         "0.000 panel down; 0.000 clipboard Line one\nLine two; 0.180 ctrl+a; 0.260 ctrl+v; 0.260 done Pasted 1 field into EHR.; "},
        {{"First", "Second", "Third"},
         "0.000 panel down; 0.000 clipboard First; 0.180 ctrl+a; 0.260 ctrl+v; 0.260 done Pasted 3 fields into EHR.; "},
    };
    for (const auto& row : cases) {
        Rig r;
        r.paster.start(row.sections, false);
        // Clearing here drops the "panel up" from start, so the expected line begins at the panel
        // coming down.
        r.desktop.transcript.clear();
        r.switchToChart();
        EXPECT_EQ(r.transcriptAfter(2), row.expected);
        r.queue.advance(60);
    }
}

TEST(EHRPaster, TheRouteIsChosenAnewForEachSection)
{
    Rig r;
    // While the field is writable the text is set directly as a value at 0.18 s instead of pasted.
    // From 0.3 s it is not, so "Typed" is pasted by key. With select-all off, the paste still
    // waits the full 0.26 s, landing at 0.78.
    r.desktop.writable = true;
    r.paster.selectAllBeforePaste = false;
    r.paster.start({"Written", "Typed"}, true);
    r.switchToChart();
    r.queue.advance(0.3);
    r.desktop.writable = false;
    EXPECT_EQ(r.transcriptAfter(2),
              "0.000 panel up; 0.000 panel down; 0.000 clipboard Written; 0.180 value Written; 0.380 tab; "
              "0.520 clipboard Typed; 0.780 ctrl+v; 0.780 done Pasted 2 fields into EHR.; ");
}

TEST(EHRPaster, TheWaitAfterTheNextFieldKeyHasAFloor)
{
    const struct {
        double tabDelay;
        std::string nextClipboard;
    } cases[] = {{0.1, "0.360 tab; 0.480 clipboard B"}, {0.5, "0.760 tab; 1.110 clipboard B"}};
    for (const auto& row : cases) {
        Rig r;
        r.paster.start({"A", "B"}, true);
        r.paster.tabDelay = row.tabDelay;
        r.switchToChart();
        EXPECT_NE(r.transcriptAfter(3).find(row.nextClipboard), std::string::npos) << r.desktop.transcript;
    }
}

TEST(EHRPaster, StartsOnlyWhenTrustedAndNeverDisturbsAWaitingSession)
{
    Rig r;
    // Alert answer 0 is "Open Settings", which asks for trust once and leaves nothing armed.
    r.desktop.isTrusted = false;
    r.shell.alertAnswers = {0};
    r.paster.start({"Note"}, false);
    ASSERT_EQ(r.shell.alerts.size(), 1u);
    EXPECT_EQ(r.shell.alerts[0].message, "Allow Quendle to paste into your EHR");
    EXPECT_EQ(r.shell.alerts[0].buttons, (std::vector<std::string>{"Open Settings", "Cancel"}));
    EXPECT_EQ(r.desktop.trustRequests, 1);
    EXPECT_FALSE(r.paster.armed);
    EXPECT_FALSE(r.desktop.panelShown());

    r.desktop.isTrusted = true;
    r.paster.start({"Waiting note"}, false);
    r.desktop.isTrusted = false;
    // An untrusted second start makes no trust request and leaves the waiting session with its
    // sections, its panel and no page report.
    r.paster.start({"Other note"}, false);
    EXPECT_EQ(r.desktop.trustRequests, 1) << "Cancel asks for nothing";
    EXPECT_TRUE(r.paster.armed);
    EXPECT_TRUE(r.desktop.panelShown());
    EXPECT_EQ(r.paster.sections, std::vector<std::string>{"Waiting note"});
    EXPECT_TRUE(r.host.page.scripts.empty());
}

TEST(EHRPaster, BlankSectionsAreDroppedAndOnlyBlanksArmNothing)
{
    Rig r;
    // Sections made only of whitespace are dropped, and when none remain nothing is armed.
    r.paster.start({" \n\t", "\u3000"}, true);
    EXPECT_FALSE(r.paster.armed);
    EXPECT_FALSE(r.desktop.panelShown());

    // Blank sections go, but a kept section keeps its leading and trailing spaces. While we stay
    // in front, 30 s pass with no page report.
    r.paster.start({"", "  Kept with its spaces ", "\n"}, true);
    EXPECT_EQ(r.paster.sections, std::vector<std::string>{"  Kept with its spaces "});
    r.queue.advance(30);
    EXPECT_TRUE(r.host.page.scripts.empty());
}

TEST(EHRPaster, ASecondStartRearmsWithANewPanelAndClock)
{
    Rig r;
    r.paster.start({"First"}, false);
    r.queue.advance(5);
    r.paster.start({"Second"}, false);
    // The second start takes the first panel down and puts up a new one at 5 s, and the waiting
    // clock restarts there.
    EXPECT_EQ(r.desktop.transcript, "0.000 panel up; 5.000 panel down; 5.000 panel up; ");
    EXPECT_EQ(r.paster.waitingSince, 5.0);
}

TEST(EHRPaster, CancelFromThePageIsSilentAndFromThePanelReports)
{
    Rig r;
    r.paster.start({"Note"}, false);
    // A stop from the page sends no script back to the page.
    r.paster.stop();
    EXPECT_FALSE(r.desktop.panelShown());
    r.queue.advance(30);
    EXPECT_TRUE(r.host.page.scripts.empty());

    r.paster.start({"Note"}, false);
    // The panel's Cancel button disarms the session and reports the cancel to the page.
    r.desktop.clickPanelButton();
    EXPECT_FALSE(r.paster.armed);
    EXPECT_FALSE(r.desktop.panelShown());
    ASSERT_EQ(r.host.page.scripts.size(), 1u);
    EXPECT_EQ(r.host.page.scripts[0], pagecall::pasteResult(false, "Paste canceled."));
}

TEST(EHRPaster, TheTwelveSecondFallbackNeedsAnotherApplicationInFront)
{
    {
        Rig r;
        r.paster.start({"Note"}, false);
        r.queue.advance(30);
        EXPECT_FALSE(r.paster.fired) << "nothing fires while we stay in front";
    }
    Rig r;
    r.paster.start({"Note"}, false);
    // An AXGroup is not a text-like field, so only the fallback can fire: not at 11.9 s, but by
    // 12.3 s.
    r.switchToChart(FocusedElement{"AXGroup", chartProcess});
    r.queue.advance(11.9);
    EXPECT_FALSE(r.paster.fired);
    r.queue.advance(0.4);
    EXPECT_TRUE(r.paster.fired);
}

TEST(EHRPaster, WhichFocusedElementsFire)
{
    const struct {
        FocusedElement element;
        bool practiceForm;
        bool fires;
    } cases[] = {
        {{"AXTextArea", chartProcess}, false, true},
        {{"AXComboBox", chartProcess}, false, true},
        {{"AXStaticText", chartProcess}, false, true},
        {{"AXButton", chartProcess}, false, false},
        {{"", chartProcess}, false, false},
        {{"AXTextField", ourProcess}, false, false},
        {{"AXTextArea", ourProcess}, true, true},
    };
    for (const auto& row : cases) {
        Rig r;
        r.host.practiceForm = row.practiceForm;
        r.paster.start({"Note"}, false);
        // Moving focus 0.05 s in shows the fire happening on the focus change itself.
        r.queue.advance(0.05);
        if (row.practiceForm)
            r.desktop.moveFocus(row.element);
        else
            r.switchToChart(row.element);
        EXPECT_EQ(r.paster.fired, row.fires) << row.element.role << " " << row.element.processId;
        if (row.fires) {
            EXPECT_NE(r.desktop.transcript.find("0.050 clipboard Note"), std::string::npos)
                << "fired on the focus change, before the next tick";
        }
    }
}

TEST(EHRPaster, AFinishedPasteIgnoresLaterTicksAndFocusChanges)
{
    Rig r;
    r.paster.start({"Note"}, false);
    r.switchToChart();
    r.queue.advance(1);
    // After completion, further focus changes and time add nothing to the transcript.
    const auto before = r.desktop.transcript;
    r.desktop.moveFocus(FocusedElement{"AXTextArea", chartProcess});
    r.queue.advance(30);
    EXPECT_EQ(r.desktop.transcript, before);
}

TEST(EHRPaster, LeavingTheChartMidRunTypesNothingMore)
{
    Rig r;
    r.paster.start({"One", "Two", "Three"}, true);
    r.switchToChart();
    r.queue.advance(0.5);
    // The front application is checked before the next clipboard step at 0.60 s, so the run fails
    // there after one field.
    r.desktop.frontmost = "Mail";
    EXPECT_EQ(r.transcriptAfter(5),
              "0.000 panel up; 0.000 panel down; 0.000 clipboard One; 0.180 ctrl+a; 0.260 ctrl+v; 0.460 tab; "
              "0.600 failed Paste stopped: the EHR is no longer in front.; ");
    EXPECT_EQ(r.host.page.scripts.back(),
              pagecall::pasteResult(false, "Paste stopped: the EHR is no longer in front."));
}

TEST(EHRPaster, AReadableFieldThatDidNotTakeTheTextFailsTheRun)
{
    Rig r;
    // A readable field lets the paster read the text back. Because keys are dropped it never
    // changes, so the run fails at 0.46 s, when Tab would have gone, naming field 1 of 2.
    r.desktop.readable = true;
    r.desktop.dropsKeys = true;
    r.paster.ehrName = "Chart";
    r.paster.start({"One", "Two"}, true);
    r.switchToChart();
    EXPECT_EQ(r.transcriptAfter(5), "0.000 panel up; 0.000 panel down; 0.000 clipboard One; 0.180 ctrl+a; "
                                  "0.260 ctrl+v; 0.460 failed Paste into Chart did not land in field 1 of 2.; ");
}

TEST(EHRPaster, TheLastFieldIsWatchedForAMomentBeforeTheRunFails)
{
    Rig r;
    r.desktop.readable = true;
    r.paster.start({"Only"}, false);
    r.switchToChart();
    // Keys start dropping at 0.2 s, before the paste at 0.26 s. The last field is still watched
    // until 0.46 s before the run fails.
    r.queue.advance(0.2);
    r.desktop.dropsKeys = true;
    EXPECT_EQ(r.transcriptAfter(5), "0.000 panel up; 0.000 panel down; 0.000 clipboard Only; 0.180 ctrl+a; "
                                  "0.260 ctrl+v; 0.460 failed Paste into EHR did not land in field 1 of 1.; ");
}

TEST(EHRPaster, AFieldThatShowsTheTextLateOrReflowedStillCounts)
{
    Rig r;
    r.desktop.readable = true;
    r.desktop.dropsKeys = true;
    r.paster.start({"Plan:  rest\n\nand  fluids"}, false);
    r.switchToChart();
    // At 0.3 s the field shows the text with doubled spaces and the blank line collapsed. The
    // paster accepts it at 0.310 s, so it keeps re-reading after the paste.
    r.queue.advance(0.3);
    r.desktop.fields[0] = "Plan: rest\nand fluids";
    EXPECT_NE(r.transcriptAfter(5).find("0.310 done Pasted 1 field into EHR."), std::string::npos)
        << r.desktop.transcript;
}

TEST(EHRPaster, StartNowTypesThroughTheGivenDriverAndReportsOnlyToItsCaller)
{
    Rig r;
    auto driver = std::make_shared<RecordingDriver>();
    std::string completions;
    // When every section is blank the completion runs with true before startNow returns.
    r.paster.startNow({" ", ""}, true, driver, [&](bool ok) { completions += ok ? "true " : "false "; });
    EXPECT_EQ(completions, "true ") << "called before startNow returns";

    r.paster.startNow({"A", "B"}, true, driver, [&](bool ok) { completions += ok ? "true " : "false "; });
    // A startNow run goes on with another application in front. It shows no panel, writes no page
    // script and logs no done line.
    r.desktop.frontmost = "Elsewhere";
    r.queue.advance(5);
    EXPECT_EQ(driver->log, "select all; paste; next; select all; paste; ");
    EXPECT_EQ(completions, "true true ");
    EXPECT_FALSE(r.desktop.panelShown());
    EXPECT_TRUE(r.host.page.scripts.empty());
    EXPECT_EQ(r.desktop.transcript.find("done"), std::string::npos);
}

TEST(EHRPaster, AClosedMainWindowIsNeverTouched)
{
    Rig r;
    r.paster.start({"One", "Two"}, true);
    r.switchToChart();
    r.queue.advance(0.3);
    // With the host cleared mid-run the paste still finishes, but no script reaches the page.
    r.paster.host = nullptr;
    r.queue.advance(5);
    EXPECT_NE(r.desktop.transcript.find("done Pasted 2 fields"), std::string::npos);
    EXPECT_TRUE(r.host.page.scripts.empty());
}

TEST(EHRPaster, ManyAndLongSectionsAndOddNamesArriveWhole)
{
    Rig r;
    // At 0.6 s a field, 2000 sections need about 1200 s, so 2000 s is enough. The last section is
    // 100000 characters. The name mixes quotes, a backslash, line breaks and an emoji, and it must
    // reach the page script unchanged, with no work left queued.
    std::vector<std::string> many(2000, "x");
    many[1999] = std::string(100000, 'y');
    r.desktop.fields.resize(2000);
    r.paster.ehrName = "Dr \"O'Brien\"\\ \n\u2028 chart \U0001F4CB";
    r.paster.start(many, true);
    r.switchToChart();
    r.queue.advance(2000);
    EXPECT_EQ(r.desktop.fields[1999].size(), 100000u);
    EXPECT_EQ(r.host.page.scripts.back(), pagecall::pasteResult(true, "Pasted 2000 fields into " + r.paster.ehrName + "."));
    EXPECT_EQ(r.queue.waiting(), 0u);
}

TEST(EHRPaster, ThePanelSaysWhereToClickAndSitsWhereItShould)
{
    Rig r;
    r.paster.ehrName = "Chart";
    r.paster.start({"A", "B", "C"}, true);
    EXPECT_EQ(r.desktop.panelTitle, "Quendle \u2192 Chart");
    EXPECT_EQ(r.desktop.panelText, "Switch to Chart. Click the first Chart box (3 fields). Skip date and duration.\n"
                                 "Quendle pastes when this app is no longer frontmost.");
    const auto& layout = r.desktop.panelLayout;
    // The panel is 540 by 128 with its Cancel button at the lower right, and its lower edge sits
    // 160 below the top of the work area.
    EXPECT_EQ(std::vector<int>({layout.width, layout.height, layout.label.x, layout.label.y, layout.button.x,
                                layout.button.y, layout.button.width, layout.lowerEdgeBelowWorkAreaTop}),
              std::vector<int>({540, 128, 16, 20, 430, 90, 94, 160}));
    EXPECT_EQ(layout.buttonTitle, "Cancel");
    // In whole-note mode with one field the panel asks for a single click into the note field.
    EXPECT_EQ(hudText("Chart", false, 1), "Switch to Chart. Click the Chart note field once.\n"
                                          "Quendle pastes when this app is no longer frontmost.");
}

}  // namespace
}  // namespace quendle
