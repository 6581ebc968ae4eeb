/*
 * Runs the process as a GtkApplication and forwards its startup, activate, open and shutdown
 * signals to the ApplicationEvents that run installs. It also tracks whether any toplevel of the
 * process is active. An emission hook on "map" connects an is-active watcher to each window, and
 * an idle callback reports a resignation once the focus has settled. installMenuBar turns Menu
 * items into application actions named item0, item1 and so on, with their accelerators. A single
 * State, passed by raw pointer, is shared by every callback, and the destructor detaches all of
 * them.
 */
#include "platform/gtk/gtk_application.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/gobject_ptr.h"

namespace quendle::gtk {

// Handed as raw user data to signal handlers, the idle decision and the map hook. events stays
// null until run. pendingDecision is the idle source id, 0 when none is queued.
struct GtkShell::State {
    ApplicationEvents* events = nullptr;
    GObjectPtr<GtkApplication> application;
    bool launched = false;
    std::vector<Menu> menus;
    bool wasActive = false;
    guint pendingDecision = 0;
    gulong mapHook = 0;
};

namespace {

// Builds a GTK accelerator string, e.g. primary and shift with key "z" give "<Primary><Shift>z".
// The key is appended unchanged.
std::string accelerator(const Shortcut& shortcut)
{
    std::string text;
    if (shortcut.primary)
        text += "<Primary>";
    if (shortcut.shift)
        text += "<Shift>";
    if (shortcut.alt)
        text += "<Alt>";
    return text + shortcut.key;
}

struct GListFree {
    void operator()(GList* list) const { g_list_free(list); }
};

// Every window of the process counts, also those that never join the
// application: dialogs, the About box and floating panels.
bool anyWindowActive()
{
    const std::unique_ptr<GList, GListFree> toplevels(gtk_window_list_toplevels());
    for (auto* item = toplevels.get(); item; item = item->next) {
        if (gtk_window_is_active(GTK_WINDOW(item->data)))
            return true;
    }
    return false;
}

gboolean decideActive(gpointer data)
{
    auto* state = static_cast<GtkShell::State*>(data);
    // Cleared first, so a change during the callback can queue a fresh decision.
    state->pendingDecision = 0;
    const bool active = anyWindowActive();
    // Only a move from active to inactive is reported; becoming active reports nothing. When the
    // focus moves from window A to window B, both notifications are handled before this idle runs,
    // anyWindowActive is true, and no resignation is sent.
    const bool resigned = state->wasActive && !active;
    state->wasActive = active;
    if (resigned && state->events)
        state->events->didResignActive();
    return G_SOURCE_REMOVE;
}

// When the focus moves from one of our windows to another, the first loses
// it before the second gains it; the decision waits until the window system
// events that came together have all been handled.
void activeChanged(GObject*, GParamSpec*, gpointer data)
{
    auto* state = static_cast<GtkShell::State*>(data);
    // At most one decision is queued. Further changes before it runs are folded into it.
    if (!state->pendingDecision)
        state->pendingDecision = g_idle_add(decideActive, state);
}

constexpr const char* watchedKey = "quendle-active-watched";

// Windows are watched from their first mapping on, whichever code made them.
gboolean windowMapped(GSignalInvocationHint*, guint, const GValue* parameters, gpointer data)
{
    auto* widget = g_value_get_object(&parameters[0]);
    // The flag keeps a window that is hidden and mapped again from getting a second handler.
    if (GTK_IS_WINDOW(widget) && !g_object_get_data(G_OBJECT(widget), watchedKey)) {
        g_object_set_data(G_OBJECT(widget), watchedKey, GINT_TO_POINTER(1));
        g_signal_connect(widget, "notify::is-active", G_CALLBACK(activeChanged), data);
    }
    // Returning TRUE keeps the hook installed for later emissions.
    return TRUE;
}

// Sends a standard editing command to the widget with the keyboard focus, be
// it the page or a text field.
void editFocused(GtkApplication* application, EditCommand command)
{
    auto* window = gtk_application_get_active_window(application);
    auto* focus = window ? gtk_window_get_focus(window) : nullptr;
    if (!focus)
        return;
    // Web views take WebKit editing commands. Other widgets get their keybinding signals by name.
    if (WEBKIT_IS_WEB_VIEW(focus)) {
        const char* webCommand = nullptr;
        switch (command) {
        case EditCommand::undo: webCommand = WEBKIT_EDITING_COMMAND_UNDO; break;
        case EditCommand::redo: webCommand = WEBKIT_EDITING_COMMAND_REDO; break;
        case EditCommand::cut: webCommand = WEBKIT_EDITING_COMMAND_CUT; break;
        case EditCommand::copy: webCommand = WEBKIT_EDITING_COMMAND_COPY; break;
        case EditCommand::paste: webCommand = WEBKIT_EDITING_COMMAND_PASTE; break;
        case EditCommand::selectAll: webCommand = WEBKIT_EDITING_COMMAND_SELECT_ALL; break;
        case EditCommand::none: return;
        }
        webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(focus), webCommand);
        return;
    }
    switch (command) {
    case EditCommand::cut: g_signal_emit_by_name(focus, "cut-clipboard"); break;
    case EditCommand::copy: g_signal_emit_by_name(focus, "copy-clipboard"); break;
    case EditCommand::paste: g_signal_emit_by_name(focus, "paste-clipboard"); break;
    case EditCommand::selectAll:
        // Editables select from 0 to the end (-1). Text views take "select-all" with TRUE. Any
        // other widget gets nothing.
        if (GTK_IS_EDITABLE(focus))
            gtk_editable_select_region(GTK_EDITABLE(focus), 0, -1);
        else if (GTK_IS_TEXT_VIEW(focus))
            g_signal_emit_by_name(focus, "select-all", TRUE);
        break;
    // Undo and redo do nothing outside web views.
    default: break;
    }
}

// item points into the menus vector that installMenuBar keeps in State.
struct ActionTarget {
    GtkApplication* application;
    const MenuItem* item;
};

void actionActivated(GSimpleAction*, GVariant*, gpointer data)
{
    const auto* target = static_cast<ActionTarget*>(data);
    // An item's own handler wins. Without one, its edit command goes to the focused widget.
    if (target->item->activate)
        target->item->activate();
    else
        editFocused(target->application, target->item->edit);
}

// Destroy notify of the handler's closure, so each target lives exactly as long as its connection.
void freeTarget(gpointer data, GClosure*)
{
    delete static_cast<ActionTarget*>(data);
}

void startup(GApplication*, gpointer)
{
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
}

// The launch sequence runs once, on whichever comes first: a plain start
// or a start with URLs to open.
void launchOnce(GtkShell::State* state)
{
    if (state->launched)
        return;
    state->launched = true;
    state->events->launch();
}

void activated(GApplication*, gpointer data)
{
    auto* state = static_cast<GtkShell::State*>(data);
    // An activate after launch, such as a second start handed to this instance, is reported as a
    // reopen.
    if (state->launched)
        state->events->reopen();
    launchOnce(state);
}

void opened(GApplication*, GFile** files, gint count, gchar*, gpointer data)
{
    auto* state = static_cast<GtkShell::State*>(data);
    // open can be the first signal of a start with URLs, so launch comes before openURLs.
    launchOnce(state);
    std::vector<std::string> urls;
    for (gint i = 0; i < count; ++i)
        urls.push_back(takeString(g_file_get_uri(files[i])));
    state->events->openURLs(urls);
}

void shutdown(GApplication*, gpointer data)
{
    static_cast<GtkShell::State*>(data)->events->willTerminate();
}

}  // namespace

