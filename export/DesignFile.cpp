/*
 * Turns a Design into JSON text and back, and reads that text from a file, from standard input or
 * from a span inside another file. designToJson writes the keys in a fixed order and leaves out
 * layout and output options that are at their defaults. Reading parses the text with json::parse,
 * then Reader::design walks the tree, checks each field's type and range, and fills a fresh
 * Design; any fault throws DesignError, with the field named by designFieldName. File reading
 * opens one descriptor, checks that it is a regular file within the size limit, and then reads at
 * most one byte past that limit. designFromText and readDesignAt put the file name (and line) in
 * front of every message.
 */
#include "DesignFile.h"

#include "ExportFormats.h"
#include "Formula.h"
#include "GeneratorExport.h"
#include "Json.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <span>
#include <sstream>
#include <sys/stat.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace brevolin {

namespace {

// The key that marks a JSON object as a design: reading refuses an object without it, and writing
// puts it first.
constexpr std::string_view kVersionKey = "brevolin-design";
// 1 << 20 is 1,048,576 bytes, the 1 MiB named in kTooLarge. Both the size check on the descriptor
// and the read loop measure against it.
constexpr std::size_t kMaxFileBytes = 1 << 20; // a design is a few hundred bytes
constexpr const char *kTooLarge = "is larger than a design file can be (1 MiB)";
// Stands in place of a path in messages about standard input, and is the name passed to
// designFromText.
constexpr const char *kStandardInput = "standard input";

// Slot 0 gives 'A' and slot 3 gives 'D'. There is no range check, so callers pass an index from 0
// to kSlotCount-1.
char slotLetter(int slot) {
    return static_cast<char>('A' + slot);
}

std::string boolText(bool b) {
    return b ? "true" : "false";
}

// ---- writing ---------------------------------------------------------------

// What "pattern" says of a slot that holds a formula (no pattern has this name).
constexpr std::string_view kFormulaPattern = "formula";

// The shortest decimal that reads back as the very same extended value.
std::string boundText(Extended v) {
    // std::to_chars with no format gives the shortest form that reads back unchanged; the string
    // runs from buf up to res.ptr.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Writes slot k as one indented object in a fixed order: slot, mixed, pattern or formula, the
// settings, randomize, invert. Every line ends in a comma except invert, so invert must stay last.
void writeSlot(std::ostringstream &out, const Design &d, int k) {
    const WaveSlot &s = d.slots[static_cast<std::size_t>(k)];
    // An index outside the table gives an empty name. The name is only used in the non-formula
    // branch, where the raw index is still written below.
    const std::string_view name = s.pattern >= 0 && s.pattern < kPatternCount
                                      ? patternTable[static_cast<std::size_t>(s.pattern)].name
                                      : std::string_view{};
    out << "    {\n";
    out << "      \"slot\": \"" << slotLetter(k) << "\",\n";
    out << "      \"mixed\": " << boolText(d.mixed[static_cast<std::size_t>(k)]) << ",\n";
    if (s.isFormula()) {
        out << "      \"pattern\": \"" << kFormulaPattern << "\",\n";
        out << "      \"formula\": " << json::quote(s.formula) << ",\n";
        // max is written before min, and each only when it was set by hand. A formula with derived
        // bounds therefore carries neither key, and reading leaves both unset.
        for (const auto &[bound, key] :
             {std::pair{s.formulaMax, "max"}, std::pair{s.formulaMin, "min"}})
            if (bound)
                out << "      \"" << key << "\": " << boundText(*bound) << ",\n";
    } else {
        out << "      \"pattern\": " << json::quote(name) << ",\n";
        out << "      \"index\": " << s.pattern << ",\n";
    }
    // Each kSlotSettings row pairs a key with a pointer to a WaveSlot member. A row added there is
    // written here and read in slot() and onlyKeys without touching this loop.
    for (const SlotSetting &setting : kSlotSettings)
        out << "      \"" << setting.name << "\": " << s.*setting.member << ",\n";
    out << "      \"randomize\": " << boolText(s.noiseOn) << ",\n";
    out << "      \"invert\": " << boolText(s.invert) << "\n";
    out << "    }";
}

// Only what differs from the whole table, so that a design without a layout
// reads the same in a Brevolin that knows none.
void writeLayout(std::ostringstream &out, const TableLayout &layout) {
    // keepSliceText gives the text that parseKeepSlice in layout() reads back into the same slice.
    if (layout.keep)
        out << "  \"keep\": " << json::quote(keepSliceText(*layout.keep)) << ",\n";
    // A wrap of 0 is the default and is left out; the reader accepts 0 to kMaxWrap.
    if (layout.wrap != 0)
        out << "  \"wrap\": " << layout.wrap << ",\n";
    if (layout.symmetric)
        out << "  \"symmetric\": true,\n";
}

// The output options, each only when it is not the default, so that a design
// made without them reads the same in a Brevolin that knows none.
void writeOutput(std::ostringstream &out, const OutputChoices &o) {
    if (o.label)
        out << "  \"label\": " << json::quote(*o.label) << ",\n";
    if (o.hexWidth != WidthChoice::Default)
        out << "  \"hex-width\": \"" << widthChoiceName(o.hexWidth) << "\",\n";
    if (o.perLine)
        out << "  \"per-line\": " << *o.perLine << ",\n";
    // Each flag is written only when true, so a false flag and a missing one read back the same.
    for (const auto &[on, key] :
         {std::pair{o.lowercaseHex, "lowercase-hex"}, std::pair{o.header, "header"},
          std::pair{o.block, "block"}, std::pair{o.cStatic, "c-static"}})
        if (on)
            out << "  \"" << key << "\": true,\n";
    if (o.splitLoHi)
        out << "  \"split\": \"lohi\",\n";
    if (o.binaryWidth)
        out << "  \"binary-width\": " << *o.binaryWidth << ",\n";
    // An unset byte order writes nothing, false writes "little" and true writes "big". An explicit
    // little-endian choice therefore survives a round trip.
    if (o.bigEndian)
        out << "  \"endian\": \"" << (*o.bigEndian ? "big" : "little") << "\",\n";
    if (o.address)
        out << "  \"address\": " << *o.address << ",\n";
    // A depth of 0 stands for the "pow2" choice and is written as that string; output() turns
    // "pow2" back into 0 and takes numbers only from 1 to kMaxKeep.
    if (o.depth) {
        if (*o.depth == 0)
            out << "  \"depth\": \"pow2\",\n";
        else
            out << "  \"depth\": " << *o.depth << ",\n";
    }
}

// ---- reading ---------------------------------------------------------------

// How the user knows a field: "the number of points", "slot B's formula".
struct FieldWords {
    std::string_view key, words;
};
// Top-level keys with their words for messages; this is the same set that Reader::design passes to
// onlyKeys. A key missing from this table falls back to "field "KEY"".
constexpr FieldWords kDesignFieldWords[] = {
    {"brevolin-design", "the design version"},
    {"comment", "the comment"},
    {"points", "the number of points"},
    {"min", "the minimum"},
    {"max", "the maximum"},
    {"format", "the format"},
    {"stretch", "the stretch switch"},
    {"seed", "the noise seed"},
    {"selected", "the selected slot"},
    {"slots", "the slots"},
    {"keep", "the kept slice"},
    {"wrap", "the wrap"},
    {"symmetric", "the symmetric switch"},
    {"label", "the label"},
    {"hex-width", "the hex width"},
    {"per-line", "the values per line"},
    {"lowercase-hex", "the lower-case hex switch"},
    {"split", "the split"},
    {"header", "the header switch"},
    {"block", "the block switch"},
    {"c-static", "the static switch"},
    {"binary-width", "the binary width"},
    {"endian", "the byte order"},
    {"address", "the start address"},
    {"depth", "the memory depth"},
};
// Slot-level words, joined after "slot X's" by designFieldName. Here max and min are a formula's
// bounds, not the design's range.
constexpr FieldWords kSlotFieldWords[] = {
    {"slot", "letter"},
    {"mixed", "mix switch"},
    {"pattern", "pattern"},
    {"index", "pattern index"},
    {"formula", "formula"},
    {"max", "formula maximum"},
    {"min", "formula minimum"},
    {"phases", "number of phases"},
    {"shift", "phase shift"},
    {"start", "start amplitude"},
    {"end", "end amplitude"},
    {"noise", "noise width"},
    {"randomize", "noise switch"},
    {"invert", "invert switch"},
};

// Linear search. An unknown key gives an empty view, which callers read as "no words".
std::string_view wordsFor(std::span<const FieldWords> table, std::string_view key) {
    for (const FieldWords &f : table)
        if (f.key == key)
            return f.words;
    return {};
}

} // namespace

// Takes the paths Reader builds: "(the document)", a top-level key, "slots[N]" or "slots[N].key".
// Example: "slots[1].formula" has '1' at index 6 and ']' at index 7, giving "slot B". Removing 8
// characters leaves ".formula", whose words are "formula", so the result is slot B's formula
// ("slots[1].formula").
std::string designFieldName(const std::string &path) {
    if (path == "(the document)")
        return "the document";
    // A field's name may come from the file (an unknown key): cut short too.
    const std::string quoted = "\"" + json::shown(path) + "\"";
    std::string_view key = path;
    // Only a single digit below kSlotCount is taken as a slot. "slots[12]" or "slots[7].x" falls
    // through to the final "field" form, since no top-level key matches.
    if (key.starts_with("slots[") && key.size() >= 8 && key[7] == ']' && key[6] >= '0' &&
        key[6] < '0' + kSlotCount) {
        const std::string slot = std::string("slot ") + slotLetter(key[6] - '0');
        key.remove_prefix(8);
        // A whole slot, as named by its "expected object" error.
        if (key.empty())
            return slot + " (" + quoted + ")";
        if (key.starts_with('.')) {
            const std::string_view words = wordsFor(kSlotFieldWords, key.substr(1));
            if (!words.empty())
                return slot + "'s " + std::string(words) + " (" + quoted + ")";
        }
    } else if (const std::string_view words = wordsFor(kDesignFieldWords, key); !words.empty()) {
        return std::string(words) + " (" + quoted + ")";
    }
    // Reached by unknown keys from onlyKeys, such as "slots[0].colour" or a top-level stranger,
    // and by slot keys that have no words.
    return "field " + quoted;
}

namespace {

// Only static members. Each reads one piece of a json::Value and either returns it or throws
// through fail, passing field paths in the grammar that designFieldName parses.
class Reader {
  public:
    // Marked [[noreturn]], so a call can end any branch without a return value.
    [[noreturn]] static void fail(const std::string &field, const std::string &what) {
        throw DesignError(designFieldName(field) + ": " + what);
    }

