// Another application for the paste tests to type into, with the three kinds
// of note field a chart has: a one-line entry, a multi-line text view and a
// web page's text area. It answers on standard output, one JSON object a
// line (arguments: window title, program name):
//   {"ready":...}  once the window is shown and the page has loaded, with its
//                  X window and the centres of the three fields on the screen;
//   "where"        the same again, as the window may have moved;
//   "dump"         the three fields' texts, and how many input events the
//                  page saw, so a test reads back exactly what landed;
//   "quit"         ends the program.
// Tab moves from field to field, as in a chart's form: into the page, it
// lands on the text area.
#include <cstdio>
#include <iostream>
#include <string>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

namespace {

constexpr const char* page = R"(<!doctype html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; height: 100%; }
textarea { box-sizing: border-box; width: 100%; height: 100%; }
</style></head>
<body><textarea id="note" aria-label="Plan"></textarea>
<script>
window.inputs = 0;
document.getElementById('note').addEventListener('input', () => { window.inputs += 1; });
</script></body></html>)";

struct Target {
    GtkWidget* window = nullptr;
    GtkWidget* entry = nullptr;
    GtkWidget* text = nullptr;
    GtkWidget* web = nullptr;
    bool mapped = false;
    bool loaded = false;
    bool announced = false;
};

void print(const nlohmann::json& line)
{
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
}

nlohmann::json centreOnScreen(GtkWidget* widget)
{
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    // Widgets without a window of their own are placed in their parent's.
    if (!gtk_widget_get_has_window(widget)) {
        x += allocation.x;
        y += allocation.y;
    }
    return {x + allocation.width / 2, y + allocation.height / 2};
}

void announce(Target& target, const char* what)
{
    gdk_display_sync(gdk_display_get_default());
    print({{what, true},
           {"window", GDK_WINDOW_XID(gtk_widget_get_window(target.window))},
           {"pid", getpid()},
           {"fields", {centreOnScreen(target.entry), centreOnScreen(target.text), centreOnScreen(target.web)}}});
}

void announceWhenReady(Target& target)
{
    if (target.mapped && target.loaded && !target.announced) {
        target.announced = true;
        announce(target, "ready");
    }
}

std::string textViewText(GtkWidget* view)
{
    auto* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    std::string result = text;
    g_free(text);
    return result;
}

void dump(Target& target)
{
    webkit_web_view_evaluate_javascript(
        WEBKIT_WEB_VIEW(target.web), "JSON.stringify([document.getElementById('note').value, window.inputs])", -1,
        nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* t = static_cast<Target*>(data);
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            nlohmann::json web = nlohmann::json::array({nullptr, 0});
            if (value) {
                gchar* json = jsc_value_to_string(value);
                web = nlohmann::json::parse(json, nullptr, false);
                g_free(json);
                g_object_unref(value);
            }
            print({{"entry", gtk_entry_get_text(GTK_ENTRY(t->entry))},
                   {"text", textViewText(t->text)},
                   {"web", web.is_array() ? web[0] : nullptr},
                   {"webInputs", web.is_array() ? web[1] : nullptr}});
        },
        &target);
}

gboolean commandArrived(GIOChannel* channel, GIOCondition, gpointer data)
{
    auto* target = static_cast<Target*>(data);
    gchar* raw = nullptr;
    gsize length = 0;
    const GIOStatus status = g_io_channel_read_line(channel, &raw, &length, nullptr, nullptr);
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    std::string command = raw ? raw : "";
    g_free(raw);
    while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
        command.pop_back();
    if (command == "dump")
        dump(*target);
    else if (command == "where")
        announce(*target, "where");
    else if (command == "quit")
        gtk_main_quit();
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv)
{
    // The window's title and its program name (its window class): a second
    // instance with another name stands for another application.
    const char* title = argc > 1 ? argv[1] : "EHR Target";
    g_set_prgname(argc > 2 ? argv[2] : "ehr-target");
    gtk_init(&argc, &argv);
    Target target;

    target.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(target.window), title);
    gtk_window_set_default_size(GTK_WINDOW(target.window), 520, 460);
    gtk_window_move(GTK_WINDOW(target.window), 100, 300);
    g_signal_connect(target.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    auto* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(box), 8);
    gtk_container_add(GTK_CONTAINER(target.window), box);

    target.entry = gtk_entry_new();
    gtk_box_pack_start(GTK_BOX(box), target.entry, FALSE, FALSE, 0);

    target.text = gtk_text_view_new();
    // Tab leaves the field, as in a form, instead of typing a tab.
    gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(target.text), FALSE);
    gtk_widget_set_size_request(target.text, -1, 120);
    gtk_box_pack_start(GTK_BOX(box), target.text, FALSE, FALSE, 0);

    target.web = webkit_web_view_new();
    gtk_widget_set_size_request(target.web, -1, 160);
    gtk_box_pack_start(GTK_BOX(box), target.web, TRUE, TRUE, 0);
    g_signal_connect(target.web, "focus-in-event", G_CALLBACK(+[](GtkWidget* web, GdkEvent*, gpointer) -> gboolean {
                         webkit_web_view_evaluate_javascript(
                             WEBKIT_WEB_VIEW(web),
                             "if (document.activeElement === document.body) document.getElementById('note').focus()",
                             -1, nullptr, nullptr, nullptr, nullptr, nullptr);
                         return FALSE;
                     }),
                     nullptr);
    g_signal_connect(target.web, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         auto* t = static_cast<Target*>(data);
                         if (event == WEBKIT_LOAD_FINISHED) {
                             t->loaded = true;
                             announceWhenReady(*t);
                         }
                     }),
                     &target);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(target.web), page, "about:blank");

    g_signal_connect(target.window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         auto* t = static_cast<Target*>(data);
                         t->mapped = true;
                         announceWhenReady(*t);
                         return FALSE;
                     }),
                     &target);

    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), commandArrived, &target);

    gtk_widget_show_all(target.window);
    // No field has the focus until someone clicks one, so that the click is
    // a focus change that assistive technologies are told of.
    gtk_window_set_focus(GTK_WINDOW(target.window), nullptr);
    gtk_main();
    g_io_channel_unref(input);
    return 0;
}
