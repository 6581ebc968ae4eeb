/*
 * Tests the support folder and the inbox file read. Each call to path() creates or repairs a
 * folder under the given base with owner-only permissions, and never follows a link into another
 * folder. readInbox uses inbox.json only when it parses to an object whose fields are strings, and
 * it deletes the file exactly when it uses it. A missing or oversized file gives nothing and is
 * left in place.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "app/support_folder.h"
#include "temp_folder.h"

namespace quendle {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& contents)
{
    // Binary mode writes the bytes unchanged, including the empty row and the non-ASCII rows.
    std::ofstream(file, std::ios::binary) << contents;
}

TEST(SupportFolder, IsCreatedPrivateToItsOwnerOnEveryCall)
{
    testing::TempFolder home;
    const SupportFolder support(home.path() / "data");
    const auto folder = support.path();
    EXPECT_EQ(folder, home.path() / "data" / "QuendleRedidu");
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // Masks away the file-type bits so that only the permission bits are compared.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    fs::remove(folder);
    // Removing the folder and calling path() again shows that it is recreated on every call, not
    // only the first.
    EXPECT_TRUE(fs::is_directory(support.path()));

    // One left open to others, or with odd bits, is narrowed; so is one
    // that its owner closed too far.
    for (const mode_t mode : {0755, 0777, 01700, 0500}) {
        ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
        support.path();
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u) << std::oct << mode;
    }

    // A link in its place is not followed to change another folder's mode.
    testing::TempFolder other;
    ASSERT_EQ(::chmod(other.path().c_str(), 0755), 0);
    fs::remove(folder);
    fs::create_directory_symlink(other.path(), folder);
    support.path();
    ASSERT_EQ(::stat(other.path().c_str(), &info), 0);
    // The link's target keeps 0755, so no chmod went through the link.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

TEST(Inbox, UsesAndDeletesOnlyAnObjectOfStrings)
{
    struct Row {
        std::string contents;
        bool used;
        std::optional<std::string> quote;
        std::string format;
    };
    // Extra keys such as "from" are ignored, and a missing format defaults to SOAP while a missing
    // quote stays empty. A number, a null, an array, a bare string, truncated JSON or an empty
    // file are all rejected, and the file is kept.
    const Row rows[] = {
        {R"({"quote":"I can't sleep","format":"DAP","from":"intake"})", true, "I can't sleep", "DAP"},
        {R"({"format":"BIRP"})", true, std::nullopt, "BIRP"},
        {R"({})", true, std::nullopt, "SOAP"},
        {"\xEF\xBB\xBF{\"quote\":\"caf\xC3\xA9\"}", true, "caf\xC3\xA9", "SOAP"},
        {R"({"quote":"q","format":7})", false, {}, {}},
        {R"({"quote":null})", false, {}, {}},
        {R"(["quote"])", false, {}, {}},
        {R"("quote")", false, {}, {}},
        {R"({"quote":"unterminated)", false, {}, {}},
        {"", false, {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.contents);
        testing::TempFolder folder;
        write(folder.path() / "inbox.json", row.contents);
        const auto inbox = readInbox(folder.path());
        EXPECT_EQ(inbox.has_value(), row.used);
        // The file is gone exactly when its contents were used.
        EXPECT_EQ(fs::exists(folder.path() / "inbox.json"), !row.used);
        if (inbox) {
            EXPECT_EQ(inbox->quote, row.quote);
            EXPECT_EQ(inbox->format, row.format);
        }
    }
}

TEST(Inbox, MissingOrHugeFileIsLeftAlone)
{
    testing::TempFolder folder;
    EXPECT_FALSE(readInbox(folder.path()));

    // The JSON wrapper adds bytes around largestInbox letters, so the file is larger than the
    // limit; it is refused and kept.
    std::string huge = R"({"quote":")" + std::string(largestInbox, 'a') + R"("})";
    write(folder.path() / "inbox.json", huge);
    EXPECT_FALSE(readInbox(folder.path()));
    EXPECT_TRUE(fs::exists(folder.path() / "inbox.json"));
}

}  // namespace
}  // namespace quendle
