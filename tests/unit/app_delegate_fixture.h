/*
 * Builds an application on fakes: a temporary home folder, a virtual queue, clipboard and shell,
 * with the platform, clipboard guard and paster wired to them. SetUp writes a minimal index page
 * and an inbox JSON holding a quote and a format, and make constructs an AppDelegate whose user
 * data lives under home/data.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "app/app_delegate.h"
#include "clipboard/clipboard_guard.h"
#include "fake_desktop.h"
#include "fake_pasteboard.h"
#include "fake_shell.h"
#include "paste/ehr_paster.h"
#include "temp_folder.h"
#include "virtual_main_queue.h"

namespace quendle::testing {

namespace fs = std::filesystem;

// An application on fakes, with a page folder and an inbox waiting in its
// support folder.
class AppDelegateTest : public ::testing::Test {
public:
    testing::TempFolder home;
    fakes::VirtualMainQueue queue;
    fakes::FakePasteboard pasteboard;
    fakes::FakeShell shell;
    // Declared after the fakes it refers to, since members initialise in declaration order; the
    // shell fills every interface slot after the queue and clipboard.
    Platform platform{queue, pasteboard, shell, shell, shell, shell, shell, shell};
    ClipboardGuard guard{pasteboard, queue};
    fakes::FakeDesktop desktop{queue};
    EHRPaster paster{PasteServices{queue, guard, shell, shell, desktop, desktop, desktop, desktop, 1}};

    fs::path web() const { return home.path() / "web"; }
    fs::path inbox() const { return home.path() / "data" / "QuendleRedidu" / "inbox.json"; }

    void SetUp() override
    {
        fs::create_directories(web());
        std::ofstream(web() / "index.html") << "<!doctype html>";
        fs::create_directories(inbox().parent_path());
        std::ofstream(inbox()) << R"({"quote":"I keep waking at 3am","format":"DAP"})";
    }

    std::unique_ptr<AppDelegate> make(bool selfTest = false, std::optional<fs::path> webRoot = {},
                                      bool clipboardSelfTest = false)
    {
        LaunchOptions options;
        options.isSelfTest = selfTest;
        options.isClipboardSelfTest = clipboardSelfTest;
        options.userDataFolder = home.path() / "data";
        // Without webRoot the page folder is home/web; tests pass a missing folder to reach the
        // not-found path.
        options.web = WebFolders::standard(webRoot.value_or(web()), home.path(), home.path());
        return std::make_unique<AppDelegate>(platform, guard, paster, options);
    }
};

}  // namespace quendle::testing
