// The backend of Send to EHR against a real other application in the private
// desktop: XTest keystrokes, the accessibility interface, the floating panel
// and the application's active state.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <gtk/gtk.h>

#include "desktop_support.h"
#include "platform/application.h"
#include "platform/gtk/atspi_accessibility.h"
#include "platform/gtk/gtk_application.h"
#include "platform/gtk/gtk_floating_panels.h"
#include "platform/gtk/xtest_key_poster.h"

namespace quendle::desktop {
namespace {

using gtk::AtspiAccessibility;
using gtk::GtkFloatingPanels;
using gtk::XTestKeyPoster;

// Indices that clickField takes; Tab moves through the fields in this order, entry to text view to
// web text area, as the first test relies on.
constexpr int entry = 0;
constexpr int textView = 1;
constexpr int webTextArea = 2;

// Makes this test process the owner of the CLIPBOARD selection, so it serves the text when the
// target pastes; passing the size uses every byte of the string rather than stopping at a
// terminator.
void setClipboard(const std::string& text)
{
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), static_cast<gint>(text.size()));
}

// Waits until the target's fields hold exactly these texts; the last dump
// when they never did, for the failure message.
nlohmann::json fieldsBecome(TargetProgram& target, const std::string& first, const std::string& second,
                            const std::string& third)
{
    // Each poll dumps the target again. The result of spinUntil is not checked here, so on a
    // timeout the caller's assertion on the returned dump reports the mismatch along with the
    // whole dump.
    nlohmann::json seen;
    spinUntil([&] {
        seen = target.dump();
        return seen.value("entry", "") == first && seen.value("text", "") == second && seen["web"] == third;
    });
    return seen;
}

// Sets IsEnabled on the accessibility bus's status interface with the gdbus tool; the trust test
// turns it off and must turn it back on for the tests that follow.
void setAssistiveTechnologies(bool on)
{
    run({"gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus", "--method",
         "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled", on ? "<true>" : "<false>"});
}

// Drives the target with synthetic keystrokes only: a first Ctrl+V with no select-all fills the
// empty entry, then each field gets Ctrl+A and Ctrl+V, which must replace its text, and Tab moves
// to the next field.
TEST(XTestKeyPoster, SelectsAllPastesAndTabsThroughTheThreeKindsOfFieldOfAnotherApplication)
{
    TargetProgram target;
    ASSERT_TRUE(target.ready());
    XTestKeyPoster keys;
    ASSERT_TRUE(keys.available());
    // XTest keystrokes go to the window with the keyboard focus, so this click decides where they
    // land.
    ASSERT_TRUE(target.clickField(entry));

    // Seeds the entry so that the select-all step below has text to replace; a paste that appended
    // would leave this text in front and the next match would fail.
    setClipboard("words that were there");
    keys.postKey(Key::v, true);
    auto seen = fieldsBecome(target, "words that were there", "", "");
    ASSERT_EQ(seen["entry"], "words that were there") << seen.dump();

    // Select all, then paste: the field holds the new text alone.
    const std::string sections[] = {"Subjective: sleeps badly, \u00e9motions \U0001F600", "line one\nline two\n",
                                    "Plan: review in 2 weeks\nsecond line"};
    // Only the first section, which has no newline, goes to the entry; the sections with newlines
    // go to the text view and the web text area.
    setClipboard(sections[0]);
    keys.postKey(Key::a, true);
    keys.postKey(Key::v, true);
    seen = fieldsBecome(target, sections[0], "", "");
    ASSERT_EQ(seen["entry"], sections[0]) << seen.dump();

    // As long as the paste engine waits after a next-field key and a
    // clipboard write.
    keys.postKey(Key::tab, false);
    // Without this wait, Ctrl+A could be handled before the Tab has moved the focus, and it would
    // then select the entry's text instead of the text view's.
    spinFor(0.32);
    setClipboard(sections[1]);
    keys.postKey(Key::a, true);
    keys.postKey(Key::v, true);
    // The entry must keep its text: a select-all or paste that reached the previous field would
    // change it, and the match would never succeed.
    seen = fieldsBecome(target, sections[0], sections[1], "");
    ASSERT_EQ(seen["text"], sections[1]) << seen.dump();

    keys.postKey(Key::tab, false);
    spinFor(0.32);
    setClipboard(sections[2]);
    keys.postKey(Key::a, true);
    keys.postKey(Key::v, true);
    seen = fieldsBecome(target, sections[0], sections[1], sections[2]);
    // EXPECT rather than ASSERT, so that the field check and the focus check are both reported.
    EXPECT_EQ(seen["web"], sections[2]) << seen.dump();
    // The keystrokes and clipboard writes must not have brought any other window to the front.
    EXPECT_EQ(activeWindow(), target.window());
}

