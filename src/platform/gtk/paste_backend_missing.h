#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/accessibility.h"
#include "platform/floating_panel.h"
#include "platform/key_poster.h"

namespace quendle::gtk {

// Stands in for the keyboard and accessibility backend of Send to EHR until
// it is built: it never claims to reach another application, so a paste
// stops at the permission alert instead of pretending to type. The practice
// chart and the import self-test do not need it.
class PasteBackendMissing : public Accessibility, public KeyPoster, public FloatingPanels {
public:
    bool trusted() override { return false; }
    void requestTrust() override {}
    std::optional<FocusedElement> focusedElement() override { return std::nullopt; }
    bool setFocusedValue(std::string_view) override { return false; }
    std::optional<std::string> focusedValue() override { return std::nullopt; }
    void onFocusChange(std::function<void()>) override {}
    void postKey(Key, bool) override {}
    std::unique_ptr<FloatingPanel> showFloatingPanel(const FloatingPanelLayout&, std::function<void()>) override
    {
        return nullptr;
    }
};

}  // namespace quendle::gtk
