/*
 * Lists where the bundled page may be found and picks the first folder that holds an index.html.
 */
#include "app/web_resources.h"

#include <system_error>

namespace quendle {

namespace fs = std::filesystem;

WebFolders WebFolders::standard(const std::optional<fs::path>& override, const fs::path& executableFolder,
                                const fs::path& sourceFolder)
{
    if (override)
        return {{*override}};
    // For an executable in /opt/q/bin the first candidate is /opt/q/bin/../share/…/web, then the
    // source tree's folder.
    return {{executableFolder / ".." / "share" / "quendle-redidu" / "web", sourceFolder}};
}

std::optional<fs::path> WebFolders::findIndex() const
{
    for (const auto& folder : candidates) {
        std::error_code error;
        // Canonicalised so the returned path has no "..". An error or a missing file moves on to
        // the next candidate.
        const auto index = fs::weakly_canonical(folder / "index.html", error);
        if (!error && fs::is_regular_file(index, error))
            return index;
    }
    return std::nullopt;
}

}  // namespace quendle
