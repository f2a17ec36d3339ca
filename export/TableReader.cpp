/*
 * Reads a table of numbers back from pasted text, one line at a time. Each line first has its
 * comments blanked by withoutComments, which carries a block comment's state over to the next
 * line, and is then cut into tokens by tokenize. Reader::readLine then decides whether the line is
 * a declaration, a data directive, a label or bare numbers, and hands the data part to readData.
 * Reader collects the values with their widths, the labelled blocks holding them and how many
 * values each bare line gave; depth_ keeps a bracketed list open across lines. After the last
 * line, readings() builds the alternative readings, and matchReadings matches each one and keeps
 * the nearest.
 */
#include "TableReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <span>

namespace brevolin {

TableReadError::TableReadError(int line, int column, const std::string &what)
    : std::runtime_error(line > 0 ? "line " + std::to_string(line) + ", column " +
                                        std::to_string(column) + ": " + what
                                  : what),
      line_(line), column_(column) {}

namespace {

bool isLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}
// Digits, '_' and '.' continue a word, so directives such as "dc.b" and dotted labels stay one
// token.
bool isWordChar(char c) {
    return isLetter(c) || isDigit(c) || c == '_' || c == '.';
}
std::string lower(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The data directives of the assemblers and BASICs people paste from, with
// the width of what they store (0: no fixed width).
struct Directive {
    std::string_view name;
    int bits;
};
// Looked up by exact lower-case name; a width of 0 means the values carry no width, so signedAgain
// leaves them alone.
constexpr std::array<Directive, 52> kDirectives{{
    {".byte", 8},   {".byt", 8},   {".db", 8},     {"db", 8},      {"dc.b", 8},    {"defb", 8},
    {"!byte", 8},   {"!by", 8},    {"!8", 8},      {"!08", 8},     {"fcb", 8},     {".fcb", 8},
    {"byte", 8},    {".char", 8},  {"dfb", 8},     {".dfb", 8},    {".word", 16},  {".wor", 16},
    {".dw", 16},    {"dw", 16},    {"dc.w", 16},   {"defw", 16},   {"!word", 16},  {"!wo", 16},
    {"!16", 16},    {"fdb", 16},   {".fdb", 16},   {".short", 16}, {".half", 16},  {".hword", 16},
    {".2byte", 16}, {"word", 16},  {".dd", 32},    {"dd", 32},     {".dword", 32}, {"dword", 32},
    {"dc.l", 32},   {".long", 32}, {".int", 32},   {".4byte", 32}, {"!32", 32},    {"defl", 32},
    {".dl", 32},    {".quad", 64}, {".8byte", 64}, {"dq", 64},     {".dq", 64},    {"data", 0},
    {".data", 0},   {"defm", 8},   {"dc", 0},      {".dc", 0},
}};

// Case-insensitive, so ".BYTE" and "DB" both match; readData also uses it to skip directive words
// met among the data.
std::optional<int> directiveBits(std::string_view word) {
    const std::string w = lower(word);
    for (const Directive &d : kDirectives)
        if (d.name == w)
            return d.bits;
    return std::nullopt;
}

// Element types of the languages' declarations, for the width of values
// written as two's complement.
int typeBits(std::string_view word) {
    static constexpr std::array<std::pair<std::string_view, int>, 18> kTypes{{
        {"u8", 8},
        {"i8", 8},
        {"uint8_t", 8},
        {"int8_t", 8},
        {"shortint", 8},
        {"u16", 16},
        {"i16", 16},
        {"uint16_t", 16},
        {"int16_t", 16},
        {"smallint", 16},
        {"u32", 32},
        {"i32", 32},
        {"uint32_t", 32},
        {"int32_t", 32},
        {"longint", 32},
        {"u64", 64},
        {"i64", 64},
        {"uint64_t", 64},
    }};
    // An unknown word gives 0, so readLine's std::max keeps the widest known type seen before the
    // '='.
    const std::string w = lower(word);
    for (const auto &[name, bits] : kTypes)
        if (name == w)
            return bits;
    return 0;
}

enum class Kind { Number, Word, Punct, Bad };

struct Token {
    Token(Kind k, std::string t, int c) : kind(k), text(std::move(t)), column(c) {}
    Kind kind;
    std::string text;
    int column; // 1-based
    // Filled only for Kind::Number tokens.
    std::int64_t value = 0;
    std::string problem; // Bad: why
};

// The digits of `s` in `base` as a 64-bit pattern; a value beyond 64 bits,
// or beyond the signed range unless written in 16 hex digits, is refused.
std::optional<std::int64_t> digitsValue(std::string_view s, int base, bool negative,
                                        std::string &problem) {
    // Underscores are dropped wherever they stand, so "1_000" reads 1000, while "_" alone leaves
    // no digits.
    std::string digits;
    for (const char c : s)
        if (c != '_')
            digits += c;
    if (digits.empty()) {
        problem = "a number without digits";
        return std::nullopt;
    }
    std::uint64_t v = 0;
    for (const char c : digits) {
        // Hex letters get 10 to 15 and every other character gets 99, so a single test against
        // base rejects both: "12a" fails in decimal, "2" fails in binary.
        int d = 0;
        if (isDigit(c))
            d = c - '0';
        else if (isHexDigit(c))
            d = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        else
            d = 99;
        if (d >= base) {
            problem = "not a number";
            return std::nullopt;
        }
        // Checks before the multiply-add that v * base + d stays within 64 bits, so the value
        // never wraps silently.
        if (v > (UINT64_MAX - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(base)) {
            problem = "too large a number";
            return std::nullopt;
        }
        v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    }
    // A value above INT64_MAX passes only as unsigned hex of 16 or more digits, so
    // "$FFFFFFFFFFFFFFFF" reads -1, while "-$FFFFFFFFFFFFFFFF" and a 20-digit decimal are refused.
    if (v > static_cast<std::uint64_t>(INT64_MAX)) {
        // The editor writes negative values in hex as 64-bit two's complement.
        const bool twosComplement = base == 16 && digits.size() >= 16;
        if (!twosComplement || negative) {
            problem = "too large a number";
            return std::nullopt;
        }
        return static_cast<std::int64_t>(v);
    }
    // Here v is at most INT64_MAX, so negating it cannot overflow; INT64_MIN can only arrive as 16
    // hex digits.
    const auto magnitude = static_cast<std::int64_t>(v);
    return negative ? -magnitude : magnitude;
}

// Strips C's integer suffixes (u, l, ul, ull, ...) and Rust's type suffixes
// (u8, _i16, usize, ...) from a number's word.
std::string_view withoutSuffix(std::string_view w, bool hex) {
    // Rust suffixes are tried only outside hex. The word must be longer than the suffix, and a '_'
    // before it goes too: "255_u8" becomes "255".
    static constexpr std::array<std::string_view, 12> kRust{
        "u8", "i8", "u16", "i16", "u32", "i32", "u64", "i64", "u128", "i128", "usize", "isize"};
    if (!hex)
        for (const std::string_view s : kRust)
            if (w.size() > s.size() && w.ends_with(s)) {
                w.remove_suffix(s.size());
                if (w.ends_with('_'))
                    w.remove_suffix(1);
                return w;
            }
    // Strips at most three trailing u/l letters and always keeps the first character: "10ull" goes
    // from end 5 to end 2, then stops because 2 + 3 is not above 5.
    std::size_t end = w.size();
    while (end > 1 &&
           (w[end - 1] == 'u' || w[end - 1] == 'U' || w[end - 1] == 'l' || w[end - 1] == 'L') &&
           end + 3 > w.size())
        --end;
    return w.substr(0, end);
}

// One number's word (sign and prefix included), as the tokenizer cut it.
Token numberToken(std::string_view word, int column) {
    Token t(Kind::Number, std::string(word), column);
    std::string_view w = word;
    bool negative = false;
    // The sign is taken off here and handed to digitsValue as `negative`.
    if (!w.empty() && (w[0] == '-' || w[0] == '+')) {
        negative = w[0] == '-';
        w.remove_prefix(1);
    }
    std::optional<std::int64_t> v;
    const std::string lw = lower(w);
    if (w.starts_with('$')) {
        v = digitsValue(w.substr(1), 16, negative, t.problem);
    } else if (w.starts_with('%')) {
        v = digitsValue(w.substr(1), 2, negative, t.problem);
    } else if (w.starts_with('&')) {
        // startsNumber only lets '&' through when a letter follows, so lw[1] exists; 'h' gives
        // hex, 'o' octal, anything else binary.
        const int base = lw[1] == 'h' ? 16 : lw[1] == 'o' ? 8 : 2;
        v = digitsValue(w.substr(2), base, negative, t.problem);
    } else if (lw.starts_with("0x")) {
        v = digitsValue(withoutSuffix(w.substr(2), true), 16, negative, t.problem);
    } else if (lw.starts_with("0o")) {
        v = digitsValue(withoutSuffix(w.substr(2), false), 8, negative, t.problem);
    } else if (lw.starts_with("0b") && lw.find_first_not_of("01_", 2) == std::string::npos) {
        v = digitsValue(w.substr(2), 2, negative, t.problem);
    } else if (lw.size() > 1 && lw.back() == 'h' &&
               lw.find_first_not_of("0123456789abcdef_", 0) == lw.size() - 1) {
        v = digitsValue(w.substr(0, w.size() - 1), 16, negative, t.problem);
    } else if (lw.size() > 1 && lw.back() == 'b' && lw.find_first_not_of("01_") == lw.size() - 1) {
        v = digitsValue(w.substr(0, w.size() - 1), 2, negative, t.problem);
    } else {
        v = digitsValue(withoutSuffix(w, false), 10, negative, t.problem);
    }
    if (!v) {
        t.kind = Kind::Bad;
        // The refused word is quoted before the reason, as in "'12a' is not a number".
        t.problem = "'" + std::string(word) + "' is " + t.problem;
        return t;
    }
    t.value = *v;
    return t;
}

bool startsNumber(std::string_view s, std::size_t i) {
    // Lookahead past the end yields '\0', which matches none of the tests, so the checks never
    // read out of range.
    const auto at = [&](std::size_t k) { return k < s.size() ? s[k] : '\0'; };
    const char c = at(i);
    if (isDigit(c))
        return true;
    if (c == '$')
        return isHexDigit(at(i + 1));
    if (c == '%')
        return at(i + 1) == '0' || at(i + 1) == '1';
    if (c == '&') {
        const char p = static_cast<char>(std::tolower(static_cast<unsigned char>(at(i + 1))));
        // The BASIC forms need a letter and then a digit, "&HFF" or "&O17"; "&x1" is not a number
        // start.
        return (p == 'h' && isHexDigit(at(i + 2))) ||
               ((p == 'o' || p == 'b') && isDigit(at(i + 2)));
    }
    return false;
}

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        const int column = static_cast<int>(i) + 1;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        // A sign joins the number only when a number starts right after it, as in "-$80";
        // otherwise '-' becomes a Punct token.
        const bool signedNumber = (c == '-' || c == '+') && startsNumber(s, i + 1);
        if (signedNumber || startsNumber(s, i)) {
            // startsNumber has already seen a character at end, so s[end] is in range. '&' skips
            // two characters, the '&' and its base letter.
            std::size_t end = i + (signedNumber ? 1 : 0);
            // The prefix, then every letter, digit and _ of the number.
            if (s[end] == '$' || s[end] == '%')
                end += 1;
            else if (s[end] == '&')
                end += 2;
            // Letters are kept in the word so hex digits, suffixes and a trailing h or b stay with
            // their number.
            while (end < s.size() && (isLetter(s[end]) || isDigit(s[end]) || s[end] == '_'))
                ++end;
            // A '.' followed by a digit makes "1.5" a single Bad token, rather than "1" followed
            // by a stray ".5".
            if (end + 1 < s.size() && s[end] == '.' && isDigit(s[end + 1])) {
                std::size_t fractionEnd = end + 1;
                while (fractionEnd < s.size() && isWordChar(s[fractionEnd]))
                    ++fractionEnd;
                Token t(Kind::Bad, std::string(s.substr(i, fractionEnd - i)), column);
                t.problem = "'" + t.text + "' is not a whole number";
                out.push_back(std::move(t));
                i = fractionEnd;
                continue;
            }
            out.push_back(numberToken(s.substr(i, end - i), column));
            i = end;
            continue;
        }
        // '!' starts directives such as "!byte"; '@' starts labels.
        if (isLetter(c) || c == '_' || c == '.' || c == '!' || c == '@') {
            std::size_t end = i + 1;
            while (end < s.size() && isWordChar(s[end]))
                ++end;
            out.emplace_back(Kind::Word, std::string(s.substr(i, end - i)), column);
            i = end;
            continue;
        }
        // One whole UTF-8 character, so that a message quotes it whole.
        std::size_t end = i + 1;
        // Continuation bytes (10xxxxxx) are added to their lead byte.
        while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
            ++end;
        out.emplace_back(Kind::Punct, std::string(s.substr(i, end - i)), column);
        i = end;
    }
    return out;
}

bool isOpen(const Token &t) {
    return t.kind == Kind::Punct && (t.text == "{" || t.text == "[" || t.text == "(");
}
bool isClose(const Token &t) {
    return t.kind == Kind::Punct && (t.text == "}" || t.text == "]" || t.text == ")");
}
bool isPunct(const Token &t, std::string_view p) {
    return t.kind == Kind::Punct && t.text == p;
}

// Blanks out the comments of one line (keeping every other column where it
// is); `state` carries a block comment over to the next line.
enum class Block { None, C, PascalParen, PascalBrace };

std::string withoutComments(std::string_view line, Block &state) {
    std::string s(line);
    const std::size_t first = s.find_first_not_of(" \t");
    // "* comment" at the start of a line (68000 and others), BASIC's REM
    // after its line number.
    const std::size_t afterNumber = s.find_first_not_of(" \t0123456789");
    // Four characters are read so that "rem" must be followed by a blank, a tab or the end of the
    // line: "10 REM x" matches, "remove" does not.
    const std::string rem = afterNumber == std::string::npos ? "" : lower(s.substr(afterNumber, 4));
    // A '*' or REM line is blanked only when no block comment carries over from the line before.
    if (state == Block::None && first != std::string::npos &&
        (s[first] == '*' || rem == "rem" || rem == "rem " || rem == "rem\t"))
        return std::string(s.size(), ' ');
    int squareDepth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        // Inside a block comment every character is blanked until the closer. A brace comment ends
        // at its '}', which is blanked as well.
        if (state != Block::None) {
            const bool ends = (state == Block::C && s[i] == '*' && next == '/') ||
                              (state == Block::PascalParen && s[i] == '*' && next == ')');
            if (ends) {
                // `ends` required `next` to be '/' or ')', so s[i + 1] exists.
                s[i] = s[i + 1] = ' ';
                ++i;
                state = Block::None;
            } else {
                if (state == Block::PascalBrace && s[i] == '}')
                    state = Block::None;
                s[i] = ' ';
            }
            continue;
        }
        const char c = s[i];
        if ((c == '/' && next == '*') || (c == '(' && next == '*')) {
            state = c == '/' ? Block::C : Block::PascalParen;
            s[i] = s[i + 1] = ' ';
            ++i;
            continue;
        }
        if (c == '{') {
            // Pascal's comment opens with a word ({ note } or {$mode ...});
            // C's braces with a number, a sign or nothing.
            std::size_t k = i + 1;
            while (k < s.size() && (s[k] == ' ' || s[k] == '\t'))
                ++k;
            // "{ note" and "{$mode" open Pascal comments, but "{$FF" does not, because a hex
            // letter after '$' is taken as data, just as "{ 1, 2 }" is.
            const bool word =
                k < s.size() && (isLetter(s[k]) || (s[k] == '$' && k + 1 < s.size() &&
                                                    isLetter(s[k + 1]) && !isHexDigit(s[k + 1])));
            if (word) {
                state = Block::PascalBrace;
                s[i] = ' ';
                continue;
            }
        }
        // Square depth is tracked so that ';' inside brackets, as in Rust's "[0u8; 16]", is not
        // taken as a comment.
        if (c == '[')
            ++squareDepth;
        if (c == ']' && squareDepth > 0)
            --squareDepth;
        const bool comment =
            (c == '/' && next == '/') || c == '#' || c == '\'' || (c == ';' && squareDepth == 0);
        if (comment) {
            // A line comment cuts the rest of the line off rather than blanking it; columns before
            // it keep their places.
            s.resize(i);
            break;
        }
    }
    return s;
}

