// The file behind the editor's design, once it was opened or saved. Whether
// the design differs from it is the undo stack's clean state (DesignModel).
#pragma once

#include <QString>

namespace brevolin::ui {

class DesignDocument {
  public:
    bool hasFile() const { return !path_.isEmpty(); }
    const QString &path() const { return path_; }
    // The file's name without its folder.
    QString fileName() const;
    // After a successful open or save.
    void setFile(const QString &path) { path_ = path; }

  private:
    QString path_;
};

} // namespace brevolin::ui
