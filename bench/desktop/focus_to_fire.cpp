// Times Send to EHR from the moment the keyboard focus lands in another
// application's text field to the moment the paste session fires (its first
// clipboard write), with the real accessibility backend, against the same
// session told nothing of focus changes, which has only its 0.2 s poll: the
// baseline, measured in the same run, runs interleaved with the real one.
// Runs in the private desktop:
//   tests/desktop/private-desktop.sh build/bench/focus_to_fire build/bench/focus_target
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <unistd.h>

#include "clipboard/clipboard_guard.h"
#include "paste/ehr_paster.h"
#include "platform/accessibility.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/gtk/atspi_accessibility.h"
#include "platform/gtk/glib_main_queue.h"
#include "platform/gtk/gtk_floating_panels.h"
#include "platform/gtk/gtk_pasteboard.h"
#include "platform/gtk/x11_workspace.h"
#include "platform/gtk/xtest_key_poster.h"
#include "platform/key_poster.h"
#include "platform/pasteboard.h"

namespace {

using namespace quendle;

constexpr int runsPerMode = 30;

// The clipboard, noting when the paste session first writes to it.
class TimedPasteboard : public Pasteboard {
public:
    explicit TimedPasteboard(Pasteboard& real)
        : real_(real)
    {
    }
    std::optional<gint64> firstWrite;

    void clear() override { real_.clear(); }
    void setText(std::string_view utf8) override
    {
        if (!firstWrite)
            firstWrite = g_get_monotonic_time();
        real_.setText(utf8);
    }
    std::optional<std::string> text() override { return real_.text(); }
    long changeCount() const override { return real_.changeCount(); }
    void restoreUserText(std::string_view utf8, std::function<void()> done) override
    {
        real_.restoreUserText(utf8, std::move(done));
    }

private:
    Pasteboard& real_;
};

// The real accessibility backend with its focus events withheld.
class PollOnly : public Accessibility {
public:
    explicit PollOnly(Accessibility& real)
        : real_(real)
    {
    }
    bool trusted() override { return real_.trusted(); }
    void requestTrust() override { real_.requestTrust(); }
    std::optional<FocusedElement> focusedElement() override { return real_.focusedElement(); }
    bool setFocusedValue(std::string_view text) override { return real_.setFocusedValue(text); }
    std::optional<std::string> focusedValue() override { return real_.focusedValue(); }
    void onFocusChange(std::function<void()>) override {}

private:
    Accessibility& real_;
};

// The measured paste types nothing: only the moment it fires counts.
class SilentKeys : public KeyPoster {
public:
    void postKey(Key, bool) override {}
};

// This process shows no window of its own but the panel, so it is never the
// active application.
class InTheBackground : public Application, public Dialogs {
public:
    void quit() override {}
    void activate() override {}
    bool isActive() const override { return false; }
    void hideAll() override {}
    void hold() override {}
    void exitNow(int status) override { std::exit(status); }
    void installMenuBar(std::vector<Menu>) override {}
    int runAlert(const Alert& alert) override
    {
        std::fprintf(stderr, "focus_to_fire: %s\n", alert.message.c_str());
        std::exit(1);
    }
    void showAbout(const AboutInfo&) override {}
    TextEntryAnswer runTextEntryAlert(const TextEntryAlert&) override { return {}; }
    void showSavePanel(const SavePanel&, std::function<void(std::optional<std::string>)> done) override
    {
        done(std::nullopt);
    }
};

struct Sample {
    bool pollOnly;
    double milliseconds;
};

class Bench {
public:
    explicit Bench(GMainLoop* loop)
        : loop_(loop)
        , guard_(pasteboard_, queue_)
        , pollOnly_(accessibility_)
        , workspace_(EHRPaster::applicationId)
        , withFocus_(services(accessibility_))
        , withPollOnly_(services(pollOnly_))
    {
        for (auto* paster : {&withFocus_, &withPollOnly_})
            paster->onComplete = [this](bool, const std::string&) { finished(); };
    }

    bool ready() { return keys_.available() && accessibility_.trusted(); }

    void targetSays(const std::string& line)
    {
        if (line == "ready") {
            after(800, [this] { startRun(); });
        } else if (line.rfind("focus ", 0) == 0 && running_) {
            focusedAt_ = std::stoll(line.substr(6));
            maybeRecord();
        }
    }

