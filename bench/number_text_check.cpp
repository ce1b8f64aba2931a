// Checks the text of every float: WriteNumberText against the C library's snprintf("%g"). Not a
// test: the 2^32 floats take about half an hour of CPU (split the range to use both cores); the
// number tests check a sample of them.
//
// Usage: number_text_check [FIRST-BITS [LAST-BITS]]   (bit patterns, hexadecimal)
// Prints the floats checked and every difference; exits 1 when there was one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vm/KNumber.h"

int main(int argc, char** argv) {
    int arg = 1;
    const uint64_t first = arg < argc ? std::strtoull(argv[arg++], nullptr, 16) : 0;
    const uint64_t last = arg < argc ? std::strtoull(argv[arg++], nullptr, 16) : 0xFFFFFFFF;
    uint64_t checked = 0, differences = 0;
    for (uint64_t bits = first; bits <= last; ++bits) {
        const auto b = static_cast<uint32_t>(bits);
        float f;
        std::memcpy(&f, &b, sizeof f);
        char got[kNumberTextMax + 1], expected[64];
        got[WriteNumberText(f, got)] = 0;
        std::snprintf(expected, sizeof expected, "%g", static_cast<double>(f));
        ++checked;
        if (std::strcmp(got, expected) != 0 && ++differences <= 20)
            std::printf("%08x: %s, expected %s\n", b, got, expected);
    }
    std::printf("%llu floats checked, %llu differences\n", static_cast<unsigned long long>(checked),
                static_cast<unsigned long long>(differences));
    return differences == 0 ? 0 : 1;
}
