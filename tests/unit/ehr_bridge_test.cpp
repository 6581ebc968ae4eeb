/*
 * Tests EHRBridge, which parses JSON message text from the page, applies its options to the
 * ClipboardGuard and EHRPaster, and then routes its action. Paste starts and stops go to a
 * PasteControl. Copies go to the clipboard with a reply script in the page. Lab, export and link
 * requests go to the application host. Recorder plays both PasteControl and BridgeHost and writes
 * every call into one log. post returns that log followed by the page transcript, so each case
 * compares a single string. Bodies that are malformed, not objects, have no string action or are
 * nested too deeply are dropped before any option is applied.
 */
#include <gtest/gtest.h>

#include "bridge/bridge_host.h"
#include "page/bridge_message.h"
#include "bridge/ehr_bridge.h"
#include "clipboard/clipboard_guard.h"
#include "fake_desktop.h"
#include "fake_shell.h"
#include "paste/ehr_paster.h"
#include "paste/paste_control.h"
#include "recording_web_view.h"
#include "virtual_main_queue.h"

namespace quendle {
namespace {

using nlohmann::json;

// Formats a list as [a|b]. The separator is added only once out holds more than the opening
// bracket, so an empty list gives "[]" and {"a","b"} gives "[a|b]".
std::string joined(const std::vector<std::string>& list)
{
    std::string out = "[";
    for (const auto& item : list)
        out += (out.size() > 1 ? "|" : "") + item;
    return out + "]";
}

// Everything the bridge starts lands in one log, so a test asserts one line.
struct Recorder : PasteControl, BridgeHost {
    std::string log;
    fakes::RecordingWebView page;
    // Setting this false makes webView return null, which stands for having no page to reply to.
    bool hasWebView = true;

    void start(std::vector<std::string> sections, bool useTabs) override
    {
        log += "start" + joined(sections) + (useTabs ? " tabs" : " no-tabs") + "; ";
    }
    void stop() override { log += "stop; "; }
    WebView* webView() override { return hasWebView ? &page : nullptr; }
    void openLab(const std::string& ehrName, const std::vector<std::string>& labels) override
    {
        log += "openLab " + ehrName + joined(labels) + "; ";
    }
    void exportNotes(const std::string& name, const std::string& text) override
    {
        log += "export " + name + " <" + text + ">; ";
    }
    void openExternalLink(const std::string& url) override { log += "link " + url + "; "; }
};

class EHRBridgeTest : public ::testing::Test {
protected:
    fakes::VirtualMainQueue queue;
    fakes::FakeDesktop desktop{queue};
    // The same FakeDesktop, seen through its pasteboard base, so clipboard assertions read the
    // desktop the guard writes to.
    fakes::FakePasteboard& pasteboard = desktop;
    fakes::FakeShell shell;
    ClipboardGuard guard{desktop, queue};
    // The desktop and shell each fill several service roles, and 1 is passed as the process id.
    EHRPaster paster{PasteServices{queue, guard, shell, shell, desktop, desktop, desktop, desktop, 1}};
    Recorder recorder;
    EHRBridge bridge{paster, recorder, guard};

    // The bridge reaches host actions through app. Tests set it to null to run without an
    // application.
    void SetUp() override { bridge.app = &recorder; }

