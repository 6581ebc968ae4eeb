#pragma once

#include <filesystem>
#include <vector>

namespace quendle::gtk {

// Makes the application's icon the one every window and the About dialog
// show. `folders` are icon theme folders (each holding "hicolor/...") looked
// at before the system's, so a build that is not installed finds its icon.
void useApplicationIcon(const char* iconName, const std::vector<std::filesystem::path>& folders);

}  // namespace quendle::gtk
