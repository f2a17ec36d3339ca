/*
 * Finds marked blocks in a source file, reads the design stored in each, and writes new block
 * text. findBlocks splits the text into lines, recognises comments by the openers of the format
 * table and marker words, and records each block's line numbers and byte offsets, such as
 * innerStart, tableStart and endStart. blockDesign hands a block's collected design text to the
 * design reader. blockTableText draws and formats the table for a design. blockText builds a whole
 * new block, and withBlockReplaced splices a new table, and optionally a new design line, into the
 * original text using the offsets found earlier.
 */
#include "MarkedBlock.h"

#include "DesignFile.h"
#include "GeneratorExport.h"
#include "Random.h"
#include "Sampling.h"
#include "TableLayout.h"

#include <algorithm>
#include <map>
#include <optional>

namespace brevolin {

namespace {

// Every comment opener of the format table, the longest first so that "//"
// is not taken for a "/" of its own.
std::vector<std::string_view> commentOpeners() {
    // Removes duplicates, since several formats can share one comment opener.
    std::vector<std::string_view> openers;
    for (int i = 0; i < kAllFormatCount; ++i) {
        const std::string_view c = formatRow(i).comment;
        if (!c.empty() && std::find(openers.begin(), openers.end(), c) == openers.end())
            openers.push_back(c);
    }
    // Only length decides the order, so openers of equal length may come in any order; they cannot
    // be prefixes of each other unless equal.
    std::sort(openers.begin(), openers.end(),
              [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    return openers;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmedStart(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view trimmedEnd(std::string_view s) {
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// One line of the text: where it starts, its text without the line break,
// and the break.
struct Line {
    // Byte offset of the line's first character in the whole text.
    std::size_t start;
    std::string_view text;
    std::string_view lineBreak;
};

// An empty text gives no lines, and a final "\n" does not start an empty last line. A last line
// without a break gets an empty lineBreak.
std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t nl = text.find('\n', at);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view body = text.substr(at, end - at);
        std::string_view brk = nl == std::string_view::npos ? std::string_view() : "\n";
        // "\r\n" is kept as the line's break so that rewritten blocks can reuse it; a lone '\r'
        // elsewhere stays in the text.
        if (!brk.empty() && !body.empty() && body.back() == '\r') {
            body.remove_suffix(1);
            brk = "\r\n";
        }
        lines.push_back({at, body, brk});
        at = nl == std::string_view::npos ? text.size() : nl + 1;
    }
    return lines;
}

// The text after a comment opener of the line, when the line is a comment:
// the opener and the comment's text (blanks after the opener taken off) and
// the column the text starts at.
struct Comment {
    std::string_view opener;
    std::string_view text;
    // Column in bytes, counted from 1.
    std::size_t column; // counted from 1
};

std::optional<Comment> commentOf(std::string_view line,
                                 const std::vector<std::string_view> &openers) {
    const std::string_view t = trimmedStart(line);
    for (const std::string_view o : openers)
        if (t.starts_with(o)) {
            const std::string_view rest = t.substr(o.size());
            const std::string_view text = trimmedStart(rest);
            // Example: for "  // {", the line is 6 bytes and the text "{" is 1, so the column is
            // 6, the position of the brace.
            return Comment{o, text, line.size() - text.size() + 1};
        }
    return std::nullopt;
}

// "brevolin-begin NAME" or "brevolin-end NAME": the marker's word and name.
struct Marker {
    bool begin;
    std::string name;
};

// Returns nullopt for any comment that does not start with a marker word. It throws when a marker
// word lacks exactly one blank-free name, so "begin a b" or a bare marker word is an error and not
// an ordinary comment.
std::optional<Marker> markerOf(const Comment &c, std::string_view fileName, std::size_t line) {
    // The opener must be followed by a blank, as the writer puts it.
    for (const auto &[word, begin] : {std::pair{kBlockBegin, true}, std::pair{kBlockEnd, false}}) {
        std::string_view t = trimmedEnd(c.text);
        if (!t.starts_with(word))
            continue;
        t.remove_prefix(word.size());
        if (!t.empty() && !isBlank(t.front()))
            continue; // "brevolin-beginning": some other word
        const std::string_view name = trimmedStart(t);
        if (name.empty() || std::any_of(name.begin(), name.end(), isBlank))
            throw BlockError(std::string(fileName) + ":" + std::to_string(line) + ": " +
                             std::string(word) + " needs one name after it");
        return Marker{begin, std::string(name)};
    }
    return std::nullopt;
}

// Whether a JSON text's outermost object is closed: braces counted outside
// strings.
int braceDepthAfter(std::string_view text, int depth, bool &inString) {
    // Returns the nesting depth after the text. inString is carried in and out so a string can run
    // across comment lines. It counts brackets as well as braces, and depth 0 means the outermost
    // value has closed.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character so that \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return depth;
}

// A design line of a Java block holds every backslash as \u005c, which the
// compiler reads before anything else; the reader wants the backslash.
std::string javaUnescaped(std::string_view text, std::string_view opener) {
    std::string out(text);
    if (opener != "//")
        return out;
    // The ++at moves past the inserted backslash, so a backslash produced by one replacement never
    // starts another match.
    for (std::size_t at = 0; (at = out.find("\\u005c", at)) != std::string::npos; ++at)
        out.replace(at, 6, "\\");
    return out;
}

} // namespace

// Throws BlockError for nested blocks, repeated names, ends that do not match their begin,
// unclosed blocks and unclosed designs. Returns the blocks in file order, each with its design
// text (possibly empty) and byte offsets into text.
std::vector<MarkedBlock> findBlocks(std::string_view text, std::string_view fileName) {
    const std::vector<std::string_view> openers = commentOpeners();
    const std::vector<Line> lines = splitLines(text);
    const std::string file(fileName);
    // Turns a zero-based line index into the "file:line: " prefix of a message.
    auto where = [&](std::size_t index) { return file + ":" + std::to_string(index + 1) + ": "; };

    std::vector<MarkedBlock> blocks;
    // Names must be unique across the whole file, not only among open blocks.
    std::map<std::string, std::size_t> seen; // name -> its begin line
    // At most one block is open at a time, since nesting is refused.
    std::optional<MarkedBlock> open;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto comment = commentOf(lines[i].text, openers);
        if (!comment)
            continue;
        const auto marker = markerOf(*comment, fileName, i + 1);
        if (!marker)
            continue;
        if (marker->begin) {
            if (open)
                throw BlockError(where(i) + std::string(kBlockBegin) + " " + marker->name +
                                 " inside the block " + open->name + " (begun on line " +
                                 std::to_string(open->beginLine) + "); blocks do not nest");
            if (const auto s = seen.find(marker->name); s != seen.end())
                throw BlockError(where(i) + "a second block named " + marker->name +
                                 " (the first begins on line " + std::to_string(s->second) + ")");
            MarkedBlock b;
            b.name = marker->name;
            b.opener = std::string(comment->opener);
            b.beginLine = i + 1;
            // If the begin line is the last line it has no break of its own, so "\n" is used; the
            // block is then unclosed and fails below anyway.
            b.lineBreak = lines[i].lineBreak.empty() ? "\n" : std::string(lines[i].lineBreak);
            // Byte offset just after the begin line. tableStart equals it unless a design follows.
            b.innerStart = i + 1 < lines.size() ? lines[i + 1].start : text.size();
            b.tableStart = b.innerStart;
            // The design: comment lines from one that starts with "{" to the
            // one that closes it.
            std::size_t k = i + 1;
            if (k < lines.size()) {
                const auto first = commentOf(lines[k].text, openers);
                // A design is recognised only on the line straight after the begin marker, with
                // the same opener and text starting with "{"; otherwise the block has no design
                // and the table starts at once.
                if (first && first->opener == b.opener && first->text.starts_with("{")) {
                    b.designLine = k + 1;
                    b.designColumn = first->column;
                    int depth = 0;
                    bool inString = false;
                    for (; k < lines.size(); ++k) {
                        const auto c = commentOf(lines[k].text, openers);
                        // Every line up to the closing brace must be a comment with the block's
                        // opener, and must not be a marker, so a design cannot swallow the block's
                        // end.
                        if (!c || c->opener != b.opener || markerOf(*c, fileName, k + 1))
                            throw BlockError(where(k) + "the design of block " + b.name +
                                             " (from line " + std::to_string(b.designLine) +
                                             ") ends before its closing brace");
                        const std::string part = javaUnescaped(c->text, b.opener);
                        b.designText += part;
                        b.designText += '\n';
                        // Each line gets a newline appended so that the reader's line numbers
                        // match the file from designLine on.
                        depth = braceDepthAfter(part, depth, inString);
                        if (depth <= 0 && !inString)
                            break;
                    }
                    // The loop left without its break, so the design never closed.
                    if (k == lines.size())
                        throw BlockError(where(k - 1) + "the design of block " + b.name +
                                         " (from line " + std::to_string(b.designLine) +
                                         ") runs to the end of the file");
                    // The table begins on the line after the design's closing line.
                    b.tableStart = k + 1 < lines.size() ? lines[k + 1].start : text.size();
                    // The outer loop continues after the design, so design lines are never
                    // examined as markers.
                    i = k;
                }
            }
            seen.emplace(b.name, b.beginLine);
            open = std::move(b);
        } else {
            if (!open)
                throw BlockError(where(i) + std::string(kBlockEnd) + " " + marker->name +
                                 " has no " + std::string(kBlockBegin) + " before it");
            if (open->name != marker->name)
                throw BlockError(where(i) + std::string(kBlockEnd) + " " + marker->name +
                                 " ends the block " + open->name + " (begun on line " +
                                 std::to_string(open->beginLine) + ")");
            // endStart is the offset of the end marker line itself, so a splice keeps that line.
            open->endLine = i + 1;
            open->endStart = lines[i].start;
            blocks.push_back(std::move(*open));
            open.reset();
        }
    }
    // Reported at the begin line, since no end was found.
    if (open)
        throw BlockError(file + ":" + std::to_string(open->beginLine) + ": " +
                         std::string(kBlockBegin) + " " + open->name + " has no " +
                         std::string(kBlockEnd) + " " + open->name + " after it");
    return blocks;
}

Design blockDesign(const MarkedBlock &block, std::string_view fileName) {
    if (block.designText.empty())
        throw DesignError(std::string(fileName) + ":" + std::to_string(block.beginLine) +
                          ": block " + block.name +
                          " holds no design (a comment line starting with { after its begin)");
    // Passes the design's first line and column along with the text so the reader can place its
    // errors in the source file.
    return readDesignAt(block.designText, std::string(fileName), block.designLine,
                        block.designColumn);
}

namespace {

void appendHex4(std::string &out, unsigned v) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(v >> shift) & 0xF];
}

// The design file's text on one line: the blanks between its tokens taken
// out, and in its strings every character beyond ASCII written as a \u
// escape (a pair of them beyond the first plane), and the ":" or "=" after
// "coding" too, which would set a Python file's encoding.
std::string compactAsciiJson(std::string_view text) {
    std::string out;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!inString) {
            if (c == ' ' || c == '\n' || c == '\t' || c == '\r')
                continue;
            // A quote outside a string opens one; every other character outside strings is copied
            // as it stands.
            inString = c == '"';
            out += static_cast<char>(c);
            continue;
        }
        // The backslash and the escaped character are copied together so that \" does not close
        // the string.
        if (c == '\\') {
            out += text.substr(i, 2);
            ++i;
        } else if (c == '"') {
            inString = false;
            out += '"';
        } else if (c < 0x80) {
            if ((c == ':' || c == '=') && out.ends_with("coding"))
                appendHex4(out, c);
            else
                out += static_cast<char>(c);
        } else {
            // The writer's strings are UTF-8 (the reader refuses anything else).
            const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three
            // and 0x07 for four.
            unsigned cp = c & (0x3Fu >> extra);
            for (int k = 0; k < extra && i + 1 < text.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(text[++i]) & 0x3Fu);
            if (cp >= 0x10000) {
                cp -= 0x10000;
                appendHex4(out, 0xD800 + (cp >> 10));
                appendHex4(out, 0xDC00 + (cp & 0x3FF));
            } else {
                appendHex4(out, cp);
            }
        }
    }
    return out;
}

} // namespace

