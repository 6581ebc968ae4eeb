#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "paste/ehr_key_driver.h"
#include "paste/paste_control.h"

namespace quendle {

class Accessibility;
class Application;
class BridgeMessage;
class ClipboardGuard;
class Dialogs;
class FloatingPanel;
class FloatingPanels;
class KeyPoster;
class MainQueue;
class PasteHost;
class Scheduled;
class Workspace;

// The platform services a paste session works with.
struct PasteServices {
    MainQueue& queue;
    ClipboardGuard& guard;
    Application& application;
    Dialogs& dialogs;
    Accessibility& accessibility;
    KeyPoster& keys;
    Workspace& workspace;
    FloatingPanels& panels;
    // This process, as the accessibility interface names the owner of an
    // element.
    long processId = 0;
};

// The "Send to EHR" paste session: it arms, shows the HUD, waits until the
// clinician has clicked into a text field of another application, then types
// the sections into it one after another through its key driver.
class EHRPaster : public PasteControl {
public:
    static constexpr double shortestDelay = 0.08;
    static constexpr double pollInterval = 0.2;
    static constexpr double waitingTimeout = 12.0;
    // What the workspace answers for this application's own windows.
    static constexpr const char* applicationId = "app.quendle.Redidu";

    explicit EHRPaster(PasteServices services);
    ~EHRPaster() override;
    EHRPaster(const EHRPaster&) = delete;
    EHRPaster& operator=(const EHRPaster&) = delete;

    // The process's one session, made by the process entry and never
    // destroyed.
    static EHRPaster& shared();
    static void makeShared(PasteServices services);

    // Every message sets all options afresh but the EHR name: what a message
    // leaves out goes back to its default, and given delays are held at
    // 0.08 seconds or more.
    void applyOptions(const BridgeMessage& message);

    // Arms a paste, after making sure the desktop lets us type into other
    // applications; without that a waiting session keeps waiting.
    void start(std::vector<std::string> list, bool tabs) override;
    // Disarms without telling the page.
    void stop() override;
    // One decision whether an armed paste fires: on every tick, when the
    // application stops being active and when the keyboard focus moves.
    void checkTarget();
    bool appStillFrontmost();
    bool targetFieldFocused();
    void fire();
    // Tells `onComplete` and the page how the paste ended.
    void finish(bool success, const std::string& message);
    // Pastes at once through `keyDriver`: no HUD, no waiting, no report.
    // `completion` runs exactly once, always with true.
    void startNow(std::vector<std::string> list, bool tabs, std::shared_ptr<EHRKeyDriver> keyDriver,
                  std::function<void(bool)> completion);

    void showHUD();
    void updateHUDText();
    void hideHUD();
    void cancelClicked();

    // The application around the session; nothing while there is none.
    PasteHost* host = nullptr;

    std::string ehrName = "EHR";
    bool selectAllBeforePaste = true;
    bool slow = false;
    double delay = 0.18;
    double tabDelay = 0.20;
    std::shared_ptr<EHRKeyDriver> driver;
    std::function<void(bool success, const std::string& message)> onComplete;
    std::vector<std::string> sections;
    bool useTabs = false;
    bool armed = false;
    bool fired = false;
    std::unique_ptr<FloatingPanel> hud;
    std::unique_ptr<Scheduled> poll;
    std::optional<double> waitingSince;

private:
    struct Run;
    struct Target;
    using RunPtr = std::shared_ptr<Run>;

    std::shared_ptr<EHRKeyDriver> systemDriver();
    Target currentTarget();
    std::vector<std::string> nonBlank(std::vector<std::string> list) const;
    void after(double seconds, std::function<void()> step);

    void pasteSection(std::size_t index, const RunPtr& run);
    void pasteStep(const std::string& text, std::size_t index, const RunPtr& run);
    void afterSection(std::size_t index, const RunPtr& run);
    void tabToNext(std::size_t index, const RunPtr& run);
    void finishRun(std::size_t index, const RunPtr& run, int looksLeft);
    // False, after ending the run, when a Send to EHR run must not go on.
    bool stillOnTarget(const RunPtr& run);
    // False, after ending the run, when the focused field can be read and
    // does not hold the section just pasted.
    bool landed(std::size_t index, const RunPtr& run);
    // Whether the focused field holds `text`; nothing when it cannot be read.
    std::optional<bool> fieldHolds(const std::string& text);

    PasteServices services_;
    std::vector<std::unique_ptr<Scheduled>> steps_;
};

}  // namespace quendle
