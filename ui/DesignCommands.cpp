// Designs as documents: opening (by dialog, start-up argument or drop),
// saving, the generator command, undo and redo, the file name in the status
// bar and the question before unsaved changes are dropped.
#include "MainWindow.h"

#include "DesignFile.h"
#include "FileWriter.h"
#include "FormulaField.h"
#include "GeneratorCommand.h"
#include "WaveView.h"
#include "platform/Application.h"
#include "platform/BitmapView.h"
#include "platform/ComboBoxes.h"
#include "platform/Label.h"
#include "platform/NumberField.h"
#include "platform/PixelFont.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>

#include <exception>
#include <initializer_list>
#include <string>

namespace brevolin::ui {

namespace {

QString designFilter() {
    return QStringLiteral("Brevolin design (*%1)")
        .arg(QString::fromUtf8(kDesignSuffix.data(), qsizetype(kDesignSuffix.size())));
}

// The one local .brevolin file a drag carries, or an empty name.
QString droppedDesign(const QMimeData *data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    return path.endsWith(QString::fromUtf8(kDesignSuffix.data(), qsizetype(kDesignSuffix.size())),
                         Qt::CaseInsensitive)
               ? path
               : QString();
}

// The editor's controls hold less than a design file may: the generator's
// own formats and tables longer than the points box.
void checkEditorRanges(const Design &design, const std::string &path) {
    const auto fail = [&](const std::string &field, const std::string &what) {
        throw DesignError(path + ": field \"" + field + "\": " + what);
    };
    if (design.points > kEditorMaxPoints)
        fail("points", std::to_string(design.points) + " is out of the editor's range " +
                           std::to_string(kMinPoints) + ".." + std::to_string(kEditorMaxPoints));
    if (design.format < 0 || design.format >= kFormatCount)
        fail("format", "\"" + std::string(formatRow(design.format).cliName) +
                           "\" is a format of the generator only; the editor writes csv, 6502, "
                           "6502-hex, x86, x86-hex, c, java, js, perl and pascal");
}

} // namespace

namespace {

// The text field being typed in: the formula field, a spin edit's or the
// format box's.
QLineEdit *focusedTextField(QWidget *focused) {
    for (QWidget *w = focused; w; w = w->parentWidget()) {
        if (auto *field = qobject_cast<QLineEdit *>(w))
            return field;
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
            return spin->findChild<QLineEdit *>();
        if (auto *box = qobject_cast<QComboBox *>(w))
            return box->isEditable() ? box->lineEdit() : nullptr;
    }
    return nullptr;
}

} // namespace

void MainWindow::createDesignCommands() {
    setAcceptDrops(true);
    auto command = [this](const QString &text, QList<QKeySequence> keys,
                          std::function<void()> run) {
        auto *action = new QAction(text, this);
        action->setShortcuts(keys);
        // The window's keys, whichever control has the focus; a control that
        // takes the same key for itself (a spin edit's text undo) keeps it.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [run] { runHandler(run); });
        addAction(action);
        return action;
    };
    ui_.openDesignAction = command(QStringLiteral("Open design..."),
                                   {QKeySequence(Qt::CTRL | Qt::Key_O)}, [this] { openDesign(); });
    ui_.saveDesignAction = command(QStringLiteral("Save design"),
                                   {QKeySequence(Qt::CTRL | Qt::Key_S)}, [this] { saveDesign(); });
    ui_.saveDesignAsAction =
        command(QStringLiteral("Save design as..."),
                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] { saveDesignAs(); });
    ui_.copyCommandAction = command(QStringLiteral("Copy generator command"),
                                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
                                    [this] { copyGeneratorCommand(); });
    ui_.aboutAction = command(QStringLiteral("About Brevolin"), {QKeySequence(Qt::Key_F1)},
                              [this] { showAbout(); });
    ui_.minimiseAction = command(QStringLiteral("Minimise"), {QKeySequence(Qt::CTRL | Qt::Key_M)},
                                 [this] { minimise(); });
    ui_.closeAction =
        command(QStringLiteral("Close"),
                {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::ALT | Qt::Key_F4)},
                [this] { closeWindow(); });
    const QKeySequence undoKey(Qt::CTRL | Qt::Key_Z);
    const QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    ui_.undoAction = command(QStringLiteral("Undo"), {undoKey}, [this] { undo(); });
    ui_.redoAction = command(QStringLiteral("Redo"), redoKeys, [this] { redo(); });
    // The menus' entries name the step and are greyed without one; they run
    // the window's undo and redo, which also stop a Slide first.
    QUndoStack *stack = model_->undoStack();
    const auto menuAction = [this, stack](QAction *action, QList<QKeySequence> keys, bool forward) {
        disconnect(action, &QAction::triggered, stack, nullptr);
        connect(action, &QAction::triggered, this,
                [this, forward] { runHandler([this, forward] { stepDesign(forward); }); });
        // Shown in the menu, and live only while the menu is open: the
        // window's own keys are not made ambiguous.
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetShortcut);
        return action;
    };
    ui_.undoMenuAction =
        menuAction(stack->createUndoAction(this, QStringLiteral("Undo")), {undoKey}, false);
    ui_.redoMenuAction =
        menuAction(stack->createRedoAction(this, QStringLiteral("Redo")), redoKeys, true);
    // The text fields keep the keys only while they hold an edit of their
    // own. A box or spin edit has the focus and hands the key to its text.
    for (QWidget *field : std::initializer_list<QWidget *>{
             ui_.formulaField, ui_.formatBox, ui_.minimumEdit, ui_.maximumEdit, ui_.pointsEdit}) {
        field->installEventFilter(this);
        if (QLineEdit *text = focusedTextField(field); text != field)
            text->installEventFilter(this);
    }
    ui_.masterMenu->addAction(ui_.copyCommandAction);
    for (QMenu *menu : {ui_.slotMenu, ui_.masterMenu}) {
        menu->addSeparator();
        menu->addActions({ui_.undoMenuAction, ui_.redoMenuAction});
        menu->addSeparator();
        menu->addActions({ui_.openDesignAction, ui_.saveDesignAction, ui_.saveDesignAsAction});
        menu->addSeparator();
        menu->addActions({ui_.aboutAction, ui_.minimiseAction, ui_.closeAction});
    }
}

