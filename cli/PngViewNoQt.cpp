// The generator built without Qt has no painter to draw with.
#include "PngView.h"

namespace brevolin::cli {

std::shared_ptr<void> startOffscreenGui() {
    return nullptr;
}

std::string renderPng(const CliOptions &) {
    throw ExportError("--png needs a build with Qt");
}

} // namespace brevolin::cli
