// --png: the master view as the editor draws it, as PNG file bytes.
#pragma once

#include "CliOptions.h"

#include <memory>
#include <string>

#ifdef BREVOLIN_CLI_PNG
#include <QImage>
#endif

namespace brevolin::cli {

#ifdef BREVOLIN_CLI_PNG
// The image itself: the options' mixed slots sampled at the view's size and
// drawn by the editor's painters. Needs a QGuiApplication.
QImage renderMasterView(const CliOptions &options);
#endif

// The offscreen GUI application that drawing needs, alive as long as the
// handle is. Without Qt in the build: nothing.
std::shared_ptr<void> startOffscreenGui();

// Draws the options' mixed slots into a pngWidth x pngHeight view the way the
// editor draws its master view, and returns the PNG bytes. Without Qt in the
// build it raises ExportError "--png needs a build with Qt".
std::string renderPng(const CliOptions &options);

} // namespace brevolin::cli
