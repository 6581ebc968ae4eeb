#pragma once

#include <string>
#include <string_view>

#include "platform/dialogs.h"

namespace quendle {

// What the page is told of an export: ok, then the saved file's path or the
// error's description (empty when cancelled), then whether the clinician
// cancelled.
struct SaveResult {
    bool ok = false;
    std::string message;
    bool cancelled = false;
};

// The save panel for an export the page asked for. Its proposed name is the
// last part of `name`: folders the page put in front are dropped.
SavePanel exportPanel(std::string_view name);

// Writes the export text, as it is, to `path`. The file never exists with
// wider permissions than 0600, not even for a moment: the text goes into a
// new temporary file beside the target, made 0600 from the start, which is
// flushed to disk and then renamed over the target. A symbolic link at the
// target is replaced, never followed, and a failure leaves the target as it
// was.
SaveResult writeExport(const std::string& path, std::string_view text);

}  // namespace quendle
