// The X clipboard backend against a real X server and a real xclip, in the
// private desktop. Also serves as the binary that the keeper is started from.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "clipboard/clipboard_guard.h"
#include "desktop_support.h"
#include "clipboard/clipboard_self_test.h"
#include "platform/gtk/clipboard_keeper.h"
#include "platform/gtk/glib_main_queue.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_pasteboard.h"

namespace quendle::gtk {
namespace {

// Deleter that lets std::unique_ptr release a GBytes reference.
struct GBytesUnref {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

// When this binary is started with this switch and one text argument, main runs restoreAndExit
// instead of the tests; the keeper test starts it that way.
constexpr std::string_view restoreAndExitSwitch = "--restore-and-exit";
using desktop::spinUntil;

// Lets every event that the X server has made so far for our own requests
// arrive and be handled.
void settle()
{
    // The sync is a round trip to the X server, so every event caused by earlier requests is
    // already queued; the non-blocking iterations then handle events until none is pending.
    gdk_display_sync(gdk_display_get_default());
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

GObjectPtr<GSubprocess> start(const std::vector<std::string>& argv, GSubprocessFlags flags)
{
    // The strings in argv outlive the call, so their c_str pointers stay valid; GIO needs the list
    // to end with a null pointer.
    std::vector<const gchar*> args;
    for (const auto& arg : argv)
        args.push_back(arg.c_str());
    args.push_back(nullptr);
    GError* raw = nullptr;
    auto process = adopt(g_subprocess_newv(args.data(), flags, &raw));
    const GErrorPtr error(raw);
    // On failure, a non-fatal failure is recorded with GIO's message and an empty pointer is
    // returned, which callers check.
    EXPECT_TRUE(process) << argv[0] << ": " << (error ? error->message : "");
    return process;
}

struct Finished {
    int status = -1;
    std::string output;
};

// Runs a command to its end while our main loop keeps serving the clipboard,
// which the command may well be asking us for.
Finished run(const std::vector<std::string>& argv, const std::optional<std::string>& input = std::nullopt)
{
    // Standard output is always piped so it can be captured; standard input is piped only when
    // there is input to send.
    const auto flags = static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE
        | (input ? G_SUBPROCESS_FLAGS_STDIN_PIPE : G_SUBPROCESS_FLAGS_NONE));
    auto process = start(argv, flags);
    Finished finished;
    if (!process)
        return finished;
    struct Wait {
        bool done = false;
        GBytes* output = nullptr;
    } wait;
    const GBytesPtr stdinBytes(input ? g_bytes_new(input->data(), input->size()) : nullptr);
    // communicate writes the input, collects all of standard output and waits for the process to
    // end; its errors are ignored, which leaves the output null.
    g_subprocess_communicate_async(process.get(), stdinBytes.get(), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* w = static_cast<Wait*>(data);
            g_subprocess_communicate_finish(G_SUBPROCESS(source), result, &w->output, nullptr, nullptr);
            w->done = true;
        },
        &wait);
    EXPECT_TRUE(spinUntil([&] { return wait.done; })) << argv[0] << " did not finish";
    const GBytesPtr output(wait.output);
    if (output) {
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(output.get(), &size));
        // For empty output, g_bytes_get_data may return null, so an empty string with size 0 is
        // assigned instead.
        finished.output.assign(data ? data : "", size);
    }
    // status stays -1 when the process did not finish in time or did not exit normally.
    if (wait.done && g_subprocess_get_if_exited(process.get()))
        finished.status = g_subprocess_get_exit_status(process.get());
    return finished;
}

// Reads the clipboard as another X client would. With "TARGETS", xclip prints the offered targets
// one per line, which the tests search for.
std::string clipboardSeenByXclip(const std::string& target = "UTF8_STRING")
{
    return run({"xclip", "-o", "-selection", "clipboard", "-t", target}).output;
}

// Another application, xclip, holding the clipboard in the foreground until
// the test ends it.
class OtherApplication {
public:
    // With -quiet, xclip stays in the foreground and keeps serving the text. It takes the
    // clipboard once it has read all of its input, which closing the pipe ends.
    explicit OtherApplication(const std::string& text)
        : process_(start({"xclip", "-quiet", "-i", "-selection", "clipboard"},
              static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_SILENCE
                  | G_SUBPROCESS_FLAGS_STDERR_SILENCE)))
    {
        GOutputStream* input = g_subprocess_get_stdin_pipe(process_.get());
        g_output_stream_write_all(input, text.data(), text.size(), nullptr, nullptr, nullptr);
        g_output_stream_close(input, nullptr, nullptr);
    }
    ~OtherApplication() { quit(); }

    // SIGTERM followed by a wait reaps the process; after the reset, later calls, including the
    // one in the destructor, do nothing.
    void quit()
    {
        if (!process_)
            return;
        g_subprocess_send_signal(process_.get(), SIGTERM);
        g_subprocess_wait(process_.get(), nullptr, nullptr);
        process_.reset();
    }

private:
    GObjectPtr<GSubprocess> process_;
};

