#pragma once

#include "platform/dialogs.h"

typedef struct _GtkWidget GtkWidget;

namespace quendle::gtk {

// Alerts carry the application's name (GLib's application name) as their
// window title; they and the About dialog show the application's icon.
class GtkDialogs : public Dialogs {
public:
    int runAlert(const Alert& alert) override;
    void showAbout(const AboutInfo& about) override;
    TextEntryAnswer runTextEntryAlert(const TextEntryAlert& alert) override;
    void showSavePanel(const SavePanel& panel, std::function<void(std::optional<std::string>)> done) override;

private:
    // Made on first use and kept: a second "About" brings the same dialog
    // forward instead of opening another.
    GtkWidget* about_ = nullptr;
};

}  // namespace quendle::gtk