    int report() const
    {
        std::vector<double> focus;
        std::vector<double> poll;
        for (const auto& sample : samples_)
            (sample.pollOnly ? poll : focus).push_back(sample.milliseconds);
        if (focus.size() < runsPerMode || poll.size() < runsPerMode) {
            std::fprintf(stderr, "focus_to_fire: only %zu and %zu runs completed\n", focus.size(), poll.size());
            return 1;
        }
        const auto [focusMedian, focus95] = figures(focus);
        const auto [pollMedian, poll95] = figures(poll);
        std::printf("focus to fire, %d runs each (ms)      median    p95\n", runsPerMode);
        std::printf("  on the focus change (ours)        %7.1f %7.1f\n", focusMedian, focus95);
        std::printf("  the 0.2 s poll alone (baseline)   %7.1f %7.1f\n", pollMedian, poll95);
        std::printf("  ratio ours / baseline             %7.2f %7.2f\n", focusMedian / pollMedian, focus95 / poll95);
        return 0;
    }

private:
    PasteServices services(Accessibility& accessibility)
    {
        return PasteServices{queue_, guard_, shell_, shell_, accessibility, silentKeys_, workspace_, panels_,
                             static_cast<long>(getpid())};
    }

    static std::pair<double, double> figures(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const auto at = [&](double share) {
            return values[std::min(values.size() - 1, static_cast<std::size_t>(share * double(values.size())))];
        };
        return {at(0.5), at(0.95)};
    }

    void after(unsigned milliseconds, std::function<void()> step)
    {
        auto* owned = new std::function<void()>(std::move(step));
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, milliseconds,
            [](gpointer data) {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            owned, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

    EHRPaster& session() { return run_ % 2 ? withPollOnly_ : withFocus_; }

    void startRun()
    {
        if (run_ == 2 * runsPerMode) {
            g_main_loop_quit(loop_);
            return;
        }
        running_ = true;
        focusedAt_.reset();
        firedAt_.reset();
        pasteboard_.firstWrite.reset();
        session().start({"focus-to-fire sample"}, false);
        // The click lands at a random moment of the poll's period.
        std::uniform_int_distribution<unsigned> wait(100, 400);
        after(wait(random_), [this] { keys_.postKey(Key::tab, false); });
    }

    void finished()
    {
        firedAt_ = pasteboard_.firstWrite;
        maybeRecord();
    }

    void maybeRecord()
    {
        if (!running_ || !focusedAt_ || !firedAt_)
            return;
        running_ = false;
        samples_.push_back(Sample{run_ % 2 == 1, double(*firedAt_ - *focusedAt_) / 1000.0});
        ++run_;
        // Back to the button, and a moment for the desktop to settle.
        keys_.postKey(Key::tab, false);
        after(300, [this] { startRun(); });
    }

    GMainLoop* loop_;
    gtk::GlibMainQueue queue_;
    gtk::GtkPasteboard realPasteboard_;
    TimedPasteboard pasteboard_{realPasteboard_};
    ClipboardGuard guard_;
    gtk::AtspiAccessibility accessibility_;
    PollOnly pollOnly_;
    gtk::XTestKeyPoster keys_;
    SilentKeys silentKeys_;
    gtk::X11Workspace workspace_;
    gtk::GtkFloatingPanels panels_;
    InTheBackground shell_;
    EHRPaster withFocus_;
    EHRPaster withPollOnly_;
    std::mt19937 random_{7};
    int run_ = 0;
    bool running_ = false;
    std::optional<gint64> focusedAt_;
    std::optional<gint64> firedAt_;
    std::vector<Sample> samples_;
};

gboolean lineArrived(GIOChannel* channel, GIOCondition condition, gpointer data)
{
    gchar* line = nullptr;
    if ((condition & G_IO_IN) && g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) ==
                                      G_IO_STATUS_NORMAL) {
        std::string text = line;
        g_free(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        static_cast<Bench*>(data)->targetSays(text);
        return G_SOURCE_CONTINUE;
    }
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: focus_to_fire FOCUS_TARGET\n");
        return 2;
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    Bench bench(loop);
    if (!bench.ready()) {
        std::fprintf(stderr, "focus_to_fire: needs XTest and assistive technologies switched on\n");
        return 1;
    }

    char* targetArgs[] = {argv[1], nullptr};
    GPid target = 0;
    int targetOut = -1;
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, targetArgs, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &target,
                                  nullptr, &targetOut, nullptr, &error)) {
        std::fprintf(stderr, "focus_to_fire: %s\n", error->message);
        g_error_free(error);
        return 1;
    }
    GIOChannel* channel = g_io_channel_unix_new(targetOut);
    g_io_channel_set_close_on_unref(channel, TRUE);
    g_io_add_watch(channel, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), lineArrived, &bench);
    // A run that never ends must not hold the benchmark forever.
    g_timeout_add_seconds(
        180,
        [](gpointer data) {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
        },
        loop);
    g_main_loop_run(loop);

    kill(target, SIGTERM);
    g_spawn_close_pid(target);
    g_io_channel_unref(channel);
    g_main_loop_unref(loop);
    return bench.report();
}
