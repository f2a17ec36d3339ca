/*
 * Turns a table of 64-bit values into the text or bytes of an export row. The PreparedText
 * constructor checks the options against the FormatRow and settles everything in advance, so that
 * writing cannot fail. For record rows it packs the values with exportBinary and formats them as
 * Intel HEX or S-records. For other rows it pads the values to --depth, then either splits them
 * into low and high bytes or picks a width with resolveWidth, and fills TableChoices. writeTo then
 * emits the header comments (cleaned by commentText), the preamble, the address line and the table
 * or tables through TextOut. The width helpers read a width's bits as signed or unsigned, and one
 * table uses a single reading throughout.
 */
#include "GeneratorExport.h"

#include <algorithm>
#include <array>
#include <limits>

namespace brevolin {

namespace {

using Range = ValueRange;

// The two readings of a width's bits. A 64-bit unsigned reading is cut to
// what a signed 64-bit value can carry.
Range signedRange(DataWidth width) {
    // A 64-bit width is handled apart because shifting 1 left by 63 does not fit int64_t. For a
    // byte, bits is 8 and half is 128, which gives -128..127.
    const int bits = 8 * widthBytes(width);
    if (bits == 64)
        return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
    const std::int64_t half = std::int64_t{1} << (bits - 1);
    return {-half, half - 1};
}

// For 64 bits, shifting by 64 would be undefined, and values are int64_t anyway, so the top is
// capped at the int64_t maximum. A word gives 0..65535.
Range unsignedRange(DataWidth width) {
    const int bits = 8 * widthBytes(width);
    if (bits == 64)
        return {0, std::numeric_limits<std::int64_t>::max()};
    return {0, (std::int64_t{1} << bits) - 1};
}

// A table is read signed once any of its values is negative, else unsigned;
// a typed element has that reading as its type. Mixing the two readings
// would give two values the same bits (-1 and 255 in a byte).
Range readingFor(DataWidth width, std::int64_t lowest) {
    // Only the lowest value picks the reading, so a single negative value makes the whole table
    // signed.
    return lowest < 0 ? signedRange(width) : unsignedRange(width);
}

bool inRange(std::int64_t v, Range r) {
    return v >= r.lo && v <= r.hi;
}

// Whether every value from lo to hi fits one reading of the width.
bool holds(DataWidth width, std::int64_t lo, std::int64_t hi) {
    // For a byte with lo=-1 and hi=200, the signed reading -128..127 is chosen and 200 fails. With
    // lo=0 and hi=255, the unsigned reading 0..255 holds.
    const Range r = readingFor(width, lo);
    return inRange(lo, r) && inRange(hi, r);
}

std::string rangeText(Range r) {
    return "(" + std::to_string(r.lo) + ".." + std::to_string(r.hi) + ")";
}

// For a byte this gives "(-128..127 or 0..255)".
std::string readingsText(DataWidth width) {
    const Range s = signedRange(width), u = unsignedRange(width);
    return "(" + std::to_string(s.lo) + ".." + std::to_string(s.hi) + " or " +
           std::to_string(u.lo) + ".." + std::to_string(u.hi) + ")";
}

// The first value outside r, as an error.
void checkAll(std::span<const std::int64_t> values, Range r, const std::string &what) {
    // Throws at the first bad value, so the message names the lowest failing index.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!inRange(values[i], r))
            throw ExportError("value " + std::to_string(values[i]) + " at index " +
                              std::to_string(i) + " does not fit " + what + " " + rangeText(r));
}

// The first value that the width cannot hold beside the values before it:
// one outside both readings, or one that needs the other reading than an
// earlier value (a negative value after one above the signed maximum, or
// the other way round).
void checkFits(std::span<const std::int64_t> values, DataWidth width, const std::string &what) {
    // Trace for a byte with {200, -1}: 200 is above the signed maximum of 127, so firstAboveSigned
    // becomes 0. Then -1 finds other set and throws "... beside value 200 at index 0".
    const Range s = signedRange(width), u = unsignedRange(width);
    std::optional<std::size_t> firstNegative, firstAboveSigned;
    auto valueAt = [&](std::size_t i) {
        return "value " + std::to_string(values[i]) + " at index " + std::to_string(i);
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::int64_t v = values[i];
        // Outside the union of both readings, a value fails whatever the other values are.
        if (v < s.lo || v > u.hi)
            throw ExportError(valueAt(i) + " does not fit " + what + " " + readingsText(width));
        // The references are bound before the test at the next step. Values from 0 to the signed
        // maximum fit both readings and never reach them.
        std::optional<std::size_t> &mine = v < 0 ? firstNegative : firstAboveSigned;
        const std::optional<std::size_t> &other = v < 0 ? firstAboveSigned : firstNegative;
        if (v >= 0 && v <= s.hi)
            continue;
        if (other)
            throw ExportError(valueAt(i) + " does not fit " + what + " " + readingsText(width) +
                              " beside " + valueAt(*other));
        // Only the first index of each kind is kept, so a clash message points at the earliest
        // conflicting value.
        if (!mine)
            mine = i;
    }
}

// The UTF-8 character at text[at]: its length and code point, or length 0
// when the bytes there are not one (a stray or missing continuation byte, an
// overlong form, a surrogate, beyond U+10FFFF).
std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t &codePoint) {
    // The caller must pass at < text.size(). Lead bytes 0x80..0xBF and 0xF8..0xFF match none of
    // the patterns below and give 0.
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid, not as a shorter character.
    if (text.size() - at < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds its low six bits. For E2 80 A8 the result is
        // (2<<12)|(0<<6)|0x28 = 0x2028.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // The smallest check rejects overlong forms: C0 80 decodes to 0, which is below 0x80. Leads
    // F5..F7 decode above 0x10FFFF and are rejected here.
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// Characters beyond ASCII that end a line in some language (JavaScript
// takes U+2028 and U+2029 as line ends), are controls, or turn the
// direction of the text around it (which compilers refuse in comments).
bool unsafeInComment(char32_t c) {
    // C1 controls, the Unicode line and paragraph separators, the Arabic letter mark, the
    // left-to-right and right-to-left marks, the embeddings and overrides, and the isolates.
    return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x061C || c == 0x200E ||
           c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Digits are prepended from the low nibble up and padded with zeros to atLeast. The do-while gives
// "0" for zero. (7, 2) gives "07", and (0x1F600, 4) gives "1F600".
std::string hexDigits(std::uint32_t value, int atLeast) {
    std::string out;
    do {
        out.insert(out.begin(), "0123456789ABCDEF"[value & 0xF]);
        value >>= 4;
    } while (value != 0 || static_cast<int>(out.size()) < atLeast);
    return out;
}

} // namespace

// at must be inside text. ASCII 0x20..0x7E is kept; tab and the other controls return 0.
// Editor-layout rows keep no byte beyond ASCII at all.
std::size_t commentKeeps(std::string_view text, std::size_t at, const FormatRow &row) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80)
        return c >= 0x20 && c != 0x7F ? 1 : 0;
    if (row.editorLayout)
        return 0;
    char32_t codePoint = 0;
    const std::size_t length = decodeUtf8(text, at, codePoint);
    return length != 0 && !unsafeInComment(codePoint) ? length : 0;
}

// Builds the output from left to right. Each step copies what commentKeeps accepts, or else writes
// one escape.
std::string commentText(std::string_view text, const FormatRow &row) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        // Accepted bytes are copied verbatim, a whole UTF-8 character at a time.
        if (const std::size_t kept = commentKeeps(text, at, row)) {
            out.append(text.substr(at, kept));
            at += kept;
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = decodeUtf8(text, at, codePoint);
        if (length > 1) {
            out += "\\u{" + hexDigits(codePoint, 4) + "}";
            at += length;
        } else {
            out += "\\x" + hexDigits(static_cast<unsigned char>(text[at]), 2);
            ++at;
        }
    }
    // A magic comment in the first two lines sets Python's source encoding.
    for (std::size_t at = 0; (at = out.find("coding", at)) != std::string::npos;) {
        at += 6;
        if (at < out.size() && (out[at] == ':' || out[at] == '='))
            out.replace(at, 1, out[at] == ':' ? "\\x3A" : "\\x3D");
    }
    // A backslash (or its trigraph) at the end of a line joins the next one.
    if (!out.empty() && out.back() == '\\')
        out.replace(out.size() - 1, 1, "\\x5C");
    else if (out.size() >= 3 && out.compare(out.size() - 3, 3, "?\?/") == 0)
        out.replace(out.size() - 1, 1, "\\x2F");
    if (row.unicodeEscapes) {
        std::string escaped;
        for (const char c : out)
            escaped += c == '\\' ? std::string("\\u005c") : std::string(1, c);
        out = std::move(escaped);
    }
    return out;
}

