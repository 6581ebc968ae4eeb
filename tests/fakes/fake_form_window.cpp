/*
 * Stands in for a practice form window: each call appends a short event to a log string the caller
 * owns, and per-field text and selection vectors, sized to the layout's field count at
 * construction, track what a paste would leave in each field. Indexes past the last field are
 * ignored without an event, and fieldText gives an empty string for them.
 */
#include "fake_form_window.h"

namespace quendle::fakes {

FakeFormWindow::FakeFormWindow(std::string& log, const FormWindowLayout& built)
    : layout(built)
    , texts(built.fields.size())
    , selected(built.fields.size())
    , log_(log)
{
    record("form " + layout.title);
}

FakeFormWindow::~FakeFormWindow()
{
    record("form gone");
}

void FakeFormWindow::record(const std::string& event)
{
    log_ += event + "; ";
}

void FakeFormWindow::setTitle(std::string_view title)
{
    layout.title = title;
    record("title " + layout.title);
}

void FakeFormWindow::present()
{
    key = true;
    record("present");
}

void FakeFormWindow::hide()
{
    key = false;
    record("hide");
}

void FakeFormWindow::focusField(std::size_t field)
{
    if (field < texts.size())
        record("focus " + std::to_string(field));
}

void FakeFormWindow::selectAll(std::size_t field)
{
    if (field >= texts.size())
        return;
    selected[field] = true;
    record("select " + std::to_string(field));
}

void FakeFormWindow::replaceSelection(std::size_t field, std::string_view text)
{
    if (field >= texts.size())
        return;
    std::string pasted(text);
    if (!pastedAs.empty()) {
        pasted = pastedAs.front();
        pastedAs.erase(pastedAs.begin());
    }
    // A selected field is replaced whole; otherwise the paste appends, so pasting "b" into an
    // unselected "a" leaves "ab". A queued pastedAs entry takes the place of the given text.
    texts[field] = selected[field] ? pasted : texts[field] + pasted;
    selected[field] = false;
    record("paste " + std::to_string(field));
}

void FakeFormWindow::setFieldText(std::size_t field, std::string_view text)
{
    if (field >= texts.size())
        return;
    texts[field] = text;
    selected[field] = false;
}

std::string FakeFormWindow::fieldText(std::size_t field) const
{
    return field < texts.size() ? texts[field] : std::string();
}

}  // namespace quendle::fakes
