#include "ExportFormats.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace brevolin {

namespace {

// What the editor's rows share beyond their own columns.
constexpr FormatRow
editorRow(std::string_view cliName, std::string_view itemText, std::string_view hint,
          std::string_view filter, std::string_view prefix, std::string_view byteDirective,
          std::string_view wordDirective, std::int32_t itemsPerLine, std::string_view byteFormat,
          std::string_view wordFormat, std::string_view lineEnd, std::string_view suffix,
          std::string_view label, std::string_view comment, std::string_view longDirective = {},
          std::string_view quadDirective = {}) {
    return FormatRow{
        .cliName = cliName,
        .itemText = itemText,
        .hint = hint,
        .filter = filter,
        .prefix = prefix,
        .byteDirective = byteDirective,
        .wordDirective = wordDirective,
        .itemsPerLine = itemsPerLine,
        .byteFormat = byteFormat,
        .wordFormat = wordFormat,
        .lineEnd = lineEnd,
        .suffix = suffix,
        .label = label,
        .longDirective = longDirective,
        .quadDirective = quadDirective,
        .directives = !byteDirective.empty(),
        .comment = comment,
        .lineBreak = "\r\n",
        .editorLayout = true,
        .negatives = Negatives::WrapHex,
    };
}

// A row whose table is one line however long.
constexpr FormatRow oneLine(FormatRow row) {
    row.oneLine = true;
    return row;
}

// A row whose compiler decodes \uXXXX anywhere in the source.
constexpr FormatRow unicodeEscapes(FormatRow row) {
    row.unicodeEscapes = true;
    return row;
}

// An assembler dialect: "label: directive v,v,v" lines, values as unsigned
// numbers of the directive's width.
constexpr FormatRow asmRow(std::string_view cliName, std::string_view itemText,
                           std::string_view prefix, std::string_view byteDirective,
                           std::string_view wordDirective, std::string_view longDirective,
                           std::string_view number, std::string_view comment) {
    return FormatRow{
        .cliName = cliName,
        .itemText = itemText,
        .prefix = prefix,
        .byteDirective = byteDirective,
        .wordDirective = wordDirective,
        .itemsPerLine = 16,
        .byteFormat = number,
        .wordFormat = number,
        .label = "sinus",
        .longDirective = longDirective,
        .directives = true,
        .comment = comment,
        .negatives = Negatives::Wrap,
    };
}

constexpr std::array<std::string_view, 8> kCTypes{"uint8_t",  "int8_t",  "uint16_t", "int16_t",
                                                  "uint32_t", "int32_t", "uint64_t", "int64_t"};
constexpr std::array<std::string_view, 8> kRustTypes{"u8",  "i8",  "u16", "i16",
                                                     "u32", "i32", "u64", "i64"};

// A language with signed literals and brackets around the array.
constexpr FormatRow listRow(std::string_view cliName, std::string_view itemText,
                            std::string_view prefix, std::string_view suffix,
                            std::string_view number, std::string_view label,
                            std::string_view comment, std::string_view preamble = {},
                            std::array<std::string_view, 8> types = {}) {
    return FormatRow{
        .cliName = cliName,
        .itemText = itemText,
        .prefix = prefix,
        .itemsPerLine = 16,
        .byteFormat = number,
        .wordFormat = number,
        .lineEnd = ",",
        .suffix = suffix,
        .label = label,
        .separator = ", ",
        .indent = "    ",
        .comment = comment,
        .preamble = preamble,
        .types = types,
        .negatives = Negatives::Minus,
    };
}

} // namespace

