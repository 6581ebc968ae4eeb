#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace quendle {

// The folders that may hold the bundled page, in the order they are tried.
struct WebFolders {
    std::vector<std::filesystem::path> candidates;

    // `override` (the development and test setting) is the only folder looked
    // at when given; otherwise the installed folder beside the executable,
    // then the source tree's.
    static WebFolders standard(const std::optional<std::filesystem::path>& override,
                               const std::filesystem::path& executableFolder,
                               const std::filesystem::path& sourceFolder);

    // The first "index.html" that exists.
    std::optional<std::filesystem::path> findIndex() const;
};

}  // namespace quendle