bool MainWindow::openDesignFile(const QString &path) {
    Design loaded;
    const std::string name = QFile::encodeName(path).toStdString();
    try {
        loaded = readDesignFile(name);
        checkEditorRanges(loaded, name);
    } catch (const DesignError &e) {
        reportError(QString::fromLocal8Bit(e.what()));
        return false;
    }
    // The design holds its seed from now on, one from the file or a new one.
    if (!loaded.seed)
        loaded.seed = programRandom().bits();
    if (ui_.slideTimer->isActive())
        toggleSlide();
    model_->resetDesign(loaded);
    document_.setFile(path);
    showDesignName();
    return true;
}

std::optional<QString> MainWindow::runDesignDialog(bool forSaving) {
    if (forSaving ? designSaveDialogHook_ : openDialogHook_)
        return forSaving ? designSaveDialogHook_() : openDialogHook_();
    const QString folder =
        document_.hasFile() ? QFileInfo(document_.path()).absolutePath() : saveDialogFolder_;
    QFileDialog dialog(this, QString(), folder);
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({designFilter(), QStringLiteral("All files (*)")});
    if (forSaving) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (document_.hasFile())
            dialog.selectFile(document_.path());
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString typed = dialog.selectedFiles().constFirst();
    if (!forSaving)
        return typed;
    return savePathFor(
        typed, QFileInfo::exists(typed),
        QString::fromUtf8(kDesignSuffix.data() + 1, qsizetype(kDesignSuffix.size()) - 1));
}

void MainWindow::openDesign() {
    if (!maySetAsideDesign())
        return;
    if (const std::optional<QString> path = runDesignDialog(false))
        openDesignFile(*path);
}

bool MainWindow::writeDesign(const QString &path) {
    // Typed but unconfirmed numbers count as the user sees them.
    dropFocus();
    const Design saving = designWithShownSeed();
    const std::string text = designToJson(saving);
    try {
        FileTransaction transaction;
        transaction.add(QFile::encodeName(path).toStdString(), text);
        transaction.commit();
    } catch (const FileWriteError &e) {
        reportError(QString::fromLocal8Bit(e.describe(path.toLocal8Bit().toStdString())));
        return false;
    }
    // From now on the noise is the saved one, whatever is edited.
    model_->setSeed(saving.seed);
    model_->setClean();
    document_.setFile(path);
    showDesignName();
    return true;
}

bool MainWindow::saveDesign() {
    if (document_.hasFile())
        return writeDesign(document_.path());
    return saveDesignAs();
}

bool MainWindow::saveDesignAs() {
    const std::optional<QString> path = runDesignDialog(true);
    return path && writeDesign(*path);
}

void MainWindow::copyGeneratorCommand() {
    dropFocus();
    QGuiApplication::clipboard()->setText(
        QString::fromStdString(generatorCommand(designWithShownSeed(), "brevolin-cli")));
}

// The slot mixed alone and never stretched: the table its Save pattern writes.
void MainWindow::copySlotGeneratorCommand(int slot) {
    dropFocus();
    Design alone = designWithShownSeed();
    alone.mixed.fill(false);
    alone.mixed.at(std::size_t(slot)) = true;
    alone.stretch = false;
    QGuiApplication::clipboard()->setText(
        QString::fromStdString(generatorCommand(alone, "brevolin-cli")));
}

