// The table text writer fed arbitrary tables (NaN, infinities, values beyond
// 64 bits, any 80-bit pattern) in every editor format, byte and word form.
// Allowed: the text (ASCII, every line ended by CR LF, the clipboard's copy
// the same without the last one), or a BrevolinError that leaves the memo's
// old text.
#include "Errors.h"
#include "ExportFormats.h"
#include "FuzzInput.h"
#include "GeneratorExport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

using namespace brevolin;
using fuzz::require;

namespace {

long double takeValue(fuzz::FuzzInput &in) {
    constexpr long double inf = std::numeric_limits<long double>::infinity();
    switch (in.byte() % 12) {
    case 0:
        return std::numeric_limits<long double>::quiet_NaN();
    case 1:
        return inf;
    case 2:
        return -inf;
    case 3:
        return 9223372036854775807.0L; // 2^63 - 1 rounds up to 2^63
    case 4:
        return -9223372036854775808.0L;
    case 5:
        return 18446744073709551616.0L; // 2^64
    case 6:
        return std::ldexp(static_cast<long double>(in.int32()), in.byte() % 80);
    case 7: {
        // Any 80-bit pattern, including the encodings no operation produces.
        long double v = 0;
        unsigned char bytes[10];
        for (unsigned char &b : bytes)
            b = in.byte();
        std::memcpy(&v, bytes, sizeof bytes);
        return v;
    }
    case 8:
        return static_cast<long double>(in.int32()) + 0.5L;
    default:
        return static_cast<long double>(in.int32());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const int formatIndex = in.byte() % kFormatCount;
    // Near the byte/word boundary half the time, anywhere the rest.
    std::int32_t minimum = in.int32();
    std::int32_t maximum = in.int32();
    if (in.flag()) {
        minimum = minimum % 300;
        maximum = maximum % 600;
    }
    const std::size_t count = in.byte() + (in.flag() ? 256u * (in.byte() % 4) : 0u);
    std::vector<long double> values;
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(takeValue(in));

    bool representable = true;
    for (long double v : values)
        representable = representable && std::isfinite(v) && std::fabs(v) < 4.6e18L;

    const FormatRow &format = formatTable[formatIndex];
    TableText memo;
    writeTableText(std::vector<long double>{1, 2, 3}, formatTable[8], 0, 255, memo);
    const std::string old = memo.fileBytes();
    try {
        writeTableText(values, format, minimum, maximum, memo);
        const std::string &bytes = memo.fileBytes();
        require(bytes != old, "old text replaced");
        // Only an empty CSV table is no line at all.
        require(bytes.empty() ? format.oneLine && count == 0 : bytes.ends_with("\r\n"),
                "every line ends in CR LF");
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            require(static_cast<unsigned char>(bytes[i]) < 0x80, "ASCII only");
            require(bytes[i] != '\n' || (i > 0 && bytes[i - 1] == '\r'), "no bare line feed");
        }
        require(memo.text() == bytes.substr(0, bytes.size() - (bytes.empty() ? 0 : 2)),
                "the clipboard's text is the file's without the last line end");
    } catch (const BrevolinError &) {
        require(!representable, "a table of ordinary values fails");
        require(memo.fileBytes() == old, "a failed write keeps the memo");
    }
    return 0;
}
