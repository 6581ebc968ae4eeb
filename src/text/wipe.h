#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quendle {

// Overwrites the whole buffer of a text that held a clinician's words with
// zeros and empties it, so that the memory the allocator takes back keeps no
// copy of them.
void wipe(std::string& text);
void wipe(std::vector<std::string>& texts);
void wipe(char* bytes, std::size_t size);

}  // namespace quendle
