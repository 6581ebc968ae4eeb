#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "clipboard/clipboard_guard.h"
#include "fake_desktop.h"
#include "fake_shell.h"
#include "lab/ehr_lab_window.h"
#include "lab/import_self_test.h"
#include "page/js_string.h"
#include "page/page_calls.h"
#include "paste/ehr_paster.h"
#include "recording_web_view.h"
#include "temp_folder.h"
#include "virtual_main_queue.h"

namespace quendle {
namespace {

using ImportSelfTest::Case;
using Json = nlohmann::ordered_json;
using Lines = std::vector<std::string>;

const std::string times = " EHR \u00d7 format payloads";

Json entry(const std::string& id, const std::string& mode, const std::string& text, const Lines& sections = {},
           const Lines& labels = {})
{
    return Json{{"id", id}, {"name", id + " Chart"}, {"mode", mode}, {"text", text}, {"sections", sections},
                {"labels", labels}};
}

// The native checks against the practice form, with the real paste session
// on a fake desktop and virtual time.
struct Checks {
    fakes::VirtualMainQueue queue;
    fakes::FakeShell shell;
    fakes::FakeDesktop desktop{queue};
    ClipboardGuard guard{desktop, queue};
    EHRLabWindow lab{shell, desktop};
    EHRPaster paster{PasteServices{queue, guard, shell, shell, desktop, desktop, desktop, desktop, 1}};
    int calls = 0;
    bool ok = false;
    Lines lines;

    void run(ScriptResult result)
    {
        ImportSelfTest::runNativePasteChecks({queue, guard, paster, lab}, result, [this](bool verdict, Lines got) {
            ++calls;
            ok = verdict;
            lines = std::move(got);
        });
        queue.advance(3600);
    }
    void run(const Json& payload) { run(ScriptResult{payload.dump(), ""}); }
};

TEST(ImportSelfTestCases, AreBuiltFromEveryEntryThatCanBePasted)
{
    Json payload;
    payload["SOAP"] = Json::array({
        entry("chartwell", "fields", "whole", {"S", "O", "A"}, {"Subjective", "Objective", "Assessment"}),
        entry("northgate", "fields", "Whole note", {}, {"One"}),
        entry("plain", "all", "Only text"),
        entry("empty", "all", ""),
        Json{{"mode", "fields"}},
        Json{{"text", "Nameless"}},
        Json{{"id", "idonly"}, {"text", "By id"}},
        Json{{"mode", "fields"}, {"sections", {"S"}}, {"labels", {1, 2}}, {"text", "Labels not text"}},
        "not an entry",
    });
    payload["DAP"] = "not a list";
    payload["BIRP"] = Json::array({entry("plain", "", "Birp text")});
    EXPECT_EQ(ImportSelfTest::buildCases(payload.dump()),
              (std::vector<Case>{
                  {"chartwell Chart SOAP", {"Subjective", "Objective", "Assessment"}, {"S", "O", "A"}, true},
                  {"northgate Chart SOAP", {"Progress note"}, {"Whole note"}, false},
                  {"plain Chart SOAP", {"Progress note"}, {"Only text"}, false},
                  {"? SOAP", {"Progress note"}, {"Nameless"}, false},
                  {"idonly SOAP", {"Progress note"}, {"By id"}, false},
                  {"? SOAP", {"Progress note"}, {"Labels not text"}, false},
                  {"plain Chart BIRP", {"Progress note"}, {"Birp text"}, false},
              }));
    EXPECT_EQ(ImportSelfTest::buildCases("[1, 2]"), std::vector<Case>{});
}

TEST(NativePasteChecks, PassLinesComeEveryFortyCasesAndAtTheLast)
{
    Json notes = Json::array();
    for (int i = 0; i < 97; ++i)
        notes.push_back(entry("ehr" + std::to_string(i), "all", "Note number " + std::to_string(i)));
    Checks c;
    c.run(Json{{"SOAP", notes}});
    EXPECT_EQ(c.calls, 1);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.lines, (Lines{"PASS native paste 40/97", "PASS native paste 80/97", "PASS native paste 97/97",
                              "PASS clipboard verified for 97" + times}));
    // The form shows the last case; the last text written was the last one's.
    EXPECT_EQ(c.lab.fieldTexts(), Lines{"Note number 96"});
    EXPECT_EQ(c.lab.ehrName, "ehr96 Chart SOAP");
    EXPECT_TRUE(c.desktop.transcript.ends_with("clipboard Note number 96; "));
}

TEST(NativePasteChecks, EachFieldIsPastedWithTheSelfTestDelays)
{
    Checks c;
    c.run(Json{{"SOAP", {entry("x", "fields", "", {"Subjective", "Objective"}, {"S", "O"})}}});
    EXPECT_EQ(c.lines, (Lines{"PASS native paste 1/1", "PASS clipboard verified for 1" + times}));
    EXPECT_DOUBLE_EQ(c.paster.delay, 0.02);
    EXPECT_DOUBLE_EQ(c.paster.tabDelay, 0.02);
    EXPECT_TRUE(c.paster.selectAllBeforePaste);
    EXPECT_EQ(c.shell.log, "form x Chart SOAP \u2014 practice form; present; present; focus 0; present; focus 0; "
                           "select 0; focus 0; paste 0; present; focus 1; select 1; focus 1; paste 1; ");
}

TEST(NativePasteChecks, MismatchesFailWithCountsAndShortPreviews)
{
    const std::string longText = "The client describes waking at three every night \u00e9\u0301 and more";
    Checks c;
    c.run(Json{{"SOAP",
                {
                    entry("two", "fields", "", {longText, "Objective", "Plan"}, {"S", "O"}),
                    entry("blank", "fields", "", {"Subjective", " \n ", "Plan"}, {"S", "O", "P"}),
                    entry("fine", "all", "Whole"),
                }}});
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.lines, (Lines{
                           "FAIL two Chart SOAP got=2 want=3 preview=" + longText.substr(0, 40) + " | Plan",
                           "FAIL blank Chart SOAP got=3 want=3 preview=Subjective | Plan | ",
                           "PASS native paste 3/3",
                           "FAIL clipboard blank SOAP",
                       }));
    // The blank section stopped its entry: "Plan" was never written alone.
    EXPECT_TRUE(c.desktop.transcript.ends_with("1.140 clipboard Subjective; 1.140 clipboard Whole; "))
        << c.desktop.transcript;
}

