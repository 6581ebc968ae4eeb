#pragma once

#include <string_view>

#include <gtk/gtk.h>

namespace quendle::gtk {

// The targets a clipboard text is offered as: GTK's text targets and, for
// note text, the hint that tells clipboard history keepers to skip it.
class ClipboardTargets {
public:
    enum class Kind { userText, secretText };

    explicit ClipboardTargets(Kind kind);
    ~ClipboardTargets();
    ClipboardTargets(const ClipboardTargets&) = delete;
    ClipboardTargets& operator=(const ClipboardTargets&) = delete;

    const GtkTargetEntry* entries() const { return entries_; }
    guint count() const { return static_cast<guint>(count_); }

private:
    GtkTargetEntry* entries_ = nullptr;
    gint count_ = 0;
};

// Answers a request for one of the targets above with `text`.
void provideClipboardText(GtkSelectionData* data, guint info, std::string_view text);

}  // namespace quendle::gtk
