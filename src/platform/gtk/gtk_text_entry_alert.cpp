// The alert with a text field to paste into: a message dialog with a
// scrolling plain-text view under its texts.
#include <string>

#include <gtk/gtk.h>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_dialogs.h"

namespace quendle::gtk {

namespace {

// Returns the scroller, which holds the text view; the view's buffer goes out through `buffer` so
// the caller can read the text after the dialog closes.
GtkWidget* textField(const TextEntryAlert& alert, GtkTextBuffer** buffer)
{
    auto* view = gtk_text_view_new();
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
    *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    // The style context keeps its own reference to the provider, so dropping this one at the end
    // of the function is fine.
    auto css = adopt(gtk_css_provider_new());
    // With fieldPoints 14 the rule reads "textview { font-size: 14pt; }".
    const auto rule = "textview { font-size: " + std::to_string(alert.fieldPoints) + "pt; }";
    gtk_css_provider_load_from_data(css.get(), rule.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(view), GTK_STYLE_PROVIDER(css.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    auto* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    // Words wrap, so no horizontal bar is needed; the vertical one is always shown.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
    gtk_widget_set_size_request(scroller, alert.fieldWidth, alert.fieldHeight);
    gtk_container_add(GTK_CONTAINER(scroller), view);
    return scroller;
}

}  // namespace

// Unlike the save panel, gtk_dialog_run blocks the caller in a nested main loop until a button is
// pressed or the dialog closes.
TextEntryAnswer GtkDialogs::runTextEntryAlert(const TextEntryAlert& alert)
{
    auto* application = GTK_APPLICATION(g_application_get_default());
    auto* parent = application ? gtk_application_get_active_window(application) : nullptr;
    auto* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s",
                                          alert.message.c_str());
    if (!alert.informative.empty())
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", alert.informative.c_str());
    // Each button's response id is its index, so the first button is 0 and is the default
    // response.
    for (std::size_t i = 0; i < alert.buttons.size(); ++i)
        gtk_dialog_add_button(GTK_DIALOG(dialog), alert.buttons[i].c_str(), static_cast<gint>(i));
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
    gtk_window_set_title(GTK_WINDOW(dialog), g_get_application_name());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);

    GtkTextBuffer* buffer = nullptr;
    auto* field = textField(alert, &buffer);
    auto* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
    gtk_box_pack_start(GTK_BOX(area), field, TRUE, TRUE, 0);
    gtk_widget_show_all(field);

    // Closing the window or pressing Escape gives a negative GTK response, which is reported as
    // -1.
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    GtkTextIter start;
    GtkTextIter end;
    // The text is read before the dialog is destroyed, because the buffer belongs to the view
    // inside it.
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    TextEntryAnswer answer{response >= 0 ? response : -1,
                           takeString(gtk_text_buffer_get_text(buffer, &start, &end, TRUE))};
    gtk_widget_destroy(dialog);
    return answer;
}

}  // namespace quendle::gtk
