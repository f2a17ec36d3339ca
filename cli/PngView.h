// --png: the master view as the editor draws it, as PNG file bytes.
//
// The drawing needs Qt, which the generator does not link (loading it costs
// every run, and most runs draw nothing). The generator samples the view
// itself, so the noise continues the run's random numbers, and hands the
// samples to a small renderer program that paints them with the editor's
// painters and returns the PNG.
#pragma once

#include "CliOptions.h"

#include <filesystem>
#include <string>
#include <vector>

namespace brevolin::cli {

inline constexpr char kPngRendererName[] = "brevolin-png-render";

// Where the renderer is looked for, in order: the running program's own
// folder, then the installation's libexec folder next to its bin folder.
std::vector<std::filesystem::path> pngRendererCandidates();

// The renderer's input: one C99 hexadecimal float a line, so every bit of
// the extended values arrives.
std::string encodeSamples(const std::vector<long double> &values);

// Draws the options' mixed slots into a pngWidth x pngHeight view the way the
// editor draws its master view, and returns the PNG bytes. Raises ExportError
// naming the renderer when it is not installed, or with its message when it
// fails.
std::string renderPng(const CliOptions &options);

} // namespace brevolin::cli
