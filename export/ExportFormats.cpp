/*
 * Builds the two constant tables of output formats out of builder functions, each of which fills
 * the FormatRow fields that one family of formats shares. Small wrappers (oneLine, unicodeEscapes,
 * onlyWidths, startAddress) take a finished row and set one more field. The editor's rows come
 * from editorRow; the generator's come from asmRow, listRow, memoryRow and recordRow, and from
 * builders layered on those. formatRow treats both tables as one index space with the editor's
 * rows first, and findAnyFormat returns indexes into that space, while findFormat searches the
 * editor's table alone. widthBytes, widthName, widthPhrase and directiveFor map a DataWidth to its
 * byte count, its names and a row's directive.
 */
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
    // directives is set only when a byte directive is given, so the 6502 and x86 rows get true,
    // while the CSV, C, Java, JavaScript, Perl and Delphi rows, which pass "", get false. Fields
    // not named here keep FormatRow's defaults: separator ",", widths 0xF and maxPerLine 65535.
    // The long and quad directives default to empty, and only the x86 rows pass "dd " and "dq ".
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
    // Only the CSV row uses this, together with itemsPerLine 65535.
    row.oneLine = true;
    return row;
}

// A row whose compiler decodes \uXXXX anywhere in the source.
constexpr FormatRow unicodeEscapes(FormatRow row) {
    // Only the Java row is wrapped in this.
    row.unicodeEscapes = true;
    return row;
}

