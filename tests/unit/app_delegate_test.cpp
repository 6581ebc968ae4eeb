/*
 * Exercises AppDelegate's launches, page bridge, menus, self-tests and page restarts against the
 * fakes, mostly by comparing the shell's event log and the page's script transcript as whole
 * strings, advancing the virtual queue to trigger timed steps. A final table-driven test checks
 * allowsNavigation against a real folder with symlinks pointing into and out of it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/navigation.h"
#include "app_delegate_fixture.h"
#include "page/page_calls.h"

namespace quendle {
namespace {

namespace fs = std::filesystem;
using testing::AppDelegateTest;

TEST_F(AppDelegateTest, NormalLaunchShowsTheNoticeThenTheWindowAndReadsTheInbox)
{
    auto app = make();
    // Answer 0 picks the first button, "I Understand", so the launch goes on past the notice.
    shell.alertAnswers = {0};
    app->launch();
    const auto index = fs::canonical(web() / "index.html").string();
    EXPECT_EQ(shell.log, "warm up; menu; alert Quendle Redidu 1.2 beta \u2014 legal notice; window; present; load " +
                             index + "; watch session; activate; ");
    ASSERT_EQ(shell.alerts.size(), 1u);
    EXPECT_EQ(shell.alerts[0].buttons, (std::vector<std::string>{"I Understand", "Quit"}));
    EXPECT_NE(shell.alerts[0].informative.find("provided \"as is\""), std::string::npos);
    EXPECT_EQ(shell.layout.title, "Quendle Redidu");
    EXPECT_EQ(shell.layout.width, 1280);
    EXPECT_EQ(shell.layout.minimumHeight, 620);
    EXPECT_EQ(shell.layout.websiteDataFolder, (home.path() / "data" / "QuendleRedidu" / "web-data").string());
    // The inbox file is consumed on launch: it is removed and its quote held as pendingQuote.
    EXPECT_FALSE(fs::exists(inbox()));
    EXPECT_EQ(app->pendingQuote, "I keep waking at 3am");

    // A second start only brings the window forward.
    shell.log.clear();
    // Together a repeated launch and a reopen log a single present, so nothing is rebuilt.
    app->launch();
    app->reopen();
    EXPECT_EQ(shell.log, "present; ");
}

TEST_F(AppDelegateTest, DecliningTheNoticeQuitsWithoutWindowOrInbox)
{
    // The Quit button (1) and a closed alert (-1) must both quit before any window is built or the
    // inbox read.
    for (const int answer : {1, -1}) {
        auto app = make();
        shell.log.clear();
        shell.alertAnswers = {answer};
        app->launch();
        EXPECT_EQ(shell.log, "warm up; menu; alert Quendle Redidu 1.2 beta \u2014 legal notice; quit; ");
        EXPECT_TRUE(fs::exists(inbox()));
        EXPECT_EQ(app->webView(), nullptr);
    }
}

TEST_F(AppDelegateTest, SelfTestLaunchHasNoNoticeAndKeepsNoStorage)
{
    // A self-test launch: no legal notice, no website data folder, no session watch, and a
    // self-test suffix on the title.
    auto app = make(true);
    app->launch();
    EXPECT_EQ(shell.log, "warm up; menu; window; present; load " + fs::canonical(web() / "index.html").string() +
                             "; activate; title Quendle Redidu \u2014 self-test; ");
    EXPECT_EQ(shell.layout.websiteDataFolder, std::nullopt);
    EXPECT_FALSE(fs::exists(inbox()));
    // The page may move only within the folder it was loaded from.
    EXPECT_TRUE(shell.host->allowNavigation("file://" + (web() / "other.html").string()));
    EXPECT_FALSE(shell.host->allowNavigation("file://" + (home.path() / "data" / "x.html").string()));
}

TEST_F(AppDelegateTest, ClipboardSelfTestWinsOverEverythingElseAndEndsTheProcess)
{
    // With both flags set the clipboard self-test takes over, so the launch only holds the
    // application.
    auto app = make(true, {}, true);
    ::testing::internal::CaptureStdout();
    app->launch();
    EXPECT_EQ(shell.log, "hold; ");
    // By 3.2 s of virtual time the clipboard self-test has printed its report and called
    // exitNow(0).
    queue.advance(3.2);
    const auto report = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(shell.log, "hold; exit 0; ");
    // 28 is the length of the heading line including its line feed.
    EXPECT_EQ(report.substr(0, 28), "QUENDLE CLIPBOARD SELF-TEST\n");
    EXPECT_EQ(report.substr(report.size() - 6), "\nPASS\n");
    EXPECT_TRUE(fs::exists(inbox())) << "nothing else of the launch runs";
}

TEST_F(AppDelegateTest, MissingPageShowsTheAlertOnceAndKeepsTheEmptyWindow)
{
    // With a missing web root the window is still built and presented, but no load is logged, only
    // one alert.
    auto app = make(true, home.path() / "nowhere");
    app->launch();
    EXPECT_EQ(shell.log, "warm up; menu; window; present; alert Quendle could not find its files.; activate; "
                         "title Quendle Redidu \u2014 self-test; ");
}

TEST_F(AppDelegateTest, EveryPageLoadSetsTheFlagAndHandsOverThePendingQuoteOnce)
{
    auto app = make(true);
    app->launch();
    // Two loads: each sets the native flag, but the pending quote goes out only after the first.
    shell.host->pageLoaded();
    shell.host->pageLoaded();
    EXPECT_EQ(shell.page.transcript(),
              "window.QUENDLE_NATIVE = true\n"
              "window.QuendleApp && window.QuendleApp.composeFromQuote(\"I keep waking at 3am\", \"DAP\")\n"
              "window.QUENDLE_NATIVE = true");
    EXPECT_EQ(app->pendingQuote, std::nullopt);
    EXPECT_EQ(app->pendingFormat, "DAP");

    // An empty string differs from nullopt, yet delivery must still skip it.
    app->pendingQuote = "";
    app->deliverPendingQuote();
    EXPECT_EQ(shell.page.scripts.size(), 3u) << "an empty quote is not delivered";
}

TEST_F(AppDelegateTest, SelfTestStartsAfterEachLoadAndItsReportEndsTheProcess)
{
    auto app = make(true);
    app->launch();
    shell.host->pageLoaded();
    // The import starts 0.4 s after the load: at 0.399 s nothing waits, at 0.400 s one call does.
    queue.advance(0.399);
    EXPECT_EQ(shell.page.awaitingAnswer(), 0u);
    queue.advance(0.001);
    ASSERT_EQ(shell.page.awaitingAnswer(), 1u);
    EXPECT_EQ(shell.page.scripts.back(), pagecall::importTests());
    // The first answer completes the importTests call; the next awaited call gets a SOAP layout
    // with one all-mode field X, so one form window is driven.
    shell.page.answer({R"({"ok":true,"failed":0,"ehrCount":1})", ""});
    shell.log.clear();
    shell.page.answer({R"({"SOAP":[{"id":"x","name":"X","mode":"all","text":"Note"}]})", ""});

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Paste at 0.4 s, select 0.42, paste 0.5, check 0.54, exit 0.3 s later.
    queue.advance(0.439);
    EXPECT_EQ(shell.log, "form X SOAP \u2014 practice form; present; present; focus 0; present; focus 0; select 0; "
                         "focus 0; paste 0; ");
    // This 1 ms takes the clock from 0.839 s to 0.84 s, where the exit 0.3 s after the 0.54 s
    // check falls due.
    queue.advance(0.001);
    const auto out = ::testing::internal::GetCapturedStdout();
    const auto err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(shell.log.ends_with("exit 0; "));
    EXPECT_EQ(out.substr(0, out.find("\n--- payload json")),
              "QUENDLE REDIDU IMPORT SELF-TEST\npayload_ok=true payload_failed=0 ehr_count=1\nnative_ok=true\n"
              "PASS native paste 1/1\nPASS clipboard verified for 1 EHR \u00d7 format payloads");
    // The same report goes to standard error and standard output.
    EXPECT_EQ(err, out);
    EXPECT_TRUE(fs::exists(home.path() / "data" / "QuendleRedidu" / "self-test.json"));
}

TEST_F(AppDelegateTest, ANormalLoadStartsNoSelfTestAndThePageOpensThePracticeForm)
{
    auto app = make();
    shell.alertAnswers = {0};
    app->launch();
    shell.host->pageLoaded();
    // Five virtual seconds pass with no self-test call, since only a self-test launch schedules
    // one.
    queue.advance(5);
    EXPECT_EQ(shell.page.awaitingAnswer(), 0u);
    EXPECT_FALSE(app->practiceFormIsKey());

    shell.log.clear();
    // An openLab message builds a form titled after the EHR, presents it and focuses field 0; the
    // app reports it as key until it hides.
    shell.host->messagePosted(R"({"action":"openLab","ehr":"Chartwell","labels":["Subjective","Plan"]})");
    EXPECT_EQ(shell.log, "form Chartwell \u2014 practice form; present; present; focus 0; ");
    EXPECT_TRUE(app->practiceFormIsKey());
    shell.form->hide();
    EXPECT_FALSE(app->practiceFormIsKey());
}

TEST_F(AppDelegateTest, QuoteWaitsWhileThereIsNoPage)
{
    auto app = make();
    // Without launch there is no page, so the quote stays pending.
    app->pendingQuote = "before the window";
    app->deliverPendingQuote();
    EXPECT_EQ(app->pendingQuote, "before the window");
    EXPECT_TRUE(shell.page.scripts.empty());
}

TEST_F(AppDelegateTest, MenuCommandsCallThePageAndDoNothingWithoutIt)
{
    auto app = make(true);
    // Before launch there is no page, so lockNow records no script.
    app->lockNow();
    EXPECT_TRUE(shell.page.scripts.empty());
    app->launch();

    std::string titles;
    for (const auto& menu : shell.menus) {
        titles += menu.title + ":";
        for (const auto& item : menu.items)
            if (item.title.empty())
                titles += "-,";
            else
                titles += item.title + (item.activate || item.edit != EditCommand::none ? "," : "(off),");
        titles += " ";
    }
    EXPECT_EQ(titles,
              "Quendle Redidu:About Quendle Redidu,-,Hide Quendle Redidu,Quit Quendle Redidu, "
              "Edit:Undo,Redo,-,Cut,Copy,Paste,Select All, "
              "Note:Quick Note\u2026,Lock Now,Compose,Copy Full Note,-,Paste Into EHR Field,Fill Note Fields (Tab), ");

    for (const auto& menu : shell.menus)
        for (const auto& item : menu.items)
            if (item.activate && item.title.rfind("Hide", 0) != 0 && item.title.rfind("Quit", 0) != 0)
                item.activate();
    shell.menus[0].items[2].activate();
    shell.menus[0].items[3].activate();
    // Five Note menu items reach the page in menu order; the other activations leave no script.
    EXPECT_EQ(shell.page.transcript(),
              "window.QuendleApp && window.QuendleApp.lock && window.QuendleApp.lock(\"manual\")\n"
              "document.getElementById('compose')?.click()\n"
              "window.QuendleApp && window.QuendleApp.copyAll()\n"
              "window.QuendleApp && window.QuendleApp.pasteIntoEHR('all')\n"
              "window.QuendleApp && window.QuendleApp.pasteIntoEHR('fields')");
    EXPECT_NE(shell.log.find("about Quendle Redidu 1.2 beta (build 3); "), std::string::npos);
    EXPECT_NE(shell.log.find("hide; quit; "), std::string::npos);

    // Note item 5 is Paste Into EHR Field and item 2 is Compose, counting the separator at index
    // 4.
    const auto shortcut = *shell.menus[2].items[5].shortcut;
    EXPECT_EQ(shortcut.key, "v");
    EXPECT_TRUE(shortcut.primary && shortcut.shift && !shortcut.alt);
    EXPECT_EQ(shell.menus[2].items[2].shortcut->key, "Return");
}

TEST_F(AppDelegateTest, PostedMessagesReachTheBridgeAndQuitClearsOurClipboard)
{
    auto app = make(true);
    app->launch();
    // A copy message writes the text to the clipboard and reports success back to the page.
    shell.host->messagePosted(R"({"action":"copy","text":"note text"})");
    EXPECT_EQ(pasteboard.text(), "note text");
    EXPECT_EQ(shell.page.scripts.back(), "window.QuendlePlatform && window.QuendlePlatform.copyResult(true)");
    shell.host->messagePosted("not json");
    // willTerminate leaves the clipboard empty, clearing the note text written above.
    app->willTerminate();
    EXPECT_EQ(pasteboard.text(), std::nullopt);
}

TEST_F(AppDelegateTest, ASealedPageIsRestartedOnceAndQuotesWaitForTheFreshPage)
{
    shell.alertAnswers = {0};
    auto app = make();
    app->launch();
    shell.host->pageLoaded();
    shell.log.clear();
    shell.page.scripts.clear();

    // Two sealed messages, yet the input hold and restart happen once, 0.2 s after the first.
    shell.host->messagePosted(R"({"action":"sealed"})");
    shell.host->messagePosted(R"({"action":"sealed"})");
    queue.advance(0.19);
    EXPECT_EQ(shell.log, "hold input; ") << "a moment's grace for the page's last write";
    queue.advance(0.01);
    EXPECT_EQ(shell.log, "hold input; restart page; ") << "once, however often the page says so";

    app->pendingQuote = "said during the restart";
    app->deliverPendingQuote();
    // During the restart the quote is held; it goes out after the fresh page's load, with the
    // format DAP kept from the inbox.
    EXPECT_TRUE(shell.page.scripts.empty());
    shell.host->pageLoaded();
    EXPECT_EQ(shell.page.transcript(),
              "window.QUENDLE_NATIVE = true\n"
              "window.QuendleApp && window.QuendleApp.composeFromQuote(\"said during the restart\", \"DAP\")");

    // The next lock restarts it again.
    shell.host->messagePosted(R"({"action":"sealed"})");
    // A sealed message after the fresh load schedules a new hold and restart.
    queue.advance(1);
    EXPECT_EQ(shell.log, "hold input; restart page; hold input; restart page; ");
}

TEST_F(AppDelegateTest, NoPageNoRestart)
{
    auto app = make();
    // pageSealed with no window built logs nothing, now or a second later.
    app->pageSealed();
    queue.advance(1);
    EXPECT_EQ(shell.log, "");
}

TEST(Navigation, OnlyTheWebFolderAndTheAboutAndEmptySchemesAreShown)
{
    testing::TempFolder home;
    const auto web = home.path() / "web";
    fs::create_directories(web / "help");
    std::ofstream(web / "index.html") << "<!doctype html>";
    std::ofstream(home.path() / "secret.txt") << "not the page's";
    // link-out points out of the web folder and up to its parent, while link-in lies outside but
    // resolves to index.html inside; the rows show targets are judged after links resolve.
    fs::create_symlink(home.path() / "secret.txt", web / "link-out.html");
    fs::create_symlink(home.path(), web / "up");
    fs::create_symlink(web / "index.html", home.path() / "link-in.html");
    const auto file = [&](const fs::path& path) { return "file://" + path.string(); };

    struct Row {
        std::string url;
        bool allowed;
    };
    // Allowed: files resolving inside the web folder, even missing ones, plus about:blank, the
    // empty string and a bare relative name. Refused: the folder itself, escapes by "..", encoded
    // dots or symlinks, a sibling sharing the prefix, another host, an encoded NUL, a bad escape
    // and every other scheme.
    const Row rows[] = {
        {file(web / "index.html"), true},
        {file(web / "index.html") + "?x=1#top", true},
        {"FILE://localhost" + (web / "index.html").string(), true},
        {file(web / "help" / "missing.html"), true},
        {file(web / "help" / ".." / "index.html"), true},
        {file(web / "in%64ex.html"), true},
        {file(home.path() / "link-in.html"), true},
        {file(web), false},
        {file(web) + "/", false},
        {file(web / ".." / "secret.txt"), false},
        {file(web) + "/%2e%2e/secret.txt", false},
        {file(web / "help" / ".." / ".." / "secret.txt"), false},
        {file(web / "link-out.html"), false},
        {file(web / "up" / "secret.txt"), false},
        {file(web) + "-other/index.html", false},
        {"file:///etc/passwd", false},
        {"file://other.host" + (web / "index.html").string(), false},
        {file(web) + "/index.html%00.png", false},
        {file(web) + "/%zz", false},
        {"about:blank", true},
        {"", true},
        {"index.html", true},
        {"http://example.test/", false},
        {"https://example.test/", false},
        {"HTTPS://example.test/", false},
        {"data:text/html,<b>x</b>", false},
        {"quendle:compose?quote=x", false},
        {"javascript:alert(1)", false},
        {"blob:file:///abc", false},
        {"ftp://x", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(allowsNavigation(row.url, web), row.allowed) << row.url;
    // A web root that does not exist refuses even its own index page.
    EXPECT_FALSE(allowsNavigation(file(web / "index.html"), home.path() / "no-such-folder"));
}

}  // namespace
}  // namespace quendle
