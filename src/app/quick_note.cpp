/*
 * Builds the quick-note dialog and turns its answer into a quote request, which the Quick Note
 * menu action hands to takeQuote. The button index picks the format, and trimming plus a minimum
 * length rule out empty or near-empty pastes.
 */
#include "app/quick_note.h"

#include "app/app_delegate.h"
#include "text/unicode.h"

namespace quendle {

namespace {

constexpr int soapButton = 0;
constexpr int dapButton = 1;
constexpr std::size_t shortestQuote = 4;

}  // namespace

TextEntryAlert quickNoteAlert()
{
    // Buttons are indexed 0, 1, 2 in this order, so Cancel matches neither constant above.
    return TextEntryAlert{
        "Quick note",
        "Paste the client quote. Quendle will draft the note and copy it.",
        {"SOAP", "DAP", "Cancel"},
        420,
        140,
        13,
    };
}

std::optional<QuoteRequest> quickNoteQuote(const TextEntryAnswer& answer)
{
    if (answer.button != soapButton && answer.button != dapButton)
        return std::nullopt;
    auto quote = text::trimWhitespace(answer.text);
    // Counted in user-perceived characters, not bytes: "abc" is refused, "abcd" kept.
    if (text::graphemeCount(quote) < shortestQuote)
        return std::nullopt;
    return QuoteRequest{std::move(quote), answer.button == soapButton ? "SOAP" : "DAP"};
}

void AppDelegate::quickNote()
{
    // The dialog comes to the front even when another application is.
    platform_.application.activate();
    if (auto request = quickNoteQuote(platform_.dialogs.runTextEntryAlert(quickNoteAlert())))
        takeQuote(std::move(*request));
}

}  // namespace quendle
