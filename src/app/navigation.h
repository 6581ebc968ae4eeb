#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quendle {

// The scheme of a URL in lower case, or empty when it has none.
std::string urlScheme(std::string_view url);

// The local path a file URL names: its host empty or "localhost", its path
// percent-decoded, query and fragment dropped. None for anything else, and
// for a path that decodes to a NUL or is not absolute.
std::optional<std::filesystem::path> fileURLPath(std::string_view url);

// The main web view shows only the bundled page: file URLs of files inside
// `webFolder` (after `..` and symbolic links are resolved, so a link out of
// the folder leads nowhere), and the about and empty schemes. Everything
// else, http and https included, opens nothing; the page hands outside links
// to the shell instead.
bool allowsNavigation(std::string_view url, const std::filesystem::path& webFolder);

}  // namespace quendle