    static void expectType(const json::Value &v, json::Type type, const std::string &field) {
        if (v.type != type)
            fail(field, "expected " + std::string(json::typeName(type)) + ", found " +
                            std::string(json::typeName(v.type)));
    }

    // Reads a Number's text with from_chars into int64. Overflow is reported as out of range, just
    // like a value outside lo..hi. A fraction or exponent such as "1.5" or "1e3" stops end short
    // of last, so it reports "not a whole number". Example: "300" with lo 0 and hi 255 gives "300
    // is out of range 0..255".
    static std::int64_t integer(const json::Value &v, const std::string &field, std::int64_t lo,
                                std::int64_t hi) {
        expectType(v, json::Type::Number, field);
        std::int64_t n = 0;
        const char *first = v.text.data();
        const char *last = first + v.text.size();
        const auto [end, ec] = std::from_chars(first, last, n);
        if (ec == std::errc::result_out_of_range)
            fail(field, json::shown(v.text) + " is out of range " + std::to_string(lo) + ".." +
                            std::to_string(hi));
        if (ec != std::errc() || end != last)
            fail(field, json::shown(v.text) + " is not a whole number");
        if (n < lo || n > hi)
            fail(field, json::shown(v.text) + " is out of range " + std::to_string(lo) + ".." +
                            std::to_string(hi));
        return n;
    }

