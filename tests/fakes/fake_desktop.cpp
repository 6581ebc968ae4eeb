/*
 * Stands in for the whole desktop with one object, so that clipboard writes, keystrokes, value
 * writes and panel events all land in one transcript stamped with the queue's virtual time.
 * postKey models the target form: Ctrl+A marks a selection, Ctrl+V replaces the focused field's
 * text when it is selected or appends to it otherwise, and Tab moves to the next field and wraps
 * around. setFocusedValue and focusedValue act on the same fields, but only while writable or
 * readable is set. showFloatingPanel hands out a Panel that clears the desktop's pointer when it
 * is destroyed, so clickPanelButton fires only while a panel is up.
 */
#include "fake_desktop.h"

#include <cstdio>
#include <utility>

namespace quendle::fakes {

class FakeDesktop::Panel : public FloatingPanel {
public:
    explicit Panel(FakeDesktop& desktop)
        : desktop_(desktop)
    {
    }
    ~Panel() override
    {
        desktop_.panel_ = nullptr;
        desktop_.record("panel down");
    }
    void setText(std::string_view text) override { desktop_.panelText = text; }

private:
    FakeDesktop& desktop_;
};

FakeDesktop::FakeDesktop(const MainQueue& queue)
    : queue_(queue)
{
}

void FakeDesktop::record(const std::string& event)
{
    char time[32];
    // Three decimals, for example now() = 0.18 gives "0.180 ", and each event ends with "; ".
    std::snprintf(time, sizeof time, "%.3f ", queue_.now());
    transcript += time + event + "; ";
}

void FakeDesktop::clickPanelButton()
{
    // Does nothing when no panel is up, even if a callback from an earlier panel is still held.
    if (panel_ && buttonClicked_)
        buttonClicked_();
}

void FakeDesktop::moveFocus(std::optional<FocusedElement> element)
{
    focused = std::move(element);
    if (focusListener_)
        focusListener_();
}

void FakeDesktop::setText(std::string_view utf8)
{
    FakePasteboard::setText(utf8);
    record("clipboard " + std::string(utf8));
}

bool FakeDesktop::setFocusedValue(std::string_view text)
{
    if (!writable)
        return false;
    fields[field] = text;
    record("value " + std::string(text));
    return true;
}

std::optional<std::string> FakeDesktop::focusedValue()
{
    if (!readable)
        return std::nullopt;
    return fields[field];
}

void FakeDesktop::postKey(Key key, bool primary)
{
    const char* name = key == Key::a ? "a" : key == Key::v ? "v" : "tab";
    record(std::string(primary ? "ctrl+" : "") + name);
    // The key is recorded first, so a target that drops keys still shows every stroke in the
    // transcript.
    if (dropsKeys)
        return;
    if (key == Key::a && primary) {
        selected_ = true;
    } else if (key == Key::v && primary) {
        // An empty clipboard pastes nothing; any paste clears the selection, so a second Ctrl+V
        // appends.
        const auto pasted = text().value_or("");
        fields[field] = selected_ ? pasted : fields[field] + pasted;
        selected_ = false;
    } else if (key == Key::tab) {
        // With the default eight fields, Tab from field 7 wraps round to field 0.
        field = (field + 1) % fields.size();
        selected_ = false;
    }
}

bool FakeDesktop::openURL(const std::string& url)
{
    openedURLs.push_back(url);
    return true;
}

std::unique_ptr<FloatingPanel> FakeDesktop::showFloatingPanel(const FloatingPanelLayout& layout,
                                                              std::function<void()> buttonClicked)
{
    panelLayout = layout;
    panelTitle = layout.title;
    buttonClicked_ = std::move(buttonClicked);
    auto panel = std::make_unique<Panel>(*this);
    panel_ = panel.get();
    record("panel up");
    return panel;
}

}  // namespace quendle::fakes
