#include "platform/gtk/gtk_main_window.h"

#include <cmath>
#include <cstring>
#include <utility>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/web_engine.h"
#include "platform/gtk/web_view_lockdown.h"
#include "text/wipe.h"

namespace quendle::gtk {

struct GtkMainWindow::Widgets {
    PageHost& host;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    GObjectPtr<WebKitUserContentManager> messages;
    bool loadFailed = false;
    std::string page;
    std::unique_ptr<WebEngine> engine;
};

namespace {

GdkRGBA rgba(const Colour& colour)
{
    return GdkRGBA{colour.red, colour.green, colour.blue, colour.alpha};
}

void applyBackground(GtkWidget* window, const Colour& colour)
{
    auto css = adopt(gtk_css_provider_new());
    const auto channel = [](double value) { return static_cast<int>(std::lround(value * 255)); };
    const auto rule = "window { background-color: rgba(" + std::to_string(channel(colour.red)) + "," +
                      std::to_string(channel(colour.green)) + "," + std::to_string(channel(colour.blue)) + "," +
                      std::to_string(colour.alpha) + "); }";
    gtk_css_provider_load_from_data(css.get(), rule.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    auto* host = static_cast<PageHost*>(data);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        auto* request = webkit_navigation_action_get_request(action);
        const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
        if (host->allowNavigation(uri ? uri : ""))
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);
        return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        // What the view cannot show would otherwise be saved as a download.
        if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
        return TRUE;
    default:
        return FALSE;
    }
}

GtkWidget* refuseNewWindow(WebKitWebView*, WebKitNavigationAction*, gpointer)
{
    return nullptr;
}

void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    auto* widgets = static_cast<GtkMainWindow::Widgets*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
        widgets->loadFailed = false;
        widgets->host.pageLoading();
    }
    // Input held for a restart comes back with the fresh page.
    if (event == WEBKIT_LOAD_FINISHED && !gtk_widget_get_sensitive(GTK_WIDGET(widgets->view))) {
        gtk_widget_set_sensitive(GTK_WIDGET(widgets->view), TRUE);
        gtk_widget_grab_focus(GTK_WIDGET(widgets->view));
    }
    // A failed load also ends with "finished"; it loaded nothing.
    if (event == WEBKIT_LOAD_FINISHED && !widgets->loadFailed)
        widgets->host.pageLoaded();
    // The main view runs in the warm view's process by now.
    if (event == WEBKIT_LOAD_COMMITTED)
        widgets->engine->warmView.reset();
}

// A failed load is neither shown nor retried: no error page of the engine's
// own (it would show the full path), and the view keeps what it shows.
gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data)
{
    static_cast<GtkMainWindow::Widgets*>(data)->loadFailed = true;
    return TRUE;
}

gboolean windowStateChanged(GtkWidget*, GdkEventWindowState* event, gpointer data)
{
    const bool iconified = (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) &&
                           (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED);
    if (iconified)
        (*static_cast<std::function<void()>*>(data))();
    return FALSE;
}

void freeListener(gpointer data, GClosure*)
{
    delete static_cast<std::function<void()>*>(data);
}

void messageReceived(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    auto* value = webkit_javascript_result_get_js_value(result);
    // A value that has no JSON form (a function, undefined) is no message.
    gchar* json = jsc_value_to_json(value, 0);
    if (!json)
        return;
    const std::size_t length = std::strlen(json);
    if (length > 0)
        static_cast<PageHost*>(data)->messagePosted(std::string_view(json, length));
    // The message may carry a note; no copy of it stays behind here.
    wipe(json, length);
    g_free(json);
}

gboolean closeQuits(GtkWidget*, GdkEvent*, gpointer)
{
    // Closing the main window ends the application, even with other windows
    // of it still open.
    g_application_quit(g_application_get_default());
    return FALSE;
}

void evaluated(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<WebView::Completion> completion(static_cast<WebView::Completion*>(data));
    GError* rawError = nullptr;
    auto value = adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &rawError));
    const GErrorPtr error(rawError);
    if (!*completion)
        return;
    ScriptResult outcome;
    if (error) {
        outcome.error = error->message;
    } else if (value && jsc_value_is_string(value.get())) {
        outcome.value = takeString(jsc_value_to_string(value.get()));
    } else if (value && !jsc_value_is_undefined(value.get())) {
        outcome.value = takeString(jsc_value_to_json(value.get(), 0));
    }
    (*completion)(std::move(outcome));
}

}  // namespace

