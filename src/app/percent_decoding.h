#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendle {

// The bytes `text` stands for with every "%XX" escape decoded; nothing when
// an escape is broken. A plus stays a plus.
std::optional<std::string> percentDecoded(std::string_view text);

}  // namespace quendle
