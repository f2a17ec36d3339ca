// brevolin-cli: the editor's road from slot settings to source text, without a window.
#include "BrevolinVersion.h"
#include "CliOptions.h"
#include "DesignFile.h"
#include "Errors.h"
#include "FileWriter.h"
#include "Formula.h"
#include "MarkedBlock.h"
#include "Outputs.h"
#include "PngView.h"
#include "TerminalPlot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>
#endif

namespace {

int writeStdout(const std::string &bytes) {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0) {
        // In the system's words, as every other file error.
        std::cerr << "brevolin-cli: standard output: " << std::strerror(errno != 0 ? errno : EIO)
                  << ".\n";
        return 1;
    }
    return 0;
}

#ifdef _WIN32
// main's argv is in the system's code page; the writer takes UTF-8 names.
std::vector<std::string> utf8Arguments() {
    std::vector<std::string> out;
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide && i < count; ++i) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(n > 0 ? static_cast<std::size_t>(n) : 1, '\0');
        if (n > 0)
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), n, nullptr, nullptr);
        arg.pop_back(); // the terminating NUL
        out.push_back(std::move(arg));
    }
    LocalFree(wide);
    return out;
}
#endif

} // namespace

int main(int argc, char **argv) {
    using namespace brevolin::cli;
#ifdef _WIN32
    // Tables, messages and the preview go out byte for byte, as on Linux:
    // no CR LF for LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> args = utf8Arguments();
    if (!args.empty())
        args.erase(args.begin());
#else
    const std::vector<std::string> args(argv + 1, argv + argc);
#endif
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
        return writeStdout("brevolin-cli " BREVOLIN_VERSION "\n"
                           "Copyright (C) " BREVOLIN_COPYRIGHT "\n"
                           "Licence: " BREVOLIN_LICENCE ".\n");
    case Action::ListPatterns:
        return writeStdout(options.preview
                               ? patternPreviewText(terminalColumns(), terminalPlotCharacters())
                               : patternListText());
    case Action::ListFormats:
        return writeStdout(formatListText());
    case Action::Update:
    case Action::Check:
        return runSourceBlocks(options, std::cout, std::cerr);
    case Action::Match:
        return runMatch(options);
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
        if (options.block || options.cHeader) {
            // A block is put into what its file holds already.
            std::string text;
            if (g.text && options.block) {
                // Only a regular file holds text to keep (not a device or pipe).
                const auto file = outputs.textFile();
                std::error_code error;
                text = blockOutput(options, *g.text,
                                   file && std::filesystem::is_regular_file(utf8Path(*file), error)
                                       ? readSourceFile(*file)
                                       : std::nullopt,
                                   options.output.value_or("standard output"));
            } else if (g.text) {
                text = g.text->text();
            }
            outputs.write(text, g.binary, png, design, g.cHeader);
        } else {
            outputs.write(g.text ? &*g.text : nullptr, g.binary, png, design);
        }
        if (!g.stats.empty())
            std::cerr << g.stats << std::flush;
        if (options.preview && !writePlot(g.values))
            return 1;
        return 0;
    } catch (const brevolin::BlockError &e) {
        // The output's markers do not pair up: nothing is written.
        std::cerr << "brevolin-cli: " << e.what() << ".\n";
        return 2;
    } catch (const brevolin::FileWriteError &e) {
        std::cerr << "brevolin-cli: " << describeWriteFailure(e) << ".\n";
        return 1;
    } catch (const brevolin::BrevolinError &e) {
        std::cerr << "brevolin-cli: " << e.what() << ".\n";
        return 1;
    } catch (const brevolin::FormulaError &e) {
        // A formula slot's value found beyond its bounds while sampling.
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
