#include "platform/gtk/web_view_lockdown.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <vector>

#include "platform/gtk/gobject_ptr.h"

namespace quendle::gtk {

namespace {

void refuseDownload(WebKitWebContext*, WebKitDownload* download, gpointer)
{
    webkit_download_cancel(download);
}

bool isEditingItem(WebKitContextMenuItem* item)
{
    switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
        return true;
    default:
        return false;
    }
}

// Keeps the editing items in their order, with a separator only between
// two groups of them. Links, images, media, reloading, history and the
// inspector all go: each would open, save or inspect something.
gboolean editingMenuOnly(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer)
{
    // Null stands for a separator.
    std::vector<GObjectPtr<WebKitContextMenuItem>> kept;
    bool separatorDue = false;
    for (auto* list = webkit_context_menu_get_items(menu); list; list = list->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(list->data);
        if (webkit_context_menu_item_is_separator(item)) {
            separatorDue = !kept.empty();
        } else if (isEditingItem(item)) {
            if (separatorDue)
                kept.emplace_back();
            kept.push_back(adopt(WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(item))));
            separatorDue = false;
        }
    }
    webkit_context_menu_remove_all(menu);
    // The menu takes the new separators' floating references, and a
    // reference of its own to each kept item.
    for (const auto& item : kept)
        webkit_context_menu_append(menu, item ? item.get() : webkit_context_menu_item_new_separator());
    // Nothing left to offer: no menu at all.
    return kept.empty() ? TRUE : FALSE;
}

bool carriesLocations(GdkDragContext* context)
{
    static const char* const targets[] = {"text/uri-list", "_NETSCAPE_URL", "text/x-moz-url"};
    for (auto* list = gdk_drag_context_list_targets(context); list; list = list->next) {
        auto* name = gdk_atom_name(GDK_POINTER_TO_ATOM(list->data));
        bool location = false;
        for (const char* target : targets)
            location = location || g_strcmp0(name, target) == 0;
        g_free(name);
        if (location)
            return true;
    }
    return false;
}

// Dropped files and links would make the view navigate to them. Plain text
// still drops into the page's fields.
gboolean refuseLocationMotion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer)
{
    if (!carriesLocations(context))
        return FALSE;
    gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
    return TRUE;
}

gboolean refuseLocationDrop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer)
{
    if (!carriesLocations(context))
        return FALSE;
    gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
}

gboolean denyPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer)
{
    webkit_permission_request_deny(request);
    return TRUE;
}

gboolean answerDenied(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer)
{
    webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_DENIED);
    return TRUE;
}

}  // namespace

void lockDownSettings(WebKitSettings* settings)
{
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
    webkit_settings_set_enable_media_stream(settings, FALSE);
    webkit_settings_set_enable_webrtc(settings, FALSE);
    // The page's clipboard is the shell's bridge: navigator.clipboard, and a
    // page asking to read what was pasted, would be ways around the
    // clipboard guard. The page reaches no server, so it has none to
    // connect to ahead of time either.
    static const char* const offFeatures[] = {"AsyncClipboardAPI", "DOMPasteAccessRequests", "LinkPreconnect",
                                              "LinkPreconnectEarlyHints", "LinkDNSPrefetch"};
    auto* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        auto* feature = webkit_feature_list_get(features, i);
        for (const char* name : offFeatures) {
            if (g_strcmp0(webkit_feature_get_identifier(feature), name) == 0)
                webkit_settings_set_feature_enabled(settings, feature, FALSE);
        }
    }
    webkit_feature_list_unref(features);
}

void lockDown(WebKitWebView* view, WebKitWebContext* context)
{
    g_signal_connect(context, "download-started", G_CALLBACK(refuseDownload), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(editingMenuOnly), nullptr);
    g_signal_connect(view, "drag-motion", G_CALLBACK(refuseLocationMotion), nullptr);
    g_signal_connect(view, "drag-drop", G_CALLBACK(refuseLocationDrop), nullptr);
    g_signal_connect(view, "permission-request", G_CALLBACK(denyPermission), nullptr);
    g_signal_connect(view, "query-permission-state", G_CALLBACK(answerDenied), nullptr);
}

}  // namespace quendle::gtk
