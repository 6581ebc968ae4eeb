/*
 * Builds GTK target tables for clipboard text and answers requests for them. All of GTK's text
 * targets share info 0, and the secret kind adds the password-manager hint atom with info 1.
 * provideClipboardText uses that info to pick between the hint's fixed payload and the text
 * itself. Each object owns its table and frees it on destruction.
 */
#include "platform/gtk/clipboard_targets.h"

#include <memory>

namespace quendle::gtk {

namespace {

constexpr guint textInfo = 0;
constexpr guint hintInfo = 1;
constexpr const char* passwordManagerHint = "x-kde-passwordManagerHint";
constexpr char secretValue[] = "secret";

struct TargetListUnref {
    void operator()(GtkTargetList* list) const { gtk_target_list_unref(list); }
};

}  // namespace

ClipboardTargets::ClipboardTargets(Kind kind)
{
    const std::unique_ptr<GtkTargetList, TargetListUnref> list(gtk_target_list_new(nullptr, 0));
    gtk_target_list_add_text_targets(list.get(), textInfo);
    if (kind == Kind::secretText)
        gtk_target_list_add(list.get(), gdk_atom_intern_static_string(passwordManagerHint), 0, hintInfo);
    entries_ = gtk_target_table_new_from_list(list.get(), &count_);
}

ClipboardTargets::~ClipboardTargets()
{
    gtk_target_table_free(entries_, count_);
}

void provideClipboardText(GtkSelectionData* data, guint info, std::string_view text)
{
    if (info == hintInfo) {
        // Format 8 with the bytes of secretValue, leaving out its terminating NUL.
        gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
            reinterpret_cast<const guchar*>(secretValue), sizeof secretValue - 1);
        return;
    }
    gtk_selection_data_set_text(data, text.data(), static_cast<gint>(text.size()));
}

}  // namespace quendle::gtk
