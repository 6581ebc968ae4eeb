#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/quote_intake.h"
#include "app/support_folder.h"
#include "app/web_resources.h"
#include "bridge/bridge_host.h"
#include "bridge/ehr_bridge.h"
#include "lab/ehr_lab_window.h"
#include "paste/paste_host.h"
#include "platform/application.h"
#include "platform/platform.h"
#include "platform/windows.h"

namespace quendle {

class ClipboardGuard;
class EHRPaster;
class Scheduled;

struct LaunchOptions {
    // Runs the import self-test instead of the normal session.
    bool isSelfTest = false;
    // Runs the clipboard self-test and nothing else.
    bool isClipboardSelfTest = false;
    std::filesystem::path userDataFolder;
    WebFolders web;
};

// The application: the launch sequence, the main window and its page, and
// the hooks the platform calls. One per process.
class AppDelegate : public ApplicationEvents, public PageHost, public BridgeHost, public PasteHost {
public:
    AppDelegate(Platform& platform, ClipboardGuard& guard, EHRPaster& paster, LaunchOptions options);
    ~AppDelegate() override;

    // ApplicationEvents
    void launch() override;
    void reopen() override;
    void openURLs(const std::vector<std::string>& urls) override;
    void didResignActive() override;
    void willTerminate() override;

    // PageHost
    bool allowNavigation(std::string_view url) override;
    void pageLoading() override;
    void pageLoaded() override;
    void messagePosted(std::string_view json) override;

    // BridgeHost and PasteHost
    WebView* webView() override;
    bool practiceFormIsKey() override;
    void openLab(const std::string& ehrName, const std::vector<std::string>& labels) override;
    void exportNotes(const std::string& name, const std::string& text) override;
    void openExternalLink(const std::string& url) override;
    void pageSealed() override;

    // Menu actions.
    void showAbout();
    void hide();
    void quickNote();
    void lockNow();
    void runCompose();
    void copyNote();
    void pasteIntoEHR();
    void fillEHRFields();

    std::vector<Menu> buildMainMenu();
    // True when the clinician accepted; otherwise the application is already
    // quitting.
    bool showLegalNotice();
    void buildMainWindow();
    void deliverPendingQuote();
    void readInbox();
    // Tells the page to lock itself and takes our text off the clipboard and
    // the primary selection.
    void lockWebApp(std::string_view reason);
    // Locks on the moments the clinician may be leaving the computer: the
    // main window minimised, the application hidden, sleep, the session
    // locked or switched away, the screensaver. Once, in the normal mode.
    void installLockObservers();
    void finishExport(const std::optional<std::string>& path, std::string_view text);
    void sendSaveResult(bool ok, std::string_view message, bool cancelled);
    // Starts the import self-test; its report ends the process.
    void runImportSelfTest();

    std::optional<std::string> pendingQuote;
    std::string pendingFormat = "SOAP";
    // The practice chart, kept for the life of the process.
    EHRLabWindow lab;

private:
    void evaluate(const std::string& script);
    MainWindowLayout mainLayout();
    // Makes the quote the pending one, replacing any before it, and hands it
    // to the page when it can.
    void takeQuote(QuoteRequest request);

    Platform& platform_;
    ClipboardGuard& guard_;
    EHRPaster& paster_;
    const LaunchOptions options_;
    const SupportFolder supportFolder_;
    EHRBridge ehrBridge_;
    MainWindow* window_ = nullptr;
    // The folder of the page shown; empty until a page is found.
    std::filesystem::path webFolder_;
    bool launched_ = false;
    std::unique_ptr<Scheduled> restart_;
    // True from the end of a page load until the next load starts or the
    // page's word that its draft is sealed (its process is about to be
    // replaced): only then are the page's scripts there to take a quote.
    bool pageReady_ = false;
    bool lockObserversInstalled_ = false;
    // Worked out on the first link the page asks to open, then kept.
    std::optional<std::optional<std::string>> allowedLinkHost_;
    // Self-test starts and its exit, waiting on the main queue.
    std::vector<std::unique_ptr<Scheduled>> selfTestSteps_;
};

}  // namespace quendle