// For each field, clicks it and waits until focusedElement reports the expected role and the focus
// listener has fired again. It then writes the value directly or, for the web field, pastes it,
// and reads it back through focusedValue.
TEST(AtspiAccessibility, FollowsTheFocusThroughAnotherApplicationsFieldsAndReadsAndWritesThem)
{
    TargetProgram target;
    ASSERT_TRUE(target.ready());
    AtspiAccessibility accessibility;
    XTestKeyPoster keys;
    // Each step requires this count to rise above its value from before the click, so an element
    // left over from the previous field does not satisfy the wait.
    int changes = 0;
    accessibility.onFocusChange([&] { ++changes; });

    // Expected role string and the text to write, which covers blank lines, quotes, a backslash
    // and characters outside ASCII.
    struct Case {
        int field;
        const char* role;
        std::string written;
    };
    // Each step moves the focus.
    const Case cases[] = {
        {textView, "AXTextArea", "Objective:\nfirst line\n\nthird line"},
        {webTextArea, "AXTextArea", "Plan:\nreview \U0001F600"},
        {entry, "AXTextField", "Subjective: \"quoted\" \\ back\u00e9"},
    };
    // The order text view, web area, entry makes every click move the focus to a different field,
    // and the final dump then shows each value in its own field.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role + std::string(" field ") + std::to_string(c.field));
        const int changesBefore = changes;
        ASSERT_TRUE(target.clickField(c.field));
        std::optional<FocusedElement> element;
        EXPECT_TRUE(spinUntil([&] {
            element = accessibility.focusedElement();
            return element && element->role == c.role && changes > changesBefore;
        })) << (element ? element->role : "nothing");
        ASSERT_TRUE(element);
        // A web page's fields live in a web process that the target started.
        EXPECT_EQ(element->processId, target.pid());

        if (c.field == webTextArea) {
            // The web engine offers no value writes: the keystroke route
            // serves its fields.
            EXPECT_FALSE(accessibility.setFocusedValue(c.written));
            // With no Ctrl+A first, the paste appends; the web field is still empty in this fresh
            // target, so the value read back is exactly the pasted text.
            setClipboard(c.written);
            keys.postKey(Key::v, true);
        } else {
            EXPECT_TRUE(accessibility.setFocusedValue(c.written));
        }
        // The value is read back through the accessibility interface rather than the dump, so
        // focusedValue is covered for every kind of field, the web one included.
        EXPECT_TRUE(spinUntil([&] { return accessibility.focusedValue() == c.written; }))
            << accessibility.focusedValue().value_or("(unreadable)");
    }
    // The target's own dump must agree, field by field, with what the accessibility route wrote
    // and read.
    const auto seen = target.dump();
    EXPECT_EQ(seen["text"], cases[0].written);
    EXPECT_EQ(seen["web"], cases[1].written);
    EXPECT_EQ(seen["entry"], cases[2].written);
}

