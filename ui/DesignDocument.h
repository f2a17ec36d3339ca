// The file behind the editor's design, once it was opened or saved: a
// design file, or a source file holding the design in a marked block. Whether
// the design differs from it is the undo stack's clean state (DesignModel).
#pragma once

#include "Design.h"

#include <QString>
#include <QStringList>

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

// A design the generator wrote may hold what the editor's controls cannot
// show: one of the generator's own formats, more points than the points box
// takes. Such values become the nearest ones the editor has; the result
// lists each change as the user reads it ("the number of points: 40000
// became 32768"), empty when the design fits as it is.
QStringList fitToEditor(Design &design);

// The editor's format nearest to one of the generator's: the same family of
// assembler or language, in the same base where the editor has it.
int nearestEditorFormat(int format);

} // namespace brevolin::ui