// Without a split, only the label itself is checked and the empty second name is skipped. With a
// split, only label_lo and label_hi are checked, and the first one reserved is reported.
std::optional<std::string> labelClash(const FormatRow &row, std::string_view label, bool split) {
    // A split table is written under two names, the label's _lo and _hi.
    const std::string written[] = {split ? std::string(label) + "_lo" : std::string(label),
                                   split ? std::string(label) + "_hi" : std::string()};
    for (const std::string &name : written)
        if (const auto what = name.empty() ? std::nullopt : reservedLabel(row, name))
            return "'" + name + "' is " + *what + ", which format " + std::string(row.cliName) +
                   " cannot take as a label";
    return std::nullopt;
}

// Record rows count data bytes, others count values. An Intel HEX row with maxPerLine 255 gives
// "at most 255 bytes a record".
std::string mostPerLine(const FormatRow &row) {
    if (row.records != Records::None)
        return "at most " + std::to_string(row.maxPerLine) + " bytes a record";
    return row.maxPerLine == 1 ? "one value a line"
                               : "at most " + std::to_string(row.maxPerLine) + " values a line";
}

// widths is a bit mask indexed by DataWidth, so bit 1 stands for Word. Rows with directives also
// need non-empty directive text for that width.
bool offersWidth(const FormatRow &row, DataWidth width) {
    return ((row.widths >> static_cast<int>(width)) & 1) != 0 &&
           (!row.directives || !directiveFor(row, width).empty());
}

