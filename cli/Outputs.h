// The files of one generator run (-o, --binary, --png, --save-design,
// --c-header), written together:
// none is replaced unless all of them could be written.
#pragma once

#include "CliOptions.h"
#include "FileWriter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevolin::cli {

class RunOutputs {
  public:
    // The outputs the options ask for, in the order of text, binary, picture,
    // design;
    // the text goes to standard output when there is no -o or it is "-".
    explicit RunOutputs(const CliOptions &options);

    // A one-line usage message when two outputs name the same file.
    std::optional<std::string> sameFileTwice() const;

    // Writes them all as one transaction, the text as it is made. Throws
    // FileWriteError.
    void write(const PreparedText *text, std::string_view binary, std::string_view png,
               std::string_view design = {}) const;
    // The same with the text made already (a marked block in its file) and
    // --c-header's text.
    void write(std::string_view wholeText, std::string_view binary, std::string_view png,
               std::string_view design, std::string_view cHeader) const;
    // The file the text goes to; nullopt for standard output.
    std::optional<std::string> textFile() const;

  private:
    struct Planned {
        std::string option; // as the message names it
        std::string path;   // as the writer takes it
        enum { Text, Binary, Png, Design, CHeader } what;
    };
    void write(const PreparedText *text, std::string_view wholeText, std::string_view binary,
               std::string_view png, std::string_view design, std::string_view cHeader) const;
    std::vector<Planned> planned_;
};

// "out/x.bin: No such file or directory": the system's words for the error,
// and where the old contents went if it says (the caller adds the program
// name and period).
std::string describeWriteFailure(const FileWriteError &e);

} // namespace brevolin::cli
