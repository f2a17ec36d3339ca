// The six export commands, the save dialog and the clipboard.
#include "EditorFixture.h"
#include "UiTestSupport.h"

#include "Errors.h"
#include "ExportFormats.h"
#include "GeneratorExport.h"
#include "MainWindow.h"
#include "Random.h"
#include "Sampling.h"
#include "platform/BitmapView.h"
#include "platform/ComboBoxes.h"
#include "platform/NumberField.h"
#include "platform/SlotTabBar.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <span>

namespace brevolin::ui {
namespace {

// The tests set the clipboard to "untouched" before each command, so any other text read here
// means a copy took place.
QString clipboardText() {
    return QGuiApplication::clipboard()->text();
}

// Returns "<missing>" when the file cannot be opened, so a missing file fails the byte comparison
// with a readable value instead of reading as empty.
QByteArray fileContents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

using test::errorOf;

// The fixture state makes each export command reach a different table: the master mean of A and B,
// or slot C. Shared values are -20, 300 and 100, a sentinel on the clipboard, and a dialog hook
// that returns a path in a temporary folder.
class ExportTest : public test::EditorFixture {
  protected:
    // Seed 7 puts the program's generator on a seeded clock before the window is built, so sampled
    // tables repeat from run to run.
    ExportTest() : EditorFixture(7) {}
    void SetUp() override {
        EditorFixture::SetUp();
        // A and B mixed, D selected, the mouse last over C.
        form->toggleMix(1);
        // D is selected while the hover goes to C, and expectedText samples slot 2. A slot export
        // that followed the selection would therefore fail.
        controlsOf(*form).slotTabs->setCurrentIndex(3);
        // A synthetic move with no buttons over C's view is how the window learns the hovered
        // slot; the assertion stops the test if it did not.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(controlsOf(*form).slotCView, &move);
        ASSERT_EQ(form->hoverSlot(), 2);
        // These are the defaults of expectedText, so each expectation below samples with the same
        // range and point count.
        controlsOf(*form).minimumEdit->setText("-20");
        controlsOf(*form).maximumEdit->setText("300");
        controlsOf(*form).pointsEdit->setText("100");
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
        // The hook stands in for the modal file dialog and always answers with target(); tests
        // that cancel or aim elsewhere replace it.
        form->setSaveDialogHook([this] { return std::optional<QString>(target()); });
    }
    // The path lies inside the fixture's temporary folder, so every file a test writes is removed
    // with the fixture.
    QString target() const { return folder.filePath(QStringLiteral("table.txt")); }

    // What the writer gives for the master mean (optionally stretched) or one slot.
    TableText expectedText(bool master, bool stretched, int points = 100, int minimum = -20,
                           int maximum = 300) const {
        // rows is only an output of sampleMix here; the master path reads just the mixed table.
        std::array<SampleArray, kSlotCount> rows;
        SampleArray table;
        // A default Random, not programRandom(), so building the expectation draws nothing from
        // the window's seeded generator.
        Random rng;
        if (master) {
            // The mixed flags come from the window itself, so the expectation follows toggleMix
            // and the fixture's defaults.
            std::array<bool, kSlotCount> mixed{};
            for (int n = 0; n < kSlotCount; ++n)
                mixed[n] = form->mixed(n);
            sampleMix(points, minimum, maximum, form->slots(), mixed, rows, table, rng);
            // Only the Clip button's row sets stretched. stretchToRange rescales the mixed table
            // onto minimum..maximum, and its label output is discarded.
            if (stretched) {
                std::string label;
                stretchToRange(minimum, maximum, table, label);
            }
        } else {
            // The slot path sizes the table itself before sampleSlot; the master path leaves
            // sizing to sampleMix.
            table.setLength(points);
            // Slot 2 is C, the slot under the mouse in SetUp.
            sampleSlot(points, minimum, maximum, form->waveSlot(2), table, rng);
        }
        TableText memo;
        // The writer receives the window's current export row, so the expectation follows whatever
        // format the test chose.
        writeTableText(std::span<const long double>(table.values()), form->exportRow(), minimum,
                       maximum, memo);
        return memo;
    }

