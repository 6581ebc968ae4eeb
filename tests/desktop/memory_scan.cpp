// Counts the copies of a text in another process's memory, as bytes (UTF-8,
// and Latin-1 for ASCII) and as UTF-16 little-endian, the two ways a web
// engine and a toolkit keep strings. Prints "bytes N utf16 M".
//   memory_scan PID TEXT
// A web process reserves tens of gigabytes it never touches, so only the
// pages that are in memory or swapped out are read (from /proc/PID/pagemap).
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t pageSize = 4096;

// Copies of `needle` in `data` that start before `startsBefore`.
std::size_t count(const char* data, std::size_t size, std::size_t startsBefore, const std::string& needle)
{
    std::size_t found = 0;
    const char* at = data;
    const char* end = data + size;
    while (at < end) {
        const void* hit = ::memmem(at, static_cast<std::size_t>(end - at), needle.data(), needle.size());
        if (!hit || static_cast<const char*>(hit) - data >= static_cast<std::ptrdiff_t>(startsBefore))
            break;
        ++found;
        at = static_cast<const char*>(hit) + 1;
    }
    return found;
}

struct Counts {
    std::size_t bytes = 0;
    std::size_t utf16 = 0;
};

// Counts in a run of pages in use, a piece at a time; each piece is read
// with the next one's first bytes, so no copy is cut in two, and counts only
// the copies that start in it. A copy cannot span a page that is not in use.
void scanRun(int memory, std::uint64_t start, std::uint64_t end, const std::string& bytes, const std::string& utf16,
             Counts& counts)
{
    const std::uint64_t piece = 1 << 20;
    std::vector<char> buffer(piece + utf16.size());
    for (std::uint64_t at = start; at < end; at += piece) {
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(piece, end - at));
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(length + utf16.size(), end - at));
        const auto got = ::pread(memory, buffer.data(), want, static_cast<off_t>(at));
        if (got <= 0)
            return;
        const auto size = static_cast<std::size_t>(got);
        counts.bytes += count(buffer.data(), size, length, bytes);
        counts.utf16 += count(buffer.data(), size, length, utf16);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string pid = argv[1];
    const std::string bytes = argv[2];
    std::string utf16;
    for (const char c : bytes) {
        utf16 += c;
        utf16 += '\0';
    }
    std::ifstream maps("/proc/" + pid + "/maps");
    const int memory = ::open(("/proc/" + pid + "/mem").c_str(), O_RDONLY);
    const int pagemap = ::open(("/proc/" + pid + "/pagemap").c_str(), O_RDONLY);
    if (!maps || memory < 0 || pagemap < 0)
        return 1;
    Counts counts;
    std::string line;
    std::vector<std::uint64_t> entries(4096);
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, permissions;
        fields >> range >> permissions;
        if (permissions.empty() || permissions[0] != 'r' || line.find("[vvar") != std::string::npos ||
            line.find("[vsyscall]") != std::string::npos)
            continue;
        const auto dash = range.find('-');
        const std::uint64_t start = std::stoull(range.substr(0, dash), nullptr, 16);
        const std::uint64_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
        std::uint64_t runStart = 0;
        bool inRun = false;
        std::uint64_t page = start;
        while (page < end) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(entries.size(), (end - page) / pageSize));
            const auto got = ::pread(pagemap, entries.data(), n * sizeof(std::uint64_t),
                                     static_cast<off_t>(page / pageSize * sizeof(std::uint64_t)));
            if (got <= 0)
                break;
            const auto read = static_cast<std::size_t>(got) / sizeof(std::uint64_t);
            for (std::size_t i = 0; i < read; ++i, page += pageSize) {
                const bool used = (entries[i] >> 62) != 0;  // present or swapped out
                if (used && !inRun)
                    runStart = page;
                else if (!used && inRun)
                    scanRun(memory, runStart, page, bytes, utf16, counts);
                inRun = used;
            }
        }
        if (inRun)
            scanRun(memory, runStart, page, bytes, utf16, counts);
    }
    ::close(pagemap);
    ::close(memory);
    std::printf("bytes %zu utf16 %zu\n", counts.bytes, counts.utf16);
    return 0;
}
