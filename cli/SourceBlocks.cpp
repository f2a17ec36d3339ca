// Marked blocks in the user's own files: --block's output, --update and --check.
#include "CliOptions.h"

#include "ArgumentText.h"
#include "DesignFile.h"
#include "Errors.h"
#include "FileWriter.h"
#include "Formula.h"
#include "GeneratorCommand.h"
#include "MarkedBlock.h"
#include "Outputs.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>

namespace brevolin::cli {

// Returns nullopt for a missing file so the caller decides: blockOutput treats it as a new file,
// and runSourceBlocks reports ENOENT. not_found is tested before error because status sets the
// error code for a missing file too.
std::optional<std::string> readSourceFile(const std::string &path) {
    std::error_code error;
    const std::filesystem::path name = utf8Path(path);
    const auto status = std::filesystem::status(name, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    if (error)
        throw BlockError(path + ": " + error.message());
    if (status.type() == std::filesystem::file_type::directory)
        throw BlockError(path + ": is a folder, not a source file");
    if (status.type() != std::filesystem::file_type::regular)
        throw BlockError(path + ": is not a regular file");
    std::ifstream in(name, std::ios::binary);
    // The stream may fail without setting errno. EIO fills in so the message never reads as a
    // success.
    if (!in)
        throw BlockError(path + ": " + std::strerror(errno != 0 ? errno : EIO));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw BlockError(path + ": " + std::strerror(errno != 0 ? errno : EIO));
    return std::move(text).str();
}

// --label wins over the format's label. A format with an empty label and no --label gives the name
// "table".
std::string blockName(const CliOptions &options) {
    const FormatRow &row = formatRow(options.design.format);
    if (options.label)
        return *options.label;
    return row.label.empty() ? std::string("table") : std::string(row.label);
}

// A missing or empty file gets just the fresh block. Otherwise the first block with the same name
// is replaced, keeping that block's own line breaks. Its comment opener must match the format, or
// the format's comments would not match the markers.
std::string blockOutput(const CliOptions &options, const PreparedText &text,
                        const std::optional<std::string> &existing, const std::string &fileName) {
    const FormatRow &row = formatRow(options.design.format);
    const std::string name = blockName(options);
    if (!existing || existing->empty())
        return blockText(name, options.design, row, text.text(), row.lineBreak);
    const std::string &old = *existing;
    for (const MarkedBlock &b : findBlocks(old, fileName)) {
        if (b.name != name)
            continue;
        if (b.opener != row.comment)
            throw BlockError(fileName + ":" + std::to_string(b.beginLine) + ": block " + name +
                             " is marked with '" + b.opener + "', format " +
                             std::string(row.cliName) + " writes comments with '" +
                             std::string(row.comment) + "'");
        return withBlockReplaced(old, b, withLineBreaks(text.text(), b.lineBreak),
                                 blockDesignLines(options.design, row, b.lineBreak));
    }
    // A file without the block gets it at its end, in the file's own line
    // breaks; its last line is ended first when it has no break.
    const std::string_view lineBreak =
        old.find("\r\n") != std::string::npos ? std::string_view("\r\n") : std::string_view("\n");
    std::string out = old;
    if (out.back() != '\n')
        out += lineBreak;
    return out + blockText(name, options.design, row, text.text(), lineBreak);
}

namespace {

// A problem that makes a file's blocks impossible to rebuild: exit 2.
struct Refusal {
    std::string message;
};

// The table text a block's design makes, in the block's line breaks.
std::string rebuiltTable(const MarkedBlock &block, const std::string &file) {
    const std::string at = file + ":" + std::to_string(block.beginLine) + ": block " + block.name;
    Design design;
    try {
        design = blockDesign(block, file);
    } catch (const DesignError &e) {
        throw Refusal{e.what()};
    }
    // Without a seed the noise differs on each run, so --check would never pass and --update would
    // always rewrite.
    if (designHasNoise(design) && !design.seed)
        throw Refusal{at + ": its design has noise but no \"seed\", so no two builds would agree"};
    // Marks the design as block output before options are built from it.
    design.output.block = true;
    CliOptions options;
    try {
        options = optionsForDesign(design);
    } catch (const UsageError &e) {
        throw Refusal{at + ": " + e.what()};
    }
    const FormatRow &row = formatRow(design.format);
    if (row.comment != block.opener)
        throw Refusal{at + ": its markers use '" + block.opener + "', but format " +
                      std::string(row.cliName) + " writes comments with '" +
                      std::string(row.comment) + "'"};
    // The markers and the label must give the same name, or a later lookup by name would not find
    // this block.
    if (blockName(options) != block.name)
        throw Refusal{at + ": its design names the table " + blockName(options) +
                      "; the markers and the label must agree"};
    // Every generator failure becomes a Refusal with the "file:line: block NAME" prefix, so the
    // run exits 2.
    try {
        return withLineBreaks(blockTableText(design), block.lineBreak);
    } catch (const ExportError &e) {
        throw Refusal{at + ": " + e.what()};
    } catch (const FormulaError &e) {
        throw Refusal{at + ": " + e.what()};
    } catch (const BrevolinError &e) {
        throw Refusal{at + ": " + e.what()};
    }
}

struct FileChange {
    std::string path;
    std::string text;
};

} // namespace

// Everything is read and rebuilt before anything is written, so any Refusal returns 2 with no file
// touched. Without --update, stale blocks are only reported, and the result is 1 if any are found.
// With --update, all changed files are replaced in one transaction.
int runSourceBlocks(const CliOptions &options, std::ostream &out, std::ostream &err) {
    const bool update = options.action == Action::Update;
    std::vector<FileChange> changes;
    std::vector<std::string> stale;   // --check's findings
    std::vector<std::string> changed; // --update's report
    try {
        // Two names for one file would put two changes for the same path into one transaction.
        if (const auto same = findSameTarget(options.files))
            throw Refusal{"'" + options.files[same->first] + "' and '" +
                          options.files[same->second] + "' name the same file"};
        for (const std::string &file : options.files) {
            std::optional<std::string> text;
            std::vector<MarkedBlock> blocks;
            try {
                text = readSourceFile(file);
                if (!text)
                    throw BlockError(file + ": " + std::strerror(ENOENT));
                blocks = findBlocks(*text, file);
            } catch (const BlockError &e) {
                throw Refusal{e.what()};
            }
            if (blocks.empty())
                throw Refusal{file + ": holds no marked block (" + std::string(kBlockBegin) +
                              " NAME ... " + std::string(kBlockEnd) + " NAME)"};
            // The new text, put together from the old one's pieces.
            std::string next;
            // copied is how far the old text has been carried over. For "A[t1]B[t2]C" the result
            // is A, new t1, B with the markers, new t2, C. This splice works only when blocks come
            // in increasing, non-overlapping positions.
            std::size_t copied = 0;
            for (const MarkedBlock &b : blocks) {
                const std::string table = rebuiltTable(b, file);
                // This is the table text between the markers, the part that a rebuild replaces.
                const std::string_view current =
                    std::string_view(*text).substr(b.tableStart, b.endStart - b.tableStart);
                if (current != table) {
                    stale.push_back(file + ":" + std::to_string(b.beginLine) + ": block " + b.name +
                                    " is not what its design makes");
                    changed.push_back(file + ": " + b.name);
                }
                next.append(*text, copied, b.tableStart - copied);
                next += table;
                copied = b.endStart;
            }
            next.append(*text, copied);
            // Files whose text is unchanged are left out of the transaction, so they are never
            // rewritten.
            if (next != *text)
                changes.push_back({file, std::move(next)});
        }
    } catch (const Refusal &r) {
        // Messages quote file names and contents, so control characters are printed as escapes.
        err << "brevolin-cli: " << withControlsEscaped(r.message) << ".\n";
        return 2;
    }
    if (!update) {
        for (const std::string &s : stale)
            err << "brevolin-cli: " << withControlsEscaped(s) << ".\n";
        return stale.empty() ? 0 : 1;
    }
    try {
        FileTransaction transaction;
        for (const FileChange &c : changes)
            transaction.add(c.path, c.text);
        transaction.commit();
    } catch (const FileWriteError &e) {
        // A failed commit is reported with the system's words, and nothing is printed as rebuilt.
        err << "brevolin-cli: " << describeWriteFailure(e) << ".\n";
        return 1;
    }
    for (const std::string &c : changed)
        out << "rebuilt " << c << "\n";
    out << std::flush;
    // If writing the report fails, the result is 1 even though the files were replaced.
    return out ? 0 : 1;
}

} // namespace brevolin::cli
