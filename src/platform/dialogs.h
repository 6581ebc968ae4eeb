#pragma once

#include <string>
#include <vector>

namespace quendle {

struct Alert {
    std::string message;
    std::string informative;
    // The first button is the default; none gives one "OK" button.
    std::vector<std::string> buttons;
};

struct AboutInfo {
    std::string name;
    std::string version;
    std::string credits;
};

// Modal alerts and the About window.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Runs the alert modally; the index of the chosen button, or -1 when the
    // alert was closed without one.
    virtual int runAlert(const Alert& alert) = 0;
    virtual void showAbout(const AboutInfo& about) = 0;
};

}  // namespace quendle
