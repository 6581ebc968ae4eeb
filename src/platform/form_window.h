#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows.h"

namespace quendle {

// A rectangle in a form's scrolling document, from its top-left corner.
struct FormFrame {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct FormLabel {
    FormFrame frame;
    std::string text;
    int fontSize = 0;
    bool bold = false;
    // Long texts wrap inside the frame.
    bool wraps = false;
};

struct FormField {
    FormFrame frame;
    // What assistive technologies call the field.
    std::string name;
};

// A window of labelled plain-text fields in a scrolling column, as data: the
// backend draws exactly this and decides nothing about it.
struct FormWindowLayout {
    std::string title;
    // The window's content.
    int width = 0;
    int height = 0;
    // The scrolling document inside it.
    int documentWidth = 0;
    int documentHeight = 0;
    Colour background;
    Colour labelColour;
    std::vector<FormLabel> labels;
    // Plain-text fields, in order; the caller counts them from 0.
    std::vector<FormField> fields;
    int fieldFontSize = 0;
};

// A built form window. Closing it only takes it off the screen: it stays
// valid, with its fields, until its owner destroys it.
class FormWindow {
public:
    virtual ~FormWindow() = default;

    virtual void setTitle(std::string_view title) = 0;
    // Puts the window in front with the keyboard focus.
    virtual void present() = 0;
    // Takes the window off the screen.
    virtual void hide() = 0;
    // True while the window has the keyboard focus.
    virtual bool isKey() const = 0;

    // Field operations ignore a position outside the fields.
    // Gives the field the window's focus; the window itself does not move.
    virtual void focusField(std::size_t field) = 0;
    virtual void selectAll(std::size_t field) = 0;
    // Puts `text` in place of the field's selection, or at its cursor.
    virtual void replaceSelection(std::size_t field, std::string_view text) = 0;
    virtual void setFieldText(std::size_t field, std::string_view text) = 0;
    virtual std::string fieldText(std::size_t field) const = 0;
};

}  // namespace quendle
