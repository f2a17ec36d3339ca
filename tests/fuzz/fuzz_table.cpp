// The table reader fed arbitrary text. Allowed: a table of at least one
// value in every reading, or a TableReadError naming a place inside the
// text. The numbers of a table read are written as a plain list that reads
// back to the very same numbers.
#include "FuzzInput.h"
#include "TableReader.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace brevolin;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    ReadTable table;
    try {
        table = readTable(text);
    } catch (const TableReadError &e) {
        require(std::string_view(e.what()).size() > 0, "an error has a message");
        require(e.line() >= 0 && e.column() >= 0, "an error's place is not negative");
        require(static_cast<std::size_t>(e.column()) <= size + 1, "the column lies on its line");
        return 0;
    }
    require(!table.readings.empty(), "a table has a reading");
    for (const TableReading &r : table.readings)
        require(!r.values.empty() && r.values.size() <= kMaxReadValues, "a reading holds values");
    std::string plain;
    for (const std::int64_t v : table.values())
        plain += std::to_string(v) + ",";
    require(readTable(plain).values() == table.values(), "a plain list reads back the same");
    return 0;
}
