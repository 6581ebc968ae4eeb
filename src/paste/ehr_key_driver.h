#pragma once

#include <string_view>

namespace quendle {

// How a paste acts on the field that has the keyboard focus. The paste
// sequence decides when each operation runs; the driver decides how. Every
// operation runs to completion before it returns and never waits.
class EHRKeyDriver {
public:
    virtual ~EHRKeyDriver() = default;

    virtual void selectAll() = 0;
    virtual void paste() = 0;
    virtual void nextField() = 0;
    // Replaces the focused field's whole value directly; true only if the
    // value was written.
    virtual bool setFocusedValue(std::string_view text) = 0;
};

}  // namespace quendle
