// The design files' JSON reader on its own: where it says a text goes wrong,
// its limits, duplicate keys and how it shows the file's text in messages.
#include "Json.h"

#include <gtest/gtest.h>

#include <string>

namespace brevolin::json {
namespace {

using namespace std::string_literals;

SyntaxError errorOf(std::string_view text) {
    try {
        parse(text);
    } catch (const SyntaxError &e) {
        return e;
    }
    ADD_FAILURE() << "accepted: " << text.substr(0, 80);
    return SyntaxError("", 0, 0, "");
}

TEST(Json, ReadsADocumentKeepingNumbersAsWritten) {
    const Value v = parse(" {\"a\": [1, -0.5e+3, true, null], \"b\\u00e9\": \"x\\ny\"}\r\n");
    ASSERT_EQ(v.type, Type::Object);
    ASSERT_EQ(v.members.size(), 2u);
    const Value *a = v.find("a");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->items.size(), 4u);
    EXPECT_EQ(a->items[1].text, "-0.5e+3");
    EXPECT_TRUE(a->items[2].boolean);
    EXPECT_EQ(a->items[3].type, Type::Null);
    ASSERT_NE(v.find("b\xC3\xA9"), nullptr);
    EXPECT_EQ(v.find("b\xC3\xA9")->text, "x\ny");
    EXPECT_EQ(v.find("c"), nullptr);
}

// Each error says where, by line and column (from 1, in bytes), and what.
TEST(Json, ErrorsSayLineColumnAndWhat) {
    const struct {
        std::string text;
        std::size_t line, column;
        const char *detail;
    } cases[] = {
        {"", 1, 1, "the text ends too early: expected a value"},
        {"{\n  \"a\": 1,\n  \"b\" 2\n}", 3, 7, "expected ':'"},
        {"[1,\n 2,]", 2, 4, "expected a value"},
        {"{\"a\": 01}", 1, 8, "a number does not start with 0"},
        {"\"tab\there\"", 1, 5, "a control character inside a string"},
        {"\"\\q\"", 1, 3, "an unknown escape in a string"},
        {"\"\\ud800x\"", 1, 8, "a lone surrogate in \\u escapes"},
        {"\"\xC0\xAF\"", 1, 2, "the text is not UTF-8"},
        {"{} x", 1, 4, "unexpected text after the document"},
        {"{\"a\": 1,\n\"a\": 2}", 2, 1, "the key \"a\" appears twice"},
        // Equal once decoded: still the same key.
        {"{\"a\": 1, \"\\u0061\": 2}", 1, 10, "the key \"a\" appears twice"},
        {"[1, 2", 1, 6, "the text ends too early: expected ',' or ']'"},
        // Written by an editor that adds a byte order mark, or as UTF-16.
        {"\xEF\xBB\xBF{}", 1, 1, "the text starts with a byte order mark (EF BB BF)"},
        {"\xFF\xFE{\0}\0"s, 1, 1, "the text is UTF-16 (it starts with a byte order mark)"},
        {"{\0}\0"s, 1, 1, "the text holds zero bytes at its start, as UTF-16"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const SyntaxError e = errorOf(c.text);
        EXPECT_EQ(e.line(), c.line) << e.what();
        EXPECT_EQ(e.column(), c.column) << e.what();
        EXPECT_EQ(e.detail().rfind(c.detail, 0), 0u) << e.detail();
    }
    // what() puts them together.
    EXPECT_STREQ(errorOf("{\n  \"b\" 2}").what(), "line 2, column 7: expected ':'");
    EXPECT_STREQ(errorOf("[").what(), "the text ends too early (line 1): expected a value");
}

std::string members(char open, std::size_t count) {
    std::string text(1, open);
    for (std::size_t k = 0; k < count; ++k)
        text += (k ? "," : "") + (open == '{' ? "\"k" + std::to_string(k) + "\":0" : "0");
    return text + (open == '{' ? "}" : "]");
}

// The limits: depth, and members per object or array (refused at the first
// one too many, not after reading them all).
TEST(Json, LimitsDepthAndMembers) {
    EXPECT_NO_THROW(parse(std::string(kMaxDepth, '[') + std::string(kMaxDepth, ']')));
    EXPECT_EQ(errorOf(std::string(kMaxDepth + 1, '[') + std::string(kMaxDepth + 1, ']')).detail(),
              "nested deeper than 32 levels");
    for (const char open : {'{', '['}) {
        SCOPED_TRACE(open);
        EXPECT_EQ(parse(members(open, kMaxMembers)).type, open == '{' ? Type::Object : Type::Array);
        const std::string tooMany = members(open, 100000);
        const SyntaxError e = errorOf(tooMany);
        EXPECT_EQ(e.detail(),
                  "more than 64 members in one object or array; no design has that many");
        // Where the 65th member starts.
        EXPECT_EQ(e.column(), members(open, kMaxMembers).size() + 1);
    }
}

TEST(Json, ShowsLongTextCutOnAWholeCharacter) {
    EXPECT_EQ(shown("short"), "short");
    EXPECT_EQ(quoteShown("a\"b"), "\"a\\\"b\"");
    const std::string forty(40, 'x');
    EXPECT_EQ(shown(forty), forty);
    EXPECT_EQ(shown(forty + "y"), forty + "... (41 bytes)");
    EXPECT_EQ(quoteShown(forty + "y"), "\"" + forty + "\"... (41 bytes)");
    // A two-byte character across the cut is left out whole.
    const std::string wide = std::string(39, 'x') + "\xC3\xA9" + "zz";
    EXPECT_EQ(shown(wide), std::string(39, 'x') + "... (43 bytes)");
}

} // namespace
} // namespace brevolin::json
