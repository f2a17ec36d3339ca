/*
 * Turns command-line words into numbers and messages: the parsers trim spaces and one leading '+',
 * then need std::from_chars to consume every remaining character; integerIn adds a range check and
 * throws UsageError; withControlsEscaped rewrites control bytes so that user text echoed in a
 * message stays on one line.
 */
#include "ArgumentText.h"

#include "CliOptions.h"

#include <cctype>
#include <charconv>

namespace brevolin::cli {

std::string_view trim(std::string_view s) {
    // The cast to unsigned char keeps std::isspace defined for bytes above 0x7F.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

namespace {

template <typename Number> std::optional<Number> parseNumber(std::string_view text) {
    text = trim(text);
    // std::from_chars rejects a leading '+', so one is dropped here; "++5" still fails, and "+"
    // alone leaves empty text.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    Number value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing junk ("5x") and overflow (result_out_of_range) both give nullopt.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::int64_t> parseInteger(std::string_view text) {
    return parseNumber<std::int64_t>(text);
}

std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
    return parseNumber<std::uint64_t>(text);
}

std::string withControlsEscaped(std::string_view message) {
    std::string out;
    for (std::size_t k = 0; k < message.size(); ++k) {
        const auto c = static_cast<unsigned char>(message[k]);
        // C1 controls in UTF-8: C2 80 to C2 9F.
        const bool c1 = c == 0xC2 && k + 1 < message.size() &&
                        static_cast<unsigned char>(message[k + 1]) >= 0x80 &&
                        static_cast<unsigned char>(message[k + 1]) <= 0x9F;
        if (c >= 0x20 && c != 0x7F && !c1) {
            out += static_cast<char>(c);
            continue;
        }
        const unsigned code = c1 ? static_cast<unsigned char>(message[++k]) : c;
        if (code == '\n')
            out += "\\n";
        else if (code == '\r')
            out += "\\r";
        else if (code == '\t')
            out += "\\t";
        else {
            out += c1 ? "\\u{00" : "\\x";
            out += "0123456789ABCDEF"[code >> 4];
            out += "0123456789ABCDEF"[code & 0xF];
            if (c1)
                out += '}';
        }
    }
    return out;
}

std::int32_t integerIn(std::string_view what, std::string_view text, std::int64_t lo,
                       std::int64_t hi) {
    auto value = parseInteger(text);
    if (!value)
        throw UsageError(std::string(what) + ": '" + std::string(text) + "' is not a whole number");
    if (*value < lo || *value > hi)
        throw UsageError(std::string(what) + ": " + std::to_string(*value) + " is out of range " +
                         std::to_string(lo) + ".." + std::to_string(hi));
    // The cast is lossless only when lo and hi lie within the int32 range.
    return static_cast<std::int32_t>(*value);
}

} // namespace brevolin::cli
