#pragma once

#include "platform/dialogs.h"

namespace quendle::gtk {

class GtkDialogs : public Dialogs {
public:
    int runAlert(const Alert& alert) override;
    void showAbout(const AboutInfo& about) override;
};

}  // namespace quendle::gtk
