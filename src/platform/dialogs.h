#pragma once

#include <functional>
#include <optional>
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

// A modal alert with a plain-text field for the clinician to paste into.
struct TextEntryAlert {
    std::string message;
    std::string informative;
    // The first button is the default.
    std::vector<std::string> buttons;
    int fieldWidth = 0;
    int fieldHeight = 0;
    double fieldPoints = 13;
};

struct TextEntryAnswer {
    // The chosen button's index, or -1 when the alert was closed without one.
    int button = -1;
    // The field's whole text, as typed.
    std::string text;
};

// Asks where to save a file.
struct SavePanel {
    // The proposed file name, without folders.
    std::string name;
    // A line shown in the panel.
    std::string message;
};

// Modal alerts, the save panel and the About window.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Runs the alert modally; the index of the chosen button, or -1 when the
    // alert was closed without one.
    virtual int runAlert(const Alert& alert) = 0;
    virtual void showAbout(const AboutInfo& about) = 0;
    // Runs the alert modally, with its text field empty and unfocused.
    virtual TextEntryAnswer runTextEntryAlert(const TextEntryAlert& alert) = 0;
    // Shows the save panel over the main window and returns at once; `done`
    // runs later on the main queue with the chosen path, or nothing when the
    // clinician cancelled. Folders can be made from the panel, and choosing
    // an existing file asks before replacing it.
    virtual void showSavePanel(const SavePanel& panel, std::function<void(std::optional<std::string>)> done) = 0;
};

}  // namespace quendle