namespace {

// Two hex digits a byte, each byte added to the record's checksum.
void putByte(std::string &out, unsigned value, unsigned &sum) {
    // Masking lets callers pass wider values such as offset or ~sum and get their low byte. The
    // masked byte is what gets added to sum.
    value &= 0xFF;
    out += "0123456789ABCDEF"[value >> 4];
    out += "0123456789ABCDEF"[value & 0xF];
    sum += value;
}

// The sum is taken in 64 bits so it cannot wrap. A table may end exactly at 2^32: 256 bytes from
// 0xFFFFFF00 pass, and 257 throw.
void checkRecords(std::string_view bytes, std::uint32_t address, int perRecord, int most,
                  const char *format) {
    if (perRecord < 1 || perRecord > most)
        throw ExportError("format " + std::string(format) + " takes 1 to " + std::to_string(most) +
                          " bytes a record, not " + std::to_string(perRecord));
    if (std::uint64_t{address} + bytes.size() > (std::uint64_t{1} << 32))
        throw ExportError("format " + std::string(format) +
                          " addresses 4 GiB: " + std::to_string(bytes.size()) +
                          " bytes from address " + std::to_string(address) + " reach beyond it");
}

} // namespace

// Each record is ':', the count, the 16-bit offset, the type, the data, and the two's complement
// of the low byte of the sum.
std::string intelHexText(std::string_view bytes, std::uint32_t address, int perRecord) {
    checkRecords(bytes, address, perRecord, 255, "ihex");
    std::string out;
    const auto record = [&](unsigned type, std::uint32_t offset, std::string_view data) {
        unsigned sum = 0;
        out += ':';
        putByte(out, static_cast<unsigned>(data.size()), sum);
        putByte(out, offset >> 8, sum);
        putByte(out, offset, sum);
        putByte(out, type, sum);
        for (const char c : data)
            putByte(out, static_cast<unsigned char>(c), sum);
        unsigned ignored = 0;
        // 0x100 minus 0 is 0x100, which putByte masks to 00. For the end record, a sum of 1 gives
        // FF.
        putByte(out, 0x100 - (sum & 0xFF), ignored);
        out += '\n';
    };
    std::uint64_t at = address;
    // upper starts at 0, so data below 64 KiB needs no type-4 record.
    std::uint64_t upper = 0; // the upper 16 address bits the reader holds
    for (std::size_t done = 0; done < bytes.size();) {
        // Address 0x12345 gives upper 1, written as ":020000040001F9": the sum is 7 and 0x100-7 is
        // 0xF9.
        if ((at >> 16) != upper) {
            upper = at >> 16;
            const char high[2] = {static_cast<char>(upper >> 8), static_cast<char>(upper)};
            record(4, 0, std::string_view(high, 2));
        }
        // No record crosses a 64 KiB boundary: its 16-bit offset would wrap.
        const std::uint64_t room = 0x10000 - (at & 0xFFFF);
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(
            {static_cast<std::uint64_t>(perRecord), room, bytes.size() - done}));
        record(0, static_cast<std::uint32_t>(at & 0xFFFF), bytes.substr(done, n));
        done += n;
        at += n;
    }
    // The end-of-file record is always written, so empty bytes give only this line.
    out += ":00000001FF\n";
    return out;
}

