#include "DesignDocument.h"

#include <QFileInfo>

namespace brevolin::ui {

bool differsInEdits(const Design &a, const Design &b) {
    Design left = a;
    left.selectedSlot = b.selectedSlot;
    left.seed = b.seed;
    return left != b;
}

void DesignHistory::reset(const Design &current) {
    undo_.clear();
    redo_.clear();
    current_ = current;
    runHasStep_ = false;
}

bool DesignHistory::record(const Design &edited) {
    if (!differsInEdits(current_, edited)) {
        current_ = edited; // a new tab or seed is no step
        return false;
    }
    if (inRun_ && runHasStep_) {
        current_ = edited;
        return false;
    }
    // Undoing shows the slot the edit was made in.
    Design before = current_;
    before.selectedSlot = edited.selectedSlot;
    undo_.push_back(before);
    if (undo_.size() > kMaxSteps)
        undo_.pop_front();
    redo_.clear();
    current_ = edited;
    runHasStep_ = inRun_;
    return true;
}

void DesignHistory::beginRun() {
    inRun_ = true;
    runHasStep_ = false;
}

void DesignHistory::endRun() {
    inRun_ = false;
    runHasStep_ = false;
}

std::optional<Design> DesignHistory::undo() {
    if (undo_.empty())
        return std::nullopt;
    redo_.push_back(current_);
    current_ = undo_.back();
    undo_.pop_back();
    // A run still going on starts a new step with its next change.
    runHasStep_ = false;
    return current_;
}

std::optional<Design> DesignHistory::redo() {
    if (redo_.empty())
        return std::nullopt;
    undo_.push_back(current_);
    current_ = redo_.back();
    redo_.pop_back();
    runHasStep_ = false;
    return current_;
}

QString DesignDocument::fileName() const {
    return QFileInfo(path_).fileName();
}

void DesignDocument::setFile(const QString &path, const Design &design) {
    path_ = path;
    inFile_ = design;
}

bool DesignDocument::modified(const Design &shown) const {
    return hasFile() && differsInEdits(inFile_, shown);
}

} // namespace brevolin::ui
