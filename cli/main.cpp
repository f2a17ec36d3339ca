// brevolin-cli: the editor's road from slot settings to source text, without a window.
#include "CliOptions.h"
#include "BrevolinVersion.h"
#include "DesignFile.h"
#include "Errors.h"
#include "FileWriter.h"
#include "Outputs.h"
#include "PngView.h"
#include "TerminalPlot.h"

#include <cstdio>
#include <iostream>

namespace {

int writeStdout(const std::string &bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0) {
        std::cerr << "brevolin-cli: cannot write to standard output.\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    using namespace brevolin::cli;
    const std::vector<std::string> args(argv + 1, argv + argc);
    CliOptions options;
    try {
        options = parseCommandLine(args);
    } catch (const DesignFileError &e) {
        std::cerr << "brevolin-cli: " << e.what() << ".\n";
        return 2;
    } catch (const UsageError &e) {
        std::cerr << "brevolin-cli: " << e.what() << " (try --help)\n";
        return 2;
    }
    if (argc > 0 && argv[0][0] != '\0')
        options.program = argv[0];

    switch (options.action) {
    case Action::Help:
        return writeStdout(helpText());
    case Action::Version:
        return writeStdout("brevolin-cli " BREVOLIN_VERSION "\n");
    case Action::ListPatterns:
        return writeStdout(patternListText());
    case Action::ListFormats:
        return writeStdout(formatListText());
    case Action::Generate:
        break;
    }

    const RunOutputs outputs(options);
    if (const auto clash = outputs.sameFileTwice()) {
        std::cerr << "brevolin-cli: " << *clash << " (try --help)\n";
        return 2;
    }
    // Noise without a seed gets one, so that the saved design rebuilds
    // exactly this table.
    pickSeedForNoise(options.design);
    try {
        // Everything is made first, so a failure leaves every file alone.
        const Generated g = runGenerator(options);
        std::string png;
        if (options.png)
            png = renderPng(options);
        const std::string design =
            options.saveDesign ? brevolin::designToJson(options.design) : std::string();
        outputs.write(g.text, g.binary, png, design);
        if (options.preview && !writePlot(g.values))
            return 1;
        return 0;
    } catch (const brevolin::FileWriteError &e) {
        std::cerr << "brevolin-cli: " << describeWriteFailure(e) << ".\n";
        return 1;
    } catch (const brevolin::BrevolinError &e) {
        std::cerr << "brevolin-cli: " << e.what() << ".\n";
        return 1;
    } catch (const brevolin::ExportError &e) {
        std::cerr << "brevolin-cli: " << e.what() << ".\n";
        return 1;
    } catch (const std::bad_alloc &) {
        std::cerr << "brevolin-cli: Out of memory.\n";
        return 1;
    }
}
