#include "DesignDocument.h"

#include <QFileInfo>

namespace brevolin::ui {

QString DesignDocument::fileName() const {
    return QFileInfo(path_).fileName();
}

} // namespace brevolin::ui
