#pragma once

#include "platform/dialogs.h"

namespace quendle::gtk {

class GtkDialogs : public Dialogs {
public:
    int runAlert(const Alert& alert) override;
    void showAbout(const AboutInfo& about) override;
    TextEntryAnswer runTextEntryAlert(const TextEntryAlert& alert) override;
    void showSavePanel(const SavePanel& panel, std::function<void(std::optional<std::string>)> done) override;
};

}  // namespace quendle::gtk