std::string sRecordText(std::string_view bytes, std::uint32_t address, int perRecord) {
    checkRecords(bytes, address, perRecord, 250, "srec");
    // With no bytes, the start address alone sets the address size.
    const std::uint64_t last = bytes.empty() ? address : address + bytes.size() - 1;
    // S1/S9 with 16-bit addresses, S2/S8 with 24, S3/S7 with 32.
    const int addressBytes = last <= 0xFFFF ? 2 : last <= 0xFFFFFF ? 3 : 4;
    std::string out;
    const auto record = [&](char type, std::uint64_t at, int atBytes, std::string_view data) {
        unsigned sum = 0;
        out += 'S';
        out += type;
        // The count byte covers the address, the data and the checksum byte. The checksum is the
        // ones' complement of the low byte of the sum.
        putByte(out, static_cast<unsigned>(atBytes + static_cast<int>(data.size()) + 1), sum);
        for (int k = atBytes - 1; k >= 0; --k)
            putByte(out, static_cast<unsigned>(at >> (8 * k)), sum);
        for (const char c : data)
            putByte(out, static_cast<unsigned char>(c), sum);
        unsigned ignored = 0;
        putByte(out, ~sum, ignored);
        out += '\n';
    };
    // The header record S0 with address 0 and no data is "S0030000FC": a sum of 3, and ~3 is FC.
    record('0', 0, 2, {});
    // count is the number of data records. Above 0xFFFFFF records, neither count record below is
    // written.
    std::size_t count = 0;
    for (std::size_t done = 0; done < bytes.size(); ++count) {
        const std::size_t n = std::min(static_cast<std::size_t>(perRecord), bytes.size() - done);
        // 2, 3 or 4 address bytes map to '1', '2' or '3'.
        record(static_cast<char>('0' + addressBytes - 1), address + done, addressBytes,
               bytes.substr(done, n));
        done += n;
    }
    // The count record: S5 with 16 bits, S6 with 24.
    if (count <= 0xFFFF)
        record('5', count, 2, {});
    else if (count <= 0xFFFFFF)
        record('6', count, 3, {});
    // 2, 3 or 4 address bytes map to the termination types '9', '8' or '7', which pair with S1, S2
    // and S3.
    record(static_cast<char>('0' + 11 - addressBytes), 0, addressBytes, {});
    return out;
}

