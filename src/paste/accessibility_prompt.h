#pragma once

namespace quendle {

class Accessibility;
class Dialogs;

// True when the desktop lets this application type into other applications.
// Otherwise explains why it must, offers to change that, and returns false
// whatever the clinician chose: the paste starts only when they send again.
bool ensureAccessibility(Accessibility& accessibility, Dialogs& dialogs);

}  // namespace quendle
