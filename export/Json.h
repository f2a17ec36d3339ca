// A small, strict JSON reader (RFC 8259) for design files: one document, no
// comments, no trailing commas, no duplicate keys, UTF-8 only, a depth limit.
// Numbers keep their text so that whole numbers are read exactly.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevolin::json {

// Not JSON: the message says where ("line 3, column 7: ..."); line() and
// column() say it too (from 1; column in bytes), and detail() what is wrong.
class SyntaxError : public std::runtime_error {
  public:
    SyntaxError(const std::string &message, std::size_t line, std::size_t column,
                std::string detail)
        : std::runtime_error(message), line_(line), column_(column), detail_(std::move(detail)) {}
    std::size_t line() const noexcept { return line_; }
    std::size_t column() const noexcept { return column_; }
    const std::string &detail() const noexcept { return detail_; }

  private:
    std::size_t line_;
    std::size_t column_;
    std::string detail_;
};

enum class Type { Null, Bool, Number, String, Array, Object };

struct Member;

struct Value {
    Type type = Type::Null;
    bool boolean = false;
    std::string text; // a number's text as written, or a string's contents (UTF-8)
    std::vector<Value> items;
    std::vector<Member> members; // in file order

    // The member of that name, or nullptr.
    const Value *find(std::string_view key) const;
};

struct Member {
    std::string name;
    Value value;
};

inline constexpr int kMaxDepth = 32;
// No object or array of a design holds more than a few dozen members; a
// longer one is refused as soon as it passes this many.
inline constexpr std::size_t kMaxMembers = 64;

// Parses a whole document. Throws SyntaxError.
Value parse(std::string_view text);

// A JSON string literal for s (quotes included); s must be UTF-8.
std::string quote(std::string_view s);

// The file's text as a message shows it: whole when short, else its first
// characters and how long it is, so that a huge value cannot flood a message.
std::string shown(std::string_view s);
// quote() of the same, the size following the closing quote.
std::string quoteShown(std::string_view s);

// "object", "array", ...: for messages.
std::string_view typeName(Type type);

} // namespace brevolin::json