// The keepers started from this binary that are still running.
std::vector<int> runningKeepers()
{
    namespace fs = std::filesystem;
    // Scans the numeric entries of /proc for processes running this same executable whose second
    // argument is the keeper switch. Zombies (state Z) are not counted, since they have ended, and
    // entries that cannot be read are skipped.
    const auto self = fs::read_symlink("/proc/self/exe");
    std::vector<int> keepers;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code error;
        // Reading the link fails for processes of other users or ones that have ended; the error
        // code keeps that from throwing.
        if (fs::read_symlink(entry.path() / "exe", error) != self || error)
            continue;
        std::ifstream cmdline(entry.path() / "cmdline");
        std::string arg0, arg1;
        // cmdline separates the arguments with NUL bytes, so the second read yields the first
        // argument after the program name.
        std::getline(cmdline, arg0, '\0');
        std::getline(cmdline, arg1, '\0');
        std::ifstream stat(entry.path() / "stat");
        std::string pid, comm, state;
        stat >> pid >> comm >> state;
        if (arg1 == clipboardKeeperSwitch && state != "Z")
            keepers.push_back(std::stoi(name));
    }
    return keepers;
}

class GtkPasteboardTest : public ::testing::Test {
protected:
    GtkPasteboard pasteboard;
    int ownerChanges = 0;
    gulong handler = 0;

    void SetUp() override
    {
        // The unary plus turns the captureless lambda into a plain function pointer, which
        // G_CALLBACK needs.
        handler = g_signal_connect(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "owner-change",
            G_CALLBACK(+[](GtkClipboard*, GdkEvent*, gpointer count) { ++*static_cast<int*>(count); }),
            &ownerChanges);
    }
    // Disconnected so that the handler cannot write to ownerChanges once the fixture is gone.
    void TearDown() override { g_signal_handler_disconnect(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), handler); }

    // Waits until `count` more owner-change events have been handled.
    void expectEvents(int count)
    {
        // The target count is taken before waiting; settle afterwards lets every handler queued
        // behind those events run before the caller checks.
        const int target = ownerChanges + count;
        EXPECT_TRUE(spinUntil([&] { return ownerChanges >= target; })) << "owner-change events missing";
        settle();
    }
};

// changeCount rises at the moment of each own setText or clear; the owner-change events that
// follow must not raise it again. Tracing it: setText gives start + 1, and clear, setText, clear
// add three to reach start + 4.
TEST_F(GtkPasteboardTest, OwnSetsAndClearsCountOnceEachAndTheirLaterEventsNotAgain)
{
    const long start = pasteboard.changeCount();
    pasteboard.setText("first note");
    EXPECT_EQ(pasteboard.changeCount(), start + 1);
    expectEvents(1);
    EXPECT_EQ(pasteboard.changeCount(), start + 1);

    // A write as the guard makes it, clear then set, and a lone clear, with
    // the events of all three handled only afterwards.
    pasteboard.clear();
    pasteboard.setText("second note");
    pasteboard.clear();
    EXPECT_EQ(pasteboard.changeCount(), start + 4);
    expectEvents(3);
    EXPECT_EQ(pasteboard.changeCount(), start + 4);
    EXPECT_EQ(pasteboard.text(), std::nullopt);

    // Clearing what we do not hold changes nothing.
    pasteboard.clear();
    settle();
    EXPECT_EQ(pasteboard.changeCount(), start + 4);
}

// xclip taking the clipboard adds one, its exit leaving the clipboard without an owner adds
// another, and a GTK copy in this process that does not go through the pasteboard adds a third:
// before + 3.
TEST_F(GtkPasteboardTest, OthersTakingTheClipboardAndLeavingItCountOnceEach)
{
    pasteboard.setText("note");
    expectEvents(1);
    const long before = pasteboard.changeCount();
    {
        OtherApplication xclip("the user copied something else");
        EXPECT_TRUE(spinUntil([&] { return pasteboard.changeCount() == before + 1; }));
        // Settling and then checking for exactly before + 1 catches a second increment made for
        // the same change.
        settle();
        EXPECT_EQ(pasteboard.changeCount(), before + 1);
        EXPECT_EQ(pasteboard.text(), "the user copied something else");
        // Ending xclip inside the scope makes the destructor's later quit do nothing.
        xclip.quit();
    }
    // Its owner gone, the clipboard is empty: another change.
    EXPECT_TRUE(spinUntil([&] { return pasteboard.changeCount() == before + 2; }));
    EXPECT_EQ(pasteboard.text(), std::nullopt);

    // A copy made elsewhere in this process, as the web view's own Copy
    // makes it, is someone else's change too.
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "copied in the page", -1);
    expectEvents(1);
    EXPECT_EQ(pasteboard.changeCount(), before + 3);
}

// Each text must come back byte for byte both in this process and through xclip; the cases include
// CRLF, a tab, a trailing newline and a lone space, none of which may be altered or trimmed.
TEST_F(GtkPasteboardTest, TextReadsBackExactlyHereAndInAnotherApplication)
{
    const std::string texts[] = {
        "plain ASCII",
        "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 cafe\xCC\x81",
        "line one\nline two\r\n\tindented \xE2\x80\xA8 after a line separator\n",
        " ",
    };
    for (const auto& text : texts) {
        pasteboard.setText(text);
        EXPECT_EQ(pasteboard.text(), text);
        EXPECT_EQ(clipboardSeenByXclip(), text);
    }
}

