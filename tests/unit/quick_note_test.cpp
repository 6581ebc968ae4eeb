/*
 * Tests how a text-entry answer becomes a quote request, and the quick-note command run against
 * the fake shell. The end-to-end test covers the alert that is shown, the pending quote that gets
 * replaced, and the compose script, which is sent only once the page has loaded. Cancelled or
 * too-short answers must leave the app's pending state and the page untouched.
 */
#include <gtest/gtest.h>

#include "app/quick_note.h"
#include "app_delegate_fixture.h"

namespace quendle {
namespace {

using testing::AppDelegateTest;

// Button 0 chooses SOAP and button 1 chooses DAP, while any other index, such as 2 or -1, gives no
// request. The text is trimmed at both ends but keeps its inner line breaks. It must then hold at
// least four user-perceived characters, so rows built from multi-byte sequences can be refused
// even with well over four bytes.
TEST(QuickNote, TrimsAndNeedsFourUserPerceivedCharacters)
{
    struct Row {
        int button;
        const char* text;
        std::optional<QuoteRequest> expected;
    };
    const Row rows[] = {
        {0, "abcd", QuoteRequest{"abcd", "SOAP"}},
        {1, "abcd", QuoteRequest{"abcd", "DAP"}},
        {0, "abc", std::nullopt},
        {0, " \n\t abc \r\n", std::nullopt},
        {0, "   \n\n  ", std::nullopt},
        {0, "", std::nullopt},
        {1, "\n\n  I can't sleep.\n\nEver.  \n", QuoteRequest{"I can't sleep.\n\nEver.", "DAP"}},
        // Four bytes or code points are not four characters.
        {0, "e\xCC\x81" "e\xCC\x81" "e\xCC\x81", std::nullopt},
        {0, "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "ab", std::nullopt},
        {0, "e\xCC\x81" "e\xCC\x81" "e\xCC\x81" "e\xCC\x81", QuoteRequest{"e\xCC\x81" "e\xCC\x81" "e\xCC\x81" "e\xCC\x81", "SOAP"}},
        {0, "\xC2\xA0\xE2\x80\xA8words\xE3\x80\x80", QuoteRequest{"words", "SOAP"}},
        {2, "a long enough quote", std::nullopt},
        {-1, "a long enough quote", std::nullopt},
    };
    for (const auto& row : rows) {
        // Labels any failure with the row's text, since the rows share one loop.
        SCOPED_TRACE(row.text);
        const auto quote = quickNoteQuote(TextEntryAnswer{row.button, row.text});
        // ASSERT here stops the row before it dereferences an expected value that is empty.
        ASSERT_EQ(quote.has_value(), row.expected.has_value());
        if (quote) {
            EXPECT_EQ(quote->quote, row.expected->quote);
            EXPECT_EQ(quote->format, row.expected->format);
        }
    }
}

TEST_F(AppDelegateTest, QuickNoteReplacesThePendingQuoteAndReachesThePage)
{
    auto app = make(true);
    app->launch();
    // Launch leaves the fixture's inbox quote pending, which the quick note below must replace.
    ASSERT_EQ(app->pendingQuote, "I keep waking at 3am");

    // Cleared so that only the shell calls made by the quick note are compared.
    shell.log.clear();
    // Button 1 picks DAP. The text carries surrounding spaces, quotes, a backslash and a newline,
    // so it exercises both trimming and escaping.
    shell.textEntryAnswers = {TextEntryAnswer{1, "  She said \"I'm fine\" \\ then\ncried  "}};
    app->quickNote();
    EXPECT_EQ(shell.log, "activate; text alert Quick note; ");
    ASSERT_EQ(shell.textEntryAlerts.size(), 1u);
    const auto& alert = shell.textEntryAlerts[0];
    EXPECT_EQ(alert.informative, "Paste the client quote. Quendle will draft the note and copy it.");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"SOAP", "DAP", "Cancel"}));
    EXPECT_EQ(std::vector<int>({alert.fieldWidth, alert.fieldHeight}), std::vector<int>({420, 140}));
    // The pending quote is only trimmed. Its quotes, backslash and newline stay raw until a script
    // is built.
    EXPECT_EQ(app->pendingQuote, "She said \"I'm fine\" \\ then\ncried");
    EXPECT_TRUE(shell.page.scripts.empty()) << "the page has not loaded yet";

    shell.host->pageLoaded();
    EXPECT_EQ(shell.page.scripts.back(), "window.QuendleApp && window.QuendleApp.composeFromQuote("
                                         "\"She said \\\"I'm fine\\\" \\\\ then\\ncried\", \"DAP\")");

    // Cancelled or too short: nothing changes, nothing is reported.
    shell.page.scripts.clear();
    // The two answers are used by the next two calls in order: the Cancel button, then " ab ",
    // which is two characters after trimming.
    shell.textEntryAnswers = {TextEntryAnswer{2, "a long enough quote"}, TextEntryAnswer{0, " ab "}};
    app->quickNote();
    app->quickNote();
    EXPECT_TRUE(shell.page.scripts.empty());
    // The format is still the DAP chosen earlier, so rejected answers reset nothing.
    EXPECT_EQ(app->pendingFormat, "DAP");
}

}  // namespace
}  // namespace quendle
