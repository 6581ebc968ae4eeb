/*
 * Gates pasting on the desktop accessibility permission. Without trust, it shows a two-button
 * alert and asks the system for trust only when the first button, Open Settings, is chosen. It
 * returns false either way.
 */
#include "paste/accessibility_prompt.h"

#include "platform/accessibility.h"
#include "platform/dialogs.h"

namespace quendle {

namespace {

const char* const message = "Allow Quendle to paste into your EHR";
const char* const informative =
    "Your desktop lets apps type into other windows only while assistive technologies are turned on "
    "(Settings \u2192 Accessibility). Turn them on for Quendle Redidu, then click Send to EHR again and "
    "click the note field in the chart.";
const char* const openSettings = "Open Settings";
const char* const cancel = "Cancel";

}  // namespace

bool ensureAccessibility(Accessibility& accessibility, Dialogs& dialogs)
{
    if (accessibility.trusted())
        return true;
    // A result of 0 is taken as the first button in the list, openSettings; Cancel or any other
    // result does nothing.
    if (dialogs.runAlert(Alert{message, informative, {openSettings, cancel}}) == 0)
        accessibility.requestTrust();
    return false;
}

}  // namespace quendle
