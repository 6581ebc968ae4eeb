// The bridge on arbitrary bytes. The input is split on NUL into a sequence of
// message texts, handled in order by the real paste session and clipboard
// guard over the fake desktop, with virtual time passing between them so that
// pastes fire and run and the clipboard's clears fall due among the messages.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge_host.h"
#include "bridge/ehr_bridge.h"
#include "check.h"
#include "clipboard/clipboard_guard.h"
#include "fake_desktop.h"
#include "fake_shell.h"
#include "page/page_calls.h"
#include "paste/ehr_paster.h"
#include "paste/paste_host.h"
#include "recording_web_view.h"
#include "text/unicode.h"
#include "virtual_main_queue.h"

namespace {

using namespace quendle;
using fuzz::check;

struct Host : BridgeHost, PasteHost {
    fakes::RecordingWebView page;

    WebView* webView() override { return &page; }
    void openLab(const std::string&, const std::vector<std::string>&) override {}
    void exportNotes(const std::string&, const std::string&) override {}
    void openExternalLink(const std::string&) override {}
    bool practiceFormIsKey() override { return false; }
};

// A paste-result call, whatever its message (its quoting has a target of its
// own).
bool isPasteResult(const std::string& script)
{
    for (const bool ok : {true, false}) {
        const auto empty = pagecall::pasteResult(ok, "");
        const auto head = empty.substr(0, empty.size() - 2);
        if (script.size() >= empty.size() && script.compare(0, head.size(), head) == 0 &&
            script.compare(script.size() - 2, 2, "\")") == 0)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fakes::VirtualMainQueue queue;
    fakes::FakeDesktop desktop(queue);
    fakes::FakeShell shell;
    // The clinician is in the chart with a field focused, so a paste fires
    // at its first look and types its sections while the messages go on.
    shell.active = false;
    ClipboardGuard guard(desktop, queue);
    Host host;
    EHRPaster paster(PasteServices{queue, guard, shell, shell, desktop, desktop, desktop, desktop, 1});
    paster.host = &host;
    EHRBridge bridge(paster, paster, guard);
    bridge.app = &host;

    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (;;) {
        const auto end = input.find('\0');
        bridge.handleMessageText(input.substr(0, end));

        // Whatever the page sends, the options stay in their bounds and no
        // blank section waits to be pasted.
        check(guard.clearAfter() >= 0 && guard.clearAfter() <= ClipboardGuard::longestClearAfter);
        check(paster.delay >= EHRPaster::shortestDelay && paster.tabDelay >= EHRPaster::shortestDelay);
        for (const auto& section : paster.sections)
            check(!text::trimWhitespace(section).empty());

        queue.advance(45);
        if (end == std::string_view::npos)
            break;
        input.remove_prefix(end + 1);
    }

    // The only calls into the page are the copy result and the paste result.
    for (const auto& script : host.page.scripts)
        check(script == pagecall::copyResult(true) || script == pagecall::copyResult(false) || isPasteResult(script));
    guard.quit();
    check(guard.clearAfter() == 0 || !guard.owns());
    return 0;
}