    // Its destructor deletes the folder and everything written to target().
    QTemporaryDir folder;
};

// One export command: name becomes the test-name suffix and handler is the window slot to call.
// toFile chooses file or clipboard, master chooses the mix or slot C, and stretched marks the one
// command whose table is rescaled to the range.
struct Command {
    const char *name;
    void (MainWindow::*handler)();
    bool toFile;
    bool master;
    bool stretched;
};

class ExportCommandTest : public ExportTest, public ::testing::WithParamInterface<Command> {};

// Each command must leave the window's table text equal to the writer's output. It must fill
// exactly one destination (file or clipboard) and leave the other alone, and it must repaint none
// of the views.
TEST_P(ExportCommandTest, WritesExactlyWhatTheWriterGivesForItsTable) {
    const Command &c = GetParam();
    markAllViews();
    (form.get()->*c.handler)();
    const TableText expected = expectedText(c.master, c.stretched);
    EXPECT_EQ(form->tableText().text(), expected.text());
    if (c.toFile) {
        // A file is compared with the writer's file bytes and the clipboard with its text. A file
        // command must also leave the clipboard sentinel in place.
        EXPECT_EQ(fileContents(target()).toStdString(), expected.fileBytes());
        EXPECT_EQ(clipboardText(), QStringLiteral("untouched"));
    } else {
        EXPECT_EQ(clipboardText().toStdString(), expected.text());
        EXPECT_FALSE(QFile::exists(target()));
    }
    // Five is the four slot previews plus the master view; any repaint erases a marker.
    EXPECT_TRUE(markedViews() == 5) << "an export redraws nothing";
}

// Text that is not a whole number gives the last valid value, and the field
// shows it again; a typed number stands as typed.
TEST_P(ExportCommandTest, TextThatIsNotANumberCountsAsTheLastValidValue) {
    // The first call settles the last valid values; the second runs after all three fields hold
    // text that is not a whole number.
    const Command &c = GetParam();
    (form.get()->*c.handler)(); // settles -20, 300 and 100
    // "x" has no digits, "25a" has trailing letters and "1e2" uses exponent notation; none of the
    // three counts as a whole number.
    controlsOf(*form).minimumEdit->setText("x");
    controlsOf(*form).maximumEdit->setText("25a");
    controlsOf(*form).pointsEdit->setText("1e2");
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    // Removing the file makes the comparison below prove that the second call wrote it again.
    QFile::remove(target());
    (form.get()->*c.handler)();
    // The defaults -20, 300 and 100 are exactly the values settled by the first call.
    const TableText expected = expectedText(c.master, c.stretched);
    EXPECT_EQ(form->tableText().text(), expected.text());
    if (c.toFile)
        EXPECT_EQ(fileContents(target()).toStdString(), expected.fileBytes());
    else
        EXPECT_EQ(clipboardText().toStdString(), expected.text());
    // Each field is rewritten with the value that was used in place of its text.
    EXPECT_EQ(controlsOf(*form).minimumEdit->text(), QStringLiteral("-20"));
    EXPECT_EQ(controlsOf(*form).maximumEdit->text(), QStringLiteral("300"));
    EXPECT_EQ(controlsOf(*form).pointsEdit->text(), QStringLiteral("100"));
}

// The name lambda turns each row's name into the test suffix, for example
// Commands/ExportCommandTest.WritesExactlyWhatTheWriterGivesForItsTable/SaveButton.
INSTANTIATE_TEST_SUITE_P(
    Commands, ExportCommandTest,
    ::testing::Values(Command{"SaveButton", &MainWindow::saveTable, true, true, false},
                      Command{"ClipButton", &MainWindow::copyTable, false, true, true},
                      Command{"SlotPopupSave", &MainWindow::saveSlotTable, true, false, false},
                      Command{"SlotPopupClip", &MainWindow::copySlotTable, false, false, false},
                      Command{"MasterPopupSave", &MainWindow::saveMasterTable, true, true, false},
                      Command{"MasterPopupClip", &MainWindow::copyMasterTable, false, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

// CSV puts every value on one comma-separated line, so the clipboard can be split and scanned for
// its extremes.
TEST_F(ExportTest, OnlyTheClipButtonReachesTheMinimumAndMaximumExactly) {
    controlsOf(*form).formatBox->setCurrentIndex(0); // CSV: one line of values
    form->applySelectedFormat();
    auto extremes = [] {
        const QStringList values = clipboardText().split(QLatin1Char(','));
        // Sentinels of 2^30 and -2^30 lie far outside any range these tests type, so the first
        // value replaces both.
        int lo = 1 << 30, hi = -(1 << 30);
        for (const QString &v : values) {
            lo = std::min(lo, v.toInt());
            hi = std::max(hi, v.toInt());
        }
        return std::pair{lo, hi};
    };
    form->copyTable();
    // The Clip button stretches the mean onto the range, so its extremes equal -20 and 300
    // exactly.
    EXPECT_EQ(extremes(), (std::pair{-20, 300}));
    form->copyMasterTable();
    const auto plain = extremes();
    // The master popup copies the unstretched mean, so at least one end falls short; the test
    // demands only one.
    EXPECT_TRUE(plain.first > -20 || plain.second < 300);
}

// A typed count stays unconfirmed while the field has focus. The slot clip uses it as typed, while
// the master popup's commit step first clamps it.
TEST_F(ExportTest, TheCommitStepConfirmsTypedValuesButTheSlotClipTakesThemAsTyped) {
    controlsOf(*form).formatBox->setCurrentIndex(0);
    form->applySelectedFormat();
    controlsOf(*form).minimumEdit->setText("0");
    controlsOf(*form).maximumEdit->setText("255");
    // Showing and activating the window lets setFocus actually move focus to the points field.
    form->show();
    QApplication::setActiveWindow(form.get());
    controlsOf(*form).pointsEdit->setFocus();
    controlsOf(*form).pointsEdit->setText("70000");

    form->copySlotTable();
    // Splitting on CRLF checks that CSV adds no line breaks, even for 70000 values.
    QStringList lines = clipboardText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 1) << "a CSV table is one line however long";
    EXPECT_EQ(lines[0].split(QLatin1Char(',')).size(), 70000);
    EXPECT_EQ(controlsOf(*form).pointsEdit->text(), QStringLiteral("70000")) << "still unconfirmed";

    form->copyMasterTable(); // the commit step brings 70000 back to 32768
    // The commit step rewrites the field with the clamped count, and the table that follows is
    // built from it.
    EXPECT_EQ(controlsOf(*form).pointsEdit->text(), QStringLiteral("32768"));
    lines = clipboardText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].split(QLatin1Char(',')).size(), 32768);
}

// Each bad count typed into the field must raise its own error message and leave the clipboard
// sentinel in place.
TEST_F(ExportTest, BadPointCountsOnTheSlotClipRaiseTheirErrorAndCopyNothing) {
    const struct {
        const char *typed;
        const char *error;
    } rows[] = {{"0", "Floating point division by zero"}, {"-3", "Range check error"}};
    // errorOf returns the message of the error that the call raises.
    for (const auto &r : rows) {
        controlsOf(*form).pointsEdit->setText(r.typed);
        EXPECT_EQ(errorOf([&] { form->copySlotTable(); }), r.error) << r.typed;
        EXPECT_EQ(clipboardText(), QStringLiteral("untouched"));
    }
}

// A single point on the Clip button raises an invalid floating point operation before anything
// reaches the clipboard.
TEST_F(ExportTest, OnePointOnTheClipButtonIsAnInvalidOperationAndTheClipboardStays) {
    controlsOf(*form).pointsEdit->setText("1");
    EXPECT_EQ(errorOf([&] { form->copyTable(); }), "Invalid floating point operation");
    EXPECT_EQ(clipboardText(), QStringLiteral("untouched"));
}

// The Clip button runs first so that the table text and slot C's table have values to compare.
// Then each save command meets a dialog that returns nothing.
TEST_F(ExportTest, CancellingTheDialogChangesNothing) {
    form->copyTable();
    const std::string textBefore = form->tableText().text();
    const SampleArray slotBefore = form->slotTables(2);
    form->setSaveDialogHook([] { return std::nullopt; });
    form->saveSlotTable();
    form->saveTable();
    form->saveMasterTable();
    EXPECT_EQ(form->tableText().text(), textBefore);
    // Slot C's sampled table is also unchanged, so a cancelled slot save does not leave a new
    // table behind.
    EXPECT_EQ(form->slotTables(2).values(), slotBefore.values());
    EXPECT_FALSE(QFile::exists(target()));
    // lastSaveFile stays empty, so a later dialog has no file to offer again.
    EXPECT_TRUE(form->lastSaveFile().isEmpty());
}

TEST_F(ExportTest, SavingReplacesAnExistingFileWithoutAQuestion) {
    {
        QFile f(target());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The old contents are longer than nothing, so a leftover tail would break the exact
        // comparison if the file were written over without truncation.
        f.write("old contents that are longer than nothing\n");
    }
    form->saveTable();
    EXPECT_EQ(fileContents(target()).toStdString(), expectedText(true, false).fileBytes());
    // A successful save records its path, which later dialogs offer again.
    EXPECT_EQ(form->lastSaveFile(), target());
}

TEST_F(ExportTest, ARefusedSaveReportsFileAccessDeniedAndKeepsTheOldFile) {
    // sysfs refuses new files and writes to this one even to root.
    const QString refused = QStringLiteral("/sys/kernel/notes");
    // The test is skipped where sysfs or this file is absent.
    if (!QFile::exists(refused))
        GTEST_SKIP() << "no sysfs here";
    const QByteArray before = fileContents(refused);
    form->setSaveDialogHook([&] { return std::optional<QString>(refused); });
    EXPECT_EQ(errorOf([&] { form->saveTable(); }), "File access denied");
    EXPECT_EQ(fileContents(refused), before);
    // The table text already equals the writer's output, so the text is built before the write is
    // refused.
    EXPECT_EQ(form->tableText().text(), expectedText(true, false).text())
        << "the table's text stays as it was";
}

// A click on the real button must deliver the failure to the error report, ending with a period,
// and leave no new file under /sys.
TEST_F(ExportTest, TheSaveButtonReportsAFailureThroughTheErrorReport) {
    const QString refused = QStringLiteral("/sys/brevolin-new-file.txt");
    form->setSaveDialogHook([&] { return std::optional<QString>(refused); });
    form->show();
    const auto reports = test::capturedReports(
        [&] { QTest::mouseClick(controlsOf(*form).saveButton, Qt::LeftButton); });
    EXPECT_EQ(reports, (std::vector<QString>{"File access denied."}));
    EXPECT_FALSE(QFile::exists(refused));
}

// nameFiltersOf turns pairs of "label|pattern" into "label (pattern)". A filter with three '|'
// therefore gives 3 / 2 + 1 = 2 names.
TEST(SaveDialogFilters, EveryFormatFilterMapsToNameFilters) {
    EXPECT_EQ(nameFiltersOf("6502 *.asm |*.asm|Text *.txt |*.txt"),
              (QStringList{"6502 *.asm (*.asm)", "Text *.txt (*.txt)"}));
    EXPECT_EQ(nameFiltersOf("Text *.csv |*.csv"), (QStringList{"Text *.csv (*.csv)"}));
    // Every row of the format table must map to as many names as its pairs and leave no name
    // without its closing parenthesis.
    for (const FormatRow &row : formatTable) {
        const QString filter = QString::fromUtf8(row.filter.data(), qsizetype(row.filter.size()));
        const QStringList names = nameFiltersOf(filter);
        EXPECT_EQ(names.size(), filter.count(QLatin1Char('|')) / 2 + 1) << filter.toStdString();
        for (const QString &n : names)
            EXPECT_TRUE(n.endsWith(QLatin1Char(')'))) << n.toStdString();
    }
    // The default suffix comes from the "*.ext" pattern. "(*)" and an empty filter fall back to
    // "txt".
    EXPECT_EQ(defaultSuffixOf("6502 *.asm (*.asm)"), "asm");
    EXPECT_EQ(defaultSuffixOf("Perl *.pl (*.pl)"), "pl");
    EXPECT_EQ(defaultSuffixOf("All (*)"), "txt");
    EXPECT_EQ(defaultSuffixOf(""), "txt");
}

// Only a new name without a suffix gets the file type's suffix.
TEST(SaveDialogFilters, ATypedNameIsUsedAsTypedUnlessItIsNewAndHasNoSuffix) {
    // Each row holds the typed path, whether it exists, the chosen type's suffix and the path to
    // use. Rows cover an existing name, a device, a name that already has a suffix, a trailing
    // dot, a dot only in the folder name, a hidden file, a folder path and a relative name.
    const struct {
        const char *typed;
        bool exists;
        const char *suffix, *expected;
    } rows[] = {{"/tmp/x/wave", false, "pl", "/tmp/x/wave.pl"},
                {"/tmp/x/wave", true, "pl", "/tmp/x/wave"},
                {"/dev/full", true, "txt", "/dev/full"},
                {"/tmp/x/wave.asm", false, "pl", "/tmp/x/wave.asm"},
                {"/tmp/x/wave.", false, "txt", "/tmp/x/wave."},
                {"/tmp/x.d/wave", false, "txt", "/tmp/x.d/wave.txt"},
                {"/tmp/x/.hidden", false, "txt", "/tmp/x/.hidden"},
                {"/tmp/x/", false, "txt", "/tmp/x/"},
                {"wave", false, "inc", "wave.inc"}};
    // The typed text and whether it is new are printed with each failure.
    for (const auto &r : rows)
        EXPECT_EQ(savePathFor(r.typed, r.exists, r.suffix), QString::fromLatin1(r.expected))
            << r.typed << (r.exists ? " (exists)" : " (new)");
}

// A device typed in the dialog is written to as typed, not as "full.txt".
TEST_F(ExportTest, TheRealDialogWritesToAnExistingNameAsTyped) {
    // An existing file without a suffix stands in for a device name such as /dev/full.
    const QString existing = folder.filePath(QStringLiteral("notes"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\n");
    }
    // An empty hook makes saveTable open the real QFileDialog.
    form->setSaveDialogHook({});
    // A zero-delay timer runs once the dialog's modal loop is running, so it can find the dialog
    // as the active modal widget and answer it.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(existing);
        static_cast<QDialog *>(dialog)->accept();
    });
    form->saveTable();
    EXPECT_EQ(form->lastSaveFile(), existing);
    EXPECT_EQ(fileContents(existing).toStdString(), expectedText(true, false).fileBytes());
    // No suffix was added: neither the format's ".asm" nor the ".txt" fallback.
    EXPECT_FALSE(QFile::exists(existing + QStringLiteral(".asm")));
    EXPECT_FALSE(QFile::exists(existing + QStringLiteral(".txt")));
}

// The real dialog must list the chosen format's filters and start in the current folder. It must
// not ask before overwriting, must add the chosen type's suffix to a new bare name, and must offer
// the last saved file again.
TEST_F(ExportTest, TheRealDialogOffersTheFormatsTypesTheStartFolderAndTheLastFile) {
    form->setSaveDialogHook({});
    // Index 8 is the format whose filters begin with Perl, so the dialog's first filter names it.
    controlsOf(*form).formatBox->setCurrentIndex(8); // Perl
    form->applySelectedFormat();
    QStringList filters;
    QString folderShown;
    bool confirmsOverwrite = true;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        folderShown = dialog->directory().absolutePath();
        confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        dialog->reject();
    });
    form->saveTable();
    EXPECT_EQ(filters, (QStringList{"Perl *.pl (*.pl)", "Text *.txt (*.txt)"}));
    EXPECT_EQ(folderShown, QDir::current().absolutePath());
    // DontConfirmOverwrite is set, which matches the save that replaced a file without a question.
    EXPECT_FALSE(confirmsOverwrite);
    EXPECT_TRUE(form->lastSaveFile().isEmpty()) << "cancelled";

    // A new name without a suffix gets the chosen type's; after a save the
    // dialog offers that file again.
    const QString chosen = folder.filePath(QStringLiteral("wave.pl"));
    // Only "wave" is typed. It does not exist, so the Perl type's suffix makes it wave.pl.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(folder.filePath(QStringLiteral("wave")));
        static_cast<QDialog *>(dialog)->accept();
    });
    form->saveTable();
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("wave"))));
    EXPECT_EQ(form->lastSaveFile(), chosen);
    QStringList offered;
    // The third dialog is read for its preselected file and then rejected.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        offered = dialog->selectedFiles();
        dialog->reject();
    });
    form->saveTable();
    EXPECT_EQ(offered, QStringList{chosen});
}

} // namespace
} // namespace brevolin::ui
