#include "app/app_delegate.h"

#include <cstdio>

#include "app/app_texts.h"
#include "app/navigation.h"
#include "page/page_calls.h"
#include "clipboard/clipboard_guard.h"
#include "clipboard/clipboard_self_test.h"
#include "lab/import_self_test.h"
#include "paste/ehr_paster.h"
#include "platform/dialogs.h"
#include "platform/main_queue.h"
#include "platform/web_view.h"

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

void AppDelegate::buildMainWindow()
{
    if (window_)
        return;
    auto layout = mainWindowLayout;
    // A self-test never touches the clinician's stored notes.
    if (!options_.isSelfTest)
        layout.websiteDataFolder = (supportFolder_.path() / "web-data").string();
    window_ = &platform_.windows.buildMainWindow(layout, *this);
    window_->present();

    const auto index = options_.web.findIndex();
    if (!index) {
        platform_.dialogs.runAlert(Alert{texts::missingFiles, "", {}});
        return;
    }
    window_->loadFile(index->string());
}

bool AppDelegate::allowNavigation(std::string_view url)
{
    return allowsNavigation(url);
}

void AppDelegate::pageLoaded()
{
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

void AppDelegate::deliverPendingQuote()
{
    if (!pendingQuote || pendingQuote->empty() || !window_)
        return;
    const auto quote = std::move(*pendingQuote);
    pendingQuote.reset();
    evaluate(pagecall::composeFromQuote(quote, pendingFormat));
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