    static bool boolean(const json::Value &v, const std::string &field) {
        expectType(v, json::Type::Bool, field);
        return v.boolean;
    }

    // Every member must be one of the known keys.
    static void onlyKeys(const json::Value &object, std::initializer_list<std::string_view> keys,
                         const std::string &where) {
        // An empty where means the top level, where the slot-setting keys are refused. Inside a
        // slot they are accepted. The error path is where plus the key, for example
        // "slots[0].colour".
        for (const auto &[name, value] : object.members) {
            bool known = false;
            for (std::string_view k : keys)
                known = known || name == k;
            for (const SlotSetting &s : kSlotSettings)
                known = known || (!where.empty() && name == s.name);
            if (!known)
                fail(where + name, "is not a field of a design");
        }
    }

    static int slotIndex(const json::Value &v, const std::string &field) {
        expectType(v, json::Type::String, field);
        // Exactly one upper-case letter from A to D; "a" or "AB" fails. 'A' maps to 0.
        if (v.text.size() != 1 || v.text[0] < 'A' || v.text[0] > 'D')
            fail(field, json::quoteShown(v.text) + " is not a slot (A, B, C or D)");
        return v.text[0] - 'A';
    }

    // "pattern": "formula" (or no pattern), "formula": text, and max and min
    // when set by hand. The formula must compile with its bounds.
    static void formulaSlot(const json::Value &v, const std::string &where, WaveSlot &s) {
        // A formula slot may leave "pattern" out, but if it is there it must be the string
        // "formula".
        if (const json::Value *p = v.find("pattern")) {
            expectType(*p, json::Type::String, where + "pattern");
            if (p->text != kFormulaPattern)
                fail(where + "pattern", "a slot with a formula has the pattern \"" +
                                            std::string(kFormulaPattern) + "\", not " +
                                            json::quoteShown(p->text));
        }
        if (v.find("index") != nullptr)
            fail(where + "index", "a slot with a formula has no pattern index");
        const json::Value *text = v.find("formula");
        if (text == nullptr)
            fail(where + "formula",
                 "is missing for the pattern \"" + std::string(kFormulaPattern) + "\"");
        expectType(*text, json::Type::String, where + "formula");
        FormulaBounds hand;
        // Each bound present is parsed into hand. A FormulaError becomes a DesignError naming
        // "max" or "min".
        for (const auto &[key, bound] :
             {std::pair{"max", &hand.max}, std::pair{"min", &hand.min}}) {
            const json::Value *n = v.find(key);
            if (n == nullptr)
                continue;
            expectType(*n, json::Type::Number, where + key);
            try {
                *bound = parseFormulaNumber(n->text);
            } catch (const FormulaError &e) {
                fail(where + key, json::shown(n->text) + " is not a number: " + e.detail());
            }
        }
        // Compiles the text with the hand bounds before anything is stored. A column above 0
        // places the fault inside the formula text and prefixes "column N: "; otherwise only the
        // detail is given.
        try {
            sharedFormula(text->text, hand);
        } catch (const FormulaError &e) {
            const bool inText = e.column() > 0;
            fail(where + "formula",
                 (inText ? "column " + std::to_string(e.column()) + ": " : std::string()) +
                     e.detail());
        }
        // Set only after the compile succeeded, so a failing formula leaves s as it was.
        s.formula = text->text;
        s.formulaMax = hand.max;
        s.formulaMin = hand.min;
    }

