// "Match a table...": a table pasted into a box, the design behind it
// loaded as one undoable edit, and the values it still misses marked on the
// master view.
#include "MainWindow.h"

#include "DesignModel.h"
#include "TableReader.h"
#include "WaveView.h"
#include "platform/Application.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace brevolin::ui {

namespace {

// Runs a modal dialog and returns std::nullopt when it is cancelled or closed. Otherwise it
// returns the box's text as typed, which may be empty. Every widget is parented to the stack-held
// dialog, so the text is read before the function returns and the dialog's destruction frees them.
std::optional<QString> askForTable(QWidget *parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Match a table"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Paste a table (numbers in any notation, with or "
                                                "without labels, directives and comments):"),
                                 &dialog));
    auto *text = new QPlainTextEdit(&dialog);
    text->setMinimumSize(420, 240);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return text->toPlainText();
}

} // namespace

void MainWindow::createMatchCommand() {
    ui_.matchTableAction = new QAction(QStringLiteral("Match a table..."), this);
    connect(ui_.matchTableAction, &QAction::triggered, this,
            [this] { runHandler([this] { matchPastedTable(); }); });
    // After the master table's own Save and Clip.
    const QList<QAction *> entries = ui_.masterMenu->actions();
    // Inserts before the third entry, so the command follows the first two. A menu of two or fewer
    // entries gets a null anchor, and the command is appended at its end.
    ui_.masterMenu->insertAction(entries.size() > 2 ? entries[2] : nullptr, ui_.matchTableAction);
}

// Text comes from matchDialogHook_ when it is set, else from the dialog. A cancel ends the command
// with nothing changed. A TableReadError is shown and also ends it. Any other exception from
// readTable leaves this method.
void MainWindow::matchPastedTable() {
    dropFocus();
    const std::optional<QString> text = matchDialogHook_ ? matchDialogHook_() : askForTable(this);
    if (!text)
        return;
    ReadTable table;
    try {
        table = readTable(text->toStdString());
    } catch (const TableReadError &e) {
        reportError(QString::fromStdString(e.what()));
        return;
    }
    // The size is checked before matching, so a table with even one value more than
    // kEditorMaxPoints is refused without a match being tried.
    if (table.values().size() > static_cast<std::size_t>(kEditorMaxPoints)) {
        reportError(QStringLiteral("The table has %1 values; the editor takes at most %2")
                        .arg(table.values().size())
                        .arg(kEditorMaxPoints));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ReadingMatch found = matchReadings(table);
    QApplication::restoreOverrideCursor();
    if (found.result.ranked.empty()) {
        reportError(QStringLiteral("No design comes close to this table: every one tried differs "
                                   "in more than a quarter of its values"));
        return;
    }
    // Only the first ranked candidate is used. The rest of the ranking is dropped.
    const MatchCandidate &best = found.result.ranked.front();
    // The slots the match leaves unmixed, the format, the seed and the notes
    // stay the user's.
    Design next = best.design;
    const Design &now = design();
    // For example, if best leaves slot 3 unmixed, slot 3 keeps the user's current settings, while
    // mixed slots take the matched ones.
    for (int k = 0; k < kSlotCount; ++k)
        if (!next.mixed[std::size_t(k)])
            next.slots[std::size_t(k)] = now.slots[std::size_t(k)];
    next.selectedSlot = 0;
    next.format = now.format;
    next.seed = now.seed;
    next.comment = now.comment;
    next.layout = now.layout;
    // Holds the exact design handed to the model, so markedDifferences can tell later whether the
    // model still holds it.
    matchedDesign_ = next;
    matchDifferences_.clear();
    for (const MatchDifference &d : best.differences)
        matchDifferences_.push_back(d.index);
    // When setDesign throws, forgetting matchedDesign_ means no marks show for a design that was
    // never loaded. The exception still propagates.
    try {
        model_->setDesign(next, QStringLiteral("Match Table"));
    } catch (...) {
        matchedDesign_.reset();
        throw;
    }
}

// Marks last only while the current design equals the matched one. An edit or undo that changes
// the design hides them. Returning to an equal design, for example by redo, shows them again.
std::vector<std::int32_t> MainWindow::markedDifferences() const {
    if (!matchedDesign_ || !(*matchedDesign_ == design()))
        return {};
    return matchDifferences_;
}

void MainWindow::showMatchMarks() {
    std::vector<int> columns;
    const ViewSampling view = viewSampling(ui_.masterView->width(), ui_.masterView->height());
    // The column the view draws that value's share of the table at.
    for (const std::int32_t index : markedDifferences())
        columns.push_back(10 +
                          static_cast<int>(std::int64_t(index) * view.points / design().points));
    ui_.masterView->setMarks(std::move(columns));
}

} // namespace brevolin::ui
