#include "platform/gtk/gtk_pasteboard.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

#include <gtk/gtk.h>

#include "platform/gtk/clipboard_keeper.h"
#include "platform/gtk/clipboard_targets.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_selections.h"

namespace quendle::gtk {

namespace {

constexpr const char* stateKey = "quendle-pasteboard";

// What an owner-change event says happened: someone took the clipboard with
// a window of this process, with a window of another process, gave it up, or
// its owner went away.
enum class Change { ownWindowTook, otherProcessTook, givenUp, ownerGone };

// Our own changes whose events have not come in yet. Bounded, so that a
// server that never answers cannot make it grow.
constexpr std::size_t longestBacklog = 64;

struct SelectionDataFree {
    void operator()(GtkSelectionData* data) const { gtk_selection_data_free(data); }
};

GObjectPtr<GObject> newOwner()
{
    return adopt(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
}

}  // namespace

struct GtkPasteboard::State {
    GtkClipboard* clipboard = nullptr;  // GTK's own, alive as long as the display
    // Owns the clipboard while it holds note text.
    GObjectPtr<GObject> noteOwner = newOwner();
    // Owns it while it holds the user's restored text, which alone may go to
    // a clipboard manager: a separate owner makes GTK forget that permission
    // as soon as note text is set again.
    GObjectPtr<GObject> userOwner = newOwner();
    ClipboardTargets noteTargets{ClipboardTargets::Kind::secretText};
    ClipboardTargets userTargets{ClipboardTargets::Kind::userText};
    std::string noteText;
    std::string userText;
    long changes = 0;
    bool notified = false;
    std::deque<Change> ownChangesUnseen;
    gulong ownerChangeHandler = 0;

    void expectOwn(Change change)
    {
        if (!notified)
            return;
        if (ownChangesUnseen.size() == longestBacklog)
            ownChangesUnseen.pop_front();
        ownChangesUnseen.push_back(change);
    }

    // X delivers the events in the order the changes were made, so our own
    // events come in the order of our changes. A match further down means the
    // server ignored the changes before it, and those will never be seen.
    bool isOwn(Change change)
    {
        const auto match = std::find(ownChangesUnseen.begin(), ownChangesUnseen.end(), change);
        if (match == ownChangesUnseen.end())
            return false;
        ownChangesUnseen.erase(ownChangesUnseen.begin(), match + 1);
        return true;
    }

    void offer(GObject* owner, std::string_view text, const ClipboardTargets& targets)
    {
        (owner == noteOwner.get() ? noteText : userText).assign(text);
        const bool taken = gtk_clipboard_set_with_owner(clipboard, targets.entries(), targets.count(),
            provide, forget, owner);
        if (taken)
            expectOwn(Change::ownWindowTook);
        ++changes;
    }

    static State* of(gpointer owner)
    {
        return static_cast<State*>(g_object_get_data(G_OBJECT(owner), stateKey));
    }

    static void provide(GtkClipboard*, GtkSelectionData* data, guint info, gpointer owner)
    {
        if (State* state = of(owner))
            provideClipboardText(data, info, owner == state->noteOwner.get() ? state->noteText : state->userText);
    }

    // Note text is not kept in memory longer than the clipboard offers it.
    static void forget(GtkClipboard*, gpointer owner)
    {
        if (State* state = of(owner))
            (owner == state->noteOwner.get() ? state->noteText : state->userText).clear();
    }

    static void ownerChanged(GtkClipboard* clipboard, GdkEvent* event, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        const GdkEventOwnerChange& notice = event->owner_change;
        Change change = Change::ownerGone;
        if (notice.owner)
            change = gdk_window_get_window_type(notice.owner) == GDK_WINDOW_FOREIGN ? Change::otherProcessTook
                                                                                    : Change::ownWindowTook;
        else if (notice.reason == GDK_OWNER_CHANGE_NEW_OWNER)
            change = Change::givenUp;
        // Our own changes were counted when we made them.
        if (state->isOwn(change))
            return;
        // Whatever happened before, the clipboard holds our note text now,
        // so for the guard nothing has changed since our last write.
        if (gtk_clipboard_get_owner(clipboard) == state->noteOwner.get())
            return;
        ++state->changes;
    }
};

GtkPasteboard::GtkPasteboard()
    : state_(std::make_unique<State>())
{
    state_->clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    state_->notified = gdk_display_supports_selection_notification(gtk_clipboard_get_display(state_->clipboard));
    g_object_set_data(state_->noteOwner.get(), stateKey, state_.get());
    g_object_set_data(state_->userOwner.get(), stateKey, state_.get());
    g_object_set_data(state_->userOwner.get(), userTextMark, state_.get());
    state_->ownerChangeHandler = g_signal_connect(state_->clipboard, "owner-change",
        G_CALLBACK(State::ownerChanged), state_.get());
}

GtkPasteboard::~GtkPasteboard()
{
    g_signal_handler_disconnect(state_->clipboard, state_->ownerChangeHandler);
    GObject* owner = G_OBJECT(gtk_clipboard_get_owner(state_->clipboard));
    if (owner == state_->noteOwner.get() || owner == state_->userOwner.get())
        gtk_clipboard_clear(state_->clipboard);
    // GTK may still hold an owner after this; it must find no state in it.
    g_object_set_data(state_->noteOwner.get(), stateKey, nullptr);
    g_object_set_data(state_->userOwner.get(), stateKey, nullptr);
}

void GtkPasteboard::clear()
{
    GObject* owner = G_OBJECT(gtk_clipboard_get_owner(state_->clipboard));
    if (owner != state_->noteOwner.get() && owner != state_->userOwner.get())
        return;
    state_->expectOwn(Change::givenUp);
    gtk_clipboard_clear(state_->clipboard);
    ++state_->changes;
}

void GtkPasteboard::setText(std::string_view utf8)
{
    state_->offer(state_->noteOwner.get(), utf8, state_->noteTargets);
}

std::optional<std::string> GtkPasteboard::text()
{
    // UTF8_STRING as it comes keeps the text byte for byte; GTK's own text
    // conversion drops carriage returns, so a note with CR LF line ends would
    // never read back as written.
    const GdkAtom utf8 = gdk_atom_intern_static_string("UTF8_STRING");
    const std::unique_ptr<GtkSelectionData, SelectionDataFree> data(
        gtk_clipboard_wait_for_contents(state_->clipboard, utf8));
    if (data && gtk_selection_data_get_data_type(data.get()) == utf8 && gtk_selection_data_get_length(data.get()) >= 0) {
        const auto* bytes = reinterpret_cast<const char*>(gtk_selection_data_get_data(data.get()));
        return std::string(bytes, static_cast<std::size_t>(gtk_selection_data_get_length(data.get())));
    }
    // Owners that offer only older text types.
    const GCharPtr text(gtk_clipboard_wait_for_text(state_->clipboard));
    if (!text)
        return std::nullopt;
    return std::string(text.get());
}

long GtkPasteboard::changeCount() const
{
    return state_->changes;
}

void GtkPasteboard::restoreUserText(std::string_view utf8, std::function<void()> done)
{
    if (!gdk_display_supports_clipboard_persistence(gtk_clipboard_get_display(state_->clipboard))) {
        handToClipboardKeeper(std::string(utf8), std::move(done));
        return;
    }
    // The clipboard manager copies the text now and serves it after we exit.
    state_->offer(state_->userOwner.get(), utf8, state_->userTargets);
    gtk_clipboard_set_can_store(state_->clipboard, nullptr, 0);
    gtk_clipboard_store(state_->clipboard);
    done();
}

}  // namespace quendle::gtk