// Row order is the order of the data format box.
constexpr std::array<FormatRow, kFormatCount> formatTable{{
    oneLine(editorRow("csv", "CSV", "x,x,x,x,x,x", "Text *.csv |*.csv", "", "", "", 65535, "%d",
                      "%d", "", "", "", "")),
    editorRow("6502", "6502, base-10 (Turbo Assembler c64)", "SINUS .BYTE x,x,x,x,x,x",
              "6502 *.asm |*.asm|Text *.txt |*.txt", "%s ", ".byte ", ".word ", 6, "%d", "%d", "",
              "", "SINUS", ";"),
    editorRow("6502-hex", "6502, base-16 (Turbo Assembler c64)", "SINUS .BYTE $x,$x,$x,$x,$x,$x",
              "6502 *.asm |*.asm|Text *.txt |*.txt", "%s ", ".byte ", ".word ", 6, "$%.2x",
              "$%4.4x", "", "", "SINUS", ";"),
    editorRow("x86", "x86, base-10 (TASM/MASM)", "SINUS .BYTE x,x,x,x,x,x",
              "x86 *.asm |*.asm|Text *.txt |*.txt", "%s ", "db ", "dw ", 16, "%d", "%d", "", "",
              "SINUS", ";", "dd ", "dq "),
    editorRow("x86-hex", "x86, base-16 (TASM/MASM)", "SINUS .BYTE $x,$x,$x,$x,$x,$x",
              "x86 *.asm |*.asm|Text *.txt |*.txt", "%s ", "db ", "dw ", 16, "0%.2xh", "0%.4xh", "",
              "", "SINUS", ";", "dd ", "dq "),
    editorRow("c", "C / C++", "int sinus[] = {x,x,x,x,x,x};", "C / C++ *.c |*.c|Text *.txt |*.txt",
              "int %s[] = {", "", "", 16, "%d", "%d", ",", "};", "sinus", "//"),
    unicodeEscapes(editorRow("java", "Java", "int sinus[] = {x,x,x,x,x,x};",
                             "Java *.java |*.java|Text *.txt |*.txt", "int %s[] = {", "", "", 16,
                             "%d", "%d", ",", "};", "sinus", "//")),
    editorRow("js", "JavaScript", "sinus = new Array(x,x,x,x,x,x,x);",
              "JavaScript *.js|*.js|Text *.txt |*.txt", "%s = new Array(", "", "", 16, "%d", "%d",
              ",", ");", "sinus", "//"),
    editorRow("perl", "Perl", "@sinus =(x,x,x,x,x,x,x);", "Perl *.pl|*.pl|Text *.txt |*.txt",
              "@%s = (", "", "", 16, "%d", "%d", ",", ");", "sinus", "#"),
    editorRow("pascal", "Delphi", "sinus : array[1..L] of Integer = (x,x,x,x,x,x,x);",
              "Delphi *.pas|*.pas|Text *.txt |*.txt", "%s : array[1..%d] of Integer = (", "", "",
              16, "%d", "%d", ",", ");", "sinus", "//"),
}};

