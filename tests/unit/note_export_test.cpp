#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "app_delegate_fixture.h"
#include "bridge/note_export.h"
#include "page/js_string.h"

using namespace std::string_literals;

namespace quendle {
namespace {

namespace fs = std::filesystem;
using testing::AppDelegateTest;

std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned mode(const fs::path& file)
{
    struct stat info {};
    ::lstat(file.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(NoteExport, PanelProposesTheLastPartOfTheName)
{
    const std::pair<const char*, const char*> rows[] = {
        {"Quendle Redidu notes.txt", "Quendle Redidu notes.txt"},
        {"../../etc/notes.txt", "notes.txt"},
        {"/home/x/exports/", "exports"},
        {"a\\b.txt", "a\\b.txt"},
        {"..", ""},
        {"/", ""},
        {"", ""},
    };
    for (const auto& [name, proposed] : rows) {
        const auto panel = exportPanel(name);
        EXPECT_EQ(panel.name, proposed) << name;
        EXPECT_EQ(panel.message, "Export all notes. The exported file is NOT encrypted.");
    }
}

TEST(NoteExport, WritesTheExactTextPrivateToItsOwnerAlsoOverAWiderFileOrALink)
{
    testing::TempFolder folder;
    const auto target = folder.path() / "notes.txt";
    const std::string text = "Note 1\r\nS: \"I can't sleep\" caf\xC3\xA9 \xF0\x9F\x98\x80\n\0after NUL"s;

    // A fresh file, a file with wider permissions, and an empty export.
    for (const auto& body : {text, std::string("second export"), std::string()}) {
        const auto result = writeExport(target.string(), body);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.message, target.string());
        EXPECT_FALSE(result.cancelled);
        EXPECT_EQ(contents(target), body);
        EXPECT_EQ(mode(target), 0600u);
        fs::permissions(target, fs::perms(0644));
    }

    // A link at the target is replaced; the file it pointed at is untouched.
    const auto elsewhere = folder.path() / "elsewhere.txt";
    std::ofstream(elsewhere) << "not ours to change";
    fs::remove(target);
    fs::create_symlink(elsewhere, target);
    EXPECT_TRUE(writeExport(target.string(), text).ok);
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(contents(target), text);
    EXPECT_EQ(contents(elsewhere), "not ours to change");

    // Nothing but the target is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

TEST(NoteExport, FailureSaysWhyAndLeavesTheTargetAsItWas)
{
    testing::TempFolder folder;
    const auto file = folder.path() / "a file";
    std::ofstream(file) << "kept";
    const auto missing = writeExport((folder.path() / "no such folder" / "notes.txt").string(), "text");
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.cancelled);
    EXPECT_NE(missing.message.find("No such file or directory"), std::string::npos) << missing.message;

    fs::create_directory(folder.path() / "a folder");
    const auto overFolder = writeExport((folder.path() / "a folder").string(), "text");
    EXPECT_FALSE(overFolder.ok);
    EXPECT_NE(overFolder.message.find("a folder"), std::string::npos) << overFolder.message;
    EXPECT_TRUE(fs::is_directory(folder.path() / "a folder"));
    EXPECT_EQ(contents(file), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

TEST_F(AppDelegateTest, ExportAsksWhereThenTellsThePageWhatHappened)
{
    auto app = make(true);
    app->launch();
    shell.host->pageLoaded();
    shell.page.scripts.clear();
    shell.log.clear();

    shell.host->messagePosted(R"({"action":"saveFile","name":"exports/Quendle notes.txt","text":"all notes"})");
    EXPECT_EQ(shell.log, "save panel Quendle notes.txt; ");
    shell.answerSavePanel(std::nullopt);
    const auto target = home.path() / "chosen.txt";
    shell.host->messagePosted(R"({"action":"saveFile","text":"all notes"})");
    EXPECT_EQ(shell.savePanels.back().name, "Quendle Redidu notes.txt");
    shell.answerSavePanel(target.string());
    shell.host->messagePosted(R"({"action":"saveFile","text":"x"})");
    shell.answerSavePanel((home.path() / "missing" / "x.txt").string());

    ASSERT_EQ(shell.page.scripts.size(), 3u);
    EXPECT_EQ(shell.page.scripts[0], "window.QuendlePlatform && window.QuendlePlatform.saveResult(false, \"\", true)");
    EXPECT_EQ(shell.page.scripts[1], "window.QuendlePlatform && window.QuendlePlatform.saveResult(true, " +
                                         jsString(target.string()) + ", false)");
    EXPECT_EQ(shell.page.scripts[2].rfind("window.QuendlePlatform && window.QuendlePlatform.saveResult(false, \"Could not save", 0), 0u);
    EXPECT_EQ(contents(target), "all notes");
}

}  // namespace
}  // namespace quendle
