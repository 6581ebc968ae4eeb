#pragma once

#include <string>
#include <string_view>

namespace quendle {

// The scheme of a URL in lower case, or empty when it has none.
std::string urlScheme(std::string_view url);

// The main web view shows only the bundled files: file, about and empty
// schemes. Everything else, http and https included, opens nothing; the page
// hands outside links to the shell instead.
bool allowsNavigation(std::string_view url);

}  // namespace quendle
