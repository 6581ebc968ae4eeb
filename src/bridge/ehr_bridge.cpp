/*
 * Turns each message the page posts into one native operation. handleMessageText parses the JSON,
 * and handleMessage reads "action" and passes the message's options to the paster and the
 * clipboard guard. route then picks a branch by action name. Paste work goes to PasteControl and
 * clipboard writes go through the guard; the practice form, export, sealing and links go to the
 * BridgeHost in app, which may be null. Only a copy is answered, by a script evaluated in the web
 * view.
 */
#include "bridge/ehr_bridge.h"

#include "bridge/bridge_host.h"
#include "page/bridge_message.h"
#include "page/page_calls.h"
#include "clipboard/clipboard_guard.h"
#include "paste/ehr_paster.h"
#include "paste/paste_control.h"
#include "platform/web_view.h"
#include "text/wipe.h"

namespace quendle {

namespace {

const char* const defaultLabLabel = "Progress note";
const char* const defaultLabEHR = "EHR";
const char* const defaultExportName = "Quendle Redidu notes.txt";

void route(const BridgeMessage& message, const std::string& action, BridgeHost* app, PasteControl& paste,
           ClipboardGuard& guard)
{
    // Both are read once up front, so the destructor below can wipe them on every return path,
    // whichever branch runs.
    auto text = message.string("text");
    auto sections = message.strings("sections");
    // Whatever happens to them, these copies go with this call.
    struct Wiped {
        std::optional<std::string>& text;
        std::optional<std::vector<std::string>>& sections;
        ~Wiped()
        {
            if (text)
                wipe(*text);
            if (sections)
                wipe(*sections);
        }
    } wiped{text, sections};

    if (action == "copy" && text) {
        // An empty text reports failure without touching the clipboard, because && stops before
        // copyToClipboard is called.
        const bool ok = !text->empty() && copyToClipboard(guard, *text);
        if (!app)
            return;
        if (auto* view = app->webView())
            view->evaluate(pagecall::copyResult(ok));
        return;
    }
    if (action == "pasteAll") {
        std::string whole;
        // A present text wins even when it is empty, and then sections are not looked at and
        // nothing starts; without a text, the first section alone becomes one whole paste.
        if (text)
            whole = *text;
        else if (sections && !sections->empty())
            whole = sections->front();
        if (!whole.empty())
            paste.start({whole}, false);
        return;
    }
    if (action == "pasteFields" && sections && !sections->empty()) {
        paste.start(*sections, true);
        return;
    }
    if (action == "openLab") {
        if (app) {
            // A message without "labels" gives a form with the single default label.
            const auto labels = message.strings("labels").value_or(std::vector<std::string>{defaultLabLabel});
            app->openLab(message.string("ehr").value_or(defaultLabEHR), labels);
        }
        return;
    }
    if (action == "cancelPaste") {
        paste.stop();
        return;
    }
    if (action == "saveFile") {
        if (app)
            app->exportNotes(message.string("name").value_or(defaultExportName), text.value_or(""));
        return;
    }
    if (action == "sealed") {
        if (app)
            app->pageSealed();
        return;
    }
    if (action == "openExternal") {
        const auto url = message.string("url");
        if (url && app)
            app->openExternalLink(*url);
    }
}

}  // namespace

EHRBridge::EHRBridge(EHRPaster& paster, PasteControl& paste, ClipboardGuard& guard)
    : paster_(paster)
    , paste_(paste)
    , guard_(guard)
{
}

void EHRBridge::handleMessage(const BridgeMessage& message)
{
    const auto action = message.string("action");
    if (!action)
        return;
    // Options first, for every action known or not, so they already govern
    // the very copy or paste that carries them.
    paster_.applyOptions(message);
    guard_.applyOptions(message);
    route(message, *action, app, paste_, guard_);
}

void EHRBridge::handleMessageText(std::string_view jsonText)
{
    if (const auto message = BridgeMessage::parse(jsonText))
        handleMessage(*message);
}

}  // namespace quendle
