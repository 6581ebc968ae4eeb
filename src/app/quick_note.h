#pragma once

#include <optional>

#include "app/quote_intake.h"
#include "platform/dialogs.h"

namespace quendle {

// The quick note dialog: the clinician pastes a client's quote and picks the
// note format with the button that closes it.
TextEntryAlert quickNoteAlert();

// The quote that the dialog's answer gives: the text trimmed of white space
// and line breaks at both ends, in "SOAP" for the first button and "DAP" for
// the second. Nothing when the dialog was cancelled or closed, or when fewer
// than four user-perceived characters remain.
std::optional<QuoteRequest> quickNoteQuote(const TextEntryAnswer& answer);

}  // namespace quendle
