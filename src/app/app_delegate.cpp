#include "app/app_delegate.h"

#include <cstdio>

#include "app/app_texts.h"
#include "app/navigation.h"
#include "bridge/external_links.h"
#include "bridge/note_export.h"
#include "page/page_calls.h"
#include "clipboard/clipboard_guard.h"
#include "clipboard/clipboard_self_test.h"
#include "lab/import_self_test.h"
#include "paste/ehr_paster.h"
#include "platform/dialogs.h"
#include "platform/main_queue.h"
#include "platform/web_view.h"
#include "text/wipe.h"
#include "platform/workspace.h"

namespace quendle {

namespace {

// The page's scripts have settled this long after a load when the import
// self-test starts, and its report has reached its readers this long before
// the process ends.
constexpr double selfTestStartDelay = 0.4;
constexpr double selfTestExitDelay = 0.3;

const MainWindowLayout mainWindowLayout{
    texts::appName, 1280, 840, 900, 620, Colour{0.02, 0.03, 0.05, 1.0}, std::nullopt,
};

// Between the page's word that its draft is sealed and the end of its
// process, in seconds.
constexpr double restartGrace = 0.2;

}  // namespace

AppDelegate::AppDelegate(Platform& platform, ClipboardGuard& guard, EHRPaster& paster, LaunchOptions options)
    : lab(platform.windows, platform.pasteboard)
    , platform_(platform)
    , guard_(guard)
    , paster_(paster)
    , options_(std::move(options))
    , supportFolder_(options_.userDataFolder)
    , ehrBridge_(paster, paster, guard)
{
    ehrBridge_.app = this;
    paster_.host = this;
}

AppDelegate::~AppDelegate()
{
    ehrBridge_.app = nullptr;
    paster_.host = nullptr;
}

void AppDelegate::launch()
{
    if (launched_)
        return;
    launched_ = true;

    if (options_.isClipboardSelfTest) {
        // No window: the application is held open until the test ends it.
        platform_.application.hold();
        runClipboardSelfTest(guard_, platform_.mainQueue, [this](const std::string& report, bool passed) {
            std::fputs((report + "\n").c_str(), stdout);
            std::fflush(stdout);
            platform_.application.exitNow(passed ? 0 : 1);
        });
        return;
    }
    // The engine's processes start first, and run while the menus and window
    // are built and while the clinician reads the legal notice; the page
    // itself loads only once the window is there.
    platform_.windows.warmUp(mainLayout());
    platform_.application.installMenuBar(buildMainMenu());
    if (options_.isSelfTest) {
        buildMainWindow();
        readInbox();
        platform_.application.activate();
        if (window_)
            window_->setTitle(texts::selfTestTitle);
        return;
    }
    if (!showLegalNotice())
        return;
    buildMainWindow();
    readInbox();
    installLockObservers();
    platform_.application.activate();
}

void AppDelegate::reopen()
{
    if (window_)
        window_->present();
}

void AppDelegate::openURLs(const std::vector<std::string>& urls)
{
    // Each one is handed over before the next is read, so several quotes
    // reach a loaded page in order.
    for (const auto& url : urls)
        if (auto request = quoteFromURL(url))
            takeQuote(std::move(*request));
}

void AppDelegate::didResignActive()
{
    paster_.checkTarget();
}

void AppDelegate::willTerminate()
{
    guard_.quit();
}

MainWindowLayout AppDelegate::mainLayout()
{
    auto layout = mainWindowLayout;
    // A self-test never touches the clinician's stored notes.
    if (!options_.isSelfTest)
        layout.websiteDataFolder = (supportFolder_.path() / "web-data").string();
    return layout;
}

void AppDelegate::buildMainWindow()
{
    if (window_)
        return;
    window_ = &platform_.windows.buildMainWindow(mainLayout(), *this);
    window_->present();

    const auto index = options_.web.findIndex();
    if (!index) {
        platform_.dialogs.runAlert(Alert{texts::missingFiles, "", {}});
        return;
    }
    webFolder_ = index->parent_path();
    window_->loadFile(index->string());
}

bool AppDelegate::allowNavigation(std::string_view url)
{
    return allowsNavigation(url, webFolder_);
}

void AppDelegate::pageSealed()
{
    // Once per page, however often it says so.
    if (!window_ || !pageReady_)
        return;
    pageReady_ = false;
    window_->holdInput();
    // The page's last write to its store travels to the storage process on
    // its own channel; a moment's grace lets it land before the page's
    // process ends.
    restart_ = platform_.mainQueue.after(restartGrace, [this] { window_->restartPage(); });
}

void AppDelegate::pageLoading()
{
    pageReady_ = false;
}

void AppDelegate::pageLoaded()
{
    pageReady_ = true;
    evaluate(pagecall::nativeFlag());
    deliverPendingQuote();
    // Every finished navigation starts one more run; the first to report
    // ends the process.
    if (options_.isSelfTest)
        selfTestSteps_.push_back(platform_.mainQueue.after(selfTestStartDelay, [this] { runImportSelfTest(); }));
}

void AppDelegate::runImportSelfTest()
{
    auto* view = webView();
    if (!view)
        return;
    const ImportSelfTest::Services services{
        *view,
        {platform_.mainQueue, guard_, paster_, lab},
        [this] { return supportFolder_.path(); },
    };
    ImportSelfTest::runImportSelfTest(services, [this](const std::string& report, bool passed) {
        std::fputs((report + "\n").c_str(), stderr);
        std::fputs((report + "\n").c_str(), stdout);
        std::fflush(stdout);
        selfTestSteps_.push_back(
            platform_.mainQueue.after(selfTestExitDelay, [this, passed] { platform_.application.exitNow(passed ? 0 : 1); }));
    });
}

void AppDelegate::messagePosted(std::string_view json)
{
    ehrBridge_.handleMessageText(json);
}

void AppDelegate::takeQuote(QuoteRequest request)
{
    pendingFormat = std::move(request.format);
    pendingQuote = std::move(request.quote);
    deliverPendingQuote();
}

void AppDelegate::deliverPendingQuote()
{
    // A page that is still loading, or about to be replaced, would drop the
    // call and the quote with it; the quote waits for the page-loaded step.
    if (!pendingQuote || pendingQuote->empty() || !window_ || !pageReady_)
        return;
    auto quote = std::move(*pendingQuote);
    pendingQuote.reset();
    auto script = pagecall::composeFromQuote(quote, pendingFormat);
    evaluate(script);
    // The page has its copy; the shell keeps none.
    wipe(script);
    wipe(quote);
}

void AppDelegate::readInbox()
{
    if (auto inbox = quendle::readInbox(supportFolder_.path())) {
        pendingQuote = std::move(inbox->quote);
        pendingFormat = std::move(inbox->format);
    }
}

WebView* AppDelegate::webView()
{
    return window_ ? &window_->webView() : nullptr;
}

bool AppDelegate::practiceFormIsKey()
{
    return lab.isKey();
}

void AppDelegate::openLab(const std::string& ehrName, const std::vector<std::string>& labels)
{
    lab.open(ehrName, labels);
}

void AppDelegate::exportNotes(const std::string& name, const std::string& text)
{
    platform_.dialogs.showSavePanel(exportPanel(name), [this, text](std::optional<std::string> path) {
        finishExport(path, text);
    });
}

void AppDelegate::finishExport(const std::optional<std::string>& path, std::string_view text)
{
    if (!path) {
        sendSaveResult(false, "", true);
        return;
    }
    const auto result = writeExport(*path, text);
    sendSaveResult(result.ok, result.message, result.cancelled);
}

void AppDelegate::sendSaveResult(bool ok, std::string_view message, bool cancelled)
{
    evaluate(pagecall::saveResult(ok, message, cancelled));
}

void AppDelegate::openExternalLink(const std::string& url)
{
    const auto host = httpsLinkHost(url);
    if (!host)
        return;
    if (!allowedLinkHost_) {
        const auto index = options_.web.findIndex();
        allowedLinkHost_ = index ? readAllowedLinkHost(index->parent_path() / "shell.json") : std::nullopt;
    }
    if (*allowedLinkHost_ && *host == **allowedLinkHost_)
        platform_.workspace.openURL(url);
}

void AppDelegate::evaluate(const std::string& script)
{
    if (auto* view = webView())
        view->evaluate(script);
}

}  // namespace quendle
