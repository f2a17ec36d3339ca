// The names a label may not take in each language: its keywords, register
// names and the words of its directives, as its tools read them. A table
// labelled with one of them would not assemble or compile.
#include "GeneratorExport.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>

namespace brevolin {

namespace {

struct WordList {
    const char *what; // "a keyword of C and C++", ...
    std::initializer_list<std::string_view> words;
    bool anyCase; // the tool reads names in any case
};

// Official 6502 mnemonics and its registers: ca65 and ACME refuse them as
// labels, 64tass and Turbo Assembler the mnemonics.
const WordList k6502{"a 6502 register or instruction name",
                     {"a",   "x",   "y",   "adc", "and", "asl", "bcc", "bcs", "beq", "bit",
                      "bmi", "bne", "bpl", "brk", "bvc", "bvs", "clc", "cld", "cli", "clv",
                      "cmp", "cpx", "cpy", "dec", "dex", "dey", "eor", "inc", "inx", "iny",
                      "jmp", "jsr", "lda", "ldx", "ldy", "lsr", "nop", "ora", "pha", "php",
                      "pla", "plp", "rol", "ror", "rti", "rts", "sbc", "sec", "sed", "sei",
                      "sta", "stx", "sty", "tax", "tay", "tsx", "txa", "txs", "tya"},
                     true};

// Registers and condition codes of the Z80 (and the Game Boy's hli, hld):
// some assemblers take them as labels, but an operand would read as the
// register.
const WordList kZ80{"a Z80 register or condition name",
                    {"a",  "b",  "c",  "d",  "e",  "h",  "l",   "i",   "r",   "af",
                     "bc", "de", "hl", "ix", "iy", "sp", "ixh", "ixl", "iyh", "iyl",
                     "nz", "z",  "nc", "po", "pe", "p",  "m",   "hli", "hld"},
                    true};

// 68000 registers, and dc, which the MRI syntax reads as the directive.
const WordList k68000{"a 68000 register or directive name",
                      {"d0", "d1", "d2", "d3", "d4", "d5",  "d6",  "d7", "a0", "a1",  "a2", "a3",
                       "a4", "a5", "a6", "a7", "sp", "usp", "ssp", "pc", "sr", "ccr", "dc"},
                      true};

// x86 registers are matched by their pattern below; these are the data and
// size words of the assemblers (MASM's and TASM's as well as NASM's) and the
// 8086 to 386 instructions.
const WordList kX86{
    "an x86 register, directive or instruction name",
    {"db",       "dw",     "dd",     "dq",     "dt",     "do",      "dy",       "dz",     "resb",
     "resw",     "resd",   "resq",   "rest",   "reso",   "times",   "equ",      "incbin", "section",
     "segment",  "org",    "bits",   "global", "extern", "common",  "align",    "alignb", "struc",
     "endstruc", "istruc", "iend",   "at",     "byte",   "word",    "dword",    "qword",  "tword",
     "oword",    "ptr",    "near",   "far",    "short",  "offset",  "seg",      "wrt",    "proc",
     "endp",     "ends",   "assume", "end",    "label",  "model",   "mov",      "movsx",  "movzx",
     "add",      "adc",    "sub",    "sbb",    "and",    "or",      "xor",      "not",    "neg",
     "inc",      "dec",    "mul",    "imul",   "div",    "idiv",    "cmp",      "test",   "jmp",
     "call",     "ret",    "retf",   "retn",   "push",   "pop",     "pusha",    "popa",   "pushad",
     "popad",    "pushf",  "popf",   "pushfd", "popfd",  "lea",     "lds",      "les",    "lfs",
     "lgs",      "lss",    "nop",    "hlt",    "int",    "int3",    "into",     "iret",   "iretd",
     "loop",     "loope",  "loopne", "loopz",  "loopnz", "jcxz",    "jecxz",    "ja",     "jae",
     "jb",       "jbe",    "jc",     "je",     "jg",     "jge",     "jl",       "jle",    "jna",
     "jnae",     "jnb",    "jnbe",   "jnc",    "jne",    "jng",     "jnge",     "jnl",    "jnle",
     "jno",      "jnp",    "jns",    "jnz",    "jo",     "jp",      "jpe",      "jpo",    "js",
     "jz",       "shl",    "shr",    "sal",    "sar",    "shld",    "shrd",     "rol",    "ror",
     "rcl",      "rcr",    "cbw",    "cwd",    "cwde",   "cdq",     "clc",      "stc",    "cmc",
     "cld",      "std",    "cli",    "sti",    "lahf",   "sahf",    "lodsb",    "lodsw",  "lodsd",
     "stosb",    "stosw",  "stosd",  "movsb",  "movsw",  "movsd",   "cmpsb",    "cmpsw",  "cmpsd",
     "scasb",    "scasw",  "scasd",  "insb",   "insw",   "insd",    "outsb",    "outsw",  "outsd",
     "rep",      "repe",   "repne",  "repz",   "repnz",  "lock",    "in",       "out",    "xchg",
     "xlat",     "xlatb",  "aaa",    "aas",    "aam",    "aad",     "daa",      "das",    "bt",
     "bts",      "btr",    "btc",    "bsf",    "bsr",    "bswap",   "enter",    "leave",  "bound",
     "wait",     "fwait",  "arpl",   "clts",   "lar",    "lsl",     "lgdt",     "lidt",   "lldt",
     "lmsw",     "ltr",    "sgdt",   "sidt",   "sldt",   "smsw",    "str",      "verr",   "verw",
     "cpuid",    "rdtsc",  "seta",   "setae",  "setb",   "setbe",   "setc",     "sete",   "setg",
     "setge",    "setl",   "setle",  "setna",  "setnae", "setnb",   "setnbe",   "setnc",  "setne",
     "setng",    "setnge", "setnl",  "setnle", "setno",  "setnp",   "setns",    "setnz",  "seto",
     "setp",     "setpe",  "setpo",  "sets",   "setz",   "syscall", "sysenter", "ud2"},
    true};

// C and C++ together, as the rows are for both (C23's too).
const WordList kC{"a keyword or type name of C and C++",
                  {"alignas",
                   "alignof",
                   "and",
                   "and_eq",
                   "asm",
                   "auto",
                   "bitand",
                   "bitor",
                   "bool",
                   "break",
                   "case",
                   "catch",
                   "char",
                   "char8_t",
                   "char16_t",
                   "char32_t",
                   "class",
                   "compl",
                   "concept",
                   "const",
                   "consteval",
                   "constexpr",
                   "constinit",
                   "const_cast",
                   "continue",
                   "co_await",
                   "co_return",
                   "co_yield",
                   "decltype",
                   "default",
                   "delete",
                   "do",
                   "double",
                   "dynamic_cast",
                   "else",
                   "enum",
                   "explicit",
                   "export",
                   "extern",
                   "false",
                   "float",
                   "for",
                   "friend",
                   "goto",
                   "if",
                   "inline",
                   "int",
                   "long",
                   "mutable",
                   "namespace",
                   "new",
                   "noexcept",
                   "not",
                   "not_eq",
                   "nullptr",
                   "operator",
                   "or",
                   "or_eq",
                   "private",
                   "protected",
                   "public",
                   "register",
                   "reinterpret_cast",
                   "requires",
                   "restrict",
                   "return",
                   "short",
                   "signed",
                   "sizeof",
                   "static",
                   "static_assert",
                   "static_cast",
                   "struct",
                   "switch",
                   "template",
                   "this",
                   "thread_local",
                   "throw",
                   "true",
                   "try",
                   "typedef",
                   "typeid",
                   "typename",
                   "typeof",
                   "union",
                   "unsigned",
                   "using",
                   "virtual",
                   "void",
                   "volatile",
                   "wchar_t",
                   "while",
                   "xor",
                   "xor_eq",
                   "_Alignas",
                   "_Alignof",
                   "_Atomic",
                   "_Bool",
                   "_Complex",
                   "_Generic",
                   "_Imaginary",
                   "_Noreturn",
                   "_Static_assert",
                   "_Thread_local"},
                  false};

const WordList kJava{"a keyword or literal of Java",
                     {"_",      "abstract",   "assert",       "boolean",   "break",
                      "byte",   "case",       "catch",        "char",      "class",
                      "const",  "continue",   "default",      "do",        "double",
                      "else",   "enum",       "extends",      "final",     "finally",
                      "float",  "for",        "goto",         "if",        "implements",
                      "import", "instanceof", "int",          "interface", "long",
                      "native", "new",        "package",      "private",   "protected",
                      "public", "return",     "short",        "static",    "strictfp",
                      "super",  "switch",     "synchronized", "this",      "throw",
                      "throws", "transient",  "try",          "void",      "volatile",
                      "while",  "true",       "false",        "null"},
                     false};

// Reserved words, those of strict mode too, and the global names that an
// assignment cannot change.
const WordList kJavaScript{
    "a reserved word of JavaScript",
    {"await",    "break",   "case",       "catch",     "class",     "const",  "continue",
     "debugger", "default", "delete",     "do",        "else",      "enum",   "export",
     "extends",  "false",   "finally",    "for",       "function",  "if",     "implements",
     "import",   "in",      "instanceof", "interface", "let",       "new",    "null",
     "package",  "private", "protected",  "public",    "return",    "static", "super",
     "switch",   "this",    "throw",      "true",      "try",       "typeof", "var",
     "void",     "while",   "with",       "yield",     "arguments", "eval",   "undefined",
     "NaN",      "Infinity"},
    false};

// The sigil keeps keywords apart; these arrays are Perl's own.
const WordList kPerl{
    "one of Perl's special arrays", {"_", "ARGV", "INC", "ISA", "EXPORT", "EXPORT_OK", "F"}, false};

// Delphi's reserved words.
const WordList kPascal{"a reserved word of Delphi",
                       {"and",
                        "array",
                        "as",
                        "asm",
                        "begin",
                        "case",
                        "class",
                        "const",
                        "constructor",
                        "destructor",
                        "dispinterface",
                        "div",
                        "do",
                        "downto",
                        "else",
                        "end",
                        "except",
                        "exports",
                        "file",
                        "finalization",
                        "finally",
                        "for",
                        "function",
                        "goto",
                        "if",
                        "implementation",
                        "in",
                        "inherited",
                        "initialization",
                        "inline",
                        "interface",
                        "is",
                        "label",
                        "library",
                        "mod",
                        "nil",
                        "not",
                        "object",
                        "of",
                        "or",
                        "out",
                        "packed",
                        "procedure",
                        "program",
                        "property",
                        "raise",
                        "record",
                        "repeat",
                        "resourcestring",
                        "set",
                        "shl",
                        "shr",
                        "string",
                        "then",
                        "threadvar",
                        "to",
                        "try",
                        "type",
                        "unit",
                        "until",
                        "uses",
                        "var",
                        "while",
                        "with",
                        "xor"},
                       true};

// Strict and reserved keywords of every edition, and _.
const WordList kRust{
    "a keyword of Rust",
    {"_",     "as",       "async",  "await",    "break",  "const",   "continue", "crate", "dyn",
     "else",  "enum",     "extern", "false",    "fn",     "for",     "if",       "impl",  "in",
     "let",   "loop",     "match",  "mod",      "move",   "mut",     "pub",      "ref",   "return",
     "self",  "Self",     "static", "struct",   "super",  "trait",   "true",     "type",  "unsafe",
     "use",   "where",    "while",  "abstract", "become", "box",     "do",       "final", "gen",
     "macro", "override", "priv",   "try",      "typeof", "unsized", "virtual",  "yield"},
    false};

const WordList kPython{
    "a keyword of Python",
    {"False", "None",     "True",  "and",    "as",   "assert", "async",  "await",    "break",
     "class", "continue", "def",   "del",    "elif", "else",   "except", "finally",  "for",
     "from",  "global",   "if",    "import", "in",   "is",     "lambda", "nonlocal", "not",
     "or",    "pass",     "raise", "return", "try",  "while",  "with",   "yield",    "__debug__"},
    false};

const WordList kGo{"a keyword of Go",
                   {"break",  "case",        "chan", "const",   "continue", "default", "defer",
                    "else",   "fallthrough", "for",  "func",    "go",       "goto",    "if",
                    "import", "interface",   "map",  "package", "range",    "return",  "select",
                    "struct", "switch",      "type", "var",     "_"},
                   false};

const WordList kCSharp{
    "a keyword of C#",
    {"abstract", "as",         "base",    "bool",     "break",     "byte",     "case",
     "catch",    "char",       "checked", "class",    "const",     "continue", "decimal",
     "default",  "delegate",   "do",      "double",   "else",      "enum",     "event",
     "explicit", "extern",     "false",   "finally",  "fixed",     "float",    "for",
     "foreach",  "goto",       "if",      "implicit", "in",        "int",      "interface",
     "internal", "is",         "lock",    "long",     "namespace", "new",      "null",
     "object",   "operator",   "out",     "override", "params",    "private",  "protected",
     "public",   "readonly",   "ref",     "return",   "sbyte",     "sealed",   "short",
     "sizeof",   "stackalloc", "static",  "string",   "struct",    "switch",   "this",
     "throw",    "true",       "try",     "typeof",   "uint",      "ulong",    "unchecked",
     "unsafe",   "ushort",     "using",   "virtual",  "void",      "volatile", "while"},
    false};

// Zig's keywords and the primitive names a constant may not shadow (the
// integer types iN and uN are matched by their pattern below).
const WordList kZig{"a keyword or primitive name of Zig",
                    {"addrspace",
                     "align",
                     "allowzero",
                     "and",
                     "anyframe",
                     "anytype",
                     "asm",
                     "async",
                     "await",
                     "break",
                     "callconv",
                     "catch",
                     "comptime",
                     "const",
                     "continue",
                     "defer",
                     "else",
                     "enum",
                     "errdefer",
                     "error",
                     "export",
                     "extern",
                     "fn",
                     "for",
                     "if",
                     "inline",
                     "linksection",
                     "noalias",
                     "noinline",
                     "nosuspend",
                     "opaque",
                     "or",
                     "orelse",
                     "packed",
                     "pub",
                     "resume",
                     "return",
                     "struct",
                     "suspend",
                     "switch",
                     "test",
                     "threadlocal",
                     "try",
                     "union",
                     "unreachable",
                     "usingnamespace",
                     "var",
                     "volatile",
                     "while",
                     "true",
                     "false",
                     "null",
                     "undefined",
                     "bool",
                     "void",
                     "type",
                     "anyerror",
                     "anyopaque",
                     "noreturn",
                     "isize",
                     "usize",
                     "comptime_int",
                     "comptime_float",
                     "f16",
                     "f32",
                     "f64",
                     "f80",
                     "f128",
                     "c_char",
                     "c_short",
                     "c_int",
                     "c_long",
                     "c_longlong",
                     "c_ushort",
                     "c_uint",
                     "c_ulong",
                     "c_ulonglong",
                     "c_longdouble",
                     "_"},
                    false};

const WordList kVhdl{"a reserved word of VHDL",
                     {"abs",
                      "access",
                      "after",
                      "alias",
                      "all",
                      "and",
                      "architecture",
                      "array",
                      "assert",
                      "assume",
                      "attribute",
                      "begin",
                      "block",
                      "body",
                      "buffer",
                      "bus",
                      "case",
                      "component",
                      "configuration",
                      "constant",
                      "context",
                      "cover",
                      "default",
                      "disconnect",
                      "downto",
                      "else",
                      "elsif",
                      "end",
                      "entity",
                      "exit",
                      "fairness",
                      "file",
                      "for",
                      "force",
                      "function",
                      "generate",
                      "generic",
                      "group",
                      "guarded",
                      "if",
                      "impure",
                      "in",
                      "inertial",
                      "inout",
                      "is",
                      "label",
                      "library",
                      "linkage",
                      "literal",
                      "loop",
                      "map",
                      "mod",
                      "nand",
                      "new",
                      "next",
                      "nor",
                      "not",
                      "null",
                      "of",
                      "on",
                      "open",
                      "or",
                      "others",
                      "out",
                      "package",
                      "parameter",
                      "port",
                      "postponed",
                      "procedure",
                      "process",
                      "property",
                      "protected",
                      "pure",
                      "range",
                      "record",
                      "register",
                      "reject",
                      "release",
                      "rem",
                      "report",
                      "restrict",
                      "return",
                      "rol",
                      "ror",
                      "select",
                      "sequence",
                      "severity",
                      "shared",
                      "signal",
                      "sla",
                      "sll",
                      "sra",
                      "srl",
                      "strong",
                      "subtype",
                      "then",
                      "to",
                      "transport",
                      "type",
                      "unaffected",
                      "units",
                      "until",
                      "use",
                      "variable",
                      "vmode",
                      "vprop",
                      "vunit",
                      "wait",
                      "when",
                      "while",
                      "with",
                      "xnor",
                      "xor"},
                     true};

// The mid-range PIC instructions, the W and F destinations, and the
// directives a table sits among (gpasm reads them in any case).
const WordList kPic{
    "a PIC instruction, register or directive name",
    {"addwf", "andwf", "clrf",   "clrw",   "comf",   "decf",  "decfsz",  "incf",      "incfsz",
     "iorwf", "movf",  "movwf",  "nop",    "rlf",    "rrf",   "subwf",   "swapf",     "xorwf",
     "bcf",   "bsf",   "btfsc",  "btfss",  "addlw",  "andlw", "call",    "clrwdt",    "goto",
     "iorlw", "movlw", "retfie", "retlw",  "return", "sleep", "sublw",   "xorlw",     "w",
     "f",     "dt",    "da",     "data",   "db",     "de",    "dw",      "res",       "end",
     "org",   "equ",   "set",    "cblock", "endc",   "list",  "include", "processor", "radix"},
    true};

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

const WordList *wordsOf(const FormatRow &row) {
    const std::string_view n = row.cliName;
    for (const std::string_view p : {"6502", "ca65", "acme", "kickass", "64tass"})
        if (startsWith(n, p))
            return &k6502;
    for (const std::string_view p : {"z80", "rgbds", "wla-dx"})
        if (startsWith(n, p))
            return &kZ80;
    if (startsWith(n, "68000"))
        return &k68000;
    if (startsWith(n, "x86"))
        return &kX86;
    if (n == "c" || startsWith(n, "c-stdint") || startsWith(n, "avr-progmem"))
        return &kC;
    if (n == "go" || n == "go-hex")
        return &kGo;
    if (startsWith(n, "csharp"))
        return &kCSharp;
    if (startsWith(n, "zig"))
        return &kZig;
    if (startsWith(n, "vhdl"))
        return &kVhdl;
    if (startsWith(n, "pic-"))
        return &kPic;
    if (n == "java")
        return &kJava;
    if (n == "js")
        return &kJavaScript;
    if (n == "perl")
        return &kPerl;
    if (n == "pascal")
        return &kPascal;
    if (startsWith(n, "rust"))
        return &kRust;
    if (startsWith(n, "python"))
        return &kPython;
    return nullptr;
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// x86 register names: the general ones of every size, segment, FPU, MMX,
// SSE/AVX, mask, control and debug registers.
bool isX86Register(const std::string &n) {
    static constexpr std::array<std::string_view, 40> named{
        "al",  "ah",  "bl",  "bh",  "cl",  "ch",  "dl",  "dh",  "ax",  "bx",
        "cx",  "dx",  "si",  "di",  "bp",  "sp",  "sil", "dil", "bpl", "spl",
        "eax", "ebx", "ecx", "edx", "esi", "edi", "ebp", "esp", "rax", "rbx",
        "rcx", "rdx", "rsi", "rdi", "rbp", "rsp", "cs",  "ds",  "es",  "ss"};
    if (std::find(named.begin(), named.end(), n) != named.end() || n == "fs" || n == "gs" ||
        n == "st" || n == "ip" || n == "eip" || n == "rip")
        return true;
    // A prefix and a number, with an optional size letter for r8 to r15.
    const auto numbered = [&](std::string_view prefix, int last, std::string_view suffixes,
                              int first = 0) {
        if (!startsWith(n, prefix))
            return false;
        std::string_view rest = std::string_view(n).substr(prefix.size());
        if (!rest.empty() && suffixes.find(rest.back()) != std::string_view::npos)
            rest.remove_suffix(1);
        if (rest.empty() || rest.size() > 2 || (rest.size() == 2 && rest[0] == '0') ||
            !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        const int number = std::stoi(std::string(rest));
        return number >= first && number <= last;
    };
    return numbered("r", 15, "bwdl", 8) || numbered("st", 7, "") || numbered("mm", 7, "") ||
           numbered("xmm", 31, "") || numbered("ymm", 31, "") || numbered("zmm", 31, "") ||
           numbered("k", 7, "") || numbered("cr", 15, "") || numbered("dr", 15, "") ||
           numbered("tr", 7, "");
}

} // namespace

std::optional<std::string> reservedLabel(const FormatRow &row, std::string_view name) {
    const WordList *list = wordsOf(row);
    if (list == nullptr)
        return std::nullopt;
    const std::string key = list->anyCase ? lowered(name) : std::string(name);
    if (std::find(list->words.begin(), list->words.end(), key) != list->words.end())
        return std::string(list->what);
    if (list == &kX86 && isX86Register(key))
        return std::string("an x86 register name");
    // Every iN and uN (N up to 65535) is one of Zig's integer types.
    if (list == &kZig && key.size() >= 2 && (key[0] == 'i' || key[0] == 'u') && key.size() <= 6 &&
        (key.size() == 2 || key[1] != '0') &&
        std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        std::stol(key.substr(1)) <= 65535)
        return std::string("an integer type of Zig");
    // In C a type's name and a variable's share one name space: the typed
    // rows' element types (<stdint.h>) are taken.
    if (list == &kC && std::find(row.types.begin(), row.types.end(), key) != row.types.end())
        return std::string("an element type of format ") + std::string(row.cliName);
    return std::nullopt;
}

} // namespace brevolin
