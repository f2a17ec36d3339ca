/*
 * Reads one JSON document into a Value tree and writes JSON string literals and shortened text for
 * messages. parse builds a Parser over the text. document checks the encoding, reads one value,
 * and refuses anything but blanks after it. value dispatches on the first character to object,
 * array, string or number, and these call value again one level deeper, so depth is counted down
 * the recursion. Every error goes through fail, which turns the shared read position pos_ into a
 * line and column and throws SyntaxError.
 */
#include "Json.h"

#include <cstdint>
#include <unordered_set>

namespace brevolin::json {

namespace {

// Reads from a string_view it does not own, so the text must outlive the parser; each instance is
// meant for one document call.
class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    Value document() {
        refuseOtherEncodings();
        skipBlanks();
        Value v = value(0);
        skipBlanks();
        if (pos_ < text_.size())
            fail("unexpected text after the document");
        return v;
    }

  private:
    [[noreturn]] void fail(const std::string &what) const {
        std::size_t line = 1;
        std::size_t column = 1;
        for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        // At the end of the text the message says the text ended early, and detail carries that
        // phrase too, rather than only the expected token.
        if (pos_ >= text_.size()) {
            const std::string detail =
                "the text ends too early" + (what.empty() ? "" : ": " + what);
            throw SyntaxError("the text ends too early (line " + std::to_string(line) + ")" +
                                  (what.empty() ? "" : ": " + what),
                              line, column, detail);
        }
        throw SyntaxError("line " + std::to_string(line) + ", column " + std::to_string(column) +
                              ": " + what,
                          line, column, what);
    }

    // A design saved by an editor that adds a byte order mark, or in UTF-16,
    // would otherwise be "expected a value" at its first byte.
    void refuseOtherEncodings() const {
        const auto starts = [&](std::string_view bytes) { return text_.starts_with(bytes); };
        if (starts("\xEF\xBB\xBF"))
            fail("the text starts with a byte order mark (EF BB BF); a design file is UTF-8 "
                 "without one");
        if (starts("\xFF\xFE") || starts("\xFE\xFF"))
            fail("the text is UTF-16 (it starts with a byte order mark); a design file is UTF-8");
        // Catches UTF-16 and UTF-32 without a byte order mark: an ASCII first character encoded in
        // either has a zero byte in the first two bytes.
        if (text_.size() >= 2 && (text_[0] == '\0' || text_[1] == '\0'))
            fail("the text holds zero bytes at its start, as UTF-16 or UTF-32 does; a design file "
                 "is UTF-8");
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    // Returns '\0' past the end, so callers can compare against a character without checking atEnd
    // first.
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    void skipBlanks() {
        while (!atEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' ||
                            text_[pos_] == '\r'))
            ++pos_;
    }

    void expect(char c) {
        if (atEnd())
            fail(std::string("expected '") + c + "'");
        if (text_[pos_] != c)
            fail(std::string("expected '") + c + "'");
        ++pos_;
    }

    // The top-level value is depth 0, and each object or array passes depth + 1 to its items, so
    // recursion stops before it can exhaust the stack.
    Value value(int depth) {
        if (depth >= kMaxDepth)
            fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
        if (atEnd())
            fail("expected a value");
        const char c = text_[pos_];
        if (c == '{')
            return object(depth);
        if (c == '[')
            return array(depth);
        if (c == '"') {
            Value v;
            v.type = Type::String;
            v.text = string();
            return v;
        }
        if (c == '-' || (c >= '0' && c <= '9'))
            return number();
        // Matched as whole bytes only, so "tru" falls through to "expected a value", and "trueX"
        // reads true and leaves X to fail the next check.
        if (word("true")) {
            Value v;
            v.type = Type::Bool;
            v.boolean = true;
            return v;
        }
        if (word("false")) {
            Value v;
            v.type = Type::Bool;
            return v;
        }
        if (word("null"))
            return Value{};
        fail("expected a value");
    }

    bool word(std::string_view w) {
        if (text_.substr(pos_, w.size()) != w)
            return false;
        pos_ += w.size();
        return true;
    }

