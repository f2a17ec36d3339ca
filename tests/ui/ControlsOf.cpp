// The tests' one seam to the editor window's private controls.
#include "MainWindow.h"

namespace brevolin::ui {

const MainWindowControls &controlsOf(const MainWindow &window) {
    return window.ui_;
}

} // namespace brevolin::ui