    // Fills d.slots[k] and d.mixed[k] from slots[k]. Keys left out keep the fresh Design's values.
    static void slot(const json::Value &v, int k, Design &d) {
        const std::string where = "slots[" + std::to_string(k) + "].";
        expectType(v, json::Type::Object, "slots[" + std::to_string(k) + "]");
        onlyKeys(
            v,
            {"slot", "mixed", "pattern", "index", "randomize", "invert", "formula", "max", "min"},
            where);
        WaveSlot &s = d.slots[static_cast<std::size_t>(k)];
        // The letter is optional, but when given it must match the position: "B" at index 0 fails.
        if (const json::Value *letter = v.find("slot")) {
            if (slotIndex(*letter, where + "slot") != k)
                fail(where + "slot", "slot " + std::string(1, slotLetter(k)) +
                                         " stands at this place, not " +
                                         json::quoteShown(letter->text));
        }
        if (const json::Value *m = v.find("mixed"))
            d.mixed[static_cast<std::size_t>(k)] = boolean(*m, where + "mixed");

        // A slot holds a formula when it has "formula", or its pattern is the string "formula".
        // Clearing pattern then skips the name lookup below. A non-string pattern goes on to that
        // lookup, which reports its type.
        const json::Value *formula = v.find("formula");
        const json::Value *pattern = v.find("pattern");
        if (formula != nullptr || (pattern != nullptr && pattern->type == json::Type::String &&
                                   pattern->text == kFormulaPattern)) {
            formulaSlot(v, where, s);
            pattern = nullptr;
        } else {
            // Bounds belong only to formula slots, so here they are refused.
            for (const char *key : {"max", "min"})
                if (v.find(key) != nullptr)
                    fail(where + key, "is only for a slot that holds a formula");
        }
        // Stays -1 when no name was given, so an index alone can choose the pattern.
        int byName = -1;
        if (const json::Value *p = pattern) {
            expectType(*p, json::Type::String, where + "pattern");
            byName = findPattern(p->text);
            if (byName < 0)
                fail(where + "pattern",
                     json::quoteShown(p->text) + " is not a pattern (see --list-patterns)");
            s.pattern = byName;
        }
        // A formula slot was already refused an index in formulaSlot. If both name and index are
        // given they must agree: a name found at 3 with "index": 5 fails, quoting 3.
        if (const json::Value *i = v.find("index")) {
            const auto index = static_cast<int>(integer(*i, where + "index", 0, kPatternCount - 1));
            if (byName >= 0 && index != byName)
                fail(where + "index",
                     std::to_string(index) + " is not the index of the pattern " +
                         json::quote(patternTable[static_cast<std::size_t>(byName)].name) + " (" +
                         std::to_string(byName) + ")");
            s.pattern = index;
        }
        // Each setting is range-checked against its own row's minimum and maximum before the cast
        // to int32.
        for (const SlotSetting &setting : kSlotSettings)
            if (const json::Value *n = v.find(setting.name))
                s.*setting.member = static_cast<std::int32_t>(integer(
                    *n, where + std::string(setting.name), setting.minimum, setting.maximum));
        if (const json::Value *r = v.find("randomize"))
            s.noiseOn = boolean(*r, where + "randomize");
        if (const json::Value *inv = v.find("invert"))
            s.invert = boolean(*inv, where + "invert");
    }

