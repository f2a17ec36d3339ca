// The file behind the editor's design, once it was opened or saved: a
// design file, or a source file holding the design in a marked block. Whether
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
    // After a successful open or save; block names the marked block of a
    // source file the design came from (empty for a design file).
    void setFile(const QString &path, const QString &block = {}) {
        path_ = path;
        block_ = block;
    }
    // The marked block that Save writes back into the file, or empty.
    const QString &block() const { return block_; }

  private:
    QString path_;
    QString block_;
};

} // namespace brevolin::ui
