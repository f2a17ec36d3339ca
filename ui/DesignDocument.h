// The editor's design as a document: the file it was opened from or saved
// to, what that file holds (for the unsaved-changes mark), and the undo
// history of the edits. Plain values only; the window applies them.
#pragma once

#include "Design.h"

#include <QString>

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace brevolin::ui {

// True when two designs differ in something the user edits. The selected
// slot and the noise seed are not edits: choosing a tab is no change worth
// undoing or saving, and the seed follows the document, not the history.
bool differsInEdits(const Design &a, const Design &b);

// Undo and redo over whole designs. record() is told the design after every
// edit; a change becomes one step. Between beginRun() and endRun() (a Slide
// run) all changes together make a single step.
class DesignHistory {
  public:
    // Steps beyond this many are forgotten, oldest first.
    static constexpr std::size_t kMaxSteps = 1000;

    // Forgets every step; `current` is the design shown.
    void reset(const Design &current);
    // Notes the design after an edit. Returns true when it made a new step.
    bool record(const Design &edited);
    void beginRun();
    void endRun();
    // The design to show instead of the current one, if there is a step.
    std::optional<Design> undo();
    std::optional<Design> redo();
    // The design shown after undo() or redo() has been applied (it may have
    // been adjusted on the way into the controls).
    void setCurrent(const Design &shown) { current_ = shown; }

    std::size_t undoSteps() const { return undo_.size(); }
    std::size_t redoSteps() const { return redo_.size(); }

  private:
    std::deque<Design> undo_;
    std::vector<Design> redo_;
    Design current_;
    bool inRun_ = false;
    bool runHasStep_ = false;
};

// The file behind the design, once it was opened or saved.
class DesignDocument {
  public:
    bool hasFile() const { return !path_.isEmpty(); }
    const QString &path() const { return path_; }
    // The file's name without its folder.
    QString fileName() const;
    // After a successful open or save: the file now holds `design`.
    void setFile(const QString &path, const Design &design);
    // True when the file holds something other than `shown`; never without a file.
    bool modified(const Design &shown) const;

  private:
    QString path_;
    Design inFile_;
};

} // namespace brevolin::ui
