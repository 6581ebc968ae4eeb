#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_pasteboard.h"
#include "platform/accessibility.h"
#include "platform/floating_panel.h"
#include "platform/key_poster.h"
#include "platform/main_queue.h"
#include "platform/workspace.h"

namespace quendle::fakes {

// The desktop around a paste: the clipboard, the keyboard, the accessibility
// interface, the application in front and the floating panel, with a target
// form of fields that takes what is typed into it. Everything that happens
// goes into one transcript with the virtual time, so a test asserts one
// string: "0.180 ctrl+a; 0.260 ctrl+v; ..."
class FakeDesktop : public FakePasteboard,
                    public Accessibility,
                    public KeyPoster,
                    public Workspace,
                    public FloatingPanels {
public:
    explicit FakeDesktop(const MainQueue& queue);

    std::string transcript;

    // The accessibility side.
    bool isTrusted = true;
    int trustRequests = 0;
    std::optional<FocusedElement> focused = FocusedElement{"AXTextField", 4242};
    // Whether the focused field's value can be read, and written directly.
    bool readable = false;
    bool writable = false;
    // The target form: one field per entry; the focus is in `field`.
    std::vector<std::string> fields = std::vector<std::string>(8);
    std::size_t field = 0;
    // A target that drops every key stroke.
    bool dropsKeys = false;

    std::optional<std::string> frontmost = "Chart";
    std::vector<std::string> openedURLs;

    // The panel on screen, if any.
    bool panelShown() const { return panel_ != nullptr; }
    std::string panelTitle;
    std::string panelText;
    FloatingPanelLayout panelLayout;
    void clickPanelButton();

    // The keyboard focus moves, as the accessibility interface announces it.
    void moveFocus(std::optional<FocusedElement> element);
    bool hasFocusListener() const { return bool(focusListener_); }

    // Pasteboard
    void setText(std::string_view utf8) override;

    // Accessibility
    bool trusted() override { return isTrusted; }
    void requestTrust() override { ++trustRequests; }
    std::optional<FocusedElement> focusedElement() override { return focused; }
    bool setFocusedValue(std::string_view text) override;
    std::optional<std::string> focusedValue() override;
    void onFocusChange(std::function<void()> listener) override { focusListener_ = std::move(listener); }

    // KeyPoster
    void postKey(Key key, bool primary) override;

    // Workspace
    std::optional<std::string> frontmostApplication() override { return frontmost; }
    bool openURL(const std::string& url) override;

    // FloatingPanels
    std::unique_ptr<FloatingPanel> showFloatingPanel(const FloatingPanelLayout& layout,
                                                     std::function<void()> buttonClicked) override;

    // Adds an event of the test's own to the transcript.
    void record(const std::string& event);

    class Panel;

private:

    const MainQueue& queue_;
    std::function<void()> focusListener_;
    Panel* panel_ = nullptr;
    std::function<void()> buttonClicked_;
    bool selected_ = false;
};

}  // namespace quendle::fakes
