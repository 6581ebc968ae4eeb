#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quendle {

// The element that has the keyboard focus, as assistive technologies see it.
struct FocusedElement {
    // The product's role names: "AXTextField", "AXTextArea", "AXComboBox",
    // "AXWebArea", "AXStaticText", others "AX" and the role in CamelCase;
    // empty when the role cannot be read.
    std::string role;
    // The process that shows the element; 0 when it cannot be told.
    long processId = 0;
};

// The accessibility interface of the desktop: where the keyboard focus is,
// and the focused field's value.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // True when synthetic keys and value writes can reach other
    // applications' fields.
    virtual bool trusted() = 0;
    // Makes the desktop trust the application, as far as it can: opens its
    // accessibility settings, or switches assistive technologies on.
    virtual void requestTrust() = 0;

    // The element with the keyboard focus; nothing when none is known.
    virtual std::optional<FocusedElement> focusedElement() = 0;
    // Replaces the focused element's whole value, only for the two text roles;
    // true only when the value was written.
    virtual bool setFocusedValue(std::string_view text) = 0;
    // The focused text field's whole value; nothing when it cannot be read.
    virtual std::optional<std::string> focusedValue() = 0;

    // Called on the main queue each time the keyboard focus moves; one
    // listener, an empty function removes it.
    virtual void onFocusChange(std::function<void()> listener) = 0;
};

}  // namespace quendle
