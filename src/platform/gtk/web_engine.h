#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/gtk/gobject_ptr.h"

typedef struct _WebKitSettings WebKitSettings;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace quendle::gtk {

// The web engine behind the main window: its context, which keeps the page's
// storage, its locked-down settings and, when started ahead of the window, a
// hidden view whose web process the main view takes over.
struct WebEngine {
    std::optional<std::string> dataFolder;
    GObjectPtr<WebKitWebContext> context;
    GObjectPtr<WebKitSettings> settings;
    // Loads nothing of the page; empty unless the engine was warmed up.
    GObjectPtr<WebKitWebView> warmView;
};

// Process-wide choices that must precede the toolkit: on a machine without
// a GPU render node the engine draws into plain shared memory, which is what
// it would fall back to anyway, without first setting up DMA-BUF buffers.
void tuneWebEngineProcesses();

// A context and settings for one bundled page: no web caches and no
// back-forward cache, and no GPU compositing where there is no GPU. With
// `warm`, also starts the web process, on a hidden view.
std::unique_ptr<WebEngine> startWebEngine(const std::optional<std::string>& dataFolder, bool warm);

}  // namespace quendle::gtk
