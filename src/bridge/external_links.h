#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quendle {

// The one host the page may send the clinician to: "allowedLinkHost" in the
// shell's configuration file, lower-cased. Nothing when the file is missing,
// unreadable or not JSON, or the value is no plain host name; then no link
// ever opens.
std::optional<std::string> readAllowedLinkHost(const std::filesystem::path& shellConfig);

// The host of an https link, lower-cased; the scheme may be in any case.
// Nothing for other schemes, links without a host, and text that is not a
// well-formed URL: anything a browser might read differently from us (spaces,
// backslashes, more than one "@", characters outside the URL syntax) is
// refused, so the host we check is the host that opens.
std::optional<std::string> httpsLinkHost(std::string_view url);

}  // namespace quendle