    // Checks run in a set order: document type, the version being present, its number, unknown
    // keys, then the fields. A file from a newer version that has new keys is thus reported by
    // version, not as an unknown key.
    static Design design(const json::Value &root) {
        expectType(root, json::Type::Object, "(the document)");
        const json::Value *version = root.find(kVersionKey);
        // Thrown directly rather than through fail, so the message has no field name in front.
        if (version == nullptr)
            throw DesignError("not a design: the field \"" + std::string(kVersionKey) +
                              "\" is missing");
        expectType(*version, json::Type::Number, std::string(kVersionKey));
        // Version 0 or below fails as out of range 1..INT32_MAX.
        const std::int64_t v = integer(*version, std::string(kVersionKey), 1, INT32_MAX);
        if (v > kDesignVersion)
            fail(std::string(kVersionKey), "the design was made by a newer Brevolin (version " +
                                               std::to_string(v) + "; this one reads version " +
                                               std::to_string(kDesignVersion) + ")");
        // The empty where makes onlyKeys refuse slot-setting keys at this level.
        onlyKeys(root, {kVersionKey, "comment",       "points",    "min",      "max",
                        "format",    "stretch",       "seed",      "selected", "slots",
                        "keep",      "wrap",          "symmetric", "label",    "hex-width",
                        "per-line",  "lowercase-hex", "split",     "header",   "block",
                        "c-static",  "binary-width",  "endian",    "address",  "depth"},
                 "");

        Design d;
        if (const json::Value *c = root.find("comment")) {
            expectType(*c, json::Type::String, "comment");
            d.comment = c->text;
        }
        if (const json::Value *p = root.find("points"))
            d.points = static_cast<std::int32_t>(integer(*p, "points", kMinPoints, kMaxPoints));
        if (const json::Value *m = root.find("min"))
            d.minimum = static_cast<std::int32_t>(integer(*m, "min", -kValueLimit, kValueLimit));
        if (const json::Value *m = root.find("max"))
            d.maximum = static_cast<std::int32_t>(integer(*m, "max", -kValueLimit, kValueLimit));
        if (const json::Value *f = root.find("format")) {
            expectType(*f, json::Type::String, "format");
            // A negative index means the name matches no format.
            const int index = findAnyFormat(f->text);
            if (index < 0)
                fail("format", json::quoteShown(f->text) + " is not a format (see --list-formats)");
            d.format = index;
        }
        if (const json::Value *s = root.find("stretch"))
            d.stretch = boolean(*s, "stretch");
        if (const json::Value *s = root.find("seed"))
            d.seed = seed(*s);
        if (const json::Value *s = root.find("selected"))
            d.selectedSlot = slotIndex(*s, "selected");
        // Layout and output keys sit at the top level of the same object, so both read from root.
        layout(root, d.layout);
        output(root, d.output);

        if (const json::Value *slots = root.find("slots")) {
            expectType(*slots, json::Type::Array, "slots");
            // One to kSlotCount items, filling from slot A. With two items, A and B are read, and
            // C and D keep the fresh Design's values.
            if (slots->items.empty() || slots->items.size() > kSlotCount)
                fail("slots", "holds " + std::to_string(slots->items.size()) +
                                  " slots; a design has 1 to 4");
            for (std::size_t k = 0; k < slots->items.size(); ++k)
                slot(slots->items[k], static_cast<int>(k), d);
        }
        // Compares the whole array with all false. It runs after the slots, so a document without
        // "slots" passes only if the fresh Design has a mixed slot.
        if (d.mixed == std::array<bool, kSlotCount>{})
            fail("slots", "no slot is mixed; at least one must be");
        return d;
    }

    // The layout's fields; a design without them has the whole table.
    static void layout(const json::Value &root, TableLayout &layout) {
        if (const json::Value *k = root.find("keep")) {
            expectType(*k, json::Type::String, "keep");
            // An empty optional marks text that is not FIRST:COUNT.
            layout.keep = parseKeepSlice(k->text);
            if (!layout.keep)
                fail("keep",
                     json::quote(k->text) + " is not \"FIRST:COUNT\" (FIRST from 0, COUNT from 1)");
        }
        if (const json::Value *w = root.find("wrap"))
            layout.wrap = static_cast<std::int32_t>(integer(*w, "wrap", 0, kMaxWrap));
        if (const json::Value *s = root.find("symmetric"))
            layout.symmetric = boolean(*s, "symmetric");
    }