// Only ASCII letters, digits and underscores are accepted, and a digit never comes first.
bool isIdentifier(std::string_view name) {
    if (name.empty() || name.size() > 64)
        return false;
    auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    if (!letter(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

ResolvedWidth resolveWidth(std::span<const std::int64_t> values, const FormatRow &row,
                           std::int32_t minimum, std::int32_t maximum, WidthChoice choice) {
    // The editor's own layout needs no width and skips every check.
    if (choice == WidthChoice::Default && row.editorLayout)
        return {};
    // A row with element types writes a signedness into its output; untyped rows write only bits.
    const bool typed = !row.types[0].empty();
    // Plain variables, not a structured binding: the lambda below captures
    // lo, which clang 14 refuses for bindings.
    const ValueRange range =
        widenedBy(values, {std::min(minimum, maximum), std::max(minimum, maximum)});
    // The bounds are passed in order, so a swapped minimum and maximum still give lo <= hi.
    const std::int64_t lo = range.lo, hi = range.hi;
    const bool isSigned = typed && lo < 0;
    // A typed element's type fixes the reading; untyped bits take either,
    // but one for the whole table.
    auto check = [&](DataWidth width, const std::string &what) {
        if (typed)
            checkAll(values, readingFor(width, lo), what);
        else
            checkFits(values, width, what);
    };

    // Widths are tried from index 0 upward, and the first the row offers that holds lo..hi wins.
    // With byte and word offered and lo=-5, hi=300, the byte range -128..127 fails and the word
    // holds.
    if (choice == WidthChoice::Default || choice == WidthChoice::Auto) {
        std::optional<DataWidth> widest;
        for (int w = 0; w < kDataWidthCount; ++w) {
            const auto width = static_cast<DataWidth>(w);
            if (!offersWidth(row, width))
                continue;
            if (holds(width, lo, hi))
                return {width, isSigned};
            widest = width;
        }
        if (!widest)
            throw ExportError("format " + std::string(row.cliName) + " offers no width");
        // check tests only the values, so it throws naming the first bad value when there is one.
        // When the values fit but the nominal range does not, the range message that follows is
        // thrown instead.
        check(*widest, std::string(widthPhrase(*widest)) + ", the widest in format " +
                           std::string(row.cliName) + ",");
        throw ExportError("the range " + std::to_string(lo) + ".." + std::to_string(hi) +
                          " does not fit " + std::string(widthPhrase(*widest)) + " " +
                          (typed ? rangeText(readingFor(*widest, lo)) : readingsText(*widest)));
    }

    // This relies on WidthChoice listing Byte..Quad in the same order as DataWidth.
    const auto width =
        static_cast<DataWidth>(static_cast<int>(choice) - static_cast<int>(WidthChoice::Byte));
    if (!offersWidth(row, width))
        throw ExportError("format " + std::string(row.cliName) +
                          (row.directives ? " has no directive for " : " has no ") +
                          std::string(widthName(width)) + " values");
    // An explicit width tests only the values, not the nominal range.
    check(width, std::string(widthPhrase(width)));
    return {width, isSigned};
}

// The check runs before the clears, so a failing call leaves low and high untouched.
void splitBytes(std::span<const std::int64_t> values, std::vector<std::int64_t> &low,
                std::vector<std::int64_t> &high) {
    checkFits(values, DataWidth::Word, "16 bits, which a low/high split needs,");
    low.clear();
    high.clear();
    for (const std::int64_t v : values) {
        // The cast gives two's complement bits. -2 splits into 0xFE and 0xFF, and 40000 (0x9C40)
        // into 0x40 and 0x9C.
        const auto u = static_cast<std::uint64_t>(v);
        low.push_back(static_cast<std::int64_t>(u & 0xFF));
        high.push_back(static_cast<std::int64_t>((u >> 8) & 0xFF));
    }
}

PreparedText::PreparedText(std::span<const std::int64_t> values, const FormatRow &row,
                           std::int32_t minimum, std::int32_t maximum, const TextOptions &options)
    : values_(values), row_(&row), header_(options.header), split_(options.splitLoHi) {
    // Option conflicts are checked before any work is done, so each mistake gets its own message.
    if (!options.header.empty() && row.comment.empty())
        throw ExportError("format " + std::string(row.cliName) + " has no comments for a header");
    if (options.perLine && row.oneLine)
        throw ExportError("format " + std::string(row.cliName) +
                          " is one line of values; it takes no number of values per line");
    if (options.perLine && *options.perLine > row.maxPerLine)
        throw ExportError("format " + std::string(row.cliName) + " takes " + mostPerLine(row) +
                          ", not " + std::to_string(*options.perLine));
    if (options.address && row.records == Records::None && row.startAddress.empty())
        throw ExportError("format " + std::string(row.cliName) +
                          " has no addresses; --address is for ihex, srec, readmemh and readmemb");
    // Only rows with a start-address template get an address line. Record rows put the address
    // into their records instead.
    if (options.address && !row.startAddress.empty())
        addressLine_ =
            formatNumber(NumberStyle{.format = row.startAddress, .lowercase = options.lowercaseHex},
                         *options.address);
    // A record row is finished here: depth, label and width play no part. split_ is cleared
    // because exportBinary has already split the bytes.
    if (row.records != Records::None) {
        if (options.width != WidthChoice::Default)
            throw ExportError("format " + std::string(row.cliName) +
                              " writes the bytes of --binary: give their size with --width, "
                              "not --hex-width");
        const std::string bytes =
            exportBinary(values, options.binaryWidth, options.bigEndian, options.splitLoHi);
        const int perRecord = options.perLine.value_or(row.itemsPerLine);
        records_ = row.records == Records::IntelHex
                       ? intelHexText(bytes, options.address.value_or(0), perRecord)
                       : sRecordText(bytes, options.address.value_or(0), perRecord);
        split_ = false;
        return;
    }
    if (options.depth) {
        if (!row.memoryImage)
            throw ExportError("format " + std::string(row.cliName) +
                              " is no memory image; --depth is for mif, coe, readmemh, readmemb, "
                              "logisim and vhdl");
        // A depth of 0 picks the next power of two at or above the count, and at least 1: 100
        // values give 128.
        std::size_t depth = static_cast<std::size_t>(*options.depth);
        if (depth == 0)
            for (depth = 1; depth < values.size();)
                depth *= 2;
        if (depth < values.size())
            throw ExportError("--depth " + std::to_string(depth) + " is less than the table's " +
                              std::to_string(values.size()) + " values");
        padded_.assign(values.begin(), values.end());
        padded_.resize(depth, 0);
        // From here on, values views padded_, a member, so it stays valid for the checks below.
        values = padded_;
    }
    if (options.label && !isIdentifier(*options.label))
        throw ExportError("'" + *options.label + "' is not a valid label");
    if (options.label)
        if (const auto clash = labelClash(row, *options.label, options.splitLoHi))
            throw ExportError(*clash);

    ResolvedWidth resolved;
    // Split halves are plain bytes, so the width is fixed at unsigned Byte and resolveWidth is not
    // called.
    if (split_) {
        splitBytes(values, low_, high_);
        resolved = {DataWidth::Byte, false};
    } else {
        resolved = resolveWidth(values, row, minimum, maximum, options.width);
    }
    label_ = options.label ? *options.label : std::string(row.label);
    lowLabel_ = label_ + "_lo";
    highLabel_ = label_ + "_hi";
    choices_.label = label_;
    if (!row.types[0].empty()) {
        const int w = static_cast<int>(resolved.width.value_or(DataWidth::Long));
        // The types are laid out in pairs per width, unsigned then signed: a signed Word takes
        // index 3. With no resolved width, the Long pair is used.
        choices_.type = row.types[static_cast<std::size_t>(2 * w + (resolved.isSigned ? 1 : 0))];
    }
    choices_.width = resolved.width;
    // With no resolved width, the editor's byte or word form is decided by the nominal range.
    choices_.wordForm =
        resolved.width ? *resolved.width != DataWidth::Byte : useWordForm(minimum, maximum);
    choices_.perLine = options.perLine;
    choices_.lowercaseHex = options.lowercaseHex;
    // A bad template or line length is the row's fault, found here rather
    // than halfway through a file.
    tableSizeBound({}, row, choices_);
}

// startLine writes the break before each line after the first, so no line ends with one of its
// own.
void PreparedText::writeTo(TextOut &out) const {
    // Lines are joined by the row's break; both breaks end in "\n" and no
    // line holds one, so the text ends in "\n" exactly when its last line
    // is empty, which gets no break.
    const FormatRow &row = *row_;
    // The record text is already complete, breaks included.
    if (row.records != Records::None) {
        out.put(records_);
        out.flush();
        return;
    }
    bool firstLine = true;
    auto startLine = [&] {
        if (!firstLine)
            out.put(row.lineBreak);
        firstLine = false;
    };
    for (const std::string &line : header_) {
        startLine();
        out.put(row.comment);
        // An empty header line becomes the bare comment opener, with no trailing space.
        if (!line.empty()) {
            out.put(" ");
            out.put(commentText(line, row));
        }
    }
    if (!row.preamble.empty()) {
        startLine();
        out.put(withLineBreak(row.preamble, row.lineBreak));
    }
    if (!addressLine_.empty()) {
        startLine();
        out.put(addressLine_);
    }
    if (split_) {
        TableChoices choices = choices_;
        startLine();
        choices.label = lowLabel_;
        writeTable(low_, row, choices, out);
        startLine();
        choices.label = highLabel_;
        writeTable(high_, row, choices, out);
    } else {
        startLine();
        writeTable(values(), row, choices_, out);
    }
    // A break is added only when something was written and it does not already end in "\n".
    if (!out.empty() && out.last() != '\n')
        out.put(row.lineBreak);
    out.flush();
}

void PreparedText::writeTo(const TextOut::Receiver &receive) const {
    TextOut out(receive);
    writeTo(out);
}

std::string PreparedText::text() const {
    if (row_->records != Records::None)
        return records_;
    std::string text;
    // Room for the whole text at once, so that it grows only once.
    std::size_t size = 0;
    for (const std::string &line : header_)
        size += row_->comment.size() + 1 + 9 * line.size() + row_->lineBreak.size();
    // The preamble is allowed twice its size for its line breaks.
    size += 2 * row_->preamble.size() + row_->lineBreak.size() + addressLine_.size() + 1;
    size += split_
                ? tableSizeBound(low_, *row_, choices_) + tableSizeBound(high_, *row_, choices_) +
                      lowLabel_.size() + highLabel_.size()
                : tableSizeBound(values(), *row_, choices_);
    text.reserve(size);
    // The text is built through the same path as file output, so the two never differ.
    writeTo([&](std::string_view piece) { text.append(piece); });
    return text;
}

std::string exportText(std::span<const std::int64_t> values, const FormatRow &row,
                       std::int32_t minimum, std::int32_t maximum, const TextOptions &options) {
    return PreparedText(values, row, minimum, maximum, options).text();
}

// A split writes all the low bytes first, then all the high bytes.
std::string exportBinary(std::span<const std::int64_t> values, std::optional<int> width,
                         bool bigEndian, bool splitLoHi) {
    std::string out;
    if (splitLoHi) {
        std::vector<std::int64_t> low, high;
        splitBytes(values, low, high);
        out.reserve(2 * values.size());
        for (const std::int64_t v : low)
            out += static_cast<char>(v);
        for (const std::int64_t v : high)
            out += static_cast<char>(v);
        return out;
    }

    DataWidth w = DataWidth::Byte;
    if (width) {
        if (*width != 1 && *width != 2 && *width != 4)
            throw ExportError("a binary value has 1, 2 or 4 bytes, not " + std::to_string(*width));
        // 1, 2 and 4 bytes map to Byte, Word and Long.
        w = static_cast<DataWidth>(*width == 1 ? 0 : *width == 2 ? 1 : 2);
    } else {
        const auto [lo, hi] = widenedBy(values, {0, 0});
        // The search grows only up to Long, even when the values do not fit it. In that case
        // checkFits below throws.
        while (w != DataWidth::Long && !holds(w, lo, hi))
            w = static_cast<DataWidth>(static_cast<int>(w) + 1);
    }
    // Both branches go through this check, so an explicit width that is too small throws here.
    checkFits(values, w, std::string(widthPhrase(w)));

    const int bytes = widthBytes(w);
    out.resize(values.size() * static_cast<std::size_t>(bytes));
    char *p = out.data();
    for (const std::int64_t v : values) {
        const auto u = static_cast<std::uint64_t>(v);
        for (int k = 0; k < bytes; ++k) {
            // With bytes=2 and big-endian order, k=0 shifts by 8, so the high byte comes first.
            // {-1, 200} as little-endian words gives FF FF C8 00.
            const int shift = 8 * (bigEndian ? bytes - 1 - k : k);
            *p++ = static_cast<char>((u >> shift) & 0xFF);
        }
    }
    return out;
}

// Only one trailing break is removed, and only when it is the row's own break.
std::string TableText::text() const {
    if (text_.ends_with(lineBreak_))
        return text_.substr(0, text_.size() - lineBreak_.size());
    return text_;
}

// memo is assigned only after exportText returns, so a throw leaves its old text. lineBreak_ views
// the row's break rather than owning it, so that text must outlive memo.
void writeTableText(std::span<const long double> values, const FormatRow &row, std::int32_t minimum,
                    std::int32_t maximum, TableText &memo) {
    // Rounded first, so a value that cannot be converted leaves the previous
    // text in place.
    memo.text_ = exportText(roundTable(values), row, minimum, maximum, TextOptions{});
    memo.lineBreak_ = row.lineBreak;
}

} // namespace brevolin
