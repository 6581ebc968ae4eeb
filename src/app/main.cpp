// The process entry: takes the launch switches out of the arguments, fills
// the platform bundle with the GTK backend, makes the process-wide objects
// and runs the application.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <unistd.h>

#include "app/app_delegate.h"
#include "clipboard/clipboard_guard.h"
#include "paste/ehr_paster.h"
#include "platform/gtk/clipboard_keeper.h"
#include "platform/gtk/glib_main_queue.h"
#include "platform/gtk/gtk_application.h"
#include "platform/gtk/gtk_dialogs.h"
#include "platform/gtk/gtk_pasteboard.h"
#include "platform/gtk/gtk_windows.h"
#include "platform/gtk/paste_backend_missing.h"
#include "platform/gtk/x11_workspace.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// Removes every argument equal to `name` and says whether there was one.
// GLib would reject our switches as unknown options, so they never reach it.
bool takeSwitch(std::vector<char*>& arguments, std::string_view name)
{
    bool found = false;
    for (auto it = arguments.begin(); it != arguments.end();) {
        if (*it && name == *it) {
            found = true;
            it = arguments.erase(it);
        } else {
            ++it;
        }
    }
    return found;
}

fs::path executableFolder()
{
    std::error_code error;
    const auto self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path(error) : self.parent_path();
}

std::optional<fs::path> webRootOverride()
{
    const char* root = std::getenv("QUENDLE_WEB_ROOT");
    return root && *root ? std::optional<fs::path>(root) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && quendle::gtk::clipboardKeeperSwitch == argv[1])
        return quendle::gtk::runClipboardKeeper();

    std::vector<char*> arguments(argv, argv + argc);
    quendle::LaunchOptions options;
    options.isClipboardSelfTest = takeSwitch(arguments, "--clipboard-self-test");
    options.isSelfTest = takeSwitch(arguments, "--self-test");
    options.userDataFolder = g_get_user_data_dir();
    options.web = quendle::WebFolders::standard(webRootOverride(), executableFolder(), QUENDLE_SOURCE_WEB_DIR);
    // A program path that was itself a switch leaves no argv[0]; GLib wants one.
    if (arguments.empty() || arguments.front() != argv[0])
        arguments.insert(arguments.begin(), argv[0]);
    const bool selfTest = options.isSelfTest || options.isClipboardSelfTest;

    // The clipboard is watched from the start, so the display comes first.
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fputs("quendle-redidu: cannot open the display\n", stderr);
        return 1;
    }

    // Made once and never destroyed: nothing may be torn down by a static
    // destructor while the toolkit still runs.
    auto* queue = new quendle::gtk::GlibMainQueue;
    auto* pasteboard = new quendle::gtk::GtkPasteboard;
    auto* dialogs = new quendle::gtk::GtkDialogs;
    auto* windows = new quendle::gtk::GtkWindows;
    auto* workspace = new quendle::gtk::X11Workspace(quendle::gtk::GtkShell::applicationId);
    quendle::ClipboardGuard::makeShared(*pasteboard, *queue);
    auto* pasteBackend = new quendle::gtk::PasteBackendMissing;

    auto* shell = new quendle::gtk::GtkShell(!selfTest);
    auto* platform = new quendle::Platform{*queue, *pasteboard, *shell, *dialogs, *windows, *workspace};
    quendle::EHRPaster::makeShared(quendle::PasteServices{*queue, quendle::ClipboardGuard::shared(), *shell, *dialogs,
                                                          *pasteBackend, *pasteBackend, *workspace, *pasteBackend,
                                                          static_cast<long>(::getpid())});
    auto* delegate = new quendle::AppDelegate(*platform, quendle::ClipboardGuard::shared(),
                                              quendle::EHRPaster::shared(), std::move(options));

    const int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    return shell->run(*delegate, count, arguments.data());
}