// An assembler dialect: "label: directive v,v,v" lines, values as unsigned
// numbers of the directive's width.
constexpr FormatRow asmRow(std::string_view cliName, std::string_view itemText,
                           std::string_view prefix, std::string_view byteDirective,
                           std::string_view wordDirective, std::string_view longDirective,
                           std::string_view number, std::string_view comment) {
    // directives is true even when a width's directive is passed empty, as in the Z80 and WLA DX
    // rows, which have no long directive; directiveFor then returns "" for Long. The one number
    // template serves both byteFormat and wordFormat. The separator stays at the default ",",
    // which gives "v,v,v", and hint, filter, lineEnd and suffix stay empty.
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

// A row that offers only some widths (a bit per width, bit 0: byte).
constexpr FormatRow onlyWidths(FormatRow row, std::uint8_t widths) {
    // Replaces the whole mask rather than adding bits. Bit n stands for the DataWidth whose value
    // is n, so 0x1 is byte only and the default 0xF is all four widths.
    row.widths = widths;
    return row;
}

// 0x1 allows byte; 0x3 allows byte and word; 0x7 allows byte, word and long. Each is a mask for
// onlyWidths or vhdlRow.
constexpr std::uint8_t kByteOnly = 0x1, kUpToWord = 0x3, kUpToLong = 0x7;

// GNU as: the same directives for ARM and RISC-V, each with its own comment.
constexpr FormatRow gasRow(std::string_view cliName, std::string_view itemText,
                           std::string_view number, std::string_view comment) {
    // ".hword " is the 2-byte directive and ".word " the 4-byte one, unlike the 6502 dialects,
    // where ".word " is 2 bytes.
    FormatRow row =
        asmRow(cliName, itemText, "%s: ", ".byte ", ".hword ", ".word ", number, comment);
    // Among the rows built on asmRow, only these GNU as rows get a 64-bit directive; the rest
    // leave quadDirective empty.
    row.quadDirective = ".quad ";
    // Puts the tables in the read-only data section.
    row.preamble = "    .section .rodata\n";
    return row;
}

// PIC assemblers: decimal needs its D'' form, since a bare number is hex
// by default there; bytes only, as retlw and DT take.
constexpr FormatRow picRow(std::string_view cliName, std::string_view itemText,
                           std::string_view prefix, std::string_view directive,
                           std::string_view number, std::int32_t perLine) {
    // PIC rows have no word or long directive, and ";" opens their comments.
    FormatRow row = asmRow(cliName, itemText, prefix, directive, "", "", number, ";");
    row.itemsPerLine = perLine;
    // With perLine 1 (the retlw rows), --per-line is also capped at 1. The DT rows keep asmRow's
    // default cap of 65535.
    row.maxPerLine = perLine == 1 ? 1 : row.maxPerLine;
    // A fixed four-space indent, in place of the default, which follows the prefix's length.
    row.indent = "    ";
    return onlyWidths(row, kByteOnly);
}

// A memory image for FPGA tools: unsigned bits of the width, no labels.
constexpr FormatRow memoryRow(std::string_view cliName, std::string_view itemText,
                              std::string_view prefix, std::string_view number,
                              std::string_view separator, std::string_view lineEnd,
                              std::string_view suffix, std::string_view comment,
                              std::int32_t perLine) {
    // Sets no label and no directives. flushLeft starts later lines at the left edge, and Wrap
    // writes negatives as the width's unsigned bits.
    return FormatRow{
        .cliName = cliName,
        .itemText = itemText,
        .prefix = prefix,
        .itemsPerLine = perLine,
        .byteFormat = number,
        .wordFormat = number,
        .lineEnd = lineEnd,
        .suffix = suffix,
        .separator = separator,
        .comment = comment,
        .negatives = Negatives::Wrap,
        .flushLeft = true,
        .memoryImage = true,
    };
}

// $readmem text: "@address" (hex, in words) before the values when
// --address gives one.
constexpr FormatRow startAddress(FormatRow row) {
    // Written only when --address gives a start; "%x" puts it in hex.
    row.startAddress = "@%x";
    return row;
}

// MIF: one "address : value;" line per value, in the width's bits.
constexpr FormatRow mifRow(std::string_view cliName, std::string_view itemText,
                           std::string_view radix, std::string_view number) {
    // Each value gets its own line (perLine 1), closed by ";", with "--" comments, and the suffix
    // ends the CONTENT block with "END;".
    FormatRow row = memoryRow(cliName, itemText, radix, number, " ", ";", ";\nEND;", "--", 1);
    row.indent = "    ";
    // Unlike the other memory images, MIF lines keep the four-space indent.
    row.flushLeft = false;
    // The address radix follows the data template: "%d" (mif) gives "%d : " and "%x" (mif-hex)
    // gives "%x : ", matching ADDRESS_RADIX=UNS or HEX in each row's prefix.
    row.lineAddress = number.substr(0, 2) == "%d" ? "%d : " : "%x : ";
    // One value per line, whatever --per-line asks for.
    row.maxPerLine = 1;
    return row;
}

// Intel HEX and S-records: the bytes of --binary in records.
constexpr FormatRow recordRow(std::string_view cliName, std::string_view itemText, Records records,
                              std::int32_t maxPerLine) {
    // No prefix, label or separator. Example: the ihex row allows up to 255 bytes per record and
    // the srec row up to 250; both default to 16.
    return FormatRow{
        .cliName = cliName,
        .itemText = itemText,
        .itemsPerLine = 16,
        .separator = "",
        .maxPerLine = maxPerLine,
        .records = records,
    };
}

// Each types array lists the unsigned and then the signed type for byte, word, long and 64 bits,
// in the order the FormatRow::types field uses.
constexpr std::array<std::string_view, 8> kCTypes{"uint8_t",  "int8_t",  "uint16_t", "int16_t",
                                                  "uint32_t", "int32_t", "uint64_t", "int64_t"};
constexpr std::array<std::string_view, 8> kRustTypes{"u8",  "i8",  "u16", "i16",
                                                     "u32", "i32", "u64", "i64"};
constexpr std::array<std::string_view, 8> kGoTypes{"uint8",  "int8",  "uint16", "int16",
                                                   "uint32", "int32", "uint64", "int64"};
constexpr std::array<std::string_view, 8> kCSharpTypes{"byte", "sbyte", "ushort", "short",
                                                       "uint", "int",   "ulong",  "long"};
// VHDL in decimal: integers of the width's range, which a VHDL integer
// holds up to a word; in hex: numeric_std's vectors, any width.
constexpr std::array<std::string_view, 8> kVhdlTypes{
    "integer range 0 to 255", "integer range -128 to 127", "integer range 0 to 65535",
    "integer range -32768 to 32767"};
// All eight slots are filled, so vhdl-hex offers every width (mask 0xF). kVhdlTypes fills only the
// first four slots, and the vhdl row is held to kUpToWord.
constexpr std::array<std::string_view, 8> kVhdlVectorTypes{
    "unsigned(7 downto 0)",  "signed(7 downto 0)",  "unsigned(15 downto 0)", "signed(15 downto 0)",
    "unsigned(31 downto 0)", "signed(31 downto 0)", "unsigned(63 downto 0)", "signed(63 downto 0)"};

// A language with signed literals and brackets around the array.
constexpr FormatRow listRow(std::string_view cliName, std::string_view itemText,
                            std::string_view prefix, std::string_view suffix,
                            std::string_view number, std::string_view label,
                            std::string_view comment, std::string_view preamble = {},
                            std::array<std::string_view, 8> types = {}) {
    // Negatives get a minus sign in decimal and hex alike. Values are joined by ", ", each line
    // but the last ends in ",", and lines are indented by four spaces. An empty types array, as in
    // the Python and JSON rows, leaves the row untyped.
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

// Go: gofmt's tab before every line of values.
constexpr FormatRow goRow(std::string_view cliName, std::string_view itemText,
                          std::string_view number) {
    // "[%d]%t" gives a sized array literal such as "[256]int16".
    FormatRow row = listRow(cliName, itemText, "var %s = [%d]%t{\n\t", ",\n}", number, "sinus",
                            "//", {}, kGoTypes);
    // Replaces listRow's four spaces, so every line of values starts with one tab, as in the
    // prefix.
    row.indent = "\t";
    return row;
}

// C#: a member of the user's class, the type named in full so that it
// needs no using. A type's lowest value in decimal: -0x80000000 is a
// long, and -0x8000000000000000 no number at all.
constexpr FormatRow csharpRow(std::string_view cliName, std::string_view itemText,
                              std::string_view number) {
    // The element type appears twice, in the span and in the array expression.
    FormatRow row =
        listRow(cliName, itemText, "public static System.ReadOnlySpan<%t> %s => new %t[] {\n    ",
                "\n};", number, "sinus", "//", {}, kCSharpTypes);
    // Example: -2147483648 as an int in hex would be "-0x80000000", which C# reads as a long. This
    // mode writes that one value in decimal instead.
    row.negatives = Negatives::MinusLowestDecimal;
    return row;
}

// C with PROGMEM, plus a generated "<label>_at" reader. "%r" in the suffix becomes the width's
// pgm_read function, and the result is cast back to the element type.
constexpr FormatRow avrRow(std::string_view cliName, std::string_view itemText,
                           std::string_view number) {
    FormatRow row = listRow(
        cliName, itemText, "const %t %s[%d] PROGMEM = {\n    ",
        "\n};\nstatic inline %t %s_at(uint16_t %s_index) {\n    return (%t)%r(&%s[%s_index]);\n}",
        number, "sinus", "//", "#include <stdint.h>\n#include <avr/pgmspace.h>\n", kCTypes);
    // One reader each for byte, word and long. The 64-bit slot is empty, and the row's mask below
    // never offers 64 bits.
    row.readers = {"pgm_read_byte", "pgm_read_word", "pgm_read_dword", ""};
    return onlyWidths(row, kUpToLong);
}

// A VHDL package holding a constant array; "others" lets a table of one
// value stay an aggregate.
constexpr FormatRow vhdlRow(std::string_view cliName, std::string_view itemText,
                            std::string_view number, std::string_view others,
                            std::array<std::string_view, 8> types, std::uint8_t widths) {
    // The package, its array type and the constant all take their names from the label; "others"
    // becomes the suffix, after the last value.
    FormatRow row = listRow(cliName, itemText,
                            "library ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;"
                            "\n\npackage %s_pkg is\n    type %s_t is array (0 to %d - 1) of %t;"
                            "\n    constant %s : %s_t := (\n        ",
                            others, number, "sinus", "--", {}, types);
    // Eight spaces, the depth at which the prefix leaves the first value.
    row.indent = "        ";
    // Vectors take the bits; integers a signed number.
    row.negatives = number == "%d" ? Negatives::Minus : Negatives::Wrap;
    // Marks the VHDL rows as memory images, as memoryRow does for MIF, COE, $readmem and Logisim.
    row.memoryImage = true;
    return onlyWidths(row, widths);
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
    mifRow("mif", "Intel/Altera MIF",
           "WIDTH=%w;\nDEPTH=%d;\n\nADDRESS_RADIX=UNS;\nDATA_RADIX=UNS;\n\nCONTENT BEGIN\n    ",
           "%d"),
    mifRow("mif-hex", "Intel/Altera MIF, base-16",
           "WIDTH=%w;\nDEPTH=%d;\n\nADDRESS_RADIX=HEX;\nDATA_RADIX=HEX;\n\nCONTENT BEGIN\n    ",
           "%x"),
    memoryRow("coe", "Xilinx COE",
              "memory_initialization_radix=10;\nmemory_initialization_vector=\n", "%d", ",", ",",
              ";", ";", 16),
    memoryRow("coe-hex", "Xilinx COE, base-16",
              "memory_initialization_radix=16;\nmemory_initialization_vector=\n", "%x", ",", ",",
              ";", ";", 16),
    startAddress(memoryRow("readmemh", "Verilog $readmemh", "", "%x", " ", "", "", "//", 16)),
    startAddress(memoryRow("readmemb", "Verilog $readmemb", "", "%b", " ", "", "", "//", 8)),
    vhdlRow("vhdl", "VHDL package (integer)", "%d", ",\n        others => 0\n    );\nend package;",
            kVhdlTypes, kUpToWord),
    vhdlRow("vhdl-hex", "VHDL package (numeric_std), base-16", "x\"%x\"",
            ",\n        others => (others => '0')\n    );\nend package;", kVhdlVectorTypes, 0xF),
    // Logisim's image has no comments.
    memoryRow("logisim", "Logisim v2.0 raw", "v2.0 raw\n", "%x", " ", "", "", "", 16),
    recordRow("ihex", "Intel HEX", Records::IntelHex, 255),
    recordRow("srec", "Motorola S-record", Records::SRecord, 250),
    gasRow("gas-arm", "GNU as for ARM", "%d", "@"),
    gasRow("gas-arm-hex", "GNU as for ARM, base-16", "0x%x", "@"),
    gasRow("gas-riscv", "GNU as for RISC-V", "%d", "#"),
    gasRow("gas-riscv-hex", "GNU as for RISC-V, base-16", "0x%x", "#"),
    picRow("pic-retlw", "PIC retlw (gpasm/MPASM)", "%s\n    ", "retlw ", "D'%d'", 1),
    picRow("pic-retlw-hex", "PIC retlw (gpasm/MPASM), base-16", "%s\n    ", "retlw ", "0x%x", 1),
    picRow("pic-dt", "PIC DT (gpasm/MPASM)", "%s ", "dt ", "D'%d'", 16),
    picRow("pic-dt-hex", "PIC DT (gpasm/MPASM), base-16", "%s ", "dt ", "0x%x", 16),
    avrRow("avr-progmem", "AVR C with PROGMEM", "%d"),
    avrRow("avr-progmem-hex", "AVR C with PROGMEM, base-16", "0x%x"),
    goRow("go", "Go", "%d"),
    goRow("go-hex", "Go, base-16", "0x%x"),
    csharpRow("csharp", "C# (ReadOnlySpan)", "%d"),
    csharpRow("csharp-hex", "C# (ReadOnlySpan), base-16", "0x%x"),
    listRow("zig", "Zig", "pub const %s = [_]%t{\n    ", ",\n};", "%d", "sinus", "//", {},
            kRustTypes),
    listRow("zig-hex", "Zig, base-16", "pub const %s = [_]%t{\n    ", ",\n};", "0x%x", "sinus",
            "//", {}, kRustTypes),
}};

// Shifts 1 by the enum's value: Byte 0 gives 1, Word 1 gives 2, Long 2 gives 4 and Quad 3 gives 8.
// This depends on the enum's order.
int widthBytes(DataWidth width) {
    return 1 << static_cast<int>(width);
}

namespace {
// Each width's name (as --hex-width takes it) and how a message says it.
struct WidthNames {
    std::string_view name, phrase;
};
// Indexed by DataWidth's value, so the entries must stay in the enum's order.
constexpr WidthNames kWidthNames[kDataWidthCount] = {
    {"byte", "a byte"}, {"word", "a word"}, {"long", "a long"}, {"64", "64 bits"}};
} // namespace

std::string_view widthName(DataWidth width) {
    return kWidthNames[static_cast<int>(width)].name;
}

std::string_view widthPhrase(DataWidth width) {
    return kWidthNames[static_cast<int>(width)].phrase;
}

// Example: index 3 is formatTable[3] (x86); index 10 is generatorFormatTable[0] (ca65); index 61
// is the last generator row (zig-hex).
const FormatRow &formatRow(int index) {
    if (index >= 0 && index < kFormatCount)
        return formatTable[static_cast<std::size_t>(index)];
    if (index >= kFormatCount && index < kAllFormatCount)
        return generatorFormatTable[static_cast<std::size_t>(index - kFormatCount)];
    // A negative index or one at or above kAllFormatCount throws instead of reading past either
    // table.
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
    // Reached only for a DataWidth value outside the four named ones.
    return {};
}

namespace {
char lowerAscii(char c) {
    // Folds only ASCII A to Z, with no locale, so other bytes must match exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    // The sizes are compared first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}
} // namespace

// Returns the first editor row whose cliName matches. Generator-only names such as "ca65" give -1
// here.
int findFormat(std::string_view cliName) {
    for (std::size_t i = 0; i < formatTable.size(); ++i)
        if (sameName(formatTable[i].cliName, cliName))
            return static_cast<int>(i);
    return -1;
}

int findAnyFormat(std::string_view cliName) {
    // Searches in formatRow's order, editor rows first, so the index it returns can be passed
    // straight to formatRow.
    for (int i = 0; i < kAllFormatCount; ++i)
        if (sameName(formatRow(i).cliName, cliName))
            return i;
    return -1;
}

} // namespace brevolin
