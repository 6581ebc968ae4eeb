#include "app/support_folder.h"

#include <fstream>
#include <system_error>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "page/bridge_message.h"
#include "text/wipe.h"

namespace quendle {

namespace fs = std::filesystem;

SupportFolder::SupportFolder(fs::path userDataFolder)
    : folder_(std::move(userDataFolder) / "QuendleRedidu")
{
}

fs::path SupportFolder::path() const
{
    // Made with its mode from the start, so there is no moment in which
    // others could open it.
    std::error_code error;
    fs::create_directories(folder_.parent_path(), error);
    ::mkdir(folder_.c_str(), 0700);
    // A folder made earlier, by hand or by an older build, may be open to
    // others; it is narrowed. A symbolic link in its place is left alone.
    struct stat status {};
    if (::lstat(folder_.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
        (status.st_mode & 07777) != 0700)
        ::chmod(folder_.c_str(), 0700);
    return folder_;
}

std::optional<InboxQuote> readInbox(const fs::path& folder)
{
    const auto file = folder / "inbox.json";
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error || size > largestInbox)
        return std::nullopt;
    std::ifstream in;
    // Unbuffered, so the file's words are read straight into `contents`,
    // which is wiped below, and into no buffer of the stream's own.
    in.rdbuf()->pubsetbuf(nullptr, 0);
    in.open(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string contents(static_cast<std::size_t>(size), '\0');
    in.read(contents.data(), static_cast<std::streamsize>(contents.size()));
    contents.resize(static_cast<std::size_t>(in.gcount()));
    auto json = in.bad() ? nlohmann::json(nlohmann::json::value_t::discarded)
                         : nlohmann::json::parse(contents, nullptr, false);
    // The quote goes on in `InboxQuote`; the buffers that read it keep none.
    wipe(contents);
    struct WipedAtExit {
        nlohmann::json& json;
        ~WipedAtExit() { wipeStrings(json); }
    } wiped{json};
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    for (const auto& [key, value] : json.items()) {
        if (!value.is_string())
            return std::nullopt;
    }

    // Used even when it cannot be deleted; then it comes again next launch.
    fs::remove(file, error);
    InboxQuote inbox{std::nullopt, "SOAP"};
    if (const auto quote = json.find("quote"); quote != json.end())
        inbox.quote = quote->get<std::string>();
    if (const auto format = json.find("format"); format != json.end())
        inbox.format = format->get<std::string>();
    return inbox;
}

}  // namespace quendle
