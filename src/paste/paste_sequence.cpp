// The steps of a paste run: each section goes to the clipboard, then into the
// focused field, and with tabs the next-field key moves on. Every wait is a
// step on the main queue; the steps read the session's fields as they are
// when each one runs.
#include <algorithm>
#include <optional>
#include <utility>

#include "clipboard/clipboard_guard.h"
#include "paste/ehr_paster.h"
#include "paste/paste_run.h"
#include "platform/accessibility.h"
#include "platform/main_queue.h"
#include "text/unicode.h"

namespace quendle {

namespace {

constexpr double selectAllWait = 0.08;
constexpr double shortestWaitAfterTab = 0.12;
// A field may take a moment to show what was pasted into it: the last one is
// looked at this often, this many times, before the run reports.
constexpr double settleInterval = 0.05;
constexpr int settleLooks = 4;

const char* const leftTargetMessage = "Paste stopped: the EHR is no longer in front.";

}  // namespace

void EHRPaster::after(double seconds, std::function<void()> step)
{
    // A handle whose step has run or been cancelled is dropped; destroying
    // the session cancels what is still waiting.
    std::erase_if(steps_, [](const std::unique_ptr<Scheduled>& item) { return !item->pending(); });
    steps_.push_back(services_.queue.after(seconds, std::move(step)));
}

void EHRPaster::pasteSection(std::size_t index, const RunPtr& run)
{
    if (run->ended)
        return;
    if (index >= sections.size()) {
        run->complete();
        return;
    }
    if (!stillOnTarget(run))
        return;
    auto text = sections[index];
    copyToClipboard(services_.guard, text);
    after(delay, [this, text = std::move(text), index, run] { pasteStep(text, index, run); });
}

void EHRPaster::pasteStep(const std::string& text, std::size_t index, const RunPtr& run)
{
    if (run->ended || !stillOnTarget(run))
        return;
    run->lastText = text;
    if (driver->setFocusedValue(text)) {
        afterSection(index, run);
        return;
    }
    if (selectAllBeforePaste)
        driver->selectAll();
    after(selectAllWait, [this, index, run] {
        if (run->ended || !stillOnTarget(run))
            return;
        driver->paste();
        afterSection(index, run);
    });
}

void EHRPaster::afterSection(std::size_t index, const RunPtr& run)
{
    if (useTabs && index + 1 < sections.size()) {
        after(tabDelay, [this, index, run] { tabToNext(index, run); });
        return;
    }
    finishRun(index, run, settleLooks);
}

void EHRPaster::tabToNext(std::size_t index, const RunPtr& run)
{
    if (run->ended || !stillOnTarget(run) || !landed(index, run))
        return;
    driver->nextField();
    after(std::max(shortestWaitAfterTab, 0.7 * tabDelay), [this, index, run] { pasteSection(index + 1, run); });
}

void EHRPaster::finishRun(std::size_t index, const RunPtr& run, int looksLeft)
{
    if (run->ended)
        return;
    if (looksLeft == 0) {
        // The last look decides.
        if (landed(index, run))
            run->complete();
        return;
    }
    if (run->guarded && fieldHolds(run->lastText) == false) {
        after(settleInterval, [this, index, run, looksLeft] { finishRun(index, run, looksLeft - 1); });
        return;
    }
    run->complete();
}

std::optional<bool> EHRPaster::fieldHolds(const std::string& text)
{
    const auto value = services_.accessibility.focusedValue();
    if (!value)
        return std::nullopt;
    return text::canonicallyContains(text::collapseWhitespace(*value), text::collapseWhitespace(text));
}

bool EHRPaster::landed(std::size_t index, const RunPtr& run)
{
    if (!run->guarded || fieldHolds(run->lastText) != false)
        return true;
    run->ended = true;
    finish(false, "Paste into " + ehrName + " did not land in field " + std::to_string(index + 1) + " of " +
                      std::to_string(sections.size()) + ".");
    return false;
}

bool EHRPaster::stillOnTarget(const RunPtr& run)
{
    if (!run->guarded || currentTarget() == run->target)
        return true;
    run->ended = true;
    finish(false, leftTargetMessage);
    return false;
}

}  // namespace quendle