    // A list between open and close: items separated by commas, each read
    // by readItem (blanks around it skipped).
    template <typename ReadItem> void commaList(char open, char close, ReadItem readItem) {
        expect(open);
        skipBlanks();
        // An empty list closes here without calling readItem.
        if (peek() == close) {
            ++pos_;
            return;
        }
        for (;;) {
            skipBlanks();
            readItem();
            skipBlanks();
            // After a comma the loop always calls readItem, so a trailing comma makes the item
            // reader fail on the closing bracket.
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == close) {
                ++pos_;
                return;
            }
            fail(std::string("expected ',' or '") + close + "'");
        }
    }

    // Called with the count before the push, so 64 members pass and adding the 65th fails.
    void countMember(std::size_t count) const {
        if (count >= kMaxMembers)
            fail("more than " + std::to_string(kMaxMembers) +
                 " members in one object or array; no design has that many");
    }

    Value object(int depth) {
        Value v;
        v.type = Type::Object;
        // Keys seen so far, so that a duplicate is found in one look.
        std::unordered_set<std::string> keys;
        commaList('{', '}', [&] {
            if (peek() != '"')
                fail("expected a key in double quotes");
            countMember(v.members.size());
            const std::size_t keyAt = pos_;
            std::string key = string();
            // Moving pos_ back to the key's opening quote makes the error point at the second
            // occurrence of the key rather than past it.
            if (!keys.insert(key).second) {
                pos_ = keyAt;
                fail("the key " + quoteShown(key) + " appears twice");
            }
            skipBlanks();
            expect(':');
            skipBlanks();
            Value member = value(depth + 1);
            // Members keep file order; the set only detects duplicates.
            v.members.push_back(Member{std::move(key), std::move(member)});
        });
        return v;
    }

    Value array(int depth) {
        Value v;
        v.type = Type::Array;
        commaList('[', ']', [&] {
            countMember(v.items.size());
            v.items.push_back(value(depth + 1));
        });
        return v;
    }

