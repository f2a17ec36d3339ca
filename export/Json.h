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

// Not JSON: the message says where ("line 3, column 7: ...").
class SyntaxError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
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

// Parses a whole document. Throws SyntaxError.
Value parse(std::string_view text);

// A JSON string literal for s (quotes included); s must be UTF-8.
std::string quote(std::string_view s);

// "object", "array", ...: for messages.
std::string_view typeName(Type type);

} // namespace brevolin::json
