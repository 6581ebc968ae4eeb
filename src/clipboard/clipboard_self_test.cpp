#include "clipboard/clipboard_self_test.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quendle {

namespace {

constexpr double phaseGap = 1.6;
constexpr const char* canaryA = "quendle clipboard canary A";
constexpr const char* canaryB = "quendle clipboard canary B";
constexpr const char* canaryC = "quendle clipboard canary C";
constexpr const char* canaryD = "quendle clipboard canary D";
// Stands for a copy the user made in another application.
constexpr const char* foreignText = "the user copied something else";

class ClipboardSelfTest : public std::enable_shared_from_this<ClipboardSelfTest> {
public:
    ClipboardSelfTest(ClipboardGuard& guard, MainQueue& queue,
        std::function<void(const std::string&, bool)> finish)
        : guard_(guard)
        , pasteboard_(guard.pasteboard())
        , queue_(queue)
        , finish_(std::move(finish))
    {
    }

    void phase1()
    {
        saved_ = pasteboard_.text();
        guard_.setClearAfter(1);
        check("copy verified", copyToClipboard(guard_, canaryA));
        check("clear scheduled", guard_.clearPending());
        then(&ClipboardSelfTest::phase2);
    }

private:
    void phase2()
    {
        check("cleared after 1 s while it still held Quendle text", !pasteboard_.text());
        copyToClipboard(guard_, canaryB);
        pasteboard_.clear();
        pasteboard_.setText(foreignText);
        then(&ClipboardSelfTest::phase3);
    }

    void phase3()
    {
        check("NOT cleared after the user copied something else", pasteboard_.text() == foreignText);

        guard_.setClearAfter(0);
        copyToClipboard(guard_, canaryC);
        check("Off: no clear scheduled", !guard_.clearPending());

        guard_.setClearAfter(60);
        copyToClipboard(guard_, canaryD);
        const bool cleared = guard_.clearIfStillOwned();
        check("quit path clears when still ours", cleared && !pasteboard_.text());

        pasteboard_.clear();
        if (saved_) {
            // The report waits until the user's text is safe, since the
            // process ends as soon as it is out.
            pasteboard_.restoreUserText(*saved_, [self = shared_from_this()] { self->report(); });
        } else {
            report();
        }
    }

    void report()
    {
        std::string text = "QUENDLE CLIPBOARD SELF-TEST\n";
        for (std::size_t i = 0; i < lines_.size(); ++i)
            text += (i > 0 ? "\n" : "") + lines_[i];
        text += '\n';
        text += passed_ ? "PASS" : "FAIL";
        // Moved out first: the caller may end the process or drop the test.
        auto finish = std::move(finish_);
        finish(text, passed_);
    }

    void check(const std::string& name, bool ok)
    {
        lines_.push_back((ok ? "PASS " : "FAIL ") + name);
        passed_ = passed_ && ok;
    }

    // The next phase holds the test alive; the handle is dropped as the phase
    // starts, so nothing is left holding the test once the chain ends.
    void then(void (ClipboardSelfTest::*phase)())
    {
        next_ = queue_.after(phaseGap, [self = shared_from_this(), phase] {
            self->next_.reset();
            ((*self).*phase)();
        });
    }

    ClipboardGuard& guard_;
    Pasteboard& pasteboard_;
    MainQueue& queue_;
    std::function<void(const std::string&, bool)> finish_;
    std::optional<std::string> saved_;
    std::vector<std::string> lines_;
    bool passed_ = true;
    std::unique_ptr<Scheduled> next_;
};

}  // namespace

void runClipboardSelfTest(ClipboardGuard& guard, MainQueue& queue,
    std::function<void(const std::string& report, bool passed)> finish)
{
    std::make_shared<ClipboardSelfTest>(guard, queue, std::move(finish))->phase1();
}

}  // namespace quendle