// Returns the whole design line, break included: opener, one blank, the compact JSON on one line.
std::string blockDesignLines(const Design &design, const FormatRow &row,
                             std::string_view lineBreak) {
    std::string json = compactAsciiJson(designToJson(design));
    if (row.unicodeEscapes) {
        // Java reads \u escapes in comments too; \u005c is a backslash that
        // starts none.
        std::string escaped;
        for (const char c : json)
            escaped += c == '\\' ? std::string("\\u005c") : std::string(1, c);
        json = std::move(escaped);
    }
    return std::string(row.comment) + " " + json + std::string(lineBreak);
}

// Replaces every line break with lineBreak. A last line without a break stays without one.
std::string withLineBreaks(std::string_view text, std::string_view lineBreak) {
    std::string out;
    // The extra sixteenth leaves room for breaks that grow from "\n" to "\r\n".
    out.reserve(text.size() + text.size() / 16);
    for (const Line &line : splitLines(text)) {
        out += line.text;
        if (!line.lineBreak.empty())
            out += lineBreak;
    }
    return out;
}

// Builds begin line, design line, table and end line, each ending in lineBreak; findBlocks can
// read the result back.
std::string blockText(std::string_view name, const Design &design, const FormatRow &row,
                      std::string_view table, std::string_view lineBreak) {
    const std::string opener(row.comment);
    std::string out = opener + " " + std::string(kBlockBegin) + " " + std::string(name);
    out += lineBreak;
    out += blockDesignLines(design, row, lineBreak);
    out += withLineBreaks(table, lineBreak);
    // Ensures the end marker starts on its own line when the table does not end with a break; an
    // empty table adds nothing.
    if (!table.empty() && table.back() != '\n')
        out += lineBreak;
    out += opener + " " + std::string(kBlockEnd) + " " + std::string(name);
    out += lineBreak;
    return out;
}

