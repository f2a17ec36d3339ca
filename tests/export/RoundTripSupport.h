// What the round-trip tests share: tables with their expected numbers, a
// scratch folder to run the real tools in, and readers for what they give back.
#pragma once

#include "ExportFormats.h"
#include "FileWriter.h"
#include "GeneratorExport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace brevolin::roundtrip {

using Ints = std::vector<std::int64_t>;

struct Table {
    std::vector<long double> values;
    Ints expected; // rounded independently of the writer
    std::int32_t minimum, maximum;
};

// Values spread over [lo, hi], every fifth one moved onto a tie below it.
inline Table makeTable(int n, std::int64_t lo, std::int64_t hi, std::int64_t step) {
    Table t;
    t.minimum = static_cast<std::int32_t>(lo);
    t.maximum = static_cast<std::int32_t>(hi);
    const std::int64_t span = hi - lo + 1;
    for (int j = 0; j < n; ++j) {
        long double v = static_cast<long double>(lo + (j * step) % span);
        if (j % 5 == 0 && v > lo)
            v -= 0.5L;
        t.values.push_back(v);
        t.expected.push_back(static_cast<std::int64_t>(std::nearbyint(v)));
    }
    return t;
}

inline const Table &bytes() {
    static const Table t = makeTable(256, 0, 255, 167);
    return t;
}
inline const Table &unsignedWords() {
    static const Table t = makeTable(300, 0, 65535, 4099);
    return t;
}
inline const Table &signedWords() {
    static const Table t = makeTable(300, -32768, 32767, 4099);
    return t;
}
inline const Table &wide() {
    static const Table t = makeTable(500, -100000, 100000, 7919);
    return t;
}

inline std::string readAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool haveTool(const std::string &command) {
    return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

#define REQUIRE_TOOL(command, package)                                                             \
    do {                                                                                           \
        if (!haveTool(command))                                                                    \
            FAIL() << "'" << command << "' is not installed; install the Debian package '"         \
                   << package << "' (scripts/setup.sh lists it)";                                  \
    } while (0)

// Little-endian values of `width` bytes, signed or not.
inline Ints unpack(const std::string &bin, int width, bool isSigned) {
    Ints out;
    for (std::size_t k = 0; k + width <= bin.size(); k += static_cast<std::size_t>(width)) {
        std::uint64_t u = 0;
        for (int b = width - 1; b >= 0; --b)
            u = (u << 8) | static_cast<unsigned char>(bin[k + static_cast<std::size_t>(b)]);
        std::int64_t v = static_cast<std::int64_t>(u);
        if (isSigned && (u >> (8 * width - 1)))
            v -= std::int64_t{1} << (8 * width);
        out.push_back(v);
    }
    return out;
}

// Whole numbers separated by blanks, newlines or the given extra characters;
// anything else makes the parse fail.
inline bool parseInts(std::string text, const std::string &extraSeparators, Ints &out) {
    for (char &c : text)
        if (extraSeparators.find(c) != std::string::npos || c == '\r')
            c = ' ';
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        std::size_t used = 0;
        try {
            out.push_back(std::stoll(word, &used));
        } catch (...) {
            return false;
        }
        if (used != word.size())
            return false;
    }
    return true;
}

// Whole numbers from lo to hi, both ends included, with -1 and 0 when in range.
inline Ints spread(std::int64_t lo, std::int64_t hi, int n = 300) {
    Ints v{lo, hi};
    if (lo <= -1 && hi >= 0)
        v.insert(v.end(), {-1, 0});
    for (int j = 0; j < n; ++j)
        v.push_back(lo +
                    static_cast<std::int64_t>((static_cast<unsigned long long>(j) * 2654435761ULL) %
                                              static_cast<unsigned long long>(hi - lo + 1)));
    return v;
}

// A header with the characters a command line brings along, and with what a
// hostile program or file name brings: line ends of every kind, controls,
// bytes that are not UTF-8, direction overrides, a backslash or trigraph at
// the end, Java's \u escapes and Python's encoding comment (which counts in
// the first two lines only).
inline TextOptions withHeader() {
    TextOptions o;
    o.header = {
        "Made by brevolin-cli; coding=bogus -*- coding: bogus -*-",
        "brevolin-cli --wave 'Two up, two down,phases=2' --label \"x\" | $y * 3 // */ -o "
        "name\nsinus = 1;\r\x0B\x0C\x1B[31m\x7F\xE2\x80\xA8"
        "2\xE2\x80\xA9"
        "3\xC2\x85",
        "not UTF-8: \xE4\xFF \xC0\x80 \xED\xA0\x80 cut\xE2\x82",
        "\xE2\x80\xAE"
        "reversed\xE2\x81\xA6 isolated\xE2\x81\xA9",
        "Java: \\u000a \\u002a/ \\uuu000d and a lone \\u",
        "UTF-8 is fine: sin\xC3\xBCs \xF0\x9F\x98\x80",
        "ends in a trigraph ?\?/",
        "ends in a backslash \\",
    };
    return o;
}

class RoundTrip : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/brevolin-rt-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        EXPECT_FALSE(ec) << ec.message();
    }

    // The exported text of a table, saved the way the editor saves it.
    std::string save(int row, const Table &t, const std::string &name) {
        TableText memo;
        writeTableText(t.values, formatTable[static_cast<std::size_t>(row)], t.minimum, t.maximum,
                       memo);
        writeFileSafely(dir_ + "/" + name, memo.fileBytes());
        return memo.fileBytes();
    }
    void put(const std::string &name, const std::string &text) {
        writeFileSafely(dir_ + "/" + name, text);
    }

    // Runs a shell command in the folder; its output goes to out.txt.
    bool run(const std::string &command) {
        const std::string full = "cd '" + dir_ + "' && { " + command + "\n} >out.txt 2>err.txt";
        if (std::system(full.c_str()) == 0)
            return true;
        ADD_FAILURE() << "command failed: " << command << "\n"
                      << readAll(dir_ + "/out.txt") << readAll(dir_ + "/err.txt");
        return false;
    }
    std::string output() { return readAll(dir_ + "/out.txt"); }
    std::string file(const std::string &name) { return readAll(dir_ + "/" + name); }

    std::string dir_;
};

} // namespace brevolin::roundtrip