// The focused element must belong to this test's own process. Once the focus is on a button, the
// role changes to AXPushButton and value writes are refused.
TEST(AtspiAccessibility, AnswersForItsOwnWindowsFromTheToolkitAndWritesIntoThem)
{
    AtspiAccessibility accessibility;
    auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    auto* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    auto* field = gtk_entry_new();
    auto* button = gtk_button_new_with_label("Button");
    gtk_container_add(GTK_CONTAINER(box), field);
    gtk_container_add(GTK_CONTAINER(box), button);
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_widget_show_all(window);
    gtk_window_present(GTK_WINDOW(window));
    // The --sync option makes xdotool wait until the window manager has activated the window; the
    // spin then waits until GTK has seen the activation too.
    xdotool({"windowactivate", "--sync",
             std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(window)))});
    ASSERT_TRUE(spinUntil([&] { return gtk_window_is_active(GTK_WINDOW(window)); }));

    // There is no wait between grab_focus and the query, so the answer has to come from this
    // process's own widget state.
    gtk_widget_grab_focus(field);
    auto element = accessibility.focusedElement();
    ASSERT_TRUE(element);
    EXPECT_EQ(element->role, "AXTextField");
    EXPECT_EQ(element->processId, getpid());
    EXPECT_TRUE(accessibility.setFocusedValue("into our own field"));
    // The check reads the widget through GTK directly, so the write is confirmed in the widget
    // itself and not just in the accessibility layer.
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(field)), "into our own field");
    EXPECT_EQ(accessibility.focusedValue(), "into our own field");

    gtk_widget_grab_focus(button);
    element = accessibility.focusedElement();
    ASSERT_TRUE(element);
    EXPECT_EQ(element->role, "AXPushButton");
    // A button takes no value, so the write must fail.
    EXPECT_FALSE(accessibility.setFocusedValue("nowhere"));
    // GTK toplevels are not freed when the test's locals go out of scope, so the window is
    // destroyed here.
    gtk_widget_destroy(window);
}

// The second target runs with NO_AT_BRIDGE=1, so its widgets are not exported over the
// accessibility bus. Once its entry has the focus, the first target's text view must no longer
// count as focused, and reads and writes must fail.
TEST(AtspiAccessibility, ForgetsAnotherApplicationsFieldOnceAWindowWithoutAccessibilityIsInFront)
{
    TargetProgram target;
    ASSERT_TRUE(target.ready());
    AtspiAccessibility accessibility;
    ASSERT_TRUE(target.clickField(textView));
    ASSERT_TRUE(spinUntil([&] { return accessibility.focusedElement().has_value(); }));

    TargetProgram silent("Silent Target", {"NO_AT_BRIDGE=1"});
    ASSERT_TRUE(silent.ready());
    ASSERT_TRUE(silent.clickField(entry));
    EXPECT_FALSE(accessibility.focusedElement());
    EXPECT_FALSE(accessibility.setFocusedValue("must not land"));
    EXPECT_FALSE(accessibility.focusedValue());
    // The refused write must not have reached the text view that had the focus before.
    EXPECT_EQ(target.dump()["text"], "");
}

// Expects the session to begin with IsEnabled on, and the answer to follow that property.
TEST(AtspiAccessibility, IsTrustedOnlyWhileAssistiveTechnologiesAreOnAndRequestingTrustTurnsThemOn)
{
    AtspiAccessibility accessibility;
    EXPECT_TRUE(accessibility.trusted());
    setAssistiveTechnologies(false);
    EXPECT_FALSE(accessibility.trusted());
    // Where the desktop has a settings program, requestTrust opens it instead of setting the
    // property. The property is therefore restored before GTEST_SKIP, which returns from the test
    // at once.
    const bool desktopHasSettings = g_find_program_in_path("gnome-control-center") != nullptr;
    if (desktopHasSettings) {
        setAssistiveTechnologies(true);
        GTEST_SKIP() << "this desktop opens its settings instead";
    }
    accessibility.requestTrust();
    EXPECT_TRUE(accessibility.trusted());
    // Leaves IsEnabled on for the later tests, whatever requestTrust did.
    setAssistiveTechnologies(true);
}

// x and y give the content's top-left corner in root-window coordinates; left, right, top and
// bottom are the frame extents, which stay zero when the window manager has not set any.
struct WindowFrame {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    long left = 0;
    long right = 0;
    long top = 0;
    long bottom = 0;
};

