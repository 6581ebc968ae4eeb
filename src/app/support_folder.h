#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quendle {

// The per-user folder for the application's data, "QuendleRedidu" inside the
// user's data folder. It holds clinical data (the page's store, the inbox),
// so it is made private to its owner.
class SupportFolder {
public:
    explicit SupportFolder(std::filesystem::path userDataFolder);

    // The folder, created with mode 0700 (parents as needed) on every call,
    // or narrowed to 0700 when it exists with another mode; a failure is
    // ignored and the path returned all the same.
    std::filesystem::path path() const;

private:
    std::filesystem::path folder_;
};

struct InboxQuote {
    std::optional<std::string> quote;
    std::string format;
};

// An inbox file larger than this is left alone: a quote is a few kilobytes,
// and a stray huge file must not stall every launch.
inline constexpr std::uintmax_t largestInbox = 1024 * 1024;

// Consumes "inbox.json" from the folder: an object whose values are all
// strings is used and deleted; anything else is left in place and ignored.
std::optional<InboxQuote> readInbox(const std::filesystem::path& folder);

}  // namespace quendle
