#pragma once

// What the backend's desktop tests share: the main loop run until something
// holds, commands run while the loop keeps serving, and the tests' own target
// application with its three note fields.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gio/gio.h>
#include <nlohmann/json.hpp>

#include "platform/gtk/gobject_ptr.h"

namespace quendle::desktop {

constexpr double patience = 10;

// Runs the main loop until `done` holds or `seconds` pass; true when it held.
bool spinUntil(const std::function<bool()>& done, double seconds = patience);
// Runs the main loop for a while, for things that must not happen.
void spinFor(double seconds);

// Runs a command to its end while the main loop keeps serving (the command
// may ask us for the clipboard); its standard output.
std::string run(const std::vector<std::string>& argv);
std::string xdotool(const std::vector<std::string>& arguments);

struct Point {
    int x = 0;
    int y = 0;
};

void click(Point point);
unsigned long activeWindow();
// The windows from the bottom of the stack to the top, as the window manager
// keeps them.
std::vector<unsigned long> stackingOrder();

// The tests' target application (ehr_target), started and later ended by the
// test. Its fields, in tab order: entry, text view, web page text area.
class TargetProgram {
public:
    // `environment` entries ("NAME=value") are added to ours.
    explicit TargetProgram(std::string title = "EHR Target", std::vector<std::string> environment = {});
    ~TargetProgram();
    TargetProgram(const TargetProgram&) = delete;
    TargetProgram& operator=(const TargetProgram&) = delete;

    // Waits for the program to show its window and load its page.
    bool ready();
    long pid() const { return pid_; }
    unsigned long window() const { return window_; }
    Point field(int index) const { return fields_.at(static_cast<std::size_t>(index)); }

    // Moves the window and learns where its fields went.
    bool moveTo(int x, int y);
    // Clicks a field and waits until the window has the focus.
    bool clickField(int index);
    // The fields' texts now: {"entry", "text", "web", "webInputs"}.
    nlohmann::json dump();

private:
    std::optional<nlohmann::json> nextLine(const std::string& key);
    void send(const std::string& command);
    void readNext();
    bool learnWhere();

    gtk::GObjectPtr<GSubprocess> process_;
    gtk::GObjectPtr<GDataInputStream> output_;
    gtk::GObjectPtr<GCancellable> reading_;
    std::vector<nlohmann::json> lines_;
    long pid_ = 0;
    unsigned long window_ = 0;
    std::vector<Point> fields_;
};

}  // namespace quendle::desktop
