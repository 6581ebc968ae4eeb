#pragma once

#include <cstdlib>

namespace quendle::fuzz {

// A property that failed is a finding: the abort makes libFuzzer keep the
// input that broke it.
inline void check(bool holds)
{
    if (!holds)
        std::abort();
}

}  // namespace quendle::fuzz
