// The save panel: a file chooser over the main window that answers through
// its response, so the main loop runs on while it is up.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtk/gtk.h>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_dialogs.h"

namespace quendle::gtk {

namespace {

using Done = std::function<void(std::optional<std::string>)>;

void responded(GtkDialog* dialog, gint response, gpointer data)
{
    auto* done = static_cast<Done*>(data);
    std::optional<std::string> path;
    if (response == GTK_RESPONSE_ACCEPT) {
        auto chosen = takeString(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
        if (!chosen.empty())
            path = std::move(chosen);
    }
    // Taken out first: destroying the dialog frees the closure's data.
    auto answer = std::move(*done);
    *done = nullptr;
    gtk_widget_destroy(GTK_WIDGET(dialog));
    if (answer)
        answer(std::move(path));
}

void freeDone(gpointer data, GClosure*)
{
    delete static_cast<Done*>(data);
}

}  // namespace

void GtkDialogs::showSavePanel(const SavePanel& panel, std::function<void(std::optional<std::string>)> done)
{
    auto* application = GTK_APPLICATION(g_application_get_default());
    auto* parent = application ? gtk_application_get_active_window(application) : nullptr;
    auto* dialog = gtk_file_chooser_dialog_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                               GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_create_folders(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, panel.name.c_str());
    auto* message = gtk_label_new(panel.message.c_str());
    gtk_label_set_xalign(GTK_LABEL(message), 0);
    gtk_file_chooser_set_extra_widget(chooser, message);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // The application's name, as the alerts carry it; GTK would show the
    // program's file name instead.
    gtk_window_set_title(GTK_WINDOW(dialog), g_get_application_name());
    g_signal_connect_data(dialog, "response", G_CALLBACK(responded), new Done(std::move(done)), freeDone,
                          GConnectFlags{});
    gtk_widget_show(dialog);
}

}  // namespace quendle::gtk
