// --match: the designs behind a pasted table, ranked, each with the command
// that makes it.
#include "CliOptions.h"

#include "DesignFile.h"
#include "FileWriter.h"
#include "TableMatch.h"
#include "TableReader.h"

#include <cstdio>
#include <iostream>

namespace brevolin::cli {

namespace {

// A table file is text; a million values in the widest notation stay well
// inside this.
constexpr std::size_t kMaxTableBytes = std::size_t(64) << 20;

// Counts with their noun, chosen by the count alone: plural(1, ...) gives "1 value", while
// plural(0, ...) and plural(3, ...) give "0 values" and "3 values".
std::string plural(std::int64_t n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// One ranked entry, always two lines ending in newlines: the rank and how close the design came,
// then its family and, indented by three spaces, the command that makes it.
std::string rankedLine(std::size_t rank, const MatchCandidate &c) {
    std::string line = std::to_string(rank) + ". ";
    if (c.differing == 0) {
        line += "exact (byte-identical)";
    } else {
        line += plural(c.differing, "value differs", "values differ") + ", largest difference " +
                std::to_string(c.largest);
        // The first few, so that a changed value or two show at once.
        std::string where;
        // At most four differences are listed, and fewer when the candidate carries fewer; the
        // count printed before them is c.differing, not the list's length, so ", ..." depends on
        // that count too.
        for (std::size_t i = 0; i < c.differences.size() && i < 4; ++i) {
            const MatchDifference &d = c.differences[i];
            where += (where.empty() ? "" : ", ") + std::string("[") + std::to_string(d.index) +
                     "] " + std::to_string(d.wanted) + " -> " + std::to_string(d.made);
        }
        if (c.differing > 4)
            where += ", ...";
        line += " (table -> design: " + where + ")";
    }
    line += ", " + c.family + ":\n   " + generatorCommand(c.design) + "\n";
    return line;
}

} // namespace

MatchReport matchReport(std::string_view text, bool deep, int format) {
    const ReadTable table = readTable(text);
    MatchOptions options;
    options.deep = deep;
    ReadingMatch found = matchReadings(table, options);
    MatchResult &best = found.result;
    const std::size_t bestReading = found.reading;
    const std::vector<std::int64_t> &values = table.readings[bestReading].values;
    MatchReport report;
    report.text =
        "The table: " + plural(static_cast<std::int64_t>(values.size()), "value", "values");
    // How the text was read is named only when there was a choice of readings or a later reading
    // won, so a table with a single reading gets no remark.
    if (table.readings.size() > 1 || bestReading > 0)
        report.text += ", read " + table.readings[bestReading].how;
    report.text += ".\n";
    // With nothing ranked, report.best is never set here, so runMatch prints this reason and exits
    // 1.
    if (best.ranked.empty()) {
        report.text += "No design comes close: every one tried differs in more than " +
                       std::to_string(closeLimit(values.size())) + " of its values" +
                       (deep ? "" : " (--deep also tries mixes of two slots)") + ".\n";
        return report;
    }
    // The requested --format goes into every candidate before the lines are made, so each printed
    // command and the design that may be saved both name it.
    for (MatchCandidate &c : best.ranked)
        c.design.format = format;
    for (std::size_t i = 0; i < best.ranked.size(); ++i)
        report.text += rankedLine(i + 1, best.ranked[i]);
    report.best = best.ranked.front().design;
    report.close = true;
    return report;
}

// Exits 2 when the text cannot be read as a table (naming the path, or standard input for "-"),
// and 1 for a DesignError, when nothing comes close or when --save-design cannot be written; the
// ranked text is printed before the save is tried.
int runMatch(const CliOptions &options) {
    const std::string &path = *options.match;
    MatchReport report;
    try {
        const std::string text = readLimitedText(path, kMaxTableBytes, "table file");
        report = matchReport(text, options.deep, options.design.format);
    } catch (const DesignError &e) {
        std::cerr << "brevolin-cli: " << e.what() << ".\n";
        return 1;
    } catch (const TableReadError &e) {
        std::cerr << "brevolin-cli: " << (path == "-" ? std::string("standard input") : path)
                  << ": " << e.what() << ".\n";
        return 2;
    }
    std::cout << report.text << std::flush;
    if (!report.best)
        return 1;
    if (options.saveDesign) {
        try {
            writeFileSafely(*options.saveDesign, designToJson(*report.best));
        } catch (const FileWriteError &e) {
            std::cerr << "brevolin-cli: " << e.describe(*options.saveDesign) << ".\n";
            return 1;
        }
    }
    return 0;
}

} // namespace brevolin::cli
