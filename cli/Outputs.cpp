/*
 * Turns the parsed options into a list of planned outputs, each pairing the option name used in
 * messages with the path the file writer takes. The expected order of calls is: build it, ask
 * sameFileTwice before anything is made, then call one write overload. Both public write overloads
 * funnel into the private six-argument write, which adds every planned file to one FileTransaction
 * and commits it once. A "-" path becomes /dev/stdout, and describeWriteFailure turns that path
 * back into "standard output".
 */
#include "Outputs.h"

namespace brevolin::cli {

namespace {

// Comparing paths to this value is how textFile and describeWriteFailure recognise standard
// output, so an explicit "-o /dev/stdout" also counts as standard output.
constexpr const char *kStandardOutput = "/dev/stdout";

std::string writerPath(const std::string &given) {
    return given == "-" ? kStandardOutput : given;
}

} // namespace

// With no output options, one Text entry goes to /dev/stdout. With only --binary X, the one entry
// is the Binary one. The order here is the order that sameFileTwice names the options in.
RunOutputs::RunOutputs(const CliOptions &options) {
    // As runGenerator decides: --binary alone writes no text.
    if (options.output || !options.binary)
        planned_.push_back({options.output ? "-o" : "the table text on standard output",
                            writerPath(options.output.value_or("-")), Planned::Text});
    if (options.binary)
        planned_.push_back({"--binary", writerPath(*options.binary), Planned::Binary});
    if (options.png)
        planned_.push_back({"--png", writerPath(*options.png), Planned::Png});
    if (options.saveDesign)
        planned_.push_back({"--save-design", writerPath(*options.saveDesign), Planned::Design});
    if (options.cHeader)
        planned_.push_back({"--c-header", writerPath(*options.cHeader), Planned::CHeader});
}

std::optional<std::string> RunOutputs::textFile() const {
    for (const Planned &p : planned_)
        if (p.what == Planned::Text && p.path != kStandardOutput)
            return p.path;
    return std::nullopt;
}

std::optional<std::string> RunOutputs::sameFileTwice() const {
    std::vector<std::string> paths;
    for (const Planned &p : planned_)
        paths.push_back(p.path);
    // The returned indices can index planned_ directly because paths was filled in the same order.
    const auto same = findSameTarget(paths);
    if (!same)
        return std::nullopt;
    return planned_[same->first].option + " and " + planned_[same->second].option +
           " name the same file";
}

void RunOutputs::write(const PreparedText *text, std::string_view binary, std::string_view png,
                       std::string_view design) const {
    // Streams the text through its callback, so wholeText and cHeader are passed empty.
    write(text, {}, binary, png, design, {});
}

void RunOutputs::write(std::string_view wholeText, std::string_view binary, std::string_view png,
                       std::string_view design, std::string_view cHeader) const {
    write(nullptr, wholeText, binary, png, design, cHeader);
}

void RunOutputs::write(const PreparedText *text, std::string_view wholeText,
                       std::string_view binary, std::string_view png, std::string_view design,
                       std::string_view cHeader) const {
    FileTransaction transaction;
    for (const Planned &p : planned_) {
        // The lambda keeps only the pointer, so text must stay alive until commit, which happens
        // before this call returns.
        if (p.what == Planned::Text && text != nullptr)
            transaction.add(p.path, [text](const TextOut::Receiver &put) { text->writeTo(put); });
        else
            transaction.add(p.path, p.what == Planned::Text     ? wholeText
                                    : p.what == Planned::Binary ? binary
                                    : p.what == Planned::Png    ? png
                                    : p.what == Planned::Design ? design
                                                                : cHeader);
    }
    transaction.commit();
}

std::string describeWriteFailure(const FileWriteError &e) {
    // Only the shown name changes; the system's words for the error come from describe.
    return e.describe(e.path() == kStandardOutput ? std::string_view("standard output")
                                                  : std::string_view(e.path()));
}

} // namespace brevolin::cli