    // The output options; a design without them writes as the generator does
    // without options.
    static void output(const json::Value &root, OutputChoices &o) {
        if (const json::Value *l = root.find("label")) {
            expectType(*l, json::Type::String, "label");
            if (!isIdentifier(l->text))
                fail("label", json::quoteShown(l->text) +
                                  " is not a label (a letter or _, then letters, digits or _; "
                                  "at most 64)");
            o.label = l->text;
        }
        if (const json::Value *w = root.find("hex-width")) {
            expectType(*w, json::Type::String, "hex-width");
            const auto choice = parseWidthChoice(w->text);
            if (!choice)
                fail("hex-width",
                     json::quoteShown(w->text) + " is not auto, byte, word, long or 64");
            o.hexWidth = *choice;
        }
        if (const json::Value *n = root.find("per-line"))
            o.perLine = static_cast<std::int32_t>(integer(*n, "per-line", 1, 65535));
        // Both false and true are stored, so an explicit false overrides whatever o held.
        for (const auto &[key, flag] :
             {std::pair{"lowercase-hex", &o.lowercaseHex}, std::pair{"header", &o.header},
              std::pair{"block", &o.block}, std::pair{"c-static", &o.cStatic}})
            if (const json::Value *b = root.find(key))
                *flag = boolean(*b, key);
        if (const json::Value *s = root.find("split")) {
            expectType(*s, json::Type::String, "split");
            if (s->text != "lohi")
                fail("split", json::quoteShown(s->text) + " is not \"lohi\"");
            o.splitLoHi = true;
        }
        if (const json::Value *w = root.find("binary-width")) {
            // The range 1..4 with 3 refused leaves only 1, 2 and 4.
            const auto n = integer(*w, "binary-width", 1, 4);
            if (n == 3)
                fail("binary-width", "3 is not 1, 2 or 4");
            o.binaryWidth = static_cast<int>(n);
        }
        if (const json::Value *e = root.find("endian")) {
            expectType(*e, json::Type::String, "endian");
            if (e->text != "little" && e->text != "big")
                fail("endian", json::quoteShown(e->text) + " is not \"little\" or \"big\"");
            // "little" stores false rather than leaving the option unset, matching what
            // writeOutput writes for false.
            o.bigEndian = e->text == "big";
        }
        // The range 0..0xFFFFFFFF fits uint32 exactly.
        if (const json::Value *a = root.find("address"))
            o.address = static_cast<std::uint32_t>(integer(*a, "address", 0, 0xFFFFFFFF));
        if (const json::Value *d = root.find("depth")) {
            // "pow2" gives 0, as writeOutput expects. A number must be 1 to kMaxKeep, so 0 can
            // come only from "pow2". A type other than string goes to integer, which reports the
            // type.
            if (d->type == json::Type::String && d->text == "pow2")
                o.depth = 0;
            else if (d->type == json::Type::String)
                fail("depth", json::quoteShown(d->text) + " is not a number or \"pow2\"");
            else
                o.depth = static_cast<std::int32_t>(integer(*d, "depth", 1, kMaxKeep));
        }
    }