// Text set with setText is offered with an extra hint target beside UTF8_STRING. Each name is
// searched for with its newline, so a longer target name that merely starts with it does not
// match.
TEST_F(GtkPasteboardTest, NoteTextCarriesThePasswordManagerHint)
{
    pasteboard.setText("note");
    const std::string targets = clipboardSeenByXclip("TARGETS");
    EXPECT_NE(targets.find("x-kde-passwordManagerHint\n"), std::string::npos) << targets;
    EXPECT_NE(targets.find("UTF8_STRING\n"), std::string::npos) << targets;
    EXPECT_EQ(clipboardSeenByXclip("x-kde-passwordManagerHint"), "secret");
}

// A child started from this binary restores the text and exits by itself with status 0. The text
// must stay readable through exactly one keeper process, must not carry the hint target, and the
// keeper must exit once another client takes the clipboard.
TEST(ClipboardKeeper, ServesTheRestoredTextAfterUsUntilAnotherApplicationTakesIt)
{
    ASSERT_TRUE(runningKeepers().empty());
    const std::string text = "the user's own text, \xC3\xBC\xE2\x82\xAC";
    const auto exe = std::filesystem::read_symlink("/proc/self/exe").string();
    // run keeps this process's main loop going while it waits for the child to exit.
    const Finished restorer = run({exe, std::string(restoreAndExitSwitch), text});
    ASSERT_EQ(restorer.status, 0) << "the restoring process did not end by itself";

    EXPECT_EQ(clipboardSeenByXclip(), text);
    const std::string targets = clipboardSeenByXclip("TARGETS");
    EXPECT_EQ(targets.find("x-kde-passwordManagerHint"), std::string::npos) << "the user's text is no secret";
    const auto keepers = runningKeepers();
    ASSERT_EQ(keepers.size(), 1u);

    OtherApplication xclip("copied after the restore");
    EXPECT_TRUE(spinUntil([&] { return runningKeepers().empty(); })) << "the keeper did not end";
    EXPECT_EQ(clipboardSeenByXclip(), "copied after the restore");
}

TEST(ClipboardSelfTestOnX, PassesAndLeavesTheUsersTextOnTheClipboard)
{
    GlibMainQueue queue;
    GtkPasteboard pasteboard;
    ClipboardGuard guard(pasteboard, queue);
    std::optional<std::pair<std::string, bool>> result;
    {
        OtherApplication xclip("copied before the test");
        // The self-test must begin from a clipboard that holds the user's own text, which xclip
        // owns.
        ASSERT_TRUE(spinUntil([&] { return pasteboard.text() == "copied before the test"; }));
        runClipboardSelfTest(guard, queue, [&](const std::string& report, bool passed) {
            result.emplace(report, passed);
        });
        // Waiting inside the scope keeps xclip alive for the whole self-test.
        ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    }
    EXPECT_EQ(result->first,
        "QUENDLE CLIPBOARD SELF-TEST\n"
        "PASS copy verified\n"
        "PASS clear scheduled\n"
        "PASS cleared after 1 s while it still held Quendle text\n"
        "PASS NOT cleared after the user copied something else\n"
        "PASS Off: no clear scheduled\n"
        "PASS quit path clears when still ours\n"
        "PASS");
    EXPECT_TRUE(result->second);
    // The xclip that held the text is gone; the keeper serves it now.
    EXPECT_EQ(clipboardSeenByXclip(), "copied before the test");
    // Another client takes the clipboard, so the keeper ends and does not outlive the test.
    OtherApplication after("copied after the test");
    EXPECT_TRUE(spinUntil([&] { return runningKeepers().empty(); }));
}

// Restores `text` as the user's own, as the self-test does, and ends.
int restoreAndExit(const char* text)
{
    // The note is set and then cleared before the restore, as in the self-test's path. The result
    // is 0 only if restoreUserText reports completion before spinUntil gives up, and 1 otherwise.
    GtkPasteboard pasteboard;
    pasteboard.setText("note text");
    pasteboard.clear();
    bool done = false;
    pasteboard.restoreUserText(text, [&] { done = true; });
    return spinUntil([&] { return done; }) ? 0 : 1;
}

}  // namespace
}  // namespace quendle::gtk

int main(int argc, char** argv)
{
    using namespace quendle::gtk;
    // The keeper switch is checked before GTK is initialised and sees the arguments unchanged.
    if (argc == 2 && argv[1] == clipboardKeeperSwitch)
        return runClipboardKeeper();
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display: run this inside tests/desktop/private-desktop.sh\n");
        return 1;
    }
    // This check comes after gtk_init_check because the restore needs the display; argc then
    // counts only the arguments that GTK left in place.
    if (argc == 3 && argv[1] == restoreAndExitSwitch)
        return restoreAndExit(argv[2]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
