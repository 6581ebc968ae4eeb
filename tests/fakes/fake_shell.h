/*
 * One object plays the application, its dialogs, window builder, main window, workspace, session
 * events and selections, appending each call to a single shared log string. Modal dialogs answer
 * from queues the test fills beforehand, while the save panel callback and the minimise and
 * session listeners are stored for the test to fire later. Form windows are built as
 * FakeFormWindow objects writing into the same log, and the last one built is kept in form.
 */
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/selections.h"
#include "platform/session_events.h"
#include "platform/windows.h"
#include "platform/workspace.h"
#include "fake_form_window.h"
#include "recording_web_view.h"

namespace quendle::fakes {

// The application, its dialogs and its windows, recording into one log so a
// test asserts the whole launch in one line.
class FakeShell : public Application,
                  public Dialogs,
                  public Windows,
                  public MainWindow,
                  public Workspace,
                  public SessionEvents,
                  public Selections {
public:
    // Each event is followed by "; ", so a launch reads as one string such as "warm up; menu;
    // window; ".
    std::string log;
    // Answers for the coming alerts, in order; an alert with no answer left
    // gets -1, as if closed.
    std::deque<int> alertAnswers;
    std::vector<Alert> alerts;
    std::vector<Menu> menus;
    MainWindowLayout layout;
    // Set by buildMainWindow; tests call it to simulate page loads, posted messages and navigation
    // checks.
    PageHost* host = nullptr;
    RecordingWebView page;
    bool active = true;
    std::optional<std::string> frontmost;
    // Answers for the coming text entry alerts, in order; none left gives a
    // closed alert.
    std::deque<TextEntryAnswer> textEntryAnswers;
    std::vector<TextEntryAlert> textEntryAlerts;
    // The save panel on screen, until the test answers it.
    std::vector<SavePanel> savePanels;
    std::function<void(std::optional<std::string>)> savePanelDone;
    std::function<void()> minimised;
    std::function<void(SessionEvent)> sessionEvent;

    // Application
    void quit() override { log += "quit; "; }
    void activate() override { log += "activate; "; }
    bool isActive() const override { return active; }
    void hideAll() override { log += "hide; "; }
    void hold() override { log += "hold; "; }
    void exitNow(int status) override { log += "exit " + std::to_string(status) + "; "; }
    void installMenuBar(std::vector<Menu> bar) override
    {
        menus = std::move(bar);
        log += "menu; ";
    }

    // Dialogs
    int runAlert(const Alert& alert) override
    {
        alerts.push_back(alert);
        log += "alert " + alert.message + "; ";
        // An empty queue returns -1 without consuming anything, which tests treat as a closed
        // alert.
        if (alertAnswers.empty())
            return -1;
        const int answer = alertAnswers.front();
        alertAnswers.pop_front();
        return answer;
    }
    void showAbout(const AboutInfo& about) override { log += "about " + about.name + " " + about.version + "; "; }
    TextEntryAnswer runTextEntryAlert(const TextEntryAlert& alert) override
    {
        textEntryAlerts.push_back(alert);
        log += "text alert " + alert.message + "; ";
        // A default-constructed answer stands for a closed alert.
        if (textEntryAnswers.empty())
            return {};
        auto answer = textEntryAnswers.front();
        textEntryAnswers.pop_front();
        return answer;
    }
    void showSavePanel(const SavePanel& panel, std::function<void(std::optional<std::string>)> done) override
    {
        savePanels.push_back(panel);
        // Only the latest completion is held; a second panel before an answer replaces the first
        // one's callback.
        savePanelDone = std::move(done);
        log += "save panel " + panel.name + "; ";
    }
    // The clinician closes the save panel, with a path or cancelled.
    void answerSavePanel(std::optional<std::string> path)
    {
        // The callback is moved out and the member cleared before calling, so the callback may
        // open a new panel without destroying itself mid-call.
        auto done = std::move(savePanelDone);
        savePanelDone = nullptr;
        done(std::move(path));
    }

    // Windows
    void warmUp(const MainWindowLayout&) override { log += "warm up; "; }
    MainWindow& buildMainWindow(const MainWindowLayout& mainLayout, PageHost& pageHost) override
    {
        layout = mainLayout;
        host = &pageHost;
        log += "window; ";
        // The shell itself is the main window, so later MainWindow calls land in the same log.
        return *this;
    }
    std::unique_ptr<FormWindow> buildFormWindow(const FormWindowLayout& formLayout) override
    {
        // The form shares the shell's log by reference, so its events interleave with the shell's;
        // the caller owns it, and form points at it only while the caller keeps it.
        auto built = std::make_unique<FakeFormWindow>(log, formLayout);
        form = built.get();
        return built;
    }
    // The form window built last.
    FakeFormWindow* form = nullptr;

    // MainWindow
    WebView& webView() override { return page; }
    void setTitle(std::string_view title) override { log += "title " + std::string(title) + "; "; }
    void loadFile(const std::string& file) override { log += "load " + file + "; "; }
    void present() override { log += "present; "; }
    void holdInput() override { log += "hold input; "; }
    void restartPage() override { log += "restart page; "; }
    // Keeps only the latest listener; the test calls minimised to simulate the window being
    // minimised.
    void onMinimised(std::function<void()> listener) override { minimised = std::move(listener); }

    // SessionEvents
    void watch(std::function<void(SessionEvent)> listener) override
    {
        sessionEvent = std::move(listener);
        log += "watch session; ";
    }

    // Selections
    void clearOwnText() override { log += "clear own text; "; }

    // Workspace
    std::optional<std::string> frontmostApplication() override { return frontmost; }
    bool openURL(const std::string& url) override
    {
        log += "open " + url + "; ";
        // Reports success without opening anything.
        return true;
    }
};

}  // namespace quendle::fakes
