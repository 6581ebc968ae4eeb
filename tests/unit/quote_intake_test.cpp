#include <gtest/gtest.h>

#include "app/quote_intake.h"
#include "app_delegate_fixture.h"

namespace quendle {
namespace {

using testing::AppDelegateTest;

TEST(QuoteURL, QueryRules)
{
    struct Row {
        const char* url;
        std::optional<QuoteRequest> expected;
    };
    const Row rows[] = {
        {"quendle://compose?quote=Hello%20there&format=DAP", QuoteRequest{"Hello there", "DAP"}},
        {"quendle://compose?quote=a+b", QuoteRequest{"a+b", "SOAP"}},
        {"quendle:compose?format=BIRP&quote=x%26y%3Dz", QuoteRequest{"x&y=z", "BIRP"}},
        {"other://h/p?quote=first&quote=second&format=DAP&format=SOAP", QuoteRequest{"first", "DAP"}},
        {"quendle://c?quote=&format=DAP", QuoteRequest{"", "DAP"}},
        {"quendle://c?quote=q&format=", QuoteRequest{"q", ""}},
        {"quendle://c?quote=q&format", QuoteRequest{"q", "SOAP"}},
        {"quendle://c?quote=caf%C3%A9%0A%22x%22#quote=not-this", QuoteRequest{"caf\xC3\xA9\n\"x\"", "SOAP"}},
        {"quendle://c?quote=a=b", QuoteRequest{"a=b", "SOAP"}},
        {"quendle://c?%71uote=encoded-name", QuoteRequest{"encoded-name", "SOAP"}},
        {"quendle://c?format=DAP", std::nullopt},
        {"quendle://c?quote", std::nullopt},
        {"quendle://c?Quote=case", std::nullopt},
        {"quendle://c", std::nullopt},
        {"quendle://c?", std::nullopt},
        {"quendle://c#quote=x", std::nullopt},
        {"quendle://c?quote=bad%zzescape", std::nullopt},
        {"quendle://c?quote=ok&other=%4", std::nullopt},
        {"quendle://c?quote=%FF", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        const auto request = quoteFromURL(row.url);
        ASSERT_EQ(request.has_value(), row.expected.has_value());
        if (request) {
            EXPECT_EQ(request->quote, row.expected->quote);
            EXPECT_EQ(request->format, row.expected->format);
        }
    }
}

TEST_F(AppDelegateTest, URLQuotesReachTheLoadedPageInOrderAndWaitWhileItLoads)
{
    auto app = make(true);
    app->launch();
    // The inbox quote and a URL's quote arrive while the page still loads:
    // the later one replaces the earlier, and nothing is evaluated yet.
    app->openURLs({"quendle://compose?quote=Hello%20there&format=DAP"});
    EXPECT_TRUE(shell.page.scripts.empty());
    shell.host->pageLoaded();
    EXPECT_EQ(shell.page.transcript(),
              "window.QUENDLE_NATIVE = true\n"
              "window.QuendleApp && window.QuendleApp.composeFromQuote(\"Hello there\", \"DAP\")");

    // With the page loaded, each URL goes at once, in order; one without a
    // quote changes nothing, an empty quote sets only the format.
    shell.page.scripts.clear();
    app->openURLs({"quendle://c?quote=one", "quendle://c?format=BIRP", "quendle://c?quote=two&format=DAP",
                   "quendle://c?quote=&format=GIRP"});
    EXPECT_EQ(shell.page.transcript(),
              "window.QuendleApp && window.QuendleApp.composeFromQuote(\"one\", \"SOAP\")\n"
              "window.QuendleApp && window.QuendleApp.composeFromQuote(\"two\", \"DAP\")");
    EXPECT_EQ(app->pendingFormat, "GIRP");

    // A new navigation makes the page not ready again until it has loaded.
    shell.page.scripts.clear();
    shell.host->pageLoading();
    app->openURLs({"quendle://c?quote=during%20reload"});
    EXPECT_TRUE(shell.page.scripts.empty());
    shell.host->pageLoaded();
    EXPECT_EQ(shell.page.scripts.back(),
              "window.QuendleApp && window.QuendleApp.composeFromQuote(\"during reload\", \"SOAP\")");
}

TEST_F(AppDelegateTest, URLBeforeLaunchIsReplacedByTheInbox)
{
    // A URL that started the application arrives before the window; the
    // inbox read at launch then replaces it, as a later quote does.
    auto app = make(true);
    app->openURLs({"quendle://c?quote=from%20the%20url"});
    EXPECT_EQ(app->pendingQuote, "from the url");
    app->launch();
    shell.host->pageLoaded();
    EXPECT_EQ(shell.page.scripts.back(),
              "window.QuendleApp && window.QuendleApp.composeFromQuote(\"I keep waking at 3am\", \"DAP\")");
}

}  // namespace
}  // namespace quendle
