// The other application of the focus-to-fire benchmark: a window with a
// button, which has the focus at first, and a text field after it. Tab
// moves the focus between the two. Prints "ready" once shown, and
// "focus <microseconds>" on the monotonic clock each time the text field
// gains the focus, so the benchmark knows when the clinician's click landed.
#include <cstdio>

#include <gtk/gtk.h>

namespace {

gboolean fieldFocused(GtkWidget*, GdkEvent*, gpointer)
{
    std::printf("focus %lld\n", static_cast<long long>(g_get_monotonic_time()));
    std::fflush(stdout);
    return FALSE;
}

gboolean announceReady(gpointer)
{
    std::printf("ready\n");
    std::fflush(stdout);
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Focus target");
    gtk_window_set_default_size(GTK_WINDOW(window), 420, 120);
    auto* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    auto* button = gtk_button_new_with_label("Start here");
    auto* field = gtk_entry_new();
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), field, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    g_signal_connect(field, "focus-in-event", G_CALLBACK(fieldFocused), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(button);
    g_timeout_add(300, announceReady, nullptr);
    gtk_main();
    return 0;
}