    // Checks the JSON number grammar without converting, and keeps the exact text in v.text.
    // "-0.5e+3" passes; "01", "-" and "1." fail.
    Value number() {
        const std::size_t start = pos_;
        auto digits = [&] {
            const std::size_t from = pos_;
            while (!atEnd() && text_[pos_] >= '0' && text_[pos_] <= '9')
                ++pos_;
            return pos_ - from;
        };
        if (peek() == '-')
            ++pos_;
        // A lone 0 may not be followed by another digit, because JSON has no leading zeros; "0.5"
        // is fine since '.' is not a digit.
        if (peek() == '0') {
            ++pos_;
            if (peek() >= '0' && peek() <= '9')
                fail("a number does not start with 0");
        } else if (digits() == 0) {
            fail("expected a digit");
        }
        if (peek() == '.') {
            ++pos_;
            if (digits() == 0)
                fail("expected a digit after '.'");
        }
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (peek() == '+' || peek() == '-')
                ++pos_;
            if (digits() == 0)
                fail("expected a digit in the exponent");
        }
        Value v;
        v.type = Type::Number;
        v.text = std::string(text_.substr(start, pos_ - start));
        return v;
    }

    // Reads exactly four hex digits of either case, most significant first: "00e9" gives 0xE9.
    unsigned hex4() {
        unsigned u = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = peek();
            unsigned d;
            if (c >= '0' && c <= '9')
                d = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                d = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                d = static_cast<unsigned>(c - 'A' + 10);
            else
                fail("expected four hex digits after \\u");
            u = u * 16 + d;
            ++pos_;
        }
        return u;
    }

    // Encodes a code point of up to 21 bits as UTF-8: 0xE9 gives 0xC3 0xA9, because 0xC0 | (0xE9
    // >> 6) is 0xC3 and 0x80 | (0xE9 & 0x3F) is 0xA9.
    static void appendUtf8(std::string &out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Length of the well-formed UTF-8 sequence at pos_, or 0.
    std::size_t utf8Length() const {
        // Bytes past the end read as 0, which is not a continuation byte, so a sequence cut off by
        // the end of the text gives 0.
        const auto b = [&](std::size_t k) {
            return pos_ + k < text_.size() ? static_cast<unsigned char>(text_[pos_ + k]) : 0u;
        };
        const unsigned c = b(0);
        const auto cont = [&](std::size_t k) { return (b(k) & 0xC0) == 0x80; };
        // Starting at 0xC2 refuses 0xC0 and 0xC1, which could only encode ASCII in two bytes.
        if (c >= 0xC2 && c <= 0xDF)
            return cont(1) ? 2 : 0;
        if (c >= 0xE0 && c <= 0xEF) {
            if (!cont(1) || !cont(2))
                return 0;
            if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) > 0x9F))
                return 0; // overlong, or a surrogate
            return 3;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            if (!cont(1) || !cont(2) || !cont(3))
                return 0;
            // F0 needs a second byte of at least 0x90 to avoid an overlong form, and F4 needs at
            // most 0x8F to stay at or below U+10FFFF; F5 and above fall to 0.
            if ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) > 0x8F))
                return 0;
            return 4;
        }
        // Also reached for a stray continuation byte (0x80 to 0xBF) as a first byte.
        return 0;
    }

    // Returns the decoded contents in UTF-8, with escapes resolved and raw bytes from 0x80 up
    // copied only after utf8Length accepts them.
    std::string string() {
        expect('"');
        std::string out;
        for (;;) {
            if (atEnd())
                fail("a string is not closed");
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (c < 0x20)
                fail("a control character inside a string");
            if (c == '\\') {
                ++pos_;
                // A backslash at the very end gives '\0' here and moves pos_ past the text; the
                // default case steps it back so fail reports the early end.
                const char e = peek();
                ++pos_;
                switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    std::uint32_t cp = hex4();
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (!word("\\u"))
                            fail("a lone surrogate in \\u escapes");
                        const unsigned low = hex4();
                        if (low < 0xDC00 || low > 0xDFFF)
                            fail("a lone surrogate in \\u escapes");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        fail("a lone surrogate in \\u escapes");
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    // Steps back onto the escape letter so the column points at it.
                    --pos_;
                    fail("an unknown escape in a string");
                }
                continue;
            }
            if (c < 0x80) {
                out += static_cast<char>(c);
                ++pos_;
                continue;
            }
            const std::size_t n = utf8Length();
            if (n == 0)
                fail("the text is not UTF-8");
            out.append(text_.substr(pos_, n));
            pos_ += n;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

// Linear scan in file order returning the first match; objects from parse never hold a key twice.
const Value *Value::find(std::string_view key) const {
    for (const auto &[name, value] : members)
        if (name == key)
            return &value;
    return nullptr;
}

Value parse(std::string_view text) {
    return Parser(text).document();
}

std::string quote(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

namespace {

// Size limit in bytes for text shown in messages, shared by shown and quoteShown.
constexpr std::size_t kShownBytes = 40;

// The first kShownBytes bytes or fewer, ending on a whole UTF-8 character.
std::string_view head(std::string_view s) {
    std::size_t n = kShownBytes;
    // Only called when s is longer than kShownBytes, so s[n] is in range. Stepping back over
    // continuation bytes cuts before the character that starts at or before byte 40, never inside
    // one.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n);
}

std::string sizeNote(std::string_view s) {
    return "... (" + std::to_string(s.size()) + " bytes)";
}

} // namespace

std::string shown(std::string_view s) {
    // The size note gives the full length, not the length shown.
    return s.size() <= kShownBytes ? std::string(s) : std::string(head(s)) + sizeNote(s);
}

std::string quoteShown(std::string_view s) {
    return s.size() <= kShownBytes ? quote(s) : quote(head(s)) + sizeNote(s);
}

std::string_view typeName(Type type) {
    switch (type) {
    case Type::Null:
        return "null";
    case Type::Bool:
        return "true or false";
    case Type::Number:
        return "a number";
    case Type::String:
        return "a string";
    case Type::Array:
        return "an array";
    case Type::Object:
        return "an object";
    }
    // Reached only for a value outside the listed enumerators.
    return "a value";
}

} // namespace brevolin::json
