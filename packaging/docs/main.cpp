// brevolin-docs OUTPUT_DIR: writes brevolin-cli.1, the bash, zsh and fish
// completions and example.brevolin into OUTPUT_DIR. Run by the build; not
// installed.
#include "Docs.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>

// Exits with 2 for a wrong argument count, 1 when the directory or any file fails, and 0
// otherwise.
int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: brevolin-docs OUTPUT_DIR\n";
        return 2;
    }
    namespace fs = std::filesystem;
    using namespace brevolin::docs;
    try {
        const fs::path dir = argv[1];
        fs::create_directories(dir);
        // Every text is generated before the first file is opened, so a generator that throws
        // leaves no file written.
        const struct {
            const char *name;
            std::string text;
        } files[] = {
            {"brevolin-cli.1", manualPage()},      {"brevolin-cli.bash", bashCompletion()},
            {"_brevolin-cli", zshCompletion()},    {"brevolin-cli.fish", fishCompletion()},
            {"example.brevolin", exampleDesign()},
        };
        for (const auto &file : files) {
            // Binary mode stops newlines from being translated, and trunc replaces any older file.
            std::ofstream out(dir / file.name, std::ios::binary | std::ios::trunc);
            out << file.text;
            // A failed open or write leaves the stream bad and flush returns it false. The throw
            // then stops the loop, so later files are not written.
            if (!out.flush())
                throw std::runtime_error(std::string("cannot write ") + (dir / file.name).string());
        }
    } catch (const std::exception &e) {
        std::cerr << "brevolin-docs: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
