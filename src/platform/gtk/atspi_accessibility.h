#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/accessibility.h"

namespace quendle::gtk {

// The desktop's accessibility interface over AT-SPI. Make it after gtk_init.
//
// The focused element is whatever the last "focused" event announced; the
// trees are never walked to find it. The focus-change listener hears of those
// events and of every change of the window manager's active window. Elements of this process, and of the
// web processes it started, are answered from the toolkit's own focus widget:
// a synchronous AT-SPI call into ourselves would wait on the very main loop
// that has to answer it.
class AtspiAccessibility : public Accessibility {
public:
    AtspiAccessibility();
    ~AtspiAccessibility() override;
    AtspiAccessibility(const AtspiAccessibility&) = delete;
    AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

    // XTest is present, the accessibility bus answers and assistive
    // technologies are switched on (without them browsers keep their
    // fields to themselves).
    bool trusted() override;
    // Opens the desktop's accessibility settings where the desktop has them,
    // and otherwise switches assistive technologies on for the session.
    void requestTrust() override;

    std::optional<FocusedElement> focusedElement() override;
    bool setFocusedValue(std::string_view text) override;
    std::optional<std::string> focusedValue() override;
    void onFocusChange(std::function<void()> listener) override;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace quendle::gtk
