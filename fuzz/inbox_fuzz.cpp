// The inbox reader on arbitrary file contents: it never fails, and it deletes
// the file exactly when it used it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

#include "app/support_folder.h"
#include "check.h"
#include "text/unicode.h"

namespace {

namespace fs = std::filesystem;
using quendle::fuzz::check;

// A private folder for the whole run, removed when the run ends.
class Folder {
public:
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "quendle-inbox-fuzz-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr);
        path = pattern;
    }
    ~Folder()
    {
        std::error_code error;
        fs::remove_all(path, error);
    }

    fs::path path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Folder folder;
    const auto file = folder.path / "inbox.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        check(out.good());
    }

    const auto inbox = quendle::readInbox(folder.path);
    check(inbox.has_value() != fs::exists(file));
    if (inbox) {
        check(!inbox->quote || quendle::text::isValidUtf8(*inbox->quote));
        check(quendle::text::isValidUtf8(inbox->format));
    }
    std::error_code error;
    fs::remove(file, error);
    return 0;
}
