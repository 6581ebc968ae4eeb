#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pasteboard.h"

namespace quendle::gtk {

// The CLIPBOARD selection of the default display. Make it after gtk_init.
//
// Note text is offered with the password-manager hint, so clipboard history
// keepers skip it, and is never handed to a clipboard manager. The change
// count rises at once on each of our own sets and clears, and on the
// owner-change events of everyone else's changes, but not again on the
// events of our own.
class GtkPasteboard : public Pasteboard {
public:
    GtkPasteboard();
    ~GtkPasteboard() override;
    GtkPasteboard(const GtkPasteboard&) = delete;
    GtkPasteboard& operator=(const GtkPasteboard&) = delete;

    // Gives up the clipboard when it holds our text; another application's
    // text is never cleared.
    void clear() override;
    void setText(std::string_view utf8) override;
    // Waits for the owner's answer in a short nested loop. The text comes
    // byte for byte as the owner gives it.
    std::optional<std::string> text() override;
    long changeCount() const override;
    // Stored by the clipboard manager when one runs; otherwise a keeper
    // process of our own serves the text after we are gone.
    void restoreUserText(std::string_view utf8, std::function<void()> done) override;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace quendle::gtk
