#include "text/wipe.h"

namespace quendle {

void wipe(char* bytes, std::size_t size)
{
    // Through a volatile pointer, so the compiler cannot drop the stores as
    // writes to memory that is about to be freed.
    volatile char* target = bytes;
    for (std::size_t i = 0; i < size; ++i)
        target[i] = 0;
}

void wipe(std::string& text)
{
    // The whole buffer, also what an earlier, longer text left beyond the
    // end; the byte after the capacity is the terminating NUL.
    wipe(text.data(), text.capacity());
    text.clear();
}

void wipe(std::vector<std::string>& texts)
{
    for (auto& text : texts)
        wipe(text);
    texts.clear();
}

}  // namespace quendle
