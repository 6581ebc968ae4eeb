#pragma once

#include <string>
#include <vector>

namespace quendle {

// What the page may ask of a "Send to EHR" paste: arm one, or call it off.
class PasteControl {
public:
    virtual ~PasteControl() = default;

    // Arms a paste of `sections`; with `useTabs` one section goes into each
    // field, otherwise only the first section is pasted.
    virtual void start(std::vector<std::string> sections, bool useTabs) = 0;
    // Disarms without telling the page.
    virtual void stop() = 0;
};

}  // namespace quendle