// The window's content on the screen, and the window manager's frame around it.
WindowFrame frameOf(unsigned long window)
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    WindowFrame frame;
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    Window child = None;
    // Translating the window's origin into the root window gives its screen position even after
    // the window manager has reparented it into a frame.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &frame.x, &frame.y, &child);
    frame.width = attributes.width;
    frame.height = attributes.height;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    // _NET_FRAME_EXTENTS holds four CARDINALs (left, right, top, bottom). Xlib returns 32-bit
    // format data as an array of long, hence the cast to long.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &items, &after, &raw) == Success
        && raw && items == 4) {
        const auto* extents = reinterpret_cast<const long*>(raw);
        frame.left = extents[0];
        frame.right = extents[1];
        frame.top = extents[2];
        frame.bottom = extents[3];
    }
    // Freed whenever Xlib returned data, even when the item count did not match and the extents
    // were ignored.
    if (raw)
        XFree(raw);
    return frame;
}

// The label and button rectangles are {x, y, width, height} inside the panel. For example, the
// button spans 430 to 524 and the label 16 to 524, which leaves a 16-pixel margin in the 540-pixel
// width. The panel's lower edge, frame included, is placed 160 pixels below the top of the work
// area.
FloatingPanelLayout hudLayout()
{
    FloatingPanelLayout layout;
    layout.title = "Quendle \u2192 Test EHR";
    layout.width = 540;
    layout.height = 128;
    layout.label = {16, 20, 508, 64};
    layout.buttonTitle = "Cancel";
    layout.button = {430, 90, 94, 28};
    layout.lowerEdgeBelowWorkAreaTop = 160;
    return layout;
}

