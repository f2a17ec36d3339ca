// Whole exported files compared byte for byte with reviewed copies in
// golden/ (see GoldenFile.h).
#include "ExportFormats.h"
#include "GeneratorExport.h"
#include "GoldenFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brevolin {
namespace {

// 40 values in byte range with a tie on every third one.
std::vector<long double> byteTable() {
    std::vector<long double> v;
    for (int j = 0; j < 40; ++j)
        v.push_back((j * 73) % 256 + (j % 3 == 0 ? 0.5L : 0.0L));
    return v;
}

// 40 values from -1000 to 1000, so hex word form shows two's complement.
std::vector<long double> wordTable() {
    std::vector<long double> v;
    for (int j = 0; j < 40; ++j)
        v.push_back((j * 977) % 2001 - 1000);
    return v;
}

TEST(Golden, EveryFormatInByteAndWordForm) {
    for (const FormatRow &row : formatTable) {
        SCOPED_TRACE(std::string(row.itemText));
        TableText memo;
        writeTableText(byteTable(), row, 0, 255, memo);
        compareWithGolden(std::string(row.cliName) + "-byte.txt", memo.fileBytes());
        writeTableText(wordTable(), row, -1000, 1000, memo);
        compareWithGolden(std::string(row.cliName) + "-word.txt", memo.fileBytes());
    }
}

} // namespace
} // namespace brevolin
