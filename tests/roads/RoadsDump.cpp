// The tables of the design table as this build's road makes them, one line
// a design (a checksum of the values, or the error), and the catalogue's
// bounds in bits: what a build for another machine is compared on
// (tests/roads/same_tables.sh).
#include "Extended.h"
#include "PatternCatalogue.h"
#include "RoadDesigns.h"
#include "RoadTable.h"

#include <cstdio>
#include <cstring>

namespace {

std::string bits(brevolin::Extended v) {
    unsigned char raw[16] = {};
#ifdef BREVOLIN_EXTENDED_IN_SOFTWARE
    const std::uint64_t sig = v.significand();
    const std::uint16_t se = v.signExp();
    std::memcpy(raw, &sig, 8);
    std::memcpy(raw + 8, &se, 2);
#else
    std::memcpy(raw, &v, 10);
#endif
    char text[32];
    std::snprintf(text, sizeof text, "%02x%02x:%02x%02x%02x%02x%02x%02x%02x%02x", raw[9], raw[8],
                  raw[7], raw[6], raw[5], raw[4], raw[3], raw[2], raw[1], raw[0]);
    return text;
}

} // namespace

int main() {
#ifdef BREVOLIN_EXTENDED_IN_SOFTWARE
    const auto table = roads::softTable;
#else
    const auto table = roads::x87Table;
#endif
    for (std::int32_t p = 0; p < brevolin::kPatternCount; ++p) {
        brevolin::PatternFunc f = nullptr;
        brevolin::Extended lo = 0;
        brevolin::Extended hi = 0;
        brevolin::lookupPattern(p, f, lo, hi);
        std::printf("bounds %d %s %s\n", p, bits(lo).c_str(), bits(hi).c_str());
    }
    int n = 0;
    for (const roads::NamedDesign &named : roads::designTable()) {
        const roads::Outcome out = table(named.design);
        std::uint64_t hash = 14695981039346656037ULL; // FNV-1a over the values
        for (std::int64_t v : out.values)
            for (int b = 0; b < 8; ++b)
                hash =
                    (hash ^ ((static_cast<std::uint64_t>(v) >> (8 * b)) & 0xFF)) * 1099511628211ULL;
        if (out.needsX87)
            std::printf("design %d refused: %s\n", n, out.error.c_str());
        else if (!out.error.empty())
            std::printf("design %d error: %s\n", n, out.error.c_str());
        else
            std::printf("design %d table %zu %016llx\n", n, out.values.size(),
                        static_cast<unsigned long long>(hash));
        ++n;
    }
    return 0;
}
