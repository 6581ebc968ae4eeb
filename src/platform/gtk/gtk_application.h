#pragma once

#include <memory>

#include "platform/application.h"

namespace quendle::gtk {

// The GTK application: one instance per user session unless `unique` is off.
class GtkShell : public Application {
public:
    // What the desktop knows the application by.
    static constexpr const char* applicationId = "app.quendle.Redidu";

    explicit GtkShell(bool unique);
    ~GtkShell() override;

    // Runs the main loop until the application quits, telling `events` what
    // happens; the exit status.
    int run(ApplicationEvents& events, int argc, char** argv);

    void quit() override;
    void activate() override;
    bool isActive() const override;
    void hideAll() override;
    void hold() override;
    [[noreturn]] void exitNow(int status) override;
    void installMenuBar(std::vector<Menu> menus) override;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace quendle::gtk