    // Written as a string, since a 64-bit seed is more than many JSON readers
    // keep exactly; a plain number is taken too.
    static std::optional<std::uint64_t> seed(const json::Value &v) {
        // null means no seed, which is what designToJson writes when none is set.
        if (v.type == json::Type::Null)
            return std::nullopt;
        if (v.type != json::Type::String && v.type != json::Type::Number)
            fail("seed",
                 "expected a whole number from 0 to 2^64-1 (as a string or a number), found " +
                     std::string(json::typeName(v.type)));
        // from_chars into uint64 refuses a leading minus and overflow. So "-1", "1.5" and 2^64 all
        // fail with the same message, as does an empty string.
        std::uint64_t n = 0;
        const char *first = v.text.data();
        const char *last = first + v.text.size();
        const auto [end, ec] = std::from_chars(first, last, n);
        if (v.text.empty() || ec != std::errc() || end != last)
            fail("seed", json::quoteShown(v.text) + " is not a whole number from 0 to 2^64-1");
        return n;
    }
};

} // namespace

// Keys come in a fixed order, starting with the version. All kSlotCount slots are written whatever
// their values, and the text ends with a newline.
std::string designToJson(const Design &d) {
    std::ostringstream out;
    out << "{\n";
    out << "  \"" << kVersionKey << "\": " << kDesignVersion << ",\n";
    // Only when there is one, so that a design without notes reads as before.
    if (!d.comment.empty())
        out << "  \"comment\": " << json::quote(d.comment) << ",\n";
    out << "  \"points\": " << d.points << ",\n";
    out << "  \"min\": " << d.minimum << ",\n";
    out << "  \"max\": " << d.maximum << ",\n";
    out << "  \"format\": " << json::quote(formatRow(d.format).cliName) << ",\n";
    out << "  \"stretch\": " << boolText(d.stretch) << ",\n";
    // The seed is quoted, matching the reader's string form; no seed is written as null.
    out << "  \"seed\": " << (d.seed ? "\"" + std::to_string(*d.seed) + "\"" : std::string("null"))
        << ",\n";
    out << "  \"selected\": \"" << slotLetter(d.selectedSlot) << "\",\n";
    writeLayout(out, d.layout);
    writeOutput(out, d.output);
    out << "  \"slots\": [\n";
    for (int k = 0; k < kSlotCount; ++k) {
        writeSlot(out, d, k);
        out << (k + 1 < kSlotCount ? ",\n" : "\n");
    }
    out << "  ]\n";
    out << "}\n";
    return out.str();
}

// Messages carry no file name. A syntax error keeps json's own what() text.
Design designFromJson(std::string_view text) {
    json::Value root;
    try {
        root = json::parse(text);
    } catch (const json::SyntaxError &e) {
        throw DesignError(std::string("not JSON: ") + e.what());
    }
    return Reader::design(root);
}

namespace {

// Set only through setDesignReadHookForTest. readDesignBytes calls it after the checks and before
// the first read.
void (*readHook)(const std::string &) = nullptr;

// What a text file must be and may hold: its kind for messages ("design
// file") and its largest size.
struct TextLimit {
    std::size_t bytes;
    std::string tooLarge;
    std::string kind;
};

TextLimit designLimit() {
    return {kMaxFileBytes, kTooLarge, "design file"};
}

// At most the limit's bytes from readSome (a read(2) in other words), one
// more telling a text that is too long.
template <typename ReadSome, typename Fail>
std::string readUpToLimit(ReadSome readSome, Fail fail, const TextLimit &limit) {
    // One byte beyond the limit tells a file that grew past it.
    std::string text(limit.bytes + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const long long n = readSome(text.data() + got, text.size() - got);
        // A negative count is a read error, reported from errno.
        if (n < 0)
            fail(std::strerror(errno));
        // Zero is end of file.
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got > limit.bytes)
        fail(limit.tooLarge);
    // Trims the buffer to the bytes actually read.
    text.resize(got);
    return text;
}

// The file's bytes, read through one descriptor: what is checked (a regular
// file, its size) is what is read, however the name changes meanwhile, and
// never more than the limit (a file still growing is refused, not read whole).
std::string readDesignBytes(const std::string &path, const TextLimit &limit) {
    // Every message starts with the path.
    auto fail = [&](const std::string &what) { throw DesignError(path + ": " + what); };
#ifdef _WIN32
    std::wstring wide;
    // An empty path leaves wide empty, and opening it fails with the usual error.
    if (!path.empty()) {
        // The first call measures and the second converts. MB_ERR_INVALID_CHARS makes bad UTF-8
        // return 0, which is reported as EINVAL.
        const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                          static_cast<int>(path.size()), nullptr, 0);
        if (n <= 0)
            fail(std::strerror(EINVAL));
        wide.resize(static_cast<std::size_t>(n));
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                            static_cast<int>(path.size()), wide.data(), n);
    }
    const int fd = ::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        // errno is saved first, since _wstat64 may change it.
        const int err = errno;
        struct _stat64 named {};
        // Windows will not open a folder as a file; say what it is.
        if (::_wstat64(wide.c_str(), &named) == 0 && (named.st_mode & _S_IFDIR) != 0)
            fail("is a folder, not a " + limit.kind);
        fail(std::strerror(err));
    }
    // Closes the descriptor on every way out, including the throws from fail.
    struct Closer {
        int fd;
        ~Closer() { ::_close(fd); }
    } closer{fd};
    struct _stat64 st {};
    // Stats the open descriptor, not the name, so the checks apply to the very file that is read.
    if (::_fstat64(fd, &st) != 0)
        fail(std::strerror(errno));
    if ((st.st_mode & _S_IFDIR) != 0)
        fail("is a folder, not a " + limit.kind);
    if ((st.st_mode & _S_IFREG) == 0)
        fail("is not a regular file");
    auto readSome = [fd](char *to, std::size_t count) -> long long {
        return ::_read(fd, to, static_cast<unsigned>(count));
    };
