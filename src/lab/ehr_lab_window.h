#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "paste/ehr_key_driver.h"
#include "platform/form_window.h"

namespace quendle {

class Pasteboard;
class Windows;

// The practice form's layout for an EHR and its field labels: the
// instruction, then a bold title and a plain-text field per label, each pair
// 140 points below the previous one.
FormWindowLayout practiceFormLayout(const std::string& ehrName, const std::vector<std::string>& labels);

// The practice chart: a window that stands in for an EHR's note form, so a
// clinician can rehearse Send to EHR and the import self-test can paste into
// something it reads back. One per process; it keeps at most one window.
class EHRLabWindow {
public:
    EHRLabWindow(Windows& windows, Pasteboard& pasteboard);

    // Shows the form for `name` with one empty field per label and the first
    // field focused. Equal labels (under canonical equivalence, letter case
    // counting) reuse the window: only its title changes and its fields
    // empty.
    void open(const std::string& name, const std::vector<std::string>& newLabels);

    // Positions outside the fields, negative ones included, do nothing.
    // Brings the window to the front and the focus into the field.
    void focusField(long position);
    // Selects the field's whole text; the focus stays where it is.
    void selectAllInField(long position);
    // Focuses the field and puts the clipboard's text in place of its
    // selection.
    void pasteIntoField(long position);

    void clearFields();
    std::vector<std::string> fieldTexts() const;
    std::size_t fieldCount() const { return window ? labels.size() : 0; }
    // True while the form window has the keyboard focus.
    bool isKey() const { return window && window->isKey(); }

    std::unique_ptr<FormWindow> window;
    std::vector<std::string> labels;
    std::string ehrName = "EHR";

private:
    bool valid(long position) const;

    Windows& windows_;
    Pasteboard& pasteboard_;
};

// A key driver that writes straight into the practice form instead of
// posting key strokes. Made afresh for every paste it serves.
class LabKeyDriver : public EHRKeyDriver {
public:
    explicit LabKeyDriver(EHRLabWindow& form);

    void selectAll() override;
    void paste() override;
    // Moves on to the next field, staying at the last one.
    void nextField() override;
    // Never writes directly, so every section takes the paste route.
    bool setFocusedValue(std::string_view text) override;

    EHRLabWindow& lab;
    long index = 0;
};

}  // namespace quendle