GtkMainWindow::GtkMainWindow(const MainWindowLayout& layout, PageHost& host, std::unique_ptr<WebEngine> engine)
    : widgets_(std::make_unique<Widgets>(Widgets{host, nullptr, nullptr, nullptr, false, {}, nullptr}))
{
    auto* application = GTK_APPLICATION(g_application_get_default());
    auto* window = gtk_application_window_new(application);
    widgets_->window = window;
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), TRUE);
    gtk_window_set_title(GTK_WINDOW(window), layout.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), layout.width, layout.height);
    GdkGeometry minimum{};
    minimum.min_width = layout.minimumWidth;
    minimum.min_height = layout.minimumHeight;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &minimum, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    applyBackground(window, layout.background);
    g_signal_connect(window, "delete-event", G_CALLBACK(closeQuits), nullptr);

    // An engine warmed up for another storage folder is of no use here.
    if (!engine || engine->dataFolder != layout.websiteDataFolder)
        engine = startWebEngine(layout.websiteDataFolder, false);
    widgets_->engine = std::move(engine);
    auto* context = widgets_->engine->context.get();
    widgets_->messages = adopt(webkit_user_content_manager_new());
    // Connected before the handler exists, so no early message is missed.
    g_signal_connect(widgets_->messages.get(), "script-message-received::ehr", G_CALLBACK(messageReceived), &host);
    webkit_user_content_manager_register_script_message_handler(widgets_->messages.get(), "ehr");

    // Beside a warm view, the main view takes over its web process.
    auto* warm = widgets_->engine->warmView.get();
    auto* view = WEBKIT_WEB_VIEW(warm ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", warm, "user-content-manager",
                                                     widgets_->messages.get(), "settings",
                                                     widgets_->engine->settings.get(), nullptr)
                                      : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                     "user-content-manager", widgets_->messages.get(), "settings",
                                                     widgets_->engine->settings.get(), nullptr));
    widgets_->view = view;
    const auto background = rgba(layout.background);
    webkit_web_view_set_background_color(view, &background);
    g_signal_connect(view, "decide-policy", G_CALLBACK(decidePolicy), &host);
    g_signal_connect(view, "create", G_CALLBACK(refuseNewWindow), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(loadChanged), widgets_.get());
    g_signal_connect(view, "load-failed", G_CALLBACK(loadFailed), widgets_.get());
    lockDown(view, context);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
}

// The window lives until the process ends; GTK destroys it with the
// application, so nothing is torn down here.
GtkMainWindow::~GtkMainWindow() = default;

void GtkMainWindow::setTitle(std::string_view title)
{
    gtk_window_set_title(GTK_WINDOW(widgets_->window), std::string(title).c_str());
}

void GtkMainWindow::loadFile(const std::string& file)
{
    widgets_->page = takeString(g_filename_to_uri(file.c_str(), nullptr, nullptr));
    if (!widgets_->page.empty())
        webkit_web_view_load_uri(widgets_->view, widgets_->page.c_str());
}

void GtkMainWindow::holdInput()
{
    gtk_widget_set_sensitive(GTK_WIDGET(widgets_->view), FALSE);
}

void GtkMainWindow::restartPage()
{
    // The engine starts a new process for the next load.
    webkit_web_view_terminate_web_process(widgets_->view);
    if (!widgets_->page.empty())
        webkit_web_view_load_uri(widgets_->view, widgets_->page.c_str());
}

void GtkMainWindow::present()
{
    gtk_window_present(GTK_WINDOW(widgets_->window));
    gtk_widget_grab_focus(GTK_WIDGET(widgets_->view));
}

void GtkMainWindow::onMinimised(std::function<void()> listener)
{
    g_signal_connect_data(widgets_->window, "window-state-event", G_CALLBACK(windowStateChanged),
                          new std::function<void()>(std::move(listener)), freeListener, GConnectFlags{});
}

void GtkMainWindow::evaluateScript(std::string_view script, Completion completion)
{
    // The explicit length keeps a NUL inside a text from cutting the call short.
    webkit_web_view_evaluate_javascript(widgets_->view, script.data(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, evaluated, new Completion(std::move(completion)));
}

}  // namespace quendle::gtk