#else
    // Non-blocking, so that a FIFO put in the file's place is refused rather
    // than waited on; a regular file reads the same either way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        fail(std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        fail("is a folder, not a " + limit.kind);
    if (!S_ISREG(st.st_mode))
        fail("is not a regular file");
    auto readSome = [fd](char *to, std::size_t count) -> long long {
        ssize_t n;
        // Retries a read that a signal interrupted.
        do
            n = ::read(fd, to, count);
        while (n < 0 && errno == EINTR);
        return n;
    };
#endif
    // Refuses an oversized file before any read. The extra byte in readUpToLimit catches a file
    // that grows after this check.
    if (static_cast<std::uint64_t>(st.st_size) > limit.bytes)
        fail(limit.tooLarge);
    // Runs after every check, so a test can change the named file here and confirm that the open
    // descriptor is what is read.
    if (readHook != nullptr)
        readHook(path);
    return readUpToLimit(readSome, fail, limit);
}

// Standard input, whatever it is (a pipe most often), to its end.
std::string readStandardInput(const TextLimit &limit) {
    auto fail = [](const std::string &what) {
        throw DesignError(std::string(kStandardInput) + ": " + what);
    };
#ifdef _WIN32
    ::_setmode(0, _O_BINARY); // the bytes as they are, CR LF too
    return readUpToLimit(
        [](char *to, std::size_t count) -> long long {
            return ::_read(0, to, static_cast<unsigned>(count));
        },
        fail, limit);
#else
    return readUpToLimit(
        [](char *to, std::size_t count) -> long long {
            // Loops until it has bytes, end of input or a hard error. EINTR retries at once.
            // EAGAIN means the inherited descriptor is non-blocking, so poll waits, with no
            // timeout, until it is readable, and the read is tried again.
            for (;;) {
                const ssize_t n = ::read(STDIN_FILENO, to, count);
                if (n >= 0)
                    return n;
                if (errno == EINTR)
                    continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    return n;
                // A descriptor left non-blocking: wait for the writer.
                pollfd in{STDIN_FILENO, POLLIN, 0};
                ::poll(&in, 1, -1);
            }
        },
        fail, limit);
#endif
}

// Reads a design from its text; name starts the messages.
Design designFromText(const std::string &text, const std::string &name) {
    // Used for files and for standard input. A syntax error becomes NAME:LINE:COLUMN, and a field
    // error becomes "NAME: " plus Reader's message, for example "a.brevolin: the minimum ("min"):
    // ...".
    json::Value root;
    try {
        root = json::parse(text);
    } catch (const json::SyntaxError &e) {
        // FILE:LINE:COLUMN, as compilers say it, so that an editor can jump there.
        throw DesignError(name + ":" + std::to_string(e.line()) + ":" + std::to_string(e.column()) +
                          ": not JSON: " + e.detail());
    }
    try {
        return Reader::design(root);
    } catch (const DesignError &e) {
        throw DesignError(name + ": " + e.what());
    }
}

} // namespace

// Replaces any earlier hook; nullptr turns it off.
void setDesignReadHookForTest(void (*hook)(const std::string &path)) {
    readHook = hook;
}

Design readDesignFile(const std::string &path) {
    // The path is used both to open the file and at the start of each message.
    return designFromText(readDesignBytes(path, designLimit()), path);
}

// line and column give where the text begins in the file. Each line of the text is taken to start
// at that column. Example: text at 10:5 with a syntax error at 2:3 is reported as 11:7.
Design readDesignAt(std::string_view text, const std::string &file, std::size_t line,
                    std::size_t column) {
    json::Value root;
    try {
        root = json::parse(text);
    } catch (const json::SyntaxError &e) {
        // Every line of the text starts at the same column of the file.
        throw DesignError(file + ":" + std::to_string(line + e.line() - 1) + ":" +
                          std::to_string(column + e.column() - 1) + ": not JSON: " + e.detail());
    }
    try {
        return Reader::design(root);
    } catch (const DesignError &e) {
        // Field errors carry only the starting line, since the reader has no position for a field.
        throw DesignError(file + ":" + std::to_string(line) + ": " + e.what());
    }
}

Design readDesignFromStandardInput() {
    // Same 1 MiB limit and reader as files, with "standard input" in place of a path.
    return designFromText(readStandardInput(designLimit()), kStandardInput);
}

// "-" reads standard input; any other path goes through the same descriptor checks as a design
// file. kind appears in the folder and too-large messages, with the size shown as limit >> 20 MiB.
std::string readLimitedText(const std::string &path, std::size_t limit, const std::string &kind) {
    const TextLimit l{
        limit, "is larger than a " + kind + " can be (" + std::to_string(limit >> 20) + " MiB)",
        kind};
    return path == "-" ? readStandardInput(l) : readDesignBytes(path, l);
}

} // namespace brevolin
