#pragma once

typedef struct _WebKitSettings WebKitSettings;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace quendle::gtk {

// Settings for a view that shows one bundled page and nothing else: no
// developer tools, no camera or microphone, and no page access to the
// clipboard but the shell's bridge.
void lockDownSettings(WebKitSettings* settings);

// What WebKit would do on its own beside the navigation rule, turned off for
// the view and its context: downloads are cancelled, the context menu keeps
// only the editing items, dropped files and links are refused, and every
// permission request is denied.
void lockDown(WebKitWebView* view, WebKitWebContext* context);

}  // namespace quendle::gtk
