// Times Send to EHR from the clinician's click into another application's
// field to the moment the paste session fires, with the real backend, in
// two ways in the same run: with the accessibility focus events (the
// product) and with the 0.2-second poll alone (the baseline). Runs in the
// private desktop:
//   tests/desktop/private-desktop.sh build/tests/focus_to_fire_bench [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <X11/extensions/XTest.h>

#include "clipboard/clipboard_guard.h"
#include "desktop_support.h"
#include "paste/ehr_paster.h"
#include "platform/application.h"
#include "platform/gtk/atspi_accessibility.h"
#include "platform/gtk/glib_main_queue.h"
#include "platform/gtk/gtk_dialogs.h"
#include "platform/gtk/gtk_floating_panels.h"
#include "platform/gtk/gtk_pasteboard.h"
#include "platform/gtk/x11_workspace.h"
#include "platform/gtk/xtest_key_poster.h"

namespace quendle::desktop {
namespace {

constexpr const char* ownId = "app.quendle.RediduBench";

// The application, as far as the paste session asks: active while one of
// the bench's windows is.
class BenchApplication : public Application {
public:
    void quit() override {}
    void activate() override {}
    // True when any toplevel window of this process has the focus; measure spins on this after
    // activating its own window, so each session starts while the bench is the active application.
    bool isActive() const override
    {
        GList* toplevels = gtk_window_list_toplevels();
        bool active = false;
        for (auto* item = toplevels; item; item = item->next)
            active = active || gtk_window_is_active(GTK_WINDOW(item->data));
        g_list_free(toplevels);
        return active;
    }
    void hideAll() override {}
    void hold() override {}
    // std::_Exit ends the process at once, running no destructors and no atexit handlers.
    void exitNow(int status) override { std::_Exit(status); }
    void installMenuBar(std::vector<Menu>) override {}
};

// The accessibility interface without its focus notices: the session then
// has only its poll.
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
    // The callback is dropped, so the session never hears of focus changes; every other call goes
    // to the real interface unchanged.
    void onFocusChange(std::function<void()>) override {}

private:
    Accessibility& real_;
};

// Panels that note when the session takes its HUD down: the moment it fires.
class TimedPanels : public FloatingPanels {
public:
    explicit TimedPanels(FloatingPanels& real)
        : real_(real)
    {
    }
    std::unique_ptr<FloatingPanel> showFloatingPanel(const FloatingPanelLayout& layout,
                                                     std::function<void()> buttonClicked) override
    {
        // Each panel is wrapped so that its destruction stamps hiddenAt; all wrappers share this
        // one field, which measure resets to 0 before each click.
        return std::make_unique<Timed>(real_.showFloatingPanel(layout, std::move(buttonClicked)), hiddenAt);
    }
    double hiddenAt = 0;

private:
    class Timed : public FloatingPanel {
    public:
        Timed(std::unique_ptr<FloatingPanel> real, double& hiddenAt)
            : real_(std::move(real)), hiddenAt_(hiddenAt)
        {
        }
        // Seconds on the monotonic clock, the same scale as clickAt's result: 12 345 678
        // microseconds becomes 12.345678.
        ~Timed() override { hiddenAt_ = static_cast<double>(g_get_monotonic_time()) / 1e6; }
        void setText(std::string_view text) override { real_->setText(text); }

    private:
        std::unique_ptr<FloatingPanel> real_;
        double& hiddenAt_;
    };
    FloatingPanels& real_;
};

// A click with the real pointer, through XTest; the time it was sent.
double clickAt(Point point)
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    // The pointer is moved and the move flushed before the time is read, so the measured interval
    // starts at the button press rather than the motion.
    XTestFakeMotionEvent(display, -1, point.x, point.y, CurrentTime);
    XSync(display, False);
    const double sent = static_cast<double>(g_get_monotonic_time()) / 1e6;
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    return sent;
}

struct Figures {
    double median = 0;
    double p95 = 0;
};

// Nearest rank after sorting a copy: index = q × (n − 1) + 0.5, truncated. For 30 samples the
// median is index 15 (14.5 + 0.5) and p95 is index 28 (27.55 + 0.5). The samples must not be
// empty; measure checks this before calling.
Figures figures(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        const auto index = static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1) + 0.5);
        return samples[index];
    };
    return {at(0.5), at(0.95)};
}