GtkShell::GtkShell(bool unique)
    : state_(std::make_unique<State>())
{
    // HANDLES_OPEN delivers file and URL arguments through "open". NON_UNIQUE makes every start
    // its own primary instance.
    auto flags = G_APPLICATION_HANDLES_OPEN;
    if (!unique)
        flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
    state_->application = adopt(gtk_application_new(applicationId, flags));
    auto* application = state_->application.get();
    g_signal_connect(application, "startup", G_CALLBACK(startup), nullptr);
    g_signal_connect(application, "activate", G_CALLBACK(activated), state_.get());
    g_signal_connect(application, "open", G_CALLBACK(opened), state_.get());
    g_signal_connect(application, "shutdown", G_CALLBACK(shutdown), state_.get());
    // The class must exist before its signal can be looked up.
    g_type_class_unref(g_type_class_ref(GTK_TYPE_WINDOW));
    // A hook on GtkWidget's "map" sees every widget being mapped, and windowMapped keeps only
    // windows. State must outlive it, so the destructor removes it.
    state_->mapHook = g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, windowMapped,
                                                 state_.get(), nullptr);
}

GtkShell::~GtkShell()
{
    // Removes the hook, the queued decision and each window's handler (found by its data), and
    // clears the flag so that a later shell would connect again.
    g_signal_remove_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), state_->mapHook);
    if (state_->pendingDecision)
        g_source_remove(state_->pendingDecision);
    const std::unique_ptr<GList, GListFree> toplevels(gtk_window_list_toplevels());
    for (auto* item = toplevels.get(); item; item = item->next) {
        g_signal_handlers_disconnect_by_data(item->data, state_.get());
        g_object_set_data(G_OBJECT(item->data), watchedKey, nullptr);
    }
}

