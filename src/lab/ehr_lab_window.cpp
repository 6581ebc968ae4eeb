/*
 * Builds and drives the practice form. practiceFormLayout turns an EHR name and its labels into a
 * fixed-width layout: an instruction, then a title and a field per label. EHRLabWindow builds,
 * reuses and edits the one window made from that layout, and LabKeyDriver steps through its fields
 * as a key driver would. Every field method goes through valid, and fieldCount is 0 without a
 * window, so calls made before open do nothing instead of touching a missing window.
 */
#include "lab/ehr_lab_window.h"

#include <algorithm>

#include "platform/pasteboard.h"
#include "platform/windows.h"
#include "text/unicode.h"

namespace quendle {

namespace {

constexpr int windowWidth = 620;
constexpr int tallestWindow = 820;
constexpr int documentWidth = 600;
constexpr int margin = 16;
constexpr int columnWidth = 568;
constexpr int pairSpacing = 140;
constexpr int fieldHeight = 100;
const Colour background{0.03, 0.05, 0.09, 1.0};
// Secondary text on a dark background: white, partly transparent.
const Colour secondaryText{0.92, 0.92, 0.96, 0.6};

// The document is 130 points per label and 120 more high. From seven labels
// on, the pairs reach below that, so it grows until the lowest field ends one
// margin above its lower edge.
int documentHeight(int count)
{
    const int planned = 130 * count + 120;
    const int lowestFieldEnd = 98 + pairSpacing * (count - 1) + fieldHeight;
    // For seven labels, planned is 1030 and the lowest field ends at 98 + 840 + 100 = 1038, so the
    // height is 1054. For six labels the lowest field ends at 898, under 900, and planned stays.
    // With no labels, the count check keeps 120.
    return count > 0 && lowestFieldEnd > planned ? lowestFieldEnd + margin : planned;
}

std::string windowTitle(const std::string& ehrName)
{
    return ehrName + " \u2014 practice form";
}

bool sameLabels(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    // The four-iterator std::equal also requires equal lengths, so an added or dropped label means
    // a new window.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const std::string& x, const std::string& y) { return text::canonicallyEqual(x, y); });
}

}  // namespace

FormWindowLayout practiceFormLayout(const std::string& ehrName, const std::vector<std::string>& labels)
{
    const int count = static_cast<int>(labels.size());
    const int planned = 130 * count + 120;
    FormWindowLayout layout;
    layout.title = windowTitle(ehrName);
    layout.width = windowWidth;
    // The window is at most 820 high, so from six labels on (planned 900) the document is taller
    // than the window.
    layout.height = std::min(planned, tallestWindow);
    layout.documentWidth = documentWidth;
    layout.documentHeight = documentHeight(count);
    layout.background = background;
    layout.labelColour = secondaryText;
    layout.fieldFontSize = 13;
    // Measured from the document's top: the instruction 8 points down, each
    // title 70 and each field 98 points below the top of its pair.
    layout.labels.push_back(FormLabel{{margin, 8, columnWidth, 36},
                                      "This is a practice " + ehrName + " chart. Click Send to " + ehrName +
                                          " in Quendle, then click the first field here.",
                                      13, false, true});
    for (int i = 0; i < count; ++i) {
        layout.labels.push_back(FormLabel{{margin, 70 + pairSpacing * i, columnWidth, 18}, labels[i], 11, true, false});
        layout.fields.push_back(FormField{{margin, 98 + pairSpacing * i, columnWidth, fieldHeight}, labels[i]});
    }
    return layout;
}

EHRLabWindow::EHRLabWindow(Windows& windows, Pasteboard& pasteboard)
    : windows_(windows)
    , pasteboard_(pasteboard)
{
}

void EHRLabWindow::open(const std::string& name, const std::vector<std::string>& newLabels)
{
    if (window && sameLabels(newLabels, labels)) {
        // The instruction keeps the name it was built with.
        ehrName = name;
        window->setTitle(windowTitle(ehrName));
        clearFields();
        focusField(0);
        return;
    }
    ehrName = name;
    labels = newLabels;
    // The old window is hidden here and released when the new one is moved into its place.
    if (window)
        window->hide();
    auto built = windows_.buildFormWindow(practiceFormLayout(ehrName, labels));
    built->present();
    window = std::move(built);
    focusField(0);
}

bool EHRLabWindow::valid(long position) const
{
    // The sign is checked before the cast, so -1 is refused instead of wrapping to a huge index.
    return position >= 0 && static_cast<std::size_t>(position) < fieldCount();
}

void EHRLabWindow::focusField(long position)
{
    if (!valid(position))
        return;
    window->present();
    window->focusField(static_cast<std::size_t>(position));
}

void EHRLabWindow::selectAllInField(long position)
{
    if (valid(position))
        window->selectAll(static_cast<std::size_t>(position));
}

void EHRLabWindow::pasteIntoField(long position)
{
    if (!valid(position))
        return;
    const auto field = static_cast<std::size_t>(position);
    // Unlike focusField, this does not bring the window to the front. With no clipboard text, the
    // field is only focused.
    window->focusField(field);
    if (const auto text = pasteboard_.text())
        window->replaceSelection(field, *text);
}

void EHRLabWindow::clearFields()
{
    for (std::size_t i = 0; i < fieldCount(); ++i)
        window->setFieldText(i, "");
}

std::vector<std::string> EHRLabWindow::fieldTexts() const
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < fieldCount(); ++i)
        texts.push_back(window->fieldText(i));
    return texts;
}

LabKeyDriver::LabKeyDriver(EHRLabWindow& form)
    : lab(form)
{
}

void LabKeyDriver::selectAll()
{
    lab.selectAllInField(index);
}

void LabKeyDriver::paste()
{
    lab.pasteIntoField(index);
}

void LabKeyDriver::nextField()
{
    // With three fields the index stops at 2. With none, last is 0 and focusField refuses the
    // position.
    const long last = std::max(static_cast<long>(lab.fieldCount()) - 1, 0L);
    index = std::min(index + 1, last);
    lab.focusField(index);
}

bool LabKeyDriver::setFocusedValue(std::string_view)
{
    return false;
}

}  // namespace quendle
