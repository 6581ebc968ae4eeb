/*
 * Helpers for desktop tests that turn GLib's default main context by hand. spinUntil iterates it
 * until a predicate holds or a deadline passes, and run, xdotool and every TargetProgram wait rest
 * on it, so the process keeps serving events while it waits. TargetProgram spawns the target,
 * queues each JSON line it prints through a chain of asynchronous reads, and writes commands to
 * its standard input. ready must come first: it sets the window and the field centres that moveTo,
 * clickField and field use.
 */
#include "desktop_support.h"

#include <csignal>
#include <cstdlib>

#include <gdk/gdkx.h>
#include <glib.h>
#include <X11/Xatom.h>

#include "platform/gtk/x11_properties.h"

namespace quendle::desktop {

using gtk::adopt;
using gtk::GErrorPtr;
using gtk::GObjectPtr;

bool spinUntil(const std::function<bool()>& done, double seconds)
{
    // The deadline is on the monotonic clock in microseconds, so 10 seconds gives 10,000,000.
    const gint64 end = g_get_monotonic_time() + static_cast<gint64>(seconds * 1e6);
    // Wakes the loop now and then, so that the deadline is seen without events.
    const guint ticker = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    // Checked before any iteration, so a condition that already holds returns at once.
    bool held = done();
    while (!held && g_get_monotonic_time() < end) {
        // This iteration blocks until a source fires. The 20 ms ticker bounds the wait, so the
        // deadline is overshot by about one tick plus any handler's run time.
        g_main_context_iteration(nullptr, TRUE);
        held = done();
    }
    g_source_remove(ticker);
    return held;
}

void spinFor(double seconds)
{
    // The predicate never holds, so this always spends the full time.
    spinUntil([] { return false; }, seconds);
}

std::string run(const std::vector<std::string>& argv)
{
    std::vector<const gchar*> args;
    for (const auto& arg : argv)
        args.push_back(arg.c_str());
    // g_subprocess_newv needs a NULL-terminated array. The pointers stay valid because argv
    // outlives args.
    args.push_back(nullptr);
    GError* raw = nullptr;
    auto process = adopt(g_subprocess_newv(args.data(),
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE), &raw));
    const GErrorPtr error(raw);
    // A failed spawn returns an empty string, the same as a command that printed nothing.
    if (!process)
        return {};
    // The state lives on this stack frame, and the callback writes to it through the data pointer.
    struct Wait {
        bool done = false;
        gchar* output = nullptr;
    } wait;
    g_subprocess_communicate_utf8_async(process.get(), nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* w = static_cast<Wait*>(data);
            g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &w->output, nullptr, nullptr);
            w->done = true;
        },
        &wait);
    // The answer lands in this frame, so the command is ended rather than
    // left behind when it takes too long.
    if (!spinUntil([&] { return wait.done; }, 30))
        g_subprocess_force_exit(process.get());
    // Even after a forced exit the callback still has to run before wait leaves scope, so this
    // loop has no deadline.
    while (!wait.done)
        g_main_context_iteration(nullptr, TRUE);
    return gtk::takeString(wait.output);
}

std::string xdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run(argv);
}

// Without --sync: that waits for the pointer to move, forever when it is
// there already. The click still comes after the move.
void click(Point point)
{
    xdotool({"mousemove", std::to_string(point.x), std::to_string(point.y), "click", "1"});
}

unsigned long activeWindow()
{
    // 0 when no active window is known.
    return gtk::activeWindow().value_or(0);
}

std::vector<unsigned long> stackingOrder()
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    std::vector<unsigned long> windows;
    // The length is counted in 32-bit items, so at most 4096 windows are read. The format check
    // guards the cast below.
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False),
                           0, 4096, False, XA_WINDOW, &type, &format, &items, &after, &raw) == Success
        && raw && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto* ids = reinterpret_cast<const unsigned long*>(raw);
        windows.assign(ids, ids + items);
    }
    if (raw)
        XFree(raw);
    return windows;
}