int GtkShell::run(ApplicationEvents& events, int argc, char** argv)
{
    // Set before running, since the signal handlers call events without checking it for null.
    // Blocks until the application quits and returns its exit status.
    state_->events = &events;
    return g_application_run(G_APPLICATION(state_->application.get()), argc, argv);
}

void GtkShell::quit()
{
    g_application_quit(G_APPLICATION(state_->application.get()));
}

void GtkShell::activate()
{
    // Presents the first window in the application's list, and does nothing when it has none.
    if (auto* windows = gtk_application_get_windows(state_->application.get()))
        gtk_window_present(GTK_WINDOW(windows->data));
}

bool GtkShell::isActive() const
{
    return anyWindowActive();
}

void GtkShell::hideAll()
{
    // Only windows that joined the application are minimized, whereas isActive counts every
    // toplevel.
    for (auto* list = gtk_application_get_windows(state_->application.get()); list; list = list->next)
        gtk_window_iconify(GTK_WINDOW(list->data));
}

void GtkShell::hold()
{
    g_application_hold(G_APPLICATION(state_->application.get()));
}

void GtkShell::exitNow(int status)
{
    // Ends at once, without atexit handlers, stdio flushing or the "shutdown" signal.
    std::_Exit(status);
}

void GtkShell::installMenuBar(std::vector<Menu> menus)
{
    auto* application = state_->application.get();
    // Stored first, so that the ActionTarget pointers refer to the kept items and not to the
    // argument.
    state_->menus = std::move(menus);
    auto bar = adopt(g_menu_new());
    // Numbers actions across all menus so that names stay unique. The first titled item of the
    // first menu is item0.
    int next = 0;
    for (const auto& menu : state_->menus) {
        auto submenu = adopt(g_menu_new());
        auto section = adopt(g_menu_new());
        for (const auto& item : menu.items) {
            // An empty title is a separator: it closes the current section and starts a new one.
            if (item.title.empty()) {
                g_menu_append_section(submenu.get(), nullptr, G_MENU_MODEL(section.get()));
                section = adopt(g_menu_new());
                continue;
            }
            const auto name = "item" + std::to_string(next++);
            auto action = adopt(g_simple_action_new(name.c_str(), nullptr));
            // Disabled when the item has neither a handler nor an edit command.
            const bool enabled = item.activate || item.edit != EditCommand::none;
            g_simple_action_set_enabled(action.get(), enabled);
            g_signal_connect_data(action.get(), "activate", G_CALLBACK(actionActivated),
                                  new ActionTarget{application, &item}, freeTarget, GConnectFlags{});
            g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));
            // "app." because the actions live in the application's action map.
            const auto detailed = "app." + name;
            g_menu_append(section.get(), item.title.c_str(), detailed.c_str());
            if (item.shortcut) {
                const auto keys = accelerator(*item.shortcut);
                const char* accels[] = {keys.c_str(), nullptr};
                gtk_application_set_accels_for_action(application, detailed.c_str(), accels);
            }
        }
        // The last section is appended even if a trailing separator left it empty.
        g_menu_append_section(submenu.get(), nullptr, G_MENU_MODEL(section.get()));
        g_menu_append_submenu(bar.get(), menu.title.c_str(), G_MENU_MODEL(submenu.get()));
    }
    gtk_application_set_menubar(application, G_MENU_MODEL(bar.get()));
}

}  // namespace quendle::gtk