    std::string post(const json& body)
    {
        // Both logs are cleared first, so the result reflects only this one message.
        recorder.log.clear();
        recorder.page.scripts.clear();
        bridge.handleMessageText(body.dump());
        return recorder.log + recorder.page.transcript();
    }
};

TEST_F(EHRBridgeTest, RoutesEveryActionWithItsDefaults)
{
    struct Row {
        json body;
        std::string expected;
    };
    // A pasteAll with string text sends that text as the only section. With no text or non-string
    // text it sends the first section. Empty text, no sections, or a non-string section sends
    // nothing. pasteFields keeps empty sections and uses tabs. openLab defaults to "EHR" and
    // "Progress note" unless labels is an array. Action names are case-sensitive, and unknown
    // actions do nothing.
    const Row rows[] = {
        {{{"action", "pasteAll"}, {"text", "whole note"}, {"sections", {"a", "b"}}}, "start[whole note] no-tabs; "},
        {{{"action", "pasteAll"}, {"sections", {"S", "O", "A"}}}, "start[S] no-tabs; "},
        {{{"action", "pasteAll"}, {"text", 7}, {"sections", {"first"}}}, "start[first] no-tabs; "},
        {{{"action", "pasteAll"}, {"text", ""}, {"sections", {"first"}}}, ""},
        {{{"action", "pasteAll"}, {"sections", json::array()}}, ""},
        {{{"action", "pasteAll"}, {"sections", {"a", 2}}}, ""},
        {{{"action", "pasteFields"}, {"sections", {"S", "", "P"}}}, "start[S||P] tabs; "},
        {{{"action", "pasteFields"}, {"sections", json::array()}}, ""},
        {{{"action", "pasteFields"}, {"text", "no sections"}}, ""},
        {{{"action", "openLab"}}, "openLab EHR[Progress note]; "},
        {{{"action", "openLab"}, {"ehr", "Clinic"}, {"labels", {"Data", "Plan"}}}, "openLab Clinic[Data|Plan]; "},
        {{{"action", "openLab"}, {"labels", "Data"}}, "openLab EHR[Progress note]; "},
        {{{"action", "openLab"}, {"labels", json::array()}}, "openLab EHR[]; "},
        {{{"action", "cancelPaste"}}, "stop; "},
        {{{"action", "saveFile"}}, "export Quendle Redidu notes.txt <>; "},
        {{{"action", "saveFile"}, {"name", "a/b.txt"}, {"text", "notes"}}, "export a/b.txt <notes>; "},
        {{{"action", "openExternal"}, {"url", "https://x.test/"}}, "link https://x.test/; "},
        {{{"action", "openExternal"}}, ""},
        {{{"action", "Copy"}, {"text", "case matters"}}, ""},
        {{{"action", "explode"}}, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(post(row.body), row.expected) << row.body.dump();
}

TEST_F(EHRBridgeTest, CopyRepliesWithTheResultOnlyWhenItHasTextAndAPage)
{
    // The reply is a guarded call, so it does nothing on a page that lacks QuendlePlatform.
    EXPECT_EQ(post({{"action", "copy"}, {"text", "note"}}),
              "window.QuendlePlatform && window.QuendlePlatform.copyResult(true)");
    EXPECT_EQ(pasteboard.text(), "note");

    pasteboard.otherApplicationCopies("theirs");
    // An empty string still gets a false reply but writes nothing.
    EXPECT_EQ(post({{"action", "copy"}, {"text", ""}}),
              "window.QuendlePlatform && window.QuendlePlatform.copyResult(false)");
    EXPECT_EQ(pasteboard.text(), "theirs") << "an empty copy leaves the clipboard alone";

    // A write that reads back differently reports false.
    pasteboard.storeNextWriteAs("garbled");
    EXPECT_EQ(post({{"action", "copy"}, {"text", "note"}}),
              "window.QuendlePlatform && window.QuendlePlatform.copyResult(false)");

    // A missing or non-string text field gets no reply at all.
    EXPECT_EQ(post({{"action", "copy"}}), "") << "no text, no reply";
    EXPECT_EQ(post({{"action", "copy"}, {"text", 5}}), "");
}

TEST_F(EHRBridgeTest, WithoutTheApplicationCopyStillCopiesButNothingElseNeedsIt)
{
    recorder.hasWebView = false;
    // Without a page the copy still happens; only the reply is skipped.
    EXPECT_EQ(post({{"action", "copy"}, {"text", "before the page"}}), "");
    EXPECT_EQ(pasteboard.text(), "before the page");

    // With no app, host actions vanish, but paste start and stop still reach the separate
    // PasteControl.
    bridge.app = nullptr;
    EXPECT_EQ(post({{"action", "copy"}, {"text", "note"}}), "");
    EXPECT_EQ(pasteboard.text(), "note");
    EXPECT_EQ(post({{"action", "openLab"}}), "");
    EXPECT_EQ(post({{"action", "saveFile"}}), "");
    EXPECT_EQ(post({{"action", "openExternal"}, {"url", "https://x.test/"}}), "");
    EXPECT_EQ(post({{"action", "pasteAll"}, {"text", "t"}}), "start[t] no-tabs; ");
    EXPECT_EQ(post({{"action", "cancelPaste"}}), "stop; ");
}

TEST_F(EHRBridgeTest, MalformedBodiesChangeNothing)
{
    // Non-default values are set so that any option wrongly applied would show.
    paster.slow = true;
    guard.setClearAfter(10);
    // These are non-object bodies, an empty object, and objects with a missing or numeric action.
    // Even when they carry clearAfterSec 5, the delay stays at 10.
    for (const json& body : {json("copy"), json(3), json::array({"copy"}), json(nullptr), json::object(),
                             json{{"action", 1}, {"clearAfterSec", 5}}, json{{"clearAfterSec", 5}}}) {
        EXPECT_EQ(post(body), "") << body.dump();
        EXPECT_TRUE(paster.slow);
        EXPECT_EQ(guard.clearAfter(), 10);
    }
    bridge.handleMessageText("{\"action\": \"copy\", \"text\": ");
    bridge.handleMessageText("[1, 2]");
    // A change count of 0 shows that neither the truncated text nor the top-level array wrote to
    // the clipboard.
    EXPECT_EQ(pasteboard.changeCount(), 0);
}

TEST_F(EHRBridgeTest, DropsMessagesNestedDeeperThanAnyRealOneWithoutExhaustingTheStack)
{
    // Builds depth opening brackets followed by as many closing ones.
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const auto copyWith = [](const std::string& member) {
        return R"({"action":"copy","text":"note","clearAfterSec":5,"x":)" + member + "}";
    };
    guard.setClearAfter(10);
    // The million-deep arrays, an unterminated run of brackets, and a member deepestNesting deep
    // are all dropped with their options. With the enclosing object the last one reaches
    // deepestNesting plus one levels.
    for (const auto& text : {nested(1'000'000), copyWith(nested(1'000'000)), std::string(1'000'000, '['),
                             copyWith(nested(BridgeMessage::deepestNesting))}) {
        bridge.handleMessageText(text);
        EXPECT_EQ(pasteboard.changeCount(), 0) << text.substr(0, 80);
        EXPECT_EQ(guard.clearAfter(), 10);
    }

    // As deep as allowed: the body and its member together.
    bridge.handleMessageText(copyWith(nested(BridgeMessage::deepestNesting - 1)));
    EXPECT_EQ(pasteboard.text(), "note");
    EXPECT_EQ(guard.clearAfter(), 5);
}

TEST_F(EHRBridgeTest, OptionsApplyToEveryMessageBeforeItsAction)
{
    // Options apply even when the action is unknown.
    post({{"action", "unknown"}, {"clearAfterSec", 5}});
    EXPECT_EQ(guard.clearAfter(), 5);

    // The copy that switches the clear off is itself not cleared.
    post({{"action", "copy"}, {"text", "note"}, {"clearAfterSec", 0}});
    EXPECT_FALSE(guard.clearPending());
    queue.advance(3600);
    EXPECT_EQ(pasteboard.text(), "note");

    // The clear falls due exactly 2 s after this write.
    bridge.handleMessageText(R"({"action":"copy","text":"n2","clearAfterSec":2})");
    queue.advance(2);
    EXPECT_EQ(pasteboard.text(), std::nullopt);
}

TEST_F(EHRBridgeTest, PasteOptionsResetToDefaultsButTheEHRNameLasts)
{
    struct Row {
        json extra;
        bool selectAll, slow;
        double delay, tabDelay;
    };
    // Each message first resets the paste options: select-all on, slow off, 0.18 s delay, 0.20 s
    // tab delay. slow gives 0.32 and 0.28. Milliseconds become seconds with a floor of 0.08, so
    // 10, 0 and -40 all give 0.08. An explicit delayMs overrides slow's delay but not its tab
    // delay. Values of the wrong type are ignored.
    const Row rows[] = {
        {json::object(), true, false, 0.18, 0.20},
        {{{"slow", true}}, true, true, 0.32, 0.28},
        {{{"delayMs", 10}, {"tabDelayMs", 0}}, true, false, 0.08, 0.08},
        {{{"delayMs", 500}, {"tabDelayMs", 1250.5}}, true, false, 0.5, 1.2505},
        {{{"slow", true}, {"delayMs", 100}}, true, true, 0.1, 0.28},
        {{{"selectAll", false}, {"slow", "yes"}, {"delayMs", "500"}}, false, false, 0.18, 0.20},
        {{{"selectAll", 0}, {"delayMs", -40}}, true, false, 0.08, 0.20},
    };
    for (const auto& row : rows) {
        auto body = row.extra;
        body["action"] = "cancelPaste";
        post(body);
        SCOPED_TRACE(body.dump());
        EXPECT_EQ(paster.selectAllBeforePaste, row.selectAll);
        EXPECT_EQ(paster.slow, row.slow);
        EXPECT_DOUBLE_EQ(paster.delay, row.delay);
        EXPECT_DOUBLE_EQ(paster.tabDelay, row.tabDelay);
    }

    // Unlike the other options, the EHR name is not reset. A message without ehr, or with a
    // non-string ehr, keeps the last string name.
    EXPECT_EQ(paster.ehrName, "EHR");
    post({{"action", "cancelPaste"}, {"ehr", "Clinic chart"}});
    post({{"action", "cancelPaste"}});
    post({{"action", "cancelPaste"}, {"ehr", 12}});
    EXPECT_EQ(paster.ehrName, "Clinic chart");
}

}  // namespace
}  // namespace quendle