TEST(GtkFloatingPanels, FloatsCentredAboveAnotherApplicationWithoutTakingTheFocusAndItsButtonWorksWithOneClick)
{
    TargetProgram target;
    ASSERT_TRUE(target.ready());
    ASSERT_TRUE(target.clickField(entry));
    // The other application's window lies under where the panel will be.
    ASSERT_TRUE(target.moveTo(700, 20));

    GtkFloatingPanels panels;
    int clicks = 0;
    const auto layout = hudLayout();
    auto panel = panels.showFloatingPanel(layout, [&] { ++clicks; });
    panel->setText("Switch to Test EHR. Click the first Test EHR box (3 fields). Skip date and duration.\n"
                   "Quendle pastes when this app is no longer frontmost.");
    unsigned long hud = 0;
    ASSERT_TRUE(spinUntil([&] {
        const auto found = xdotool({"search", "--onlyvisible", "--name", "^Quendle \u2192 Test EHR$"});
        // xdotool prints matching window ids in decimal; empty output gives 0, so the loop runs
        // until a visible window with exactly this title exists.
        hud = std::strtoul(found.c_str(), nullptr, 10);
        return hud != 0;
    }));
    // Let the window manager finish placing it.
    spinFor(0.3);

    const auto frame = frameOf(hud);
    SCOPED_TRACE(testing::Message() << "content at " << frame.x << "," << frame.y << " " << frame.width << "x"
                                    << frame.height << ", frame " << frame.left << "/" << frame.right << "/"
                                    << frame.top << "/" << frame.bottom);
    EXPECT_EQ(frame.width, 540);
    EXPECT_EQ(frame.height, 128);
    // Assumes a screen 1920 pixels wide: a 540-pixel-wide panel whose centre is at 960 has its x
    // at 690, within one pixel.
    EXPECT_NEAR(frame.x + frame.width / 2.0, 1920 / 2.0, 1);
    // The lower edge, including the bottom frame, must sit 160 pixels below the top of the screen,
    // within one pixel: y + 128 + bottom = 160.
    EXPECT_NEAR(static_cast<double>(frame.y + frame.height + frame.bottom), 160, 1);
    // A positive top extent means the window manager gave the panel a title bar in which to show
    // its title.
    EXPECT_GT(frame.top, 0) << "a title bar for the title";

    EXPECT_EQ(activeWindow(), target.window()) << "the panel took the focus";
    // Raising the other application leaves the panel above it.
    ASSERT_TRUE(target.clickField(entry));
    spinFor(0.2);
    // The list is read as bottom to top, so a later index means the window lies higher in the
    // stack.
    auto order = stackingOrder();
    const auto position = [&](unsigned long window) { return std::find(order.begin(), order.end(), window) - order.begin(); };
    EXPECT_GT(position(hud), position(target.window()));

    // Clicks the centre of the button in screen coordinates: the content origin plus 430 + 47
    // across and 90 + 14 down.
    click({frame.x + layout.button.x + layout.button.width / 2, frame.y + layout.button.y + layout.button.height / 2});
    EXPECT_TRUE(spinUntil([&] { return clicks == 1; }));
    // After the first click has arrived, waiting another 0.3 s lets any duplicated click be
    // counted as well.
    spinFor(0.3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(activeWindow(), target.window()) << "the click took the focus";

    // Dropping the handle must take the panel window off the screen.
    panel.reset();
    EXPECT_TRUE(spinUntil([&] {
        return xdotool({"search", "--onlyvisible", "--name", "^Quendle \u2192 Test EHR$"}).empty();
    }));
}

// Records what the application tells the product.
class RecordedEvents : public ApplicationEvents {
public:
    // Must be set before the shell runs: calling an empty std::function throws
    // std::bad_function_call.
    std::function<void()> onLaunch;
    int resigned = 0;

    void launch() override { onLaunch(); }
    void reopen() override {}
    void openURLs(const std::vector<std::string>&) override {}
    void didResignActive() override { ++resigned; }
    void willTerminate() override {}
};

TEST(GtkShell, StaysActiveWhileItsOwnDialogsHaveTheFocusAndResignsOnceAnotherApplicationHasIt)
{
    TargetProgram target;
    ASSERT_TRUE(target.ready());
    gtk::GtkShell shell(false);
    RecordedEvents events;
    // The whole test body runs inside launch, which shell.run calls, so the application exists and
    // can be fetched with g_application_get_default.
    events.onLaunch = [&] {
        auto* application = GTK_APPLICATION(g_application_get_default());
        auto* main = gtk_application_window_new(application);
        gtk_widget_show_all(main);
        gtk_window_present(GTK_WINDOW(main));
        xdotool({"windowactivate", "--sync", std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(main)))});
        EXPECT_TRUE(spinUntil([&] { return shell.isActive(); }));

        // Our About box and our floating panel are ours too.
        auto* about = gtk_about_dialog_new();
        gtk_window_set_transient_for(GTK_WINDOW(about), GTK_WINDOW(main));
        gtk_widget_show(about);
        EXPECT_TRUE(spinUntil([&] { return gtk_window_is_active(GTK_WINDOW(about)); }));
        GtkFloatingPanels panels;
        auto panel = panels.showFloatingPanel(hudLayout(), [] {});
        // Half a second gives a resign event, if either window caused one, time to arrive before
        // the counts are checked.
        spinFor(0.5);
        EXPECT_TRUE(shell.isActive());
        EXPECT_EQ(events.resigned, 0);

        ASSERT_TRUE(target.clickField(entry));
        // Once another application's field has the focus, exactly one resign is expected; the
        // count is checked again after 0.3 s to catch a second one.
        EXPECT_TRUE(spinUntil([&] { return events.resigned == 1; }));
        EXPECT_FALSE(shell.isActive());
        spinFor(0.3);
        EXPECT_EQ(events.resigned, 1);
        panel.reset();
        gtk_widget_destroy(about);
        // Makes shell.run return, which ends the test.
        shell.quit();
    };
    shell.run(events, 0, nullptr);
}

}  // namespace
}  // namespace quendle::desktop

int main(int argc, char** argv)
{
    // Without a display, the program reports it and exits with 1 before any test is registered.
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display: run this inside tests/desktop/private-desktop.sh\n");
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
