// Designs as documents: opening (by dialog, start-up argument or drop),
// saving, the generator command, undo and redo, the file name in the status
// bar and the question before unsaved changes are dropped.
#include "MainWindow.h"

#include "DesignFile.h"
#include "FileWriter.h"
#include "FormulaField.h"
#include "GeneratorCommand.h"
#include "GeneratorExport.h"
#include "MarkedBlock.h"
#include "WaveView.h"
#include "platform/Application.h"
#include "platform/BitmapView.h"
#include "platform/ComboBoxes.h"
#include "platform/Label.h"
#include "platform/NumberField.h"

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
#include <QInputDialog>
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

#include <algorithm>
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

namespace {

// The marked blocks of a file that is no design file, or none (it is then
// read as a design). A source file is read whole, up to a size no source has.
std::vector<MarkedBlock> blocksOf(const QString &path, std::string &text) {
    if (path.endsWith(QString::fromUtf8(kDesignSuffix.data(), qsizetype(kDesignSuffix.size())),
                      Qt::CaseInsensitive))
        return {};
    QFile file(path);
    if (file.size() > (qint64(64) << 20) || !file.open(QIODevice::ReadOnly))
        return {};
    text = file.readAll().toStdString();
    return findBlocks(text, QFile::encodeName(path).toStdString());
}

} // namespace

bool MainWindow::openDesignFile(const QString &path) {
    Design loaded;
    QString block;
    const std::string name = QFile::encodeName(path).toStdString();
    try {
        std::string text;
        const std::vector<MarkedBlock> blocks = blocksOf(path, text);
        if (blocks.empty()) {
            loaded = readDesignFile(name);
        } else {
            // One block opens directly; of several the user picks one.
            QStringList names;
            for (const MarkedBlock &b : blocks)
                names << QString::fromStdString(b.name);
            std::optional<QString> chosen = names.constFirst();
            if (names.size() > 1) {
                if (blockChoiceHook_) {
                    chosen = blockChoiceHook_(names);
                } else {
                    bool ok = false;
                    chosen = QInputDialog::getItem(this, QStringLiteral("Brevolin"),
                                                   QStringLiteral("Open which table?"), names, 0,
                                                   false, &ok);
                    if (!ok)
                        chosen.reset();
                }
                if (!chosen || !names.contains(*chosen))
                    return false;
            }
            loaded = blockDesign(blocks[std::size_t(names.indexOf(*chosen))], name);
            block = *chosen;
        }
    } catch (const DesignError &e) {
        reportError(QString::fromLocal8Bit(e.what()));
        return false;
    } catch (const BlockError &e) {
        reportError(QString::fromLocal8Bit(e.what()));
        return false;
    }
    // The design holds its seed from now on, one from the file or a new one.
    if (!loaded.seed)
        loaded.seed = programRandom().bits();
    const QStringList changed = fitToEditor(loaded);
    if (ui_.slideTimer->isActive())
        toggleSlide();
    model_->resetDesign(loaded);
    // What the file holds is not what the editor shows: saving it writes
    // the changed values, so the user is asked before they are dropped.
    if (!changed.isEmpty())
        model_->markModified();
    document_.setFile(path, block);
    showDesignName();
    if (!changed.isEmpty())
        reportNotice(QStringLiteral("%1 holds values the editor does not have; it opened with the "
                                    "nearest ones: %2.")
                         .arg(QFileInfo(path).fileName(), changed.join(QStringLiteral("; "))));
    return true;
}

std::optional<QString> MainWindow::runDesignDialog(bool forSaving) {
    if (forSaving ? designSaveDialogHook_ : openDialogHook_)
        return forSaving ? designSaveDialogHook_() : openDialogHook_();
    const QString folder =
        document_.hasFile() ? QFileInfo(document_.path()).absolutePath() : saveDialogFolder_;
    QFileDialog dialog(
        this, forSaving ? QStringLiteral("Save Design As") : QStringLiteral("Open Design"), folder);
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    QStringList filters{designFilter()};
    if (!forSaving)
        filters << QStringLiteral("Sources with marked blocks (*.s *.asm *.inc *.a *.c *.h *.java "
                                  "*.js *.pl *.pas *.rs *.py)");
    dialog.setNameFilters(filters << QStringLiteral("All files (*)"));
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
    // Back into its block when saved where it came from.
    const bool intoBlock = !document_.block().isEmpty() && path == document_.path();
    try {
        if (intoBlock) {
            writeBlock(path, saving);
        } else {
            // Held until the commit, which reads it.
            const std::string text = designToJson(saving);
            FileTransaction transaction;
            transaction.add(QFile::encodeName(path).toStdString(), text);
            transaction.commit();
        }
    } catch (const FileWriteError &e) {
        reportError(QString::fromLocal8Bit(e.describe(path.toLocal8Bit().toStdString())));
        return false;
    } catch (const BlockError &e) {
        reportError(QString::fromLocal8Bit(e.what()));
        return false;
    } catch (const ExportError &e) {
        reportError(QString::fromLocal8Bit(e.what()));
        return false;
    }
    // From now on the noise is the saved one, whatever is edited.
    model_->setSeed(saving.seed);
    model_->setClean();
    document_.setFile(path, intoBlock ? document_.block() : QString());
    showDesignName();
    tellLastValidFormula(FormulaUse::Saved);
    return true;
}