TEST(NativePasteChecks, PreviewsCountUserPerceivedCharacters)
{
    // Forty-one characters, each an "e" with a combining accent.
    std::string accents;
    for (int i = 0; i < 41; ++i)
        accents += "e\u0301";
    Checks c;
    c.run(Json{{"DAP", {entry("x", "fields", "", {accents, "B", "C"}, {"One", "Two"})}}});
    ASSERT_FALSE(c.lines.empty());
    EXPECT_EQ(c.lines[0], "FAIL x Chart DAP got=2 want=3 preview=" + accents.substr(0, 40 * 3) + " | C");
}

TEST(NativePasteChecks, EntriesWithoutCasesStillMeetTheClipboard)
{
    Checks c;
    c.run(Json{{"SOAP", {Json{{"id", "notext"}, {"mode", "all"}}, Json{{"id", "nosections"}, {"mode", "fields"}}}},
               {"DAP", {"not an entry"}}});
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.lines, (Lines{"FAIL clipboard notext SOAP", "FAIL clipboard ? DAP"}));
    EXPECT_EQ(c.shell.log, "") << "no case, so no form";

    Checks empty;
    empty.run(Json::object());
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.lines, Lines{"PASS clipboard verified for 0" + times});
}

TEST(NativePasteChecks, AClipboardThatChangesTheTextFailsItsEntry)
{
    Checks c;
    c.desktop.storeNextWriteAs("something else");
    c.run(Json{{"SOAP", {entry("x", "all", "Note")}}});
    EXPECT_FALSE(c.ok);
    // The paste read what the clipboard held, so the case failed as well.
    EXPECT_EQ(c.lines, (Lines{"FAIL x Chart SOAP got=1 want=1 preview=something else", "PASS clipboard verified for 1" + times}));
}

TEST(NativePasteChecks, UnusablePayloadTextStopsBeforeAnyCase)
{
    const struct {
        ScriptResult result;
        std::string line;
    } cases[] = {
        {{std::nullopt, ""}, "native: could not build payloads (nil)"},
        {{"not json", ""}, "native: could not build payloads (nil)"},
        {{"[1]", ""}, "native: could not build payloads (nil)"},
        {{std::nullopt, "ReferenceError: Can't find variable: QuendleEHRs"},
         "native: could not build payloads (ReferenceError: Can't find variable: QuendleEHRs)"},
    };
    for (const auto& row : cases) {
        Checks c;
        c.run(row.result);
        EXPECT_EQ(c.calls, 1);
        EXPECT_FALSE(c.ok);
        EXPECT_EQ(c.lines, Lines{row.line});
        EXPECT_EQ(c.shell.log, "");
    }
}

