#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/form_window.h"

namespace quendle::fakes {

// A form window that records what is done to it into its owner's log, and
// keeps its fields' texts and whole-field selections.
class FakeFormWindow : public FormWindow {
public:
    FakeFormWindow(std::string& log, const FormWindowLayout& layout);
    ~FakeFormWindow() override;

    void setTitle(std::string_view title) override;
    void present() override;
    void hide() override;
    bool isKey() const override { return key; }
    void focusField(std::size_t field) override;
    void selectAll(std::size_t field) override;
    void replaceSelection(std::size_t field, std::string_view text) override;
    void setFieldText(std::size_t field, std::string_view text) override;
    std::string fieldText(std::size_t field) const override;

    FormWindowLayout layout;
    std::vector<std::string> texts;
    std::vector<bool> selected;
    bool key = false;
    // Texts the next pastes into the form come out as instead, one per paste,
    // like a field that drops what it is given.
    std::vector<std::string> pastedAs;

private:
    void record(const std::string& event);

    std::string& log_;
};

}  // namespace quendle::fakes