void MainWindow::writeBlock(const QString &path, const Design &design) {
    const std::string name = QFile::encodeName(path).toStdString();
    const std::string blockName = document_.block().toStdString();
    // The file as it is now: its other bytes may have changed since it was opened.
    std::string text;
    const std::vector<MarkedBlock> blocks = blocksOf(path, text);
    const auto block = std::find_if(blocks.begin(), blocks.end(),
                                    [&](const MarkedBlock &b) { return b.name == blockName; });
    if (block == blocks.end())
        throw BlockError(name + ": the block " + blockName + " is no longer in the file");
    const FormatRow &row = formatRow(design.format);
    if (row.comment != block->opener)
        throw BlockError(name + ":" + std::to_string(block->beginLine) + ": format " +
                         std::string(row.cliName) + " writes comments with '" +
                         std::string(row.comment) + "', the block's markers with '" +
                         block->opener + "'; save the design as a file instead");
    const std::string label = design.output.label.value_or(std::string(row.label));
    if (label != blockName)
        throw BlockError(name + ":" + std::to_string(block->beginLine) + ": format " +
                         std::string(row.cliName) + " names the table " + label +
                         ", the block is " + blockName + "; save the design as a file instead");
    const std::string rebuilt =
        withBlockReplaced(text, *block, withLineBreaks(blockTableText(design), block->lineBreak),
                          blockDesignLines(design, row, block->lineBreak));
    FileTransaction transaction;
    transaction.add(name, rebuilt);
    transaction.commit();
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
    tellLastValidFormula(FormulaUse::Copied);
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
    if (slot == selectedSlot())
        tellLastValidFormula(FormulaUse::Copied);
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
    // A formula typed with an error is work too, though not the design's:
    // the question says that the slot's last valid formula is the one kept.
    const QString kept = formulaFieldError().isEmpty()
                             ? QString()
                             : lastValidFormulaNotice(FormulaUse::Closing, selectedSlot());
    if (model_->isClean() && kept.isEmpty())
        return true;
    const QString save = model_->isClean() ? QString()
                         : document_.hasFile()
                             ? QStringLiteral("Save the changes to %1?").arg(document_.fileName())
                             : QStringLiteral("Save the changes to this design?");
    saveQuestion_ = kept.isEmpty() ? save : save.isEmpty() ? kept : kept + QLatin1Char('\n') + save;
    SaveAnswer answer = SaveAnswer::Cancel;
    if (saveQuestionHook_) {
        answer = saveQuestionHook_();
    } else {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Brevolin"), saveQuestion_,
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
    const std::string layout = layoutArguments(model_->design().layout);
    if (!document_.hasFile() && !modified && layout.empty()) {
        // An untitled design without an edit shows nothing, as at start.
        if (designNameLabel_)
            designNameLabel_->hide();
        setWindowTitle(QStringLiteral("Brevolin"));
        return;
    }
    if (!designNameLabel_) {
        // In the status bar under the slot editor, left of the maker's
        // address and on its baseline (the same top, font and alignment);
        // see-through, so that the bar's own painting shows.
        designNameLabel_ = new Label(QString(), this);
        designNameLabel_->setAutoFillBackground(false);
        designNameLabel_->setGeometry(24, ui_.urlLabel->y(), 370, ui_.urlLabel->height());
        designNameLabel_->setFont(ui_.urlLabel->font());
        designNameLabel_->setAlignment(ui_.urlLabel->alignment());
        connect(designNameLabel_, &Label::pressed, this, &MainWindow::startDrag);
    }
    designNameLabel_->show();
    const QString name =
        (document_.hasFile() ? document_.fileName() : QStringLiteral("(unsaved)")) +
        (modified ? QStringLiteral(" *") : QString());
    // The generator's layout is no part of what the editor draws, saves or
    // copies as text; the bar says that the design holds one and what.
    const QString layoutNote =
        layout.empty() ? QString() : QStringLiteral(" | layout ") + QString::fromStdString(layout);
    designNameLabel_->setText(
        designNameLabel_->fontMetrics().elidedText(QStringLiteral("Design: ") + name + layoutNote,
                                                   Qt::ElideMiddle, designNameLabel_->width()));
    designNameLabel_->setToolTip(
        layout.empty()
            ? document_.path()
            : document_.path() + QStringLiteral("\nLayout ") + QString::fromStdString(layout) +
                  QStringLiteral(": made by brevolin-cli and in the copied command; the views, "
                                 "Save and Clip here show and write the whole table."));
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
