/*
 * Sets up the WebKit pieces a window needs: a context over a persistent data folder or ephemeral
 * storage, and settings that are locked down and software-rendered when no render node exists.
 * When `warm` is set, a hidden view loading about:blank starts the web processes early.
 * tuneWebEngineProcesses sets the renderer environment from the same render-node check.
 */
#include "platform/gtk/web_engine.h"

#include <filesystem>
#include <system_error>

#include <webkit2/webkit2.h>

#include "platform/gtk/web_view_lockdown.h"

namespace quendle::gtk {

namespace {

// True when /dev/dri has an entry whose name begins with renderD; if the folder is missing or
// unreadable, the error leaves the loop empty and the result is false.
bool hasRenderNode()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0)
            return true;
    }
    return false;
}

}  // namespace

void tuneWebEngineProcesses()
{
    // Passing FALSE as the overwrite flag keeps a value the user has already set.
    if (!hasRenderNode())
        g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

std::unique_ptr<WebEngine> startWebEngine(const std::optional<std::string>& dataFolder, bool warm)
{
    auto engine = std::make_unique<WebEngine>();
    engine->dataFolder = dataFolder;
    // A data folder "/d" puts the cache at "/d/cache"; with no folder, nothing is kept on disk.
    auto data = adopt(dataFolder ? webkit_website_data_manager_new("base-data-directory", dataFolder->c_str(),
                                                                   "base-cache-directory",
                                                                   (*dataFolder + "/cache").c_str(), nullptr)
                                 : webkit_website_data_manager_new_ephemeral());
    engine->context = adopt(webkit_web_context_new_with_website_data_manager(data.get()));
    // One local page: nothing to cache for the next visit.
    webkit_web_context_set_cache_model(engine->context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    engine->settings = adopt(webkit_settings_new());
    auto* settings = engine->settings.get();
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    if (!hasRenderNode())
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    lockDownSettings(settings);

    if (warm) {
        auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine->context.get(),
                                                  "settings", settings, nullptr));
        // Sinking the floating reference makes warmView the view's owner, since it is in no
        // container.
        engine->warmView = adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
        webkit_web_view_load_uri(view, "about:blank");
    }
    return engine;
}

}  // namespace quendle::gtk