// Each dialect in decimal, then in hex where it has hex.
constexpr std::array<FormatRow, kGeneratorFormatCount> generatorFormatTable{{
    asmRow("ca65", "ca65", "%s: ", ".byte ", ".word ", ".dword ", "%d", ";"),
    asmRow("ca65-hex", "ca65, base-16", "%s: ", ".byte ", ".word ", ".dword ", "$%x", ";"),
    asmRow("acme", "ACME", "%s ", "!byte ", "!word ", "!32 ", "%d", ";"),
    asmRow("acme-hex", "ACME, base-16", "%s ", "!byte ", "!word ", "!32 ", "$%x", ";"),
    asmRow("kickass", "KickAssembler", "%s: ", ".byte ", ".word ", ".dword ", "%d", "//"),
    asmRow("kickass-hex", "KickAssembler, base-16", "%s: ", ".byte ", ".word ", ".dword ", "$%x",
           "//"),
    asmRow("64tass", "64tass", "%s ", ".byte ", ".word ", ".dword ", "%d", ";"),
    asmRow("64tass-hex", "64tass, base-16", "%s ", ".byte ", ".word ", ".dword ", "$%x", ";"),
    asmRow("68000", "68000 (Motorola syntax)", "%s: ", "dc.b ", "dc.w ", "dc.l ", "%d", "*"),
    asmRow("68000-hex", "68000 (Motorola syntax), base-16", "%s: ", "dc.b ", "dc.w ", "dc.l ",
           "$%x", "*"),
    asmRow("z80", "Z80 (db/dw)", "%s: ", "db ", "dw ", "", "%d", ";"),
    asmRow("z80-hex", "Z80 (db/dw), base-16", "%s: ", "db ", "dw ", "", "$%x", ";"),
    asmRow("z80-defb", "Z80 (defb/defw)", "%s: ", "defb ", "defw ", "", "%d", ";"),
    asmRow("z80-defb-hex", "Z80 (defb/defw), base-16", "%s: ", "defb ", "defw ", "", "$%x", ";"),
    asmRow("wla-dx", "WLA DX", "%s: ", ".db ", ".dw ", "", "%d", ";"),
    asmRow("wla-dx-hex", "WLA DX, base-16", "%s: ", ".db ", ".dw ", "", "$%x", ";"),
    asmRow("rgbds", "RGBDS", "%s: ", "db ", "dw ", "dl ", "%d", ";"),
    asmRow("rgbds-hex", "RGBDS, base-16", "%s: ", "db ", "dw ", "dl ", "$%x", ";"),
    listRow("c-stdint", "C with <stdint.h> types", "const %t %s[%d] = {\n    ", "\n};", "%d",
            "sinus", "//", "#include <stdint.h>\n", kCTypes),
    listRow("c-stdint-hex", "C with <stdint.h> types, base-16", "const %t %s[%d] = {\n    ", "\n};",
            "0x%x", "sinus", "//", "#include <stdint.h>\n", kCTypes),
    listRow("rust", "Rust", "pub const %s: [%t; %d] = [\n    ", "\n];", "%d", "SINUS", "//", {},
            kRustTypes),
    listRow("rust-hex", "Rust, base-16", "pub const %s: [%t; %d] = [\n    ", "\n];", "0x%x",
            "SINUS", "//", {}, kRustTypes),
    listRow("python", "Python", "%s = [\n    ", "\n]", "%d", "sinus", "#"),
    listRow("python-hex", "Python, base-16", "%s = [\n    ", "\n]", "0x%x", "sinus", "#"),
    listRow("json", "JSON (a plain array)", "[\n    ", "\n]", "%d", "", ""),
}};

int widthBytes(DataWidth width) {
    return 1 << static_cast<int>(width);
}

namespace {
// Each width's name (as --hex-width takes it) and how a message says it.
struct WidthNames {
    std::string_view name, phrase;
};
constexpr WidthNames kWidthNames[kDataWidthCount] = {
    {"byte", "a byte"}, {"word", "a word"}, {"long", "a long"}, {"64", "64 bits"}};
} // namespace

std::string_view widthName(DataWidth width) {
    return kWidthNames[static_cast<int>(width)].name;
}

std::string_view widthPhrase(DataWidth width) {
    return kWidthNames[static_cast<int>(width)].phrase;
}

const FormatRow &formatRow(int index) {
    if (index >= 0 && index < kFormatCount)
        return formatTable[static_cast<std::size_t>(index)];
    if (index >= kFormatCount && index < kAllFormatCount)
        return generatorFormatTable[static_cast<std::size_t>(index - kFormatCount)];
    throw std::out_of_range("no format row " + std::to_string(index));
}

std::string_view directiveFor(const FormatRow &row, DataWidth width) {
    switch (width) {
    case DataWidth::Byte:
        return row.byteDirective;
    case DataWidth::Word:
        return row.wordDirective;
    case DataWidth::Long:
        return row.longDirective;
    case DataWidth::Quad:
        return row.quadDirective;
    }
    return {};
}

namespace {
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}
} // namespace

int findFormat(std::string_view cliName) {
    for (std::size_t i = 0; i < formatTable.size(); ++i)
        if (sameName(formatTable[i].cliName, cliName))
            return static_cast<int>(i);
    return -1;
}

int findAnyFormat(std::string_view cliName) {
    for (int i = 0; i < kAllFormatCount; ++i)
        if (sameName(formatRow(i).cliName, cliName))
            return i;
    return -1;
}

} // namespace brevolin
