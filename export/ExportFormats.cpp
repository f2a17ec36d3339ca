#include "ExportFormats.h"

#include <algorithm>
#include <cstddef>

namespace brevolin {

// Row order is the order of the data format box. Later rows may be added for
// the generator only; the writer reads nothing but these fields.
constexpr std::array<FormatRow, kFormatCount> formatTable{{
    {"csv", "CSV", "x,x,x,x,x,x", "Text *.csv |*.csv", "", "", "", 65535, "%d", "%d", "", ""},
    {"6502", "6502, base-10 (Turbo Assembler c64)", "SINUS .BYTE x,x,x,x,x,x",
     "6502 *.asm |*.asm|Text *.txt |*.txt", "SINUS ", ".byte ", ".word ", 6, "%d", "%d", "", ""},
    {"6502-hex", "6502, base-16 (Turbo Assembler c64)", "SINUS .BYTE $x,$x,$x,$x,$x,$x",
     "6502 *.asm |*.asm|Text *.txt |*.txt", "SINUS ", ".byte ", ".word ", 6, "$%.2x", "$%4.4x", "",
     ""},
    {"x86", "x86, base-10 (TASM/MASM)", "SINUS .BYTE x,x,x,x,x,x",
     "x86 *.asm |*.asm|Text *.txt |*.txt", "SINUS ", "db ", "dw ", 16, "%d", "%d", "", ""},
    {"x86-hex", "x86, base-16 (TASM/MASM)", "SINUS .BYTE $x,$x,$x,$x,$x,$x",
     "x86 *.asm |*.asm|Text *.txt |*.txt", "SINUS ", "db ", "dw ", 16, "0%.2xh", "0%.4xh", "", ""},
    {"c", "C / C++", "int sinus[] = {x,x,x,x,x,x};", "C / C++ *.c |*.c|Text *.txt |*.txt",
     "int sinus[] = {", "", "", 16, "%d", "%d", ",", "};"},
    {"java", "Java", "int sinus[] = {x,x,x,x,x,x};", "Java *.java |*.java|Text *.txt |*.txt",
     "int sinus[] = {", "", "", 16, "%d", "%d", ",", "};"},
    {"js", "JavaScript", "sinus = new Array(x,x,x,x,x,x,x);",
     "JavaScript *.js|*.js|Text *.txt |*.txt", "sinus = new Array(", "", "", 16, "%d", "%d", ",",
     ");"},
    {"perl", "Perl", "@sinus =(x,x,x,x,x,x,x);", "Perl *.pl|*.pl|Text *.txt |*.txt", "@sinus = (",
     "", "", 16, "%d", "%d", ",", ");"},
    {"pascal", "Delphi", "sinus : array[1..L] of Integer = (x,x,x,x,x,x,x);",
     "Delphi *.pas|*.pas|Text *.txt |*.txt", "sinus : array[1..%d] of Integer = (", "", "", 16,
     "%d", "%d", ",", ");"},
}};

ExportFormat applyFormat(const FormatRow &row) {
    // The indent is measured on the prefix as stored, so a "%d" counts as two
    // characters whatever number later replaces it.
    const std::size_t indentLength = std::max<std::size_t>(row.prefix.size(), 1);
    return ExportFormat{
        .prefix = std::string(row.prefix),
        .indent = std::string(indentLength, ' '),
        .byteDirective = std::string(row.byteDirective),
        .wordDirective = std::string(row.wordDirective),
        .itemsPerLine = row.itemsPerLine,
        .byteFormat = std::string(row.byteFormat),
        .wordFormat = std::string(row.wordFormat),
        .separator = std::string(1, ','),
        .lineEnd = std::string(row.lineEnd),
        .lineEndTail = std::string(),
        .suffix = std::string(row.suffix),
    };
}

namespace {
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

int findFormat(std::string_view cliName) {
    for (std::size_t i = 0; i < formatTable.size(); ++i) {
        const std::string_view name = formatTable[i].cliName;
        if (name.size() == cliName.size() &&
            std::equal(name.begin(), name.end(), cliName.begin(),
                       [](char a, char b) { return lowerAscii(a) == lowerAscii(b); }))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace brevolin