// A half-open range [begin, end) of values_ under one label.
struct BlockOfValues {
    std::string label;
    std::size_t begin = 0;
    std::size_t end = 0;
};

class Reader {
  public:
    ReadTable read(std::string_view text) {
        Block comment = Block::None;
        std::size_t at = 0;
        // With `<=`, a last line without a newline is still read; text ending in '\n' adds one
        // empty line, which tokenizes to nothing.
        while (at <= text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string_view::npos)
                end = text.size();
            // Incremented before reading, so error lines are 1-based.
            ++line_;
            readLine(tokenize(withoutComments(text.substr(at, end - at), comment)));
            at = end + 1;
        }
        if (values_.empty())
            throw TableReadError(0, 0, "no numbers found: the text holds no table");
        return readings();
    }

  private:
    void newBlock(std::string label) {
        // A new label over a block that has no values yet takes its place, so of several
        // consecutive labels only the last is kept.
        if (!blocks_.empty() && blocks_.back().begin == values_.size()) {
            blocks_.back().label = std::move(label);
            return;
        }
        blocks_.push_back({std::move(label), values_.size(), values_.size()});
    }

    void readLine(const std::vector<Token> &t) {
        if (t.empty())
            return;
        // A bracketed list left open on an earlier line makes this whole line data.
        if (depth_ > 0) {
            readData(t, 0, 0);
            return;
        }
        // A declaration: data from the first bracket after its =. Its name
        // is the first word right before its brackets, type colon or =.
        const auto eq =
            std::find_if(t.begin(), t.end(), [](const Token &k) { return isPunct(k, "="); });
        // Without an '=', eq is end and so is open, so only a line with '=' and then a bracket
        // counts as a declaration.
        auto open = std::find_if(eq, t.end(), isOpen);
        // Go's [12]int16{...}, Zig's [_]u8{...} and C#'s new short[] {...}:
        // a bracket of the type before the brace of the values.
        if (open != t.end() && isPunct(*open, "[")) {
            const auto brace =
                std::find_if(open, t.end(), [](const Token &k) { return isPunct(k, "{"); });
            if (brace != t.end())
                open = brace;
        }
        if (open != t.end()) {
            std::string label;
            int bits = 0;
            // For "static const uint16_t table[] = {", bits becomes 16 and label "table"; in
            // Rust's "static T: [u8; 4] = [", T is the label because ':' follows it.
            for (auto k = t.begin(); k != eq; ++k) {
                if (k->kind != Kind::Word)
                    continue;
                bits = std::max(bits, typeBits(k->text));
                if (label.empty() && labelEnds(t, k))
                    label = k->text;
            }
            // Counted as a directive line, which turns off the two-bare-lines join in readings().
            ++directiveLines_;
            newBlock(label);
            depth_ = 1;
            readData(t, static_cast<std::size_t>(open - t.begin()) + 1, bits);
            return;
        }
        if (eq != t.end())
            return; // a constant: SIZE = 256
        // A data directive: what stands after it is data, what stands before
        // it a label (or a BASIC line number).
        for (std::size_t d = 0; d < t.size(); ++d) {
            if (t[d].kind != Kind::Word)
                continue;
            const std::optional<int> bits = directiveBits(t[d].text);
            if (!bits)
                continue;
            ++directiveLines_;
            if (d > 0 && t[0].kind == Kind::Word)
                newBlock(t[0].text);
            else if (blocks_.empty())
                newBlock({});
            readData(t, d + 1, *bits);
            return;
        }
        // A label on its own line, or before bare numbers.
        std::size_t from = 0;
        // A word alone on its line starts a block; a word followed by ':' starts one and its
        // values may follow.
        if (t[0].kind == Kind::Word) {
            if (t.size() == 1) {
                newBlock(t[0].text);
                return;
            }
            if (!isPunct(t[1], ":"))
                return; // another directive or statement: .org $1000, SIZE equ 256
            newBlock(t[0].text);
            from = 2;
            if (from >= t.size())
                return;
        }
        // A bare line must start with a bracket or a number. A Bad token counts too, so that its
        // error is reported; any other line is ignored.
        if (isOpen(t[from])) {
            depth_ = 1;
            ++from;
        } else if (t[from].kind != Kind::Number && t[from].kind != Kind::Bad) {
            return;
        }
        if (blocks_.empty())
            newBlock({});
        // How many values each bare line gave, for the join in readings().
        const std::size_t before = values_.size();
        readData(t, from, 0);
        if (values_.size() > before)
            bareLines_.push_back(values_.size() - before);
    }

    // Whether the word at k is the name of a declaration: the last word
    // before its brackets, its type colon or its =.
    static bool labelEnds(const std::vector<Token> &t, std::vector<Token>::const_iterator k) {
        const auto next = k + 1;
        return next != t.end() && next->kind == Kind::Punct &&
               (next->text == "[" || next->text == ":" || next->text == "=");
    }

    // bits_ stays parallel to values_. Every path into readData has made a block first, so
    // blocks_.back() exists.
    void readData(const std::vector<Token> &t, std::size_t from, int bits) {
        for (std::size_t k = from; k < t.size(); ++k) {
            const Token &tok = t[k];
            switch (tok.kind) {
            case Kind::Number:
                // The error names the token that would pass kMaxReadValues.
                if (values_.size() == kMaxReadValues)
                    fail(tok, "more than " + std::to_string(kMaxReadValues) + " values");
                values_.push_back(tok.value);
                bits_.push_back(bits);
                blocks_.back().end = values_.size();
                break;
            // fail never returns, so no case falls through into the next.
            case Kind::Bad:
                fail(tok, tok.problem);
            case Kind::Word:
                if (directiveBits(tok.text))
                    break;
                fail(tok, "'" + tok.text + "' is not a number");
            case Kind::Punct:
                // Blanks never become tokens, so only commas and '|' need skipping.
                if (tok.text == "," || tok.text == "|")
                    break;
                if (isOpen(tok) && depth_ > 0) {
                    ++depth_;
                    break;
                }
                // When the outermost bracket closes, the data ends and the rest of the line is
                // ignored. A closer at depth 0 is an error.
                if (isClose(tok) && depth_ > 0) {
                    if (--depth_ == 0)
                        return; // the rest closes the statement: "};"
                    break;
                }
                fail(tok, "'" + tok.text + "' where a number or separator belongs");
            }
        }
    }

    [[noreturn]] void fail(const Token &tok, const std::string &what) const {
        throw TableReadError(line_, tok.column, what);
    }

    // Each pair becomes lo | hi << 8. Masking to 8 bits turns negative bytes into their two's
    // complement: lo -1 with hi 0 gives 255. hi must hold at least lo.size() values.
    static std::vector<std::int64_t> joined(std::span<const std::int64_t> lo,
                                            std::span<const std::int64_t> hi) {
        std::vector<std::int64_t> out;
        for (std::size_t i = 0; i < lo.size(); ++i)
            out.push_back((lo[i] & 0xFF) | ((hi[i] & 0xFF) << 8));
        return out;
    }

    // Bytes may be written signed or unsigned, so the range is -128 to 255.
    static bool allBytes(std::span<const std::int64_t> v) {
        return std::all_of(v.begin(), v.end(),
                           [](std::int64_t x) { return x >= -128 && x <= 255; });
    }

    // Values of a known width read again as signed, when any has its top bit.
    static std::optional<std::vector<std::int64_t>> signedAgain(std::vector<std::int64_t> v,
                                                                int bits) {
        // A width of 0 (unknown) gives no signed reading, and neither does 64, where the shift
        // below would be undefined.
        if (bits <= 0 || bits >= 64)
            return std::nullopt;
        const std::int64_t full = std::int64_t(1) << bits;
        bool changed = false;
        for (std::int64_t &x : v) {
            // Any value outside [0, 2^bits) means the values are not plain unsigned; otherwise, at
            // 16 bits, 65535 becomes -1 and 32768 becomes -32768.
            if (x < 0 || x >= full)
                return std::nullopt;
            if (x >= full / 2) {
                x -= full;
                changed = true;
            }
        }
        if (!changed)
            return std::nullopt;
        return v;
    }

    // The check is case-insensitive, and a '_' before the suffix goes too: "Table_LO" gives base
    // "table" with low set.
    static std::optional<std::string> splitBase(std::string_view label, bool &low) {
        const std::string l = lower(label);
        for (const auto &[suffix, isLow] : {std::pair<std::string_view, bool>{"lo", true},
                                            {"low", true},
                                            {"hi", false},
                                            {"high", false}}) {
            if (l.size() > suffix.size() && l.ends_with(suffix)) {
                low = isLow;
                std::string base = l.substr(0, l.size() - suffix.size());
                if (base.ends_with('_'))
                    base.pop_back();
                return base;
            }
        }
        return std::nullopt;
    }

    void addJoined(ReadTable &out, std::span<const std::int64_t> lo,
                   std::span<const std::int64_t> hi) const {
        std::vector<std::int64_t> both = joined(lo, hi);
        // The signed reading comes first, and only when some joined value reaches 32768.
        if (auto s = signedAgain(both, 16))
            out.readings.push_back({std::move(*s), "low and high bytes joined, signed 16-bit"});
        out.readings.push_back({std::move(both), "low and high bytes joined"});
    }

    ReadTable readings() const {
        ReadTable out;
        std::vector<BlockOfValues> filled;
        for (const BlockOfValues &b : blocks_)
            if (b.end > b.begin)
                filled.push_back(b);
        const std::span<const std::int64_t> all(values_);
        // NAME_lo and NAME_hi of bytes, the same length: --split lohi's two
        // tables, certainly.
        if (filled.size() == 2) {
            bool firstLow = false;
            bool secondLow = false;
            const auto a = splitBase(filled[0].label, firstLow);
            const auto b = splitBase(filled[1].label, secondLow);
            const std::size_t n = filled[0].end - filled[0].begin;
            if (a && b && *a == *b && firstLow != secondLow &&
                n == filled[1].end - filled[1].begin && allBytes(all)) {
                const auto first = all.subspan(filled[0].begin, n);
                const auto second = all.subspan(filled[1].begin, n);
                addJoined(out, firstLow ? first : second, firstLow ? second : first);
                return out;
            }
        }
        // Every other case starts with the numbers as written.
        out.readings.push_back({values_, "as written"});
        // bits_ is never empty here, because read() throws when there are no values. A signed
        // reading needs all values to share one width.
        const bool oneWidth =
            std::all_of(bits_.begin(), bits_.end(), [&](int b) { return b == bits_.front(); });
        if (oneWidth)
            if (auto s = signedAgain(values_, bits_.front()))
                out.readings.push_back(
                    {std::move(*s), "signed " + std::to_string(bits_.front()) + "-bit"});
        // Two bare lines of bytes, the same length, no labels: perhaps CSV's
        // split, perhaps one table in two lines. Both are tried.
        const bool labelled = std::any_of(blocks_.begin(), blocks_.end(),
                                          [](const BlockOfValues &b) { return !b.label.empty(); });
        // Both lines must be the same length, with no directives and no labels; the first line is
        // taken as the low bytes.
        if (directiveLines_ == 0 && !labelled && bareLines_.size() == 2 &&
            bareLines_[0] == bareLines_[1] && allBytes(all)) {
            const std::size_t n = bareLines_[0];
            addJoined(out, all.subspan(0, n), all.subspan(n, n));
        }
        return out;
    }

    int line_ = 0;
    int depth_ = 0; // open brackets of a list running over lines
    int directiveLines_ = 0;
    std::vector<std::int64_t> values_;
    std::vector<int> bits_;
    std::vector<BlockOfValues> blocks_;
    std::vector<std::size_t> bareLines_;
};

} // namespace

ReadTable readTable(std::string_view text) {
    return Reader().read(text);
}

// Readings are tried in order; one whose match has no candidates is skipped. Fewer differing
// values wins, then a smaller largest, and a tie keeps the earlier reading. If none match, the
// result is empty with reading 0.
ReadingMatch matchReadings(const ReadTable &table, const MatchOptions &options) {
    ReadingMatch best;
    for (std::size_t r = 0; r < table.readings.size(); ++r) {
        MatchResult found = matchTable(table.readings[r].values, options);
        if (found.ranked.empty())
            continue;
        const MatchCandidate &a = found.ranked.front();
        const bool nearer = best.result.ranked.empty() ||
                            a.differing < best.result.ranked.front().differing ||
                            (a.differing == best.result.ranked.front().differing &&
                             a.largest < best.result.ranked.front().largest);
        if (nearer) {
            best.result = std::move(found);
            best.reading = r;
        }
        // Once the best result is exact, the later readings are not tried.
        if (best.result.exact())
            break;
    }
    return best;
}

} // namespace brevolin
