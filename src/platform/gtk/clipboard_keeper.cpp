#include "platform/gtk/clipboard_keeper.h"

#include <cerrno>
#include <csignal>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "platform/gtk/clipboard_targets.h"
#include "platform/gtk/gobject_ptr.h"

namespace quendle::gtk {

namespace {

constexpr char readySignal = '1';
// A keeper that has not taken the clipboard by then is not going to.
constexpr guint readyTimeoutSeconds = 10;

struct MainLoopUnref {
    void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};

struct Keeper {
    std::string text;
    ClipboardTargets targets{ClipboardTargets::Kind::userText};
    std::unique_ptr<GMainLoop, MainLoopUnref> loop{g_main_loop_new(nullptr, FALSE)};
    bool lost = false;
};

bool readAll(int fd, std::string& out)
{
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count == 0)
            return true;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(count));
    }
}

void keeperProvide(GtkClipboard*, GtkSelectionData* data, guint info, gpointer keeper)
{
    provideClipboardText(data, info, static_cast<Keeper*>(keeper)->text);
}

void keeperLost(GtkClipboard*, gpointer data)
{
    auto* keeper = static_cast<Keeper*>(data);
    keeper->lost = true;
    g_main_loop_quit(keeper->loop.get());
}

// The starting side: one handover is shared by its pending callbacks, each
// holding it through a heap copy of this pointer.
struct Handover;
using HandoverRef = std::shared_ptr<Handover>;

struct Handover {
    std::string text;
    std::function<void()> done;
    GObjectPtr<GSubprocess> process;
    GObjectPtr<GCancellable> cancellable = adopt(g_cancellable_new());
    char answer = 0;
    guint timeout = 0;

    void finish()
    {
        if (!done)
            return;
        auto callback = std::exchange(done, nullptr);
        g_cancellable_cancel(cancellable.get());
        if (timeout != 0)
            g_source_remove(std::exchange(timeout, 0u));
        callback();
    }
};

gpointer hold(const HandoverRef& handover)
{
    return new HandoverRef(handover);
}

HandoverRef take(gpointer data)
{
    const std::unique_ptr<HandoverRef> box(static_cast<HandoverRef*>(data));
    return *box;
}

void written(GObject* stream, GAsyncResult* result, gpointer data)
{
    const auto handover = take(data);
    GError* raw = nullptr;
    g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, &raw);
    const GErrorPtr error(raw);
    // The end of its input tells the keeper that it has the whole text.
    g_output_stream_close(G_OUTPUT_STREAM(stream), nullptr, nullptr);
    if (error)
        handover->finish();
}

void answered(GObject* stream, GAsyncResult* result, gpointer data)
{
    const auto handover = take(data);
    GError* raw = nullptr;
    g_input_stream_read_finish(G_INPUT_STREAM(stream), result, &raw);
    const GErrorPtr error(raw);
    // Its byte says it owns the clipboard; the end of its output or an error
    // says it never will. Either way there is nothing more to wait for.
    handover->finish();
}

gboolean timedOut(gpointer data)
{
    const auto& handover = *static_cast<HandoverRef*>(data);
    handover->timeout = 0;
    handover->finish();
    return G_SOURCE_REMOVE;
}

void release(gpointer data)
{
    delete static_cast<HandoverRef*>(data);
}

}  // namespace

int runClipboardKeeper()
{
    // A session of its own, so that the terminal or test runner that started
    // the self-test does not take the keeper down with it.
    setsid();
    Keeper keeper;
    if (!readAll(STDIN_FILENO, keeper.text))
        return 1;
    // The keeper shows nothing, so it has nothing to offer assistive technologies.
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    if (!gtk_init_check(nullptr, nullptr))
        return 1;
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (!gtk_clipboard_set_with_data(clipboard, keeper.targets.entries(), keeper.targets.count(),
            keeperProvide, keeperLost, &keeper))
        return 1;
    // Tell the starter, then let go of its pipe: whoever waits for the
    // starter's output to end must not wait for us.
    if (write(STDOUT_FILENO, &readySignal, 1) != 1)
        return 1;
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere >= 0) {
        dup2(nowhere, STDOUT_FILENO);
        close(nowhere);
    }
    if (!keeper.lost)
        g_main_loop_run(keeper.loop.get());
    return 0;
}

void handToClipboardKeeper(std::string utf8, std::function<void()> done)
{
    // A keeper that ends before reading its input must give us a write
    // error, not end this process.
    std::signal(SIGPIPE, SIG_IGN);
    auto handover = std::make_shared<Handover>();
    handover->text = std::move(utf8);
    handover->done = std::move(done);

    // A fresh start of this binary, never a fork of a process that has a
    // display connection and threads. Its standard error goes nowhere, since
    // it outlives us and must not hold open a pipe that someone reads to end.
    const std::string keeperSwitch(clipboardKeeperSwitch);
    const gchar* argv[] = {"/proc/self/exe", keeperSwitch.c_str(), nullptr};
    GError* raw = nullptr;
    handover->process = adopt(g_subprocess_newv(argv,
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE
            | G_SUBPROCESS_FLAGS_STDERR_SILENCE),
        &raw));
    const GErrorPtr error(raw);
    if (!handover->process) {
        handover->finish();
        return;
    }

    GSubprocess* process = handover->process.get();
    g_output_stream_write_all_async(g_subprocess_get_stdin_pipe(process), handover->text.data(),
        handover->text.size(), G_PRIORITY_DEFAULT, handover->cancellable.get(), written, hold(handover));
    g_input_stream_read_async(g_subprocess_get_stdout_pipe(process), &handover->answer, 1, G_PRIORITY_DEFAULT,
        handover->cancellable.get(), answered, hold(handover));
    handover->timeout = g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, readyTimeoutSeconds, timedOut,
        hold(handover), release);
}

}  // namespace quendle::gtk
