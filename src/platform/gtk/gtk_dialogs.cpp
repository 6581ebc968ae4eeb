/*
 * Shows modal alerts and a reusable About dialog with GTK, each placed over the default
 * application's active window when there is one. runAlert builds a fresh message dialog, blocks in
 * gtk_dialog_run until a button is pressed or the dialog is closed, then destroys it; showAbout
 * keeps one dialog in about_ and refreshes its contents on every call.
 */
#include "platform/gtk/gtk_dialogs.h"

#include <string>
#include <vector>

#include <gtk/gtk.h>

namespace quendle::gtk {

namespace {

// Dialogs belong over the application's active window, when there is one.
GtkWindow* activeWindow()
{
    auto* application = GTK_APPLICATION(g_application_get_default());
    return application ? gtk_application_get_active_window(application) : nullptr;
}

}  // namespace

int GtkDialogs::runAlert(const Alert& alert)
{
    auto* dialog = gtk_message_dialog_new(activeWindow(), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
                                          alert.message.c_str());
    if (!alert.informative.empty())
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", alert.informative.c_str());
    // With no buttons given, a single "OK" is added, so the dialog always offers a way out.
    const auto buttons = alert.buttons.empty() ? std::vector<std::string>{"OK"} : alert.buttons;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        gtk_dialog_add_button(GTK_DIALOG(dialog), buttons[i].c_str(), static_cast<gint>(i));
    // Enter picks the first button.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
    gtk_window_set_title(GTK_WINDOW(dialog), g_get_application_name());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // GTK's own responses are negative (closing the window, for one), and all of them come back as
    // -1.
    return response >= 0 ? response : -1;
}

void GtkDialogs::showAbout(const AboutInfo& about)
{
    if (!about_) {
        about_ = gtk_about_dialog_new();
        // Closing only hides it, so the one dialog can come back.
        g_signal_connect(about_, "response", G_CALLBACK(gtk_widget_hide), nullptr);
        g_signal_connect(about_, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
    }
    auto* dialog = GTK_ABOUT_DIALOG(about_);
    gtk_about_dialog_set_program_name(dialog, about.name.c_str());
    gtk_about_dialog_set_version(dialog, about.version.c_str());
    // Empty credits clear the comment line instead of leaving an empty one.
    gtk_about_dialog_set_comments(dialog, about.credits.empty() ? nullptr : about.credits.c_str());
    gtk_about_dialog_set_logo_icon_name(dialog, gtk_window_get_default_icon_name());
    // Set on every call because the active window may have changed since the dialog was made.
    gtk_window_set_transient_for(GTK_WINDOW(about_), activeWindow());
    gtk_window_set_modal(GTK_WINDOW(about_), FALSE);
    gtk_window_present(GTK_WINDOW(about_));
}

}  // namespace quendle::gtk
