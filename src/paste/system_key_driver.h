#pragma once

#include <string_view>

#include "paste/ehr_key_driver.h"

namespace quendle {

class Accessibility;
class KeyPoster;

// Acts on whatever application is in front: synthetic key strokes to the
// system, and value writes through the accessibility interface.
class SystemKeyDriver : public EHRKeyDriver {
public:
    SystemKeyDriver(KeyPoster& keys, Accessibility& accessibility);

    void selectAll() override;
    void paste() override;
    void nextField() override;
    // Writes only into a plain text field or text area; any other focused
    // element is left alone, and the paste takes the keystroke route.
    bool setFocusedValue(std::string_view text) override;

private:
    KeyPoster& keys_;
    Accessibility& accessibility_;
};

}  // namespace quendle
