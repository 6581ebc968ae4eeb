#include "app/app_delegate.h"

#include <cstdio>

#include "app/app_texts.h"
#include "app/navigation.h"
#include "page/page_calls.h"
#include "clipboard/clipboard_guard.h"
#include "clipboard/clipboard_self_test.h"
#include "paste/ehr_paster.h"
#include "platform/dialogs.h"
#include "platform/main_queue.h"
#include "platform/web_view.h"
#include "text/wipe.h"

namespace quendle {

namespace {

const MainWindowLayout mainWindowLayout{
    texts::appName, 1280, 840, 900, 620, Colour{0.02, 0.03, 0.05, 1.0}, std::nullopt,
};

// Between the page's word that its draft is sealed and the end of its
// process, in seconds.
constexpr double restartGrace = 0.2;

}  // namespace

AppDelegate::AppDelegate(Platform& platform, ClipboardGuard& guard, EHRPaster& paster, LaunchOptions options)
    : platform_(platform)
    , guard_(guard)
    , paster_(paster)
    , options_(std::move(options))
    , supportFolder_(options_.userDataFolder)
    , ehrBridge_(paster, paster, guard)
{
    ehrBridge_.app = this;
}

AppDelegate::~AppDelegate()
{
    ehrBridge_.app = nullptr;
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
    platform_.application.activate();
}

void AppDelegate::reopen()
{
    if (window_)
        window_->present();
}

void AppDelegate::openURLs(const std::vector<std::string>&)
{
    // Quotes carried by URLs are taken in by the quote intake; until then an
    // opened URL only starts the application.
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
    if (!window_ || pageRestarting_)
        return;
    pageRestarting_ = true;
    window_->holdInput();
    // The page's last write to its store travels to the storage process on
    // its own channel; a moment's grace lets it land before the page's
    // process ends.
    restart_ = platform_.mainQueue.after(restartGrace, [this] { window_->restartPage(); });
}

void AppDelegate::pageLoaded()
{
    pageRestarting_ = false;
    evaluate(pagecall::nativeFlag());
    deliverPendingQuote();
}

void AppDelegate::messagePosted(std::string_view json)
{
    ehrBridge_.handleMessageText(json);
}

void AppDelegate::deliverPendingQuote()
{
    if (!pendingQuote || pendingQuote->empty() || !window_ || pageRestarting_)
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

void AppDelegate::openLab(const std::string&, const std::vector<std::string>&)
{
    // The practice chart window is not part of this build yet.
}

void AppDelegate::exportNotes(const std::string&, const std::string&)
{
    // Export through a save dialog is not part of this build yet; the page
    // gets no save result and says so itself.
}

void AppDelegate::openExternalLink(const std::string&)
{
    // No link host is allowed yet, so no link opens.
}

void AppDelegate::evaluate(const std::string& script)
{
    if (auto* view = webView())
        view->evaluate(script);
}

}  // namespace quendle
