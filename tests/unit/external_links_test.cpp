#include <gtest/gtest.h>

#include <fstream>

#include "app_delegate_fixture.h"
#include "bridge/external_links.h"

namespace quendle {
namespace {

namespace fs = std::filesystem;
using testing::AppDelegateTest;

TEST(ExternalLinks, OnlyWellFormedHttpsLinksHaveAHost)
{
    const std::pair<const char*, std::optional<std::string>> rows[] = {
        {"https://quendle.app/help", "quendle.app"},
        {"HTTPS://quendle.app/help", "quendle.app"},
        {"hTTpS://Quendle.APP:443/help?x=1#top", "quendle.app"},
        {"https://user:secret@quendle.app/", "quendle.app"},
        {"https://quendle.app@evil.example/", "evil.example"},
        {"https://evil.example\\@quendle.app/", std::nullopt},
        {"https://a@b@quendle.app/", std::nullopt},
        {"https://quendle.app.evil.example/", "quendle.app.evil.example"},
        {"https://evilquendle.app/", "evilquendle.app"},
        {"https://quendle%2Eapp/", std::nullopt},
        {"https://quendle.app:x/", std::nullopt},
        {"https:// quendle.app/", std::nullopt},
        {"https://quendle.app/a b", std::nullopt},
        {"https://quendle.app/%zz", std::nullopt},
        {"https://[::1]/", std::nullopt},
        {"https:///path", std::nullopt},
        {"https:quendle.app", std::nullopt},
        {"http://quendle.app/", std::nullopt},
        {"mailto:help@quendle.app", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)//https://quendle.app", std::nullopt},
        {"quendle.app/help", std::nullopt},
        {"not a url", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [url, host] : rows)
        EXPECT_EQ(httpsLinkHost(url), host) << url;
}

TEST(ExternalLinks, AllowedHostComesFromTheShellConfiguration)
{
    testing::TempFolder folder;
    const auto config = folder.path() / "shell.json";
    EXPECT_EQ(readAllowedLinkHost(config), std::nullopt);
    const std::pair<const char*, std::optional<std::string>> rows[] = {
        {R"({"allowedLinkHost": "quendle.app"})", "quendle.app"},
        {R"({"allowedLinkHost": "Quendle.App", "other": 1})", "quendle.app"},
        {R"({"allowedLinkHost": ""})", std::nullopt},
        {R"({"allowedLinkHost": "quendle.app/help"})", std::nullopt},
        {R"({"allowedLinkHost": 7})", std::nullopt},
        {R"({})", std::nullopt},
        {R"(["quendle.app"])", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const auto& [text, host] : rows) {
        std::ofstream(config) << text;
        EXPECT_EQ(readAllowedLinkHost(config), host) << text;
    }
}

TEST_F(AppDelegateTest, OnlyLinksToTheAllowedHostOpen)
{
    std::ofstream(web() / "shell.json") << R"({"allowedLinkHost": "quendle.app"})";
    auto app = make(true);
    app->launch();
    shell.log.clear();
    for (const char* url : {"https://quendle.app/help", "https://www.quendle.app/", "http://quendle.app/",
                            "HTTPS://QUENDLE.app/x", "https://quendle.app.evil.example/"})
        shell.host->messagePosted(std::string(R"({"action":"openExternal","url":")") + url + "\"}");
    EXPECT_EQ(shell.log, "open https://quendle.app/help; open HTTPS://QUENDLE.app/x; ");

    // Read once: a configuration changed later counts only at the next start.
    fs::remove(web() / "shell.json");
    shell.host->messagePosted(R"({"action":"openExternal","url":"https://quendle.app/"})");
    EXPECT_EQ(shell.log.substr(shell.log.size() - 27), "open https://quendle.app/; ");
}

TEST_F(AppDelegateTest, WithoutConfigurationNoLinkOpens)
{
    auto app = make(true);
    app->launch();
    shell.log.clear();
    shell.host->messagePosted(R"({"action":"openExternal","url":"https://quendle.app/help"})");
    std::ofstream(web() / "shell.json") << R"({"allowedLinkHost": "quendle.app"})";
    shell.host->messagePosted(R"({"action":"openExternal","url":"https://quendle.app/help"})");
    EXPECT_EQ(shell.log, "");
}

}  // namespace
}  // namespace quendle