TEST(ImportSelfTestSummary, TakesThePageVerdictOrSaysWhatWentWrong)
{
    const struct {
        ScriptResult result;
        bool ok;
        long long failed;
        long long ehrCount;
        std::string raw;
    } cases[] = {
        {{R"({"ok":true,"failed":0,"ehrCount":12})", ""}, true, 0, 12, R"({"ok":true,"failed":0,"ehrCount":12})"},
        {{R"({"ok":true,"ehrCount":12})", ""}, true, -1, 12, R"({"ok":true,"ehrCount":12})"},
        {{R"({"ok":"yes","failed":1.5,"ehrCount":"3"})", ""}, false, -1, 0, R"({"ok":"yes","failed":1.5,"ehrCount":"3"})"},
        {{"not json", ""}, false, 0, 0, "not json"},
        {{"[true]", ""}, false, 0, 0, "[true]"},
        {{std::nullopt, ""}, false, 0, 0, "nil"},
        {{std::nullopt, "TypeError: boom"}, false, 0, 0, "JS error: TypeError: boom"},
    };
    for (const auto& row : cases) {
        const auto summary = ImportSelfTest::summarize(row.result);
        EXPECT_EQ(summary.ok, row.ok) << row.raw;
        EXPECT_EQ(summary.failed, row.failed) << row.raw;
        EXPECT_EQ(summary.ehrCount, row.ehrCount) << row.raw;
        EXPECT_EQ(summary.raw, row.raw);
    }
}

TEST(ImportSelfTestReport, HasItsLinesToTheLetter)
{
    const ImportSelfTest::PageSummary page{true, 0, 12, "{\n\"ok\":true}"};
    EXPECT_EQ(ImportSelfTest::report(page, true, {"PASS native paste 2/2", "PASS clipboard verified for 2" + times}),
              "QUENDLE REDIDU IMPORT SELF-TEST\npayload_ok=true payload_failed=0 ehr_count=12\nnative_ok=true\n"
              "PASS native paste 2/2\nPASS clipboard verified for 2" + times + "\n--- payload json ---\n{\n\"ok\":true}");
    const ImportSelfTest::PageSummary failed{false, -1, 0, "nil"};
    EXPECT_EQ(ImportSelfTest::report(failed, false, {}),
              "QUENDLE REDIDU IMPORT SELF-TEST\npayload_ok=false payload_failed=-1 ehr_count=0\nnative_ok=false\n"
              "\n--- payload json ---\nnil");
}

TEST(ImportSelfTestScript, BindsTheSampleQuoteFirst)
{
    const auto script = ImportSelfTest::payloadScript();
    const std::string start = "(function(){\n  const q = " +
                              jsString("I've been waking up at 3am and I just can't get back to sleep. Work is a mess "
                                       "and I snapped at my kid yesterday. I don't want to feel like this anymore, but "
                                       "I'm not going to hurt myself.") +
                              ";\n";
    EXPECT_EQ(script.substr(0, start.size()), start);
    EXPECT_EQ(script.substr(script.size() - 4), "})()");
}

TEST(ImportSelfTest, RunsTheStagesInOrderAndWritesTheFileBeforeReporting)
{
    testing::TempFolder folder;
    Checks c;
    fakes::RecordingWebView page;
    std::string reported;
    bool passed = false;
    bool fileThere = false;
    const auto file = folder.path() / "self-test.json";
    ImportSelfTest::runImportSelfTest(
        {page, {c.queue, c.guard, c.paster, c.lab}, [&] { return folder.path(); }},
        [&](const std::string& report, bool ok) {
            reported = report;
            passed = ok;
            fileThere = std::filesystem::exists(file);
        });
    ASSERT_EQ(page.scripts, Lines{pagecall::importTests()});
    page.answer({R"({"ok":true,"failed":0,"ehrCount":1})", ""});
    ASSERT_EQ(page.scripts.size(), 2u);
    EXPECT_EQ(page.scripts[1], ImportSelfTest::payloadScript());
    page.answer({Json{{"SOAP", {entry("x", "all", "Note")}}}.dump(), ""});
    EXPECT_EQ(reported, "") << "the paste takes its time";
    c.queue.advance(1);
    EXPECT_TRUE(passed);
    EXPECT_TRUE(fileThere);
    EXPECT_EQ(reported.substr(0, reported.find("\n--- payload json")),
              "QUENDLE REDIDU IMPORT SELF-TEST\npayload_ok=true payload_failed=0 ehr_count=1\nnative_ok=true\n"
              "PASS native paste 1/1\nPASS clipboard verified for 1" + times);
    std::ifstream in(file);
    const auto json = nlohmann::json::parse(std::string{std::istreambuf_iterator<char>(in), {}});
    EXPECT_EQ(json, (nlohmann::json{{"ok", true}, {"payload_ok", true}, {"payload_failed", 0}, {"ehr_count", 1},
                                    {"native_ok", true},
                                    {"native", {"PASS native paste 1/1", "PASS clipboard verified for 1" + times}}}));
}

}  // namespace
}  // namespace quendle
