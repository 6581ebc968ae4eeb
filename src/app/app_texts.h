/*
 * The fixed strings the shell shows the clinician: the application name, the self-test window
 * title, the version in the About window, the message for missing page files, and the legal notice
 * with its two buttons.
 */
#pragma once

// Texts of the application shell that the clinician sees.
namespace quendle::texts {

inline constexpr const char* appName = "Quendle Redidu";
inline constexpr const char* selfTestTitle = "Quendle Redidu \u2014 self-test";
inline constexpr const char* version = "1.2 beta (build 3)";
inline constexpr const char* missingFiles = "Quendle could not find its files.";

inline constexpr const char* legalTitle = "Quendle Redidu 1.2 beta \u2014 legal notice";
inline constexpr const char* legalText =
    "Quendle Redidu drafts clinical notes from your client's words for you to review, correct and sign "
    "off; it does not replace your clinical judgement. It is provided \"as is\", without warranty of any "
    "kind.\n\n"
    "Saved notes are encrypted on device with a passphrase you choose. If you forget it (and have no "
    "recovery key), your saved notes cannot be recovered by anyone. Quendle Redidu is not HIPAA "
    "certified; your organization's own safeguards still apply.\n\n"
    "By clicking I Understand, you acknowledge this notice.";
// The accept label is listed first in the alert, so it is button 0; showLegalNotice quits on any
// other answer, including the second button.
inline constexpr const char* legalAccept = "I Understand";
inline constexpr const char* legalQuit = "Quit";

}  // namespace quendle::texts
