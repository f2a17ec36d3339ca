// Reading what the generator prints, line by line, as a terminal shows it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brevolin::cli::test {

// Characters as a terminal counts them: UTF-8 continuation bytes are not.
inline std::size_t displayWidth(const std::string &line) {
    std::size_t n = 0;
    for (const char c : line)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The lines of a text that must end in a newline.
inline std::vector<std::string> splitLines(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    EXPECT_EQ(from, text.size()) << "text does not end in a newline";
    return lines;
}

} // namespace brevolin::cli::test