// A text field takes Ctrl+Z and its redo keys for itself. When it holds no
// text edit of its own, and always in the formula field, whose text steps
// the window walks together with the design's, the keys come here instead:
// the field is told to let the key come as a press, which is taken here.
bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    // A preview reached by the keyboard is the one its menu acts on, as the
    // one under the pointer is.
    if (event->type() == QEvent::FocusIn)
        for (int n = 0; n < kSlotCount; ++n)
            if (watched == views_[std::size_t(n)])
                hoverSlot_ = n;
    const bool overriding = event->type() == QEvent::ShortcutOverride;
    if ((!overriding && event->type() != QEvent::KeyPress) || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
    const bool undoKey = ui_.undoAction->shortcuts().contains(pressed);
    const bool redoKey = ui_.redoAction->shortcuts().contains(pressed);
    QLineEdit *field = focusedTextField(static_cast<QWidget *>(watched));
    if (!(undoKey || redoKey) || !field ||
        (field != ui_.formulaField && (field->isUndoAvailable() || field->isRedoAvailable())))
        return QWidget::eventFilter(watched, event);
    if (overriding) {
        event->accept();
        return true;
    }
    runHandler([this, redoKey] { stepHistory(redoKey); });
    return true;
}

void MainWindow::undo() {
    stepHistory(false);
}

void MainWindow::redo() {
    stepHistory(true);
}

// A field with a text edit of its own (typed, not yet confirmed or picked)
// takes the keys for its text; once a number is confirmed or a format picked
// the field's text is the model's, and the keys go to the design. The
// formula field's text steps come first, then the design's.
void MainWindow::stepHistory(bool forward) {
    QLineEdit *field = focusedTextField(focusWidget());
    if (field == ui_.formulaField) {
        if (forward ? field->isRedoAvailable() : field->isUndoAvailable()) {
            // Into the step of its run of typing: what the design can redo stays.
            {
                const QSignalBlocker block(ui_.formulaField);
                forward ? field->redo() : field->undo();
            }
            giveFieldFormula(true);
            return;
        }
    } else if (field && (field->isUndoAvailable() || field->isRedoAvailable())) {
        forward ? field->redo() : field->undo();
        return;
    }
    stepDesign(forward);
}

void MainWindow::stepDesign(bool forward) {
    if (ui_.slideTimer->isActive())
        toggleSlide();
    model_->endEditRun();
    QUndoStack *stack = model_->undoStack();
    forward ? stack->redo() : stack->undo();
    if (const std::exception_ptr error = model_->takeSamplingError())
        std::rethrow_exception(error);
}

bool MainWindow::maySetAsideDesign() {
    // A number typed but not confirmed, as Save takes it, is an edit too.
    dropFocus();
    if (model_->isClean())
        return true;
    SaveAnswer answer = SaveAnswer::Cancel;
    if (saveQuestionHook_) {
        answer = saveQuestionHook_();
    } else {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Brevolin"),
                        document_.hasFile()
                            ? QStringLiteral("Save the changes to %1?").arg(document_.fileName())
                            : QStringLiteral("Save the changes to this design?"),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::Save);
        const int chosen = box.exec();
        answer = chosen == QMessageBox::Save      ? SaveAnswer::Save
                 : chosen == QMessageBox::Discard ? SaveAnswer::Discard
                                                  : SaveAnswer::Cancel;
    }
    switch (answer) {
    case SaveAnswer::Save:
        return saveDesign();
    case SaveAnswer::Discard:
        return true;
    case SaveAnswer::Cancel:
        break;
    }
    return false;
}

void MainWindow::showDesignName() {
    const bool modified = !model_->isClean();
    if (!document_.hasFile() && !modified) {
        // An untitled design without an edit shows nothing, as at start.
        if (designNameLabel_)
            designNameLabel_->hide();
        setWindowTitle(QStringLiteral("Brevolin"));
        return;
    }
    if (!designNameLabel_) {
        // In the status bar under the slot editor, left of the maker's
        // address; see-through, so that the bar's own painting shows.
        designNameLabel_ = new Label(QString(), this);
        designNameLabel_->setAutoFillBackground(false);
        designNameLabel_->setGeometry(24, 579, 370, 13);
        designNameLabel_->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
        designNameLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        connect(designNameLabel_, &Label::pressed, this, &MainWindow::startDrag);
    }
    designNameLabel_->show();
    const QString name =
        (document_.hasFile() ? document_.fileName() : QStringLiteral("(unsaved)")) +
        (modified ? QStringLiteral(" *") : QString());
    designNameLabel_->setText(designNameLabel_->fontMetrics().elidedText(
        QStringLiteral("Design: ") + name, Qt::ElideMiddle, designNameLabel_->width()));
    designNameLabel_->setToolTip(document_.path());
    setWindowTitle(QStringLiteral("Brevolin - ") + name);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event) {
    if (!droppedDesign(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event) {
    const QString path = droppedDesign(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened once the drop is over: the question or an error's message box
    // must not run inside the drag and drop loop.
    QTimer::singleShot(0, this, [this, path] {
        runHandler([this, path] {
            if (maySetAsideDesign())
                openDesignFile(path);
        });
    });
}

} // namespace brevolin::ui
