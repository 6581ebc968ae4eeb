/*
 * Runs a paste session that types note sections into the focused field of another application.
 * start asks for the accessibility permission, drops blank sections, arms the session, and shows a
 * floating HUD with a cancel button. checkTarget then runs on a poll and on every focus change. It
 * fires once this application is no longer frontmost and either a text-role element elsewhere has
 * focus or waitingTimeout has passed. fire disarms, hides the HUD and pastes section by section
 * through pasteSection; finish reports the result to onComplete and to the page. startNow skips
 * the permission check and the wait, and uses the key driver it is given.
 */
#include "paste/ehr_paster.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "page/bridge_message.h"
#include "page/page_calls.h"
#include "paste/accessibility_prompt.h"
#include "paste/paste_host.h"
#include "paste/paste_hud.h"
#include "paste/paste_run.h"
#include "paste/system_key_driver.h"
#include "platform/accessibility.h"
#include "platform/application.h"
#include "platform/floating_panel.h"
#include "platform/main_queue.h"
#include "platform/web_view.h"
#include "platform/workspace.h"
#include "text/unicode.h"

namespace quendle {

namespace {

// Set once by makeShared and never deleted.
EHRPaster* sharedPaster = nullptr;

const char* const canceledMessage = "Paste canceled.";

// Converts milliseconds to seconds with a floor of shortestDelay. For example, 180 gives 0.18 s,
// provided that is above shortestDelay; an absent value gives the fallback.
double delayFrom(std::optional<double> milliseconds, double fallback)
{
    // std::max keeps its first argument when the second is not a number.
    return milliseconds ? std::max(EHRPaster::shortestDelay, *milliseconds / 1000) : fallback;
}

bool isTextRole(const std::string& role)
{
    // AXComboBox and AXWebArea are listed because they do not contain "Text". Any role containing
    // "Text" counts.
    return role == "AXTextArea" || role == "AXTextField" || role == "AXComboBox" || role == "AXWebArea" ||
           role.find("Text") != std::string::npos;
}

}  // namespace

EHRPaster::EHRPaster(PasteServices services)
    : services_(services)
{
    driver = systemDriver();
    // The paste starts the moment the clinician's click lands in a field,
    // not at the next tick.
    services_.accessibility.onFocusChange([this] { checkTarget(); });
}

EHRPaster::~EHRPaster()
{
    // Clears the focus callback so it can no longer call into a destroyed session.
    services_.accessibility.onFocusChange({});
}

EHRPaster& EHRPaster::shared()
{
    assert(sharedPaster && "the process entry makes the shared session first");
    return *sharedPaster;
}

void EHRPaster::makeShared(PasteServices services)
{
    assert(!sharedPaster);
    // Never destroyed, so no static destructor runs while the toolkit lives.
    sharedPaster = new EHRPaster(services);
}

void EHRPaster::applyOptions(const BridgeMessage& message)
{
    // A message without "ehr" keeps the previous name. The other four options are reset on every
    // message.
    if (auto name = message.string("ehr"))
        ehrName = std::move(*name);
    selectAllBeforePaste = message.boolean("selectAll").value_or(true);
    slow = message.boolean("slow").value_or(false);
    // When no delay is given, slow mode uses 0.32 s between pastes and 0.28 s between tabs, and
    // normal mode uses 0.18 s and 0.20 s.
    delay = delayFrom(message.number("delayMs"), slow ? 0.32 : 0.18);
    tabDelay = delayFrom(message.number("tabDelayMs"), slow ? 0.28 : 0.20);
}

std::vector<std::string> EHRPaster::nonBlank(std::vector<std::string> list) const
{
    // A section of only white space would paste nothing, so it is dropped; a
    // kept one keeps its white space.
    std::erase_if(list, [](const std::string& section) { return text::trimWhitespace(section).empty(); });
    return list;
}

std::shared_ptr<EHRKeyDriver> EHRPaster::systemDriver()
{
    return std::make_shared<SystemKeyDriver>(services_.keys, services_.accessibility);
}

void EHRPaster::start(std::vector<std::string> list, bool tabs)
{
    // Checked before stop, so a refused start leaves a session that is already waiting untouched.
    if (!ensureAccessibility(services_.accessibility, services_.dialogs))
        return;
    stop();
    sections = nonBlank(std::move(list));
    // If every section is blank, the session ends up stopped and nothing is reported.
    if (sections.empty())
        return;
    useTabs = tabs;
    armed = true;
    fired = false;
    waitingSince = services_.queue.now();
    // A fresh system driver replaces any driver that startNow installed.
    driver = systemDriver();
    showHUD();
    poll = services_.queue.every(pollInterval, [this] { checkTarget(); });
}

void EHRPaster::stop()
{
    armed = false;
    fired = false;
    poll.reset();
    hideHUD();
}

void EHRPaster::checkTarget()
{
    // fired keeps the poll and the focus callback from firing the same session twice.
    if (!armed || fired)
        return;
    updateHUDText();
    // While this application stays frontmost, even the timeout below is not considered.
    if (appStillFrontmost())
        return;
    if (targetFieldFocused()) {
        fire();
        return;
    }
    // The timeout path fires even when the focused element is not a text field.
    if (waitingSince && services_.queue.now() - *waitingSince > waitingTimeout && !appStillFrontmost())
        fire();
}

bool EHRPaster::appStillFrontmost()
{
    // While the practice form is key, this application does not count as frontmost, so its own
    // form can be a target.
    if (host && host->practiceFormIsKey())
        return false;
    if (services_.application.isActive())
        return true;
    const auto frontmost = services_.workspace.frontmostApplication();
    return frontmost && *frontmost == applicationId;
}

bool EHRPaster::targetFieldFocused()
{
    const auto focused = services_.accessibility.focusedElement();
    if (!focused)
        return false;
    // Our own main window's fields are never a target; the practice form is.
    if (focused->processId == services_.processId && !(host && host->practiceFormIsKey()))
        return false;
    return isTextRole(focused->role);
}

void EHRPaster::fire()
{
    if (!armed || fired || appStillFrontmost())
        return;
    // Marked fired and disarmed before pasting begins, so a later poll or focus change finds
    // nothing to do.
    fired = true;
    armed = false;
    poll.reset();
    hideHUD();

    const auto count = sections.size();
    // The message is fixed before pasting. For example, 3 sections into an EHR named X give
    // "Pasted 3 fields into X."; 1 section gives "field".
    const auto message =
        "Pasted " + std::to_string(count) + " field" + (count == 1 ? "" : "s") + " into " + ehrName + ".";
    auto run = std::make_shared<Run>();
    run->done = [this, message] { finish(true, message); };
    run->guarded = true;
    run->target = currentTarget();
    // With no sections, the run completes at once and still reports success.
    if (sections.empty()) {
        run->complete();
        return;
    }
    pasteSection(0, run);
}

void EHRPaster::finish(bool success, const std::string& message)
{
    if (onComplete)
        onComplete(success, message);
    if (auto* view = host ? host->webView() : nullptr)
        view->evaluate(pagecall::pasteResult(success, message));
}

void EHRPaster::startNow(std::vector<std::string> list, bool tabs, std::shared_ptr<EHRKeyDriver> keyDriver,
                         std::function<void(bool)> completion)
{
    // No permission check and no HUD. Setting armed false and fired true makes checkTarget and
    // fire ignore this run.
    stop();
    sections = nonBlank(std::move(list));
    driver = std::move(keyDriver);
    useTabs = tabs;
    armed = false;
    fired = true;
    auto run = std::make_shared<Run>();
    // Reports only to `completion`, with true; finish is never called, so neither onComplete nor
    // the page hears of it. With no sections, `completion` runs before startNow returns.
    run->done = [completion = std::move(completion)] { completion(true); };
    if (sections.empty()) {
        run->complete();
        return;
    }
    pasteSection(0, run);
}

void EHRPaster::showHUD()
{
    hideHUD();
    // The HUD's cancel button leads to cancelClicked.
    hud = services_.panels.showFloatingPanel(hudLayout(ehrName), [this] { cancelClicked(); });
    updateHUDText();
}

void EHRPaster::updateHUDText()
{
    // Refreshed on every checkTarget call while the session waits.
    if (hud)
        hud->setText(hudText(ehrName, useTabs, sections.size()));
}

void EHRPaster::hideHUD()
{
    hud.reset();
}

void EHRPaster::cancelClicked()
{
    // Cancelling is possible only while waiting, since fire hides the HUD. It reports failure to
    // both onComplete and the page.
    stop();
    finish(false, canceledMessage);
}

EHRPaster::Target EHRPaster::currentTarget()
{
    Target target;
    // Records whether the practice form is the target; otherwise it records the frontmost
    // application.
    target.practiceForm = host && host->practiceFormIsKey();
    if (!target.practiceForm)
        target.application = services_.workspace.frontmostApplication();
    return target;
}

}  // namespace quendle