// Refuses a layout that layoutProblem reports before anything is drawn, then draws values between
// the drawn range's limits, applies the layout, and formats them with the design's output choices.
std::string blockTableText(const Design &design) {
    // A generator of its own: the seed alone decides the noise.
    Random rng;
    // With a seed, the same design gives the same table each time.
    if (design.seed)
        rng.useDeterministicClock(*design.seed);
    if (const auto problem =
            layoutProblem(design.points, design.minimum, design.maximum, design.layout))
        throw ExportError(*problem);
    const DrawnRange range = drawnRange(design.minimum, design.maximum, design.layout);
    const WholeTable values =
        applyLayout(wholeMasterTable(design.points, range.minimum, range.maximum, design.slots,
                                     design.mixed, design.stretch, rng),
                    design.layout);
    const OutputChoices &o = design.output;
    TextOptions text;
    text.width = o.hexWidth;
    text.label = o.label;
    text.perLine = o.perLine;
    text.lowercaseHex = o.lowercaseHex;
    text.splitLoHi = o.splitLoHi;
    text.cStatic = o.cStatic;
    // The header line is emitted only when the design asks for it.
    if (o.header)
        text.header = {std::string(kBlockHeaderLine)};
    return exportText(values, formatRow(design.format), range.minimum, range.maximum, text);
}

// block must come from findBlocks on this same text, since its offsets index into it. With
// designLines the begin line is kept and the old design and table are replaced; without them the
// existing design is kept and only the table is replaced.
std::string withBlockReplaced(std::string_view text, const MarkedBlock &block,
                              std::string_view table, std::optional<std::string_view> designLines) {
    std::string out(text.substr(0, designLines ? block.innerStart : block.tableStart));
    if (designLines)
        out += *designLines;
    out += table;
    // Keeps the end marker line and everything after it.
    out += text.substr(block.endStart);
    return out;
}

} // namespace brevolin