TargetProgram::TargetProgram(std::string title, std::vector<std::string> environment)
{
    auto launcher = adopt(g_subprocess_launcher_new(
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE)));
    for (const auto& entry : environment) {
        // For example, "GDK_SCALE=2" sets GDK_SCALE to "2", replacing any value we have.
        const auto equals = entry.find('=');
        g_subprocess_launcher_setenv(launcher.get(), entry.substr(0, equals).c_str(),
                                     entry.substr(equals + 1).c_str(), TRUE);
    }
    GError* raw = nullptr;
    // The title becomes the target's first argument, and its program name is left at the target's
    // default.
    process_ = adopt(g_subprocess_launcher_spawn(launcher.get(), &raw, QUENDLE_EHR_TARGET, title.c_str(), nullptr));
    const GErrorPtr error(raw);
    // On a failed spawn process_ stays null, so ready returns false and the destructor does
    // nothing.
    if (!process_)
        return;
    // The identifier of a running subprocess is its pid in decimal.
    pid_ = std::strtol(g_subprocess_get_identifier(process_.get()), nullptr, 10);
    output_ = adopt(g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_.get())));
    reading_ = adopt(g_cancellable_new());
    // Starts the read chain; each completed line queues the next read.
    readNext();
}

TargetProgram::~TargetProgram()
{
    if (!process_)
        return;
    // The pending read still completes later, cancelled, and must not
    // touch this object then.
    g_cancellable_cancel(reading_.get());
    g_subprocess_send_signal(process_.get(), SIGTERM);
    // Blocks until the child has ended.
    g_subprocess_wait(process_.get(), nullptr, nullptr);
}

void TargetProgram::readNext()
{
    g_data_input_stream_read_line_async(output_.get(), G_PRIORITY_DEFAULT, reading_.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            gsize length = 0;
            GError* raw = nullptr;
            gchar* line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, &length, &raw);
            const GErrorPtr error(raw);
            // End of stream, error and cancellation all return null here. The chain stops without
            // touching data, which the destructor relies on.
            if (!line)
                return;
            auto* self = static_cast<TargetProgram*>(data);
            // Parsing without exceptions turns a malformed line into a discarded value, which
            // nextLine's is_object test never returns.
            self->lines_.push_back(nlohmann::json::parse(gtk::takeString(line), nullptr, false));
            self->readNext();
        },
        this);
}

std::optional<nlohmann::json> TargetProgram::nextLine(const std::string& key)
{
    std::optional<nlohmann::json> found;
    spinUntil([&] {
        // The earliest queued line that has the key wins. Other lines stay queued for later calls,
        // and after 30 seconds the result is empty.
        for (auto it = lines_.begin(); it != lines_.end(); ++it) {
            if (it->is_object() && it->contains(key)) {
                found = *it;
                // Returning right after erase keeps the invalidated iterator from being used.
                lines_.erase(it);
                return true;
            }
        }
        return false;
    }, 30);
    return found;
}

void TargetProgram::send(const std::string& command)
{
    // The target reads one command a line and strips the line end.
    const auto line = command + "\n";
    g_output_stream_write_all(g_subprocess_get_stdin_pipe(process_.get()), line.data(), line.size(), nullptr, nullptr,
                              nullptr);
}

bool TargetProgram::ready()
{
    if (!process_)
        return false;
    const auto line = nextLine("ready");
    if (!line)
        return false;
    window_ = (*line)["window"].get<unsigned long>();
    // --sync waits until the window is really active, so the positions asked for next are taken
    // after activation.
    xdotool({"windowactivate", "--sync", std::to_string(window_)});
    return learnWhere();
}

// The window manager may have moved the window since it was shown.
bool TargetProgram::learnWhere()
{
    send("where");
    const auto where = nextLine("where");
    if (!where)
        return false;
    // Cleared so that a second answer replaces the centres rather than adding to them.
    fields_.clear();
    for (const auto& centre : (*where)["fields"])
        fields_.push_back({centre[0].get<int>(), centre[1].get<int>()});
    // Three centres are expected: entry, text view and web page.
    return fields_.size() == 3;
}

bool TargetProgram::moveTo(int x, int y)
{
    xdotool({"windowmove", "--sync", std::to_string(window_), std::to_string(x), std::to_string(y)});
    // Gives the move time to settle before asking where the fields are.
    spinFor(0.2);
    return learnWhere();
}

bool TargetProgram::clickField(int index)
{
    // field uses at(), so an index outside 0 to 2 throws before any click.
    click(field(index));
    // Waits up to the default patience of 10 seconds.
    return spinUntil([&] { return activeWindow() == window_; });
}

nlohmann::json TargetProgram::dump()
{
    send("dump");
    // An empty JSON value when no answer came within 30 seconds.
    return nextLine("entry").value_or(nlohmann::json());
}

}  // namespace quendle::desktop
