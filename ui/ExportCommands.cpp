// The data format box and the six export commands: generate afresh at the
// chosen size, write the table's text, then save it or copy it.
#include "MainWindow.h"

#include "FileWriter.h"
#include "platform/ComboBoxes.h"
#include "platform/Label.h"
#include "platform/NumberField.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalBlocker>

#include <span>
#include <tuple>

namespace brevolin::ui {

namespace {

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

// "6502 *.asm |*.asm|Text *.txt |*.txt" -> "6502 *.asm (*.asm)", "Text *.txt (*.txt)"
QStringList nameFiltersOf(const QString &filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList names;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        names << parts[i].trimmed() + QStringLiteral(" (") + parts[i + 1].trimmed() +
                     QLatin1Char(')');
    return names;
}

// The extension a name filter such as "Text *.txt (*.txt)" gives, "txt" when none.
QString defaultSuffixOf(const QString &nameFilter) {
    const qsizetype open = nameFilter.lastIndexOf(QStringLiteral("(*."));
    if (open < 0)
        return QStringLiteral("txt");
    QString suffix = nameFilter.mid(open + 3);
    suffix.chop(1);
    if (suffix.isEmpty() || suffix.contains(QLatin1Char('*')))
        return QStringLiteral("txt");
    return suffix;
}

QString savePathFor(const QString &typed, bool exists, const QString &suffix) {
    if (exists || suffix.isEmpty())
        return typed;
    const qsizetype slash = typed.lastIndexOf(QLatin1Char('/'));
    if (typed.indexOf(QLatin1Char('.'), slash + 1) >= 0 || slash + 1 == typed.size())
        return typed;
    return typed + QLatin1Char('.') + suffix;
}

void MainWindow::applySelectedFormat() {
    const int index = ui_.formatBox->currentIndex();
    if (index < 0 || index >= kFormatCount)
        return; // no item chosen: the last format stays in effect
    model_->setOutput(OutputSetting::Format, index);
}

// The output controls show the model's points, range and format.
void MainWindow::showOutput() {
    const Design &d = design();
    const FormatRow &row = exportRow();
    if (ui_.formatBox->currentIndex() != d.format) {
        const QSignalBlocker block(ui_.formatBox);
        ui_.formatBox->setCurrentIndex(d.format);
    }
    ui_.formatBox->setToolTip(fromView(row.hint));
    saveDialogFilter_ = fromView(row.filter);
    // A field shows the model's number when that changed; a number typed
    // into another field and not yet confirmed stays as typed.
    for (auto [field, value, shown] :
         {std::tuple{ui_.minimumEdit, d.minimum, &shownOutput_.minimum},
          std::tuple{ui_.maximumEdit, d.maximum, &shownOutput_.maximum},
          std::tuple{ui_.pointsEdit, d.points, &shownOutput_.points}}) {
        if (*shown == value)
            continue;
        *shown = value;
        if (field->value() != value || parseWholeNumber(field->text()) != value)
            field->setValue(value);
    }
}

void MainWindow::writeTableText(const SampleArray &table) {
    brevolin::writeTableText(std::span<const long double>(table.values()), exportRow(),
                             ui_.minimumEdit->value(), ui_.maximumEdit->value(), tableText_);
}

void MainWindow::writeToFile(const QString &fileName) {
    writeFileSafely(QFile::encodeName(fileName).toStdString(), tableText_.fileBytes());
}

void MainWindow::copyTextToClipboard() {
    QGuiApplication::clipboard()->setText(QString::fromStdString(tableText_.text()));
}

MainWindow::ExportSettings MainWindow::readExportSettings() {
    return {ui_.maximumEdit->settle(), ui_.minimumEdit->settle(), ui_.pointsEdit->settle()};
}

std::optional<QString> MainWindow::runSaveDialog() {
    std::optional<QString> chosen;
    if (saveDialogHook_) {
        chosen = saveDialogHook_();
    } else {
        QFileDialog dialog(this, QString(), saveDialogFolder_);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        // No default suffix on the dialog: it would also go onto names that
        // exist already ("/dev/full" would become "/dev/full.txt").
        dialog.setNameFilters(nameFiltersOf(saveDialogFilter_));
        if (!lastSaveFile_.isEmpty())
            dialog.selectFile(lastSaveFile_);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            const QString typed = dialog.selectedFiles().constFirst();
            chosen = savePathFor(typed, QFileInfo::exists(typed),
                                 defaultSuffixOf(dialog.selectedNameFilter()));
        }
    }
    if (chosen)
        lastSaveFile_ = *chosen;
    return chosen;
}

void MainWindow::writeMasterText(bool stretched) {
    const ExportSettings s = readExportSettings();
    SampleArray table;
    model_->sampleMasterFor(s.points, s.minimum, s.maximum, table);
    if (stretched) {
        std::string reached; // how far the stretch got; nobody shows it
        stretchToRange(s.minimum, s.maximum, table, reached);
    }
    writeTableText(table);
}

void MainWindow::writeSlotText() {
    const ExportSettings s = readExportSettings();
    SampleArray table;
    model_->sampleSlotFor(hoverSlot_, s.points, s.minimum, s.maximum, table);
    writeTableText(table);
}

void MainWindow::saveTable() {
    const std::optional<QString> file = runSaveDialog();
    if (!file)
        return;
    dropFocus();
    // Only an opened design asks for stretching, as the generator's --stretch.
    writeMasterText(design().stretch);
    writeToFile(*file);
}

void MainWindow::saveMasterTable() {
    saveTable();
}

// Pressing the button has already taken the focus, so no commit step; the
// only command that stretches the table to the minimum and maximum.
void MainWindow::copyTable() {
    writeMasterText(true);
    copyTextToClipboard();
}

void MainWindow::copyMasterTable() {
    dropFocus();
    writeMasterText(false);
    copyTextToClipboard();
}

void MainWindow::saveSlotTable() {
    const std::optional<QString> file = runSaveDialog();
    if (!file)
        return;
    dropFocus();
    writeSlotText();
    writeToFile(*file);
}

// No commit step: a number typed and not yet confirmed is taken as typed.
void MainWindow::copySlotTable() {
    writeSlotText();
    copyTextToClipboard();
}

} // namespace brevolin::ui
