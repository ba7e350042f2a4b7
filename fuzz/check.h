#pragma once

#include <cstdio>
#include <cstdlib>

namespace vantorel::fuzz {

// Stops the fuzzer with the property's name when `condition` does not hold;
// libFuzzer keeps the input that did it.
inline void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

} // namespace vantorel::fuzz
