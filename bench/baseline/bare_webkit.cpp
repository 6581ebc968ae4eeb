// The bare engine, for the benchmarks to measure the application against: a
// GTK 3 window with one WebKitGTK view in default settings that loads a page
// and, once it has loaded, sets the page's native flag as the application
// does. What the page posts to the "ehr" handler is printed, one JSON line
// each, so a benchmark's probe script can report its timings.
//   bare_webkit PAGE [--notice] [--cache-model] [--no-page-cache]
//               [--no-acceleration] [--no-dmabuf]
// --notice first runs a modal notice, as the application's launch does; the
// other switches each change one engine setting, so its cost can be
// measured alone.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

bool has(int argc, char** argv, const char* name)
{
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return true;
    }
    return false;
}

void posted(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer)
{
    gchar* json = jsc_value_to_json(webkit_javascript_result_get_js_value(result), 0);
    std::printf("%s\n", json ? json : "null");
    std::fflush(stdout);
    g_free(json);
}

void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer)
{
    if (event == WEBKIT_LOAD_FINISHED)
        webkit_web_view_evaluate_javascript(view, "window.QUENDLE_NATIVE = true", -1, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    if (has(argc, argv, "--no-dmabuf"))
        g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", TRUE);
    gtk_init(nullptr, nullptr);
    g_set_application_name("Quendle Redidu");

    if (has(argc, argv, "--notice")) {
        auto* notice = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
                                              "Legal notice");
        gtk_dialog_add_button(GTK_DIALOG(notice), "I Understand", 0);
        gtk_dialog_add_button(GTK_DIALOG(notice), "Quit", 1);
        gtk_window_set_title(GTK_WINDOW(notice), "Quendle Redidu");
        const gint answer = gtk_dialog_run(GTK_DIALOG(notice));
        gtk_widget_destroy(notice);
        if (answer != 0)
            return 0;
    }

    auto* context = webkit_web_context_new();
    if (has(argc, argv, "--cache-model"))
        webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    auto* messages = webkit_user_content_manager_new();
    g_signal_connect(messages, "script-message-received::ehr", G_CALLBACK(posted), nullptr);
    webkit_user_content_manager_register_script_message_handler(messages, "ehr");
    auto* settings = webkit_settings_new();
    if (has(argc, argv, "--no-page-cache"))
        webkit_settings_set_enable_page_cache(settings, FALSE);
    if (has(argc, argv, "--no-acceleration"))
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              messages, "settings", settings, nullptr));
    g_signal_connect(view, "load-changed", G_CALLBACK(loadChanged), nullptr);

    auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare engine");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 840);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);

    gchar* uri = g_filename_to_uri(argv[1], nullptr, nullptr);
    webkit_web_view_load_uri(view, uri);
    g_free(uri);
    gtk_main();
    return 0;
}