int measure(int runs)
{
    gtk::GlibMainQueue queue;
    gtk::GtkPasteboard pasteboard;
    ClipboardGuard guard(pasteboard, queue);
    BenchApplication application;
    gtk::GtkDialogs dialogs;
    gtk::AtspiAccessibility accessibility;
    PollOnly pollOnly(accessibility);
    gtk::XTestKeyPoster keys;
    gtk::X11Workspace workspace(ownId);
    gtk::GtkFloatingPanels realPanels;
    TimedPanels panels(realPanels);
    const long self = getpid();
    // Both sessions share the queue, clipboard guard, keys, workspace and timed panels; only the
    // accessibility interface differs, so any gap between the two modes comes from the focus
    // notices.
    EHRPaster withFocus(PasteServices{queue, guard, application, dialogs, accessibility, keys, workspace, panels, self});
    EHRPaster pollAlone(PasteServices{queue, guard, application, dialogs, pollOnly, keys, workspace, panels, self});

    if (!accessibility.trusted()) {
        std::fprintf(stderr, "focus_to_fire: assistive technologies are off or XTest is missing\n");
        return 1;
    }
    TargetProgram target;
    if (!target.ready()) {
        std::fprintf(stderr, "focus_to_fire: the target program did not start\n");
        return 1;
    }
    auto* own = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(own), "Bench");
    gtk_window_set_default_size(GTK_WINDOW(own), 300, 200);
    gtk_window_move(GTK_WINDOW(own), 1500, 700);
    gtk_widget_show_all(own);
    // The X window id as a decimal string, the form xdotool's windowactivate takes.
    const auto ownWindow = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(own)));
    // As the application does when it stops being active; the baseline
    // keeps to its poll.
    EHRPaster* armed = nullptr;
    // Only the focus-events paster is armed, so only it checks its target at once when the bench
    // window loses activity; the baseline paster waits for its poll. The unary plus turns the
    // capture-less lambda into a plain function pointer for G_CALLBACK, and data points at the
    // variable armed itself, so the loop can re-arm without reconnecting.
    g_signal_connect(own, "notify::is-active", G_CALLBACK(+[](GtkWindow* window, GParamSpec*, gpointer data) {
                         auto* paster = *static_cast<EHRPaster**>(data);
                         if (paster && !gtk_window_is_active(window))
                             paster->checkTarget();
                     }),
                     &armed);

    // A fixed seed, so every run of the bench draws the same sequence of waits.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> phase(0.3, 0.5);
    std::vector<double> samples[2];
    int failed = 0;
    // Modes alternate: even passes use focus events, odd passes use the poll alone, so drift over
    // the run falls on both alike. i / 2 % 2 picks the field per pair: passes 0 and 1 click field
    // 0, passes 2 and 3 field 1.
    for (int i = 0; i < 2 * runs; ++i) {
        const int mode = i % 2;
        EHRPaster& paster = mode == 0 ? withFocus : pollAlone;
        armed = mode == 0 ? &paster : nullptr;
        bool completed = false;
        paster.onComplete = [&](bool, const std::string&) { completed = true; };
        xdotool({"windowactivate", "--sync", ownWindow});
        spinUntil([&] { return application.isActive(); });
        paster.start({"bench " + std::to_string(i)}, false);
        // Clicks land anywhere within the poll's period.
        spinFor(phase(random));
        panels.hiddenAt = 0;
        // Entry and text view in turn, so each click moves the focus.
        const double clicked = clickAt(target.field(i / 2 % 2 == 0 ? 0 : 1));
        // A run counts only when the HUD came down and onComplete ran; otherwise the session is
        // stopped so the next pass starts fresh.
        if (!spinUntil([&] { return panels.hiddenAt > 0 && completed; }, 15)) {
            ++failed;
            paster.stop();
            continue;
        }
        // Seconds to milliseconds: hidden at 12.480 and clicked at 12.350 gives 130 ms.
        samples[mode].push_back((panels.hiddenAt - clicked) * 1000);
    }
    // The handler does nothing once armed is null, so destroying the window cannot start a check.
    armed = nullptr;
    gtk_widget_destroy(own);
    if (samples[0].empty() || samples[1].empty()) {
        std::fprintf(stderr, "focus_to_fire: no paste fired\n");
        return 1;
    }
    const auto focus = figures(samples[0]);
    const auto poll = figures(samples[1]);
    std::printf("click to fire, %zu + %zu runs (%d did not fire)\n", samples[0].size(), samples[1].size(), failed);
    std::printf("  focus events + poll: median %6.1f ms  p95 %6.1f ms\n", focus.median, focus.p95);
    std::printf("  poll alone:          median %6.1f ms  p95 %6.1f ms\n", poll.median, poll.p95);
    // A ratio below 1 means the focus events fired sooner than the poll alone.
    std::printf("  ratio (focus / poll): median %.2f  p95 %.2f\n", focus.median / poll.median, focus.p95 / poll.p95);
    // A single run that did not fire makes the exit status 1, even though the figures are printed.
    return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace quendle::desktop

int main(int argc, char** argv)
{
    // gtk_init_check returns false instead of aborting when no display can be opened.
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display: run this inside tests/desktop/private-desktop.sh\n");
        return 1;
    }
    // The default is 30 runs; a non-numeric or non-positive argument reads as 0 or less and is
    // raised to 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    return quendle::desktop::measure(runs);
}
