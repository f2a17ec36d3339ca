// Designs in the editor: opening and saving .brevolin files, the noise seed
// they carry (checked against the real generator), undo and redo, the file
// name in the status bar and the question at closing.
#include "EditorFixture.h"
#include "UiTestSupport.h"

#include "DesignDocument.h"
#include "DesignFile.h"
#include "ExportFormats.h"
#include "FormulaField.h"
#include "GeneratorCommand.h"
#include "MainWindow.h"
#include "PatternCatalogue.h"
#include "platform/Application.h"
#include "platform/BitmapView.h"
#include "platform/CheckBox.h"
#include "platform/ComboBoxes.h"
#include "platform/Label.h"
#include "platform/NumberField.h"
#include "platform/ScrollBar.h"
#include "platform/SlotTabBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brevolin::ui {
namespace {

// A file that cannot be opened yields "<missing>" instead of an empty array, so a comparison with
// an empty table still fails and shows why.
QByteArray fileContents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // An ASSERT in this void helper returns only from the helper; the calling test goes on.
    // Truncate lets shorter contents replace a longer old file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs the built generator in a shell; false (with a failure) if it fails.
bool runGenerator(const std::string &args) {
    // BREVOLIN_CLI_PATH gives the built generator. Its stderr goes to one fixed file under /tmp,
    // and each run overwrites it.
    const std::string command =
        std::string(BREVOLIN_CLI_PATH) + " " + args + " 2>/tmp/design_test_err.txt";
    // std::system returns 0 only when the shell reports success.
    if (std::system(command.c_str()) == 0)
        return true;
    ADD_FAILURE() << "failed: " << command;
    return false;
}

// Picks an item as the user does (setting the index alone reports nothing).
void choose(QComboBox *box, int index) {
    box->setCurrentIndex(index);
    // The index is set first so that handlers of activated find the new item current.
    Q_EMIT box->activated(index);
}

std::string quoted(const QString &path) {
    // shellQuote keeps a temporary path whole as one argument when it has spaces or shell
    // characters.
    return shellQuote(path.toStdString());
}

// What differs between two images, empty when nothing does.
std::string compareImages(const QImage &got, const QImage &want) {
    // A size mismatch returns at once, before any pixel is read. Otherwise every pixel is
    // compared, and an empty result compares equal to "" in the tests, so a failure prints the
    // count of differing pixels.
    if (got.size() != want.size())
        return "size differs";
    int count = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            count += got.pixel(x, y) != want.pixel(x, y);
    return count == 0 ? std::string() : std::to_string(count) + " pixels differ";
}

// A design with two mixed slots, noisy or not.
Design sampleDesign(bool noisy, int format, std::uint64_t seed) {
    // Slot A is Complete Sinus with 2 phases; slot C is Rising Waves, shifted by 45 and inverted,
    // with noise 60 when noisy. A and C are mixed, C is selected, and the seed is always set.
    Design d;
    d.slots[0].pattern = findPattern("Complete Sinus");
    d.slots[0].phases = 2;
    d.slots[2].pattern = findPattern("Rising Waves");
    d.slots[2].phaseShift = 45;
    d.slots[2].invert = true;
    if (noisy) {
        d.slots[2].noiseOn = true;
        d.slots[2].noiseAmount = 60;
    }
    d.mixed = {true, false, true, false};
    d.selectedSlot = 2;
    d.points = 100;
    d.minimum = -40;
    d.maximum = 200;
    d.format = format;
    d.seed = seed;
    return d;
}

// True when two designs differ in something the user edits: the selected
// slot and the noise seed are no edits.
bool differsInEdits(const Design &a, const Design &b) {
    // Only the selected slot and the seed are copied over from b, so any other difference still
    // counts.
    Design left = a;
    left.selectedSlot = b.selectedSlot;
    left.seed = b.seed;
    return left != b;
}

// Passes 31 to EditorFixture. Each test gets a fresh temporary folder for its files.
class DesignTest : public test::EditorFixture {
  protected:
    DesignTest() : EditorFixture(31) {}
    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        // Error reports go into reports, so tests can count them and read their text.
        setErrorReportHook([this](const QString &text) { reports.push_back(text); });
    }
    void TearDown() override {
        // The hook is cleared before the fixture tears down, so that no later report reaches this
        // test's vector.
        setErrorReportHook({});
        EditorFixture::TearDown();
    }
    QString path(const QString &name) const { return folder.filePath(name); }
    // The stack's index is the number of steps that undo can take back; count minus index is the
    // number that redo can bring back.
    std::size_t undoSteps() const { return std::size_t(form->model().undoStack()->index()); }
    std::size_t redoSteps() const {
        const QUndoStack *stack = form->model().undoStack();
        return std::size_t(stack->count() - stack->index());
    }
    QString writeDesign(const QString &name, const Design &d) {
        const QString p = path(name);
        writeFile(p, QByteArray::fromStdString(designToJson(d)));
        return p;
    }
    // The master table as the editor's Save writes it.
    QByteArray savedTable(MainWindow &window, const QString &name) {
        const QString target = path(name);
        window.setSaveDialogHook([target] { return std::optional<QString>(target); });
        QTest::mouseClick(controlsOf(window).saveButton, Qt::LeftButton);
        return fileContents(target);
    }
    // Focus and key tests need the window shown and active; the ASSERT stops this helper alone if
    // the window never becomes active.
    void showActive() {
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    QTemporaryDir folder;
    std::vector<QString> reports;
};

// --- the noise seed: the editor and the generator make the same table -----

struct SameTableCase {
    const char *name;
    bool noisy;
    // An index into the editor's format box, as used by choose and design.format.
    int format; // an editor format index
    bool stretch = false;
};

class SameTableTest : public DesignTest, public ::testing::WithParamInterface<SameTableCase> {};

// Opens a design file, runs the generator on the same file, and requires that the editor's Save
// writes the generator's bytes and that the master view matches the generator's PNG. The PNG is
// converted to RGB32 so that only pixel values, not the image format, are compared.
TEST_P(SameTableTest, OpenedDesignSavesTheGeneratorsBytesAndShowsItsPng) {
    const SameTableCase &c = GetParam();
    Design design = sampleDesign(c.noisy, c.format, 987654321);
    design.stretch = c.stretch;
    const QString file = writeDesign(QStringLiteral("in.brevolin"), design);
    ASSERT_TRUE(form->openDesignFile(file));
    EXPECT_TRUE(reports.empty());

    const QString png = path(QStringLiteral("view.png"));
    const QString table = path(QStringLiteral("cli.txt"));
    ASSERT_TRUE(runGenerator("--design " + quoted(file) + " -o " + quoted(table) + " --png " +
                             quoted(png)));
    const QByteArray generated = fileContents(table);
    EXPECT_EQ(savedTable(*form, QStringLiteral("editor.txt")), generated);
    const QImage view(png);
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(compareImages(controlsOf(*form).masterView->picture(),
                            view.convertToFormat(QImage::Format_RGB32)),
              "");

    // The copied generator command rebuilds the same bytes as well.
    form->copyGeneratorCommand();
    const std::string command = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(command.find("--seed") != std::string::npos, c.noisy) << command;
    const std::string prefix = "brevolin-cli ";
    ASSERT_EQ(command.rfind(prefix, 0), 0u) << command;
    const QString fromCommand = path(QStringLiteral("command.txt"));
    ASSERT_TRUE(runGenerator(command.substr(prefix.size()) + " -o " + quoted(fromCommand)));
    EXPECT_EQ(fileContents(fromCommand), generated);
}

// Format indices 0, 1, 5 and 9 are covered, noisy and plain, with stretch set in one case.
INSTANTIATE_TEST_SUITE_P(Designs, SameTableTest,
                         ::testing::Values(SameTableCase{"Plain6502", false, 1},
                                           SameTableCase{"NoisyCsv", true, 0},
                                           SameTableCase{"Noisy6502", true, 1},
                                           SameTableCase{"NoisyC", true, 5},
                                           SameTableCase{"NoisyStretchedPascal", true, 9, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A session that never opened a file shows fresh noise; what Save writes
// and the generator command hold the seed of the noise on the screen.
TEST_F(DesignTest, FreshNoiseOnScreenIsWhatTheSavedDesignRebuilds) {
    // A fresh session with noise switched on: the design has noise but holds no seed.
    controlsOf(*form).noiseCheck->setChecked(true);
    controlsOf(*form).noiseBar->setValue(120);
    ASSERT_TRUE(designHasNoise(form->design()));
    EXPECT_FALSE(form->design().seed);

    // Each regeneration draws new noise while the design holds no seed.
    const QImage before = controlsOf(*form).masterView->picture();
    const std::uint64_t seedBefore = form->shownNoiseSeed();
    // With no seed in the design, each resample draws a new seed, and the picture changes with it.
    form->model().resample();
    EXPECT_NE(form->shownNoiseSeed(), seedBefore);
    EXPECT_NE(controlsOf(*form).masterView->picture(), before);

    const QImage shown = controlsOf(*form).masterView->picture();
    // Saving a table must not draw again: the picture after the save is the one before it.
    const QByteArray editorTable = savedTable(*form, QStringLiteral("editor.asm"));
    EXPECT_EQ(controlsOf(*form).masterView->picture(), shown)
        << "saving a table keeps the noise shown";
    const QString file = path(QStringLiteral("fresh.brevolin"));
    // Saving the design writes the seed of the noise on screen, so that the file rebuilds what the
    // user saw.
    form->setDesignSaveDialogHook([file] { return std::optional<QString>(file); });
    ASSERT_TRUE(form->saveDesign());
    const Design saved = readDesignFile(file.toStdString());
    EXPECT_EQ(saved.seed, form->shownNoiseSeed());

    const QString png = path(QStringLiteral("view.png"));
    const QString table = path(QStringLiteral("cli.asm"));
    // The generator, run on the saved design, must give the table that the editor saved and the
    // picture that it showed.
    ASSERT_TRUE(runGenerator("--design " + quoted(file) + " -o " + quoted(table) + " --png " +
                             quoted(png)));
    EXPECT_EQ(fileContents(table), editorTable);
    EXPECT_EQ(compareImages(shown, QImage(png).convertToFormat(QImage::Format_RGB32)), "");

    // Saved, the design keeps its noise through further redraws.
    form->model().resample();
    EXPECT_EQ(controlsOf(*form).masterView->picture(), shown);
}

// Saved, closed, opened again in a new window: the same design and table.
TEST_F(DesignTest, SavedDesignReopensInANewWindowAsTheSameDesignAndTable) {
    // Edits across the design: a confirmed minimum, noise and a mix on slot B, and format 6. The
    // noise is what makes the saved design carry a seed.
    controlsOf(*form).minimumEdit->setText(QStringLiteral("-7"));
    controlsOf(*form).minimumEdit->confirm();
    controlsOf(*form).slotTabs->setCurrentIndex(1);
    controlsOf(*form).noiseCheck->setChecked(true);
    controlsOf(*form).noiseBar->setValue(80);
    form->toggleMix(1);
    choose(controlsOf(*form).formatBox, 6);
    const QString file = path(QStringLiteral("again.brevolin"));
    form->setDesignSaveDialogHook([file] { return std::optional<QString>(file); });
    ASSERT_TRUE(form->saveDesign());
    const Design saved = form->design();
    ASSERT_TRUE(saved.seed);
    const QByteArray table = savedTable(*form, QStringLiteral("first.js"));
    const QImage view = controlsOf(*form).masterView->picture();
    // The design was just saved and saving a table changes no edit, so close is expected to
    // succeed without a question. The first window is then destroyed before the second is built.
    EXPECT_TRUE(form->close());
    form.reset();

    auto second = std::make_unique<MainWindow>();
    ASSERT_TRUE(second->openDesignFile(file));
    // The opened design equals the saved one, seed and selected slot included, so the picture and
    // the table bytes must match as well.
    EXPECT_EQ(second->design(), saved);
    EXPECT_EQ(controlsOf(*second).masterView->picture(), view);
    EXPECT_EQ(savedTable(*second, QStringLiteral("second.js")), table);
    EXPECT_EQ(controlsOf(*second).minimumEdit->value(), -7);
    EXPECT_EQ(controlsOf(*second).formatBox->currentIndex(), 6);
    EXPECT_EQ(second->selectedSlot(), 1);
    EXPECT_TRUE(reports.empty());
}

// The editor draws the whole table but carries the generator's layout
// through opening, undo, saving and the copied command.
TEST_F(DesignTest, OpenedLayoutStaysInTheSavedDesignAndTheCopiedCommand) {
    Design laidOut;
    laidOut.minimum = -128;
    laidOut.maximum = 127;
    // The three layout values reappear below as the generator options --keep 0:65, --wrap 64 and
    // --symmetric.
    laidOut.layout = {KeepSlice{0, 65}, 64, true};
    const QString file = path(QStringLiteral("laid.brevolin"));
    writeFile(file, QByteArray::fromStdString(designToJson(laidOut)));
    ASSERT_TRUE(form->openDesignFile(file));
    EXPECT_EQ(form->design().layout, laidOut.layout);
    controlsOf(*form).maximumEdit->setText(QStringLiteral("100"));
    controlsOf(*form).maximumEdit->confirm();
    // An edit and its undo must carry the opened layout along untouched, although the editor draws
    // the whole table.
    form->undo();
    EXPECT_EQ(form->design().layout, laidOut.layout);
    const QString again = path(QStringLiteral("again.brevolin"));
    form->setDesignSaveDialogHook([again] { return std::optional<QString>(again); });
    ASSERT_TRUE(form->saveDesignAs());
    EXPECT_EQ(readDesignFile(again.toStdString()).layout, laidOut.layout);
    form->copyGeneratorCommand();
    const std::string command = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_NE(command.find(" --symmetric --wrap 64 --keep 0:65"), std::string::npos) << command;
    EXPECT_TRUE(reports.empty());
}

// The editor shows no comment but keeps it: an opened design saved again,
// edited or not, holds the comment it had.
TEST_F(DesignTest, ACommentSurvivesOpeningEditingAndSaving) {
    Design design = sampleDesign(false, 2, 1);
    design.comment = "for the title screen";
    const QString file = writeDesign(QStringLiteral("noted.brevolin"), design);
    ASSERT_TRUE(form->openDesignFile(file));
    controlsOf(*form).pointsEdit->setText(QStringLiteral("48"));
    controlsOf(*form).pointsEdit->confirm();
    // No dialog hook is set: after an open, Save writes back to the opened file without asking.
    ASSERT_TRUE(form->saveDesign()); // to the file it came from
    // encodeName gives the path in the local file system encoding.
    const Design saved = readDesignFile(QFile::encodeName(file).toStdString());
    EXPECT_EQ(saved.comment, "for the title screen");
    EXPECT_EQ(saved.points, 48);
    EXPECT_TRUE(reports.empty());
}

// --- files that cannot be read ------------------------------------------

struct BadFileCase {
    const char *name;
    // make builds the file to open inside the test's folder and returns its path; field is text
    // that the report must contain.
    std::function<QString(const QString &folder)> make; // returns the path to open
    const char *field;                                  // what the message must name
};

class BadFileTest : public DesignTest, public ::testing::WithParamInterface<BadFileCase> {};

QString put(const QString &folder, const char *text) {
    // Every case writes the same name, which does not clash because each test has its own
    // temporary folder.
    const QString p = folder + QStringLiteral("/bad.brevolin");
    writeFile(p, QByteArray(text));
    return p;
}

TEST_P(BadFileTest, IsRefusedByNameAndChangesNothing) {
    const BadFileCase &c = GetParam();
    const QString file = c.make(folder.path());
    // Edits made before the failed open, so the test can see that the window keeps an edited
    // untitled design rather than resetting.
    controlsOf(*form).slotTabs->setCurrentIndex(2);
    controlsOf(*form).pointsEdit->setText(QStringLiteral("77"));
    controlsOf(*form).pointsEdit->confirm();
    const Design before = form->design();
    const QImage view = controlsOf(*form).masterView->picture();
    const std::size_t steps = undoSteps();

    // A refused open returns false, reports once with the path and the field text, and leaves the
    // design, the picture, the undo steps and the file name as they were.
    EXPECT_FALSE(form->openDesignFile(file));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].contains(file)) << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains(QString::fromUtf8(c.field))) << reports[0].toStdString();
    EXPECT_EQ(form->design(), before);
    EXPECT_EQ(controlsOf(*form).masterView->picture(), view);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FALSE(form->document().hasFile());
    ASSERT_NE(form->designNameLabel(), nullptr);
    EXPECT_EQ(form->designNameLabel()->text(), QStringLiteral("Design: (unsaved) *"))
        << "still the edited untitled design";
}

// The cases cover text that is not JSON, cut-short JSON, a version number of 99, points of 0 and
// of 40000, a format the editor does not list, a missing file, a named pipe and a file whose read
// fails. The 40000 case fixes the report's full wording, with the editor's range 1..32768.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Values(
        BadFileCase{"NotJson", [](const QString &f) { return put(f, "points = 5\n"); }, "not JSON"},
        BadFileCase{
            "CutShort",
            [](const QString &f) { return put(f, "{\"brevolin-design\": 1, \"points\": 6"); },
            "not JSON"},
        BadFileCase{"NewerVersion",
                    [](const QString &f) { return put(f, "{\"brevolin-design\": 99}"); },
                    "version"},
        BadFileCase{
            "OutOfRange",
            [](const QString &f) { return put(f, "{\"brevolin-design\": 1, \"points\": 0}"); },
            "\"points\""},
        BadFileCase{
            "BeyondTheEditorsPoints",
            [](const QString &f) { return put(f, "{\"brevolin-design\": 1, \"points\": 40000}"); },
            "\"points\": 40000 is out of the editor's range 1..32768"},
        BadFileCase{"GeneratorOnlyFormat",
                    [](const QString &f) {
                        return put(f, "{\"brevolin-design\": 1, \"format\": \"rust\"}");
                    },
                    "\"format\""},
        BadFileCase{"Missing",
                    [](const QString &f) { return f + QStringLiteral("/none.brevolin"); }, "none"},
        BadFileCase{"Fifo",
                    [](const QString &f) {
                        // An ASSERT cannot return from a lambda that returns a QString, so the
                        // mkfifo result is checked with EXPECT. A plain open of a FIFO for reading
                        // waits for a writer, so the case passes only if the editor refuses the
                        // pipe and names it.
                        const QString p = f + QStringLiteral("/pipe.brevolin");
                        EXPECT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
                        return p;
                    },
                    "pipe.brevolin"},
        // A read error (a failing disk's EIO) is a box naming the file, not a crash.
        BadFileCase{"ReadError", [](const QString &) { return QStringLiteral("/proc/self/mem"); },
                    "Input/output error"}),
    [](const auto &info) { return std::string(info.param.name); });

// --- undo and redo --------------------------------------------------------

// Every kind of edit, one after another, through the controls.
TEST_F(DesignTest, UndoAndRedoWalkBackAndForthThroughEveryKindOfEdit) {
    // seen starts with the initial design and gains the design after each edit, so seen[k] is the
    // state after k edits.
    std::vector<Design> seen{form->design()};
    const std::vector<std::function<void()>> edits = {
        [&] { choose(controlsOf(*form).patternBox, 7); },
        [&] { controlsOf(*form).phasesBar->setValue(3); },
        [&] { controlsOf(*form).shiftBar->setValue(90); },
        [&] { controlsOf(*form).startBar->setValue(40); },
        [&] { controlsOf(*form).endBar->setValue(60); },
        [&] { QTest::mouseClick(controlsOf(*form).invertCheck, Qt::LeftButton); },
        [&] { QTest::mouseClick(controlsOf(*form).noiseCheck, Qt::LeftButton); },
        [&] { controlsOf(*form).noiseBar->setValue(150); },
        [&] { form->toggleMix(3); },
        [&] { QTest::mouseClick(controlsOf(*form).shuffleButton, Qt::LeftButton); },
        [&] {
            controlsOf(*form).pointsEdit->setText(QStringLiteral("300"));
            controlsOf(*form).pointsEdit->confirm();
        },
        [&] {
            controlsOf(*form).minimumEdit->setText(QStringLiteral("-100"));
            controlsOf(*form).minimumEdit->confirm();
        },
        [&] {
            controlsOf(*form).maximumEdit->setText(QStringLiteral("1000"));
            controlsOf(*form).maximumEdit->confirm();
        },
        [&] { choose(controlsOf(*form).formatBox, 4); },
    };
    for (std::size_t k = 0; k < edits.size(); ++k) {
        // Choosing another tab alone is no step.
        controlsOf(*form).slotTabs->setCurrentIndex(int(k % kSlotCount));
        edits[k]();
        ASSERT_TRUE(differsInEdits(form->design(), seen.back()))
            << "edit " << k << " changed nothing";
        seen.push_back(form->design());
    }
    ASSERT_EQ(undoSteps(), edits.size());

    // The loop starts with k equal to seen.size() - 1, tests k > 0 and then decrements, so the
    // first undo is compared with the next-to-last state. With 14 edits, seen has 15 entries and k
    // runs from 13 down to 0.
    for (std::size_t k = seen.size() - 1; k-- > 0;) {
        form->undo();
        EXPECT_FALSE(differsInEdits(form->design(), seen[k])) << "after undoing to " << k;
        // After each undo, the pattern box shows the pattern of whatever slot is now selected.
        EXPECT_EQ(controlsOf(*form).patternBox->currentIndex(),
                  form->waveSlot(form->selectedSlot()).pattern);
    }
    // An undo with no step left must leave the design as it was.
    form->undo(); // nothing left
    EXPECT_FALSE(differsInEdits(form->design(), seen[0]));
    EXPECT_EQ(controlsOf(*form).minimumEdit->value(), seen[0].minimum);
    for (std::size_t k = 1; k < seen.size(); ++k) {
        form->redo();
        EXPECT_FALSE(differsInEdits(form->design(), seen[k])) << "after redoing to " << k;
    }
    EXPECT_EQ(controlsOf(*form).formatBox->currentIndex(), 4);
    EXPECT_EQ(controlsOf(*form).maximumEdit->value(), 1000);

    // A new edit after an undo drops what could have been redone.
    form->undo();
    controlsOf(*form).startBar->setValue(5);
    form->redo();
    EXPECT_EQ(form->waveSlot(form->selectedSlot()).startPercent, 5);
    EXPECT_EQ(redoSteps(), 0u);
}

TEST_F(DesignTest, HoldsMoreThanAHundredStepsAndASlideRunIsOne) {
    const Design start = form->design();
    // Each setValue without a held thumb is its own step, so 150 calls give 150 steps, more than a
    // limit of a hundred would allow.
    for (int k = 1; k <= 150; ++k)
        controlsOf(*form).shiftBar->setValue(k);
    EXPECT_EQ(undoSteps(), 150u);

    const Design beforeSlide = form->design();
    // Forty slide ticks between start and stop make one step, bringing the count to 151.
    form->toggleSlide();
    for (int tick = 0; tick < 40; ++tick)
        form->slideStep();
    form->toggleSlide();
    const Design afterSlide = form->design();
    ASSERT_NE(afterSlide.slots[0].phaseShift, beforeSlide.slots[0].phaseShift);
    EXPECT_EQ(undoSteps(), 151u);

    form->undo();
    // Undoing the slide gives back shift 150, and the scroll bar follows it.
    EXPECT_EQ(form->waveSlot(0).phaseShift, 150);
    EXPECT_EQ(controlsOf(*form).shiftBar->value(), 150);
    form->redo();
    EXPECT_EQ(form->waveSlot(0).phaseShift, afterSlide.slots[0].phaseShift);
    for (int k = 0; k < 151; ++k)
        form->undo();
    EXPECT_FALSE(differsInEdits(form->design(), start));

    // Shuffle is a step of its own, and undo runs while a slide goes on:
    // the slide stops and its steps so far go back.
    form->shuffle();
    const Design shuffled = form->design();
    form->toggleSlide();
    form->slideStep();
    form->slideStep();
    form->undo();
    EXPECT_FALSE(controlsOf(*form).slideTimer->isActive());
    EXPECT_FALSE(differsInEdits(form->design(), shuffled));
    form->undo();
    EXPECT_FALSE(differsInEdits(form->design(), start));
}

TEST_F(DesignTest, KeysUndoAndRedoExceptInASpinEditsText) {
    showActive();
    const int start = form->waveSlot(0).phaseShift;
    // The start must differ from 30, so that the second undo is seen to change the shift.
    ASSERT_NE(start, 30);
    controlsOf(*form).shiftBar->setValue(30);
    controlsOf(*form).shiftBar->setValue(60);
    controlsOf(*form).shiftBar->setFocus();
    QWidget *bar = controlsOf(*form).shiftBar;
    QTest::keyClick(bar, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->waveSlot(0).phaseShift, 30);
    QTest::keyClick(bar, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->waveSlot(0).phaseShift, start);
    QTest::keyClick(bar, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(form->waveSlot(0).phaseShift, 30);
    // Ctrl+Shift+Z redoes just as Ctrl+Y does.
    QTest::keyClick(bar, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form->waveSlot(0).phaseShift, 60);
    EXPECT_EQ(controlsOf(*form).shiftBar->value(), 60);
    // A step to redo is waiting while the boxes below are typed in.
    QTest::keyClick(bar, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(form->waveSlot(0).phaseShift, 30);
    ASSERT_EQ(redoSteps(), 1u);

    // Typing in a spin edit: the keys undo and redo the text, not the design.
    controlsOf(*form).minimumEdit->setFocus();
    ASSERT_TRUE(controlsOf(*form).minimumEdit->hasFocus());
    // The NumberField's typing happens in a QLineEdit child, which receives the keys.
    QLineEdit *field = controlsOf(*form).minimumEdit->findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    // Selecting all makes the typed "12" replace the old text.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("12"));
    ASSERT_EQ(controlsOf(*form).minimumEdit->text(), QStringLiteral("12"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(controlsOf(*form).minimumEdit->text(), QStringLiteral("12"));
    EXPECT_EQ(form->waveSlot(0).phaseShift, 30);
    QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(controlsOf(*form).minimumEdit->text(), QStringLiteral("12"));
    EXPECT_EQ(form->waveSlot(0).phaseShift, 30);
    // Ctrl+Shift+Z in the field must not redo the design's waiting phase-shift step.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form->waveSlot(0).phaseShift, 30);

    // Leaving the box confirms the number: an edit of its own, which the
    // keys undo once the focus is elsewhere.
    const std::int32_t minimum = form->design().minimum;
    // Moving the focus to the bar confirms the typed 12 as a new step, which drops the waiting
    // phase-shift redo; after its undo, the single redo step is the minimum.
    bar->setFocus();
    ASSERT_EQ(form->design().minimum, 12);
    QTest::keyClick(bar, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(form->design().minimum, minimum);
    ASSERT_EQ(redoSteps(), 1u);

    // The format box's text keeps the keys the same way.
    controlsOf(*form).formatBox->setFocus();
    // The format box's editable line receives the keys; the text typed there undoes and redoes as
    // text, and the design's minimum and redo count stay.
    QLineEdit *formatText = controlsOf(*form).formatBox->lineEdit();
    ASSERT_NE(formatText, nullptr);
    const QString formatBefore = formatText->text();
    QTest::keyClick(formatText, Qt::Key_End);
    QTest::keyClicks(formatText, QStringLiteral("xy"));
    QTest::keyClick(formatText, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(formatText->text(), formatBefore + QStringLiteral("xy"));
    QTest::keyClick(formatText, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(formatText->text(), formatBefore + QStringLiteral("xy"));
    EXPECT_EQ(form->design().minimum, minimum);
    EXPECT_EQ(redoSteps(), 1u);
}

// Once a format is picked or a number confirmed with Enter, the field holds
// no edit of its own: the keys undo and redo the design.
TEST_F(DesignTest, KeysUndoTheDesignRightAfterAFormatIsPickedOrANumberConfirmed) {
    showActive();
    const Design start = form->design();
    FormatBox *formats = controlsOf(*form).formatBox;
    formats->setFocus();
    // choose both sets the index and emits activated, so the pick is a design step right away and
    // the focused line edit holds no edit of its own.
    choose(formats, 4);
    ASSERT_EQ(form->design().format, 4);
    QTest::keyClick(formats->lineEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->design().format, start.format);
    EXPECT_EQ(formats->currentIndex(), start.format);
    QTest::keyClick(formats->lineEdit(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(form->design().format, 4);

    NumberField *points = controlsOf(*form).pointsEdit;
    QLineEdit *text = points->findChild<QLineEdit *>();
    points->setFocus();
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("300"));
    // Return confirms 300 and leaves the focus in the field; the next Ctrl+Z then undoes the
    // design, and the field's text follows back to the start value.
    QTest::keyClick(text, Qt::Key_Return);
    ASSERT_EQ(form->design().points, 300);
    ASSERT_TRUE(points->hasFocus());
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->design().points, start.points);
    EXPECT_EQ(points->text(), QString::number(start.points));
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form->design().points, 300);
    EXPECT_EQ(points->text(), QStringLiteral("300"));
}

// One drag of a scroll bar's thumb is one step, whatever it passed.
TEST_F(DesignTest, ADragOfAScrollBarIsOneStep) {
    ScrollBar *bar = controlsOf(*form).startBar;
    const int before = form->waveSlot(0).startPercent;
    const std::size_t steps = undoSteps();
    // A held thumb makes the seventeen values from 90 down to 10 one step; letting go ends it. The
    // next press, move and release is a second step.
    bar->setSliderDown(true);
    for (int v = 90; v >= 10; v -= 5)
        bar->setValue(v);
    bar->setSliderDown(false);
    EXPECT_EQ(undoSteps(), steps + 1);
    bar->setSliderDown(true);
    bar->setValue(50);
    bar->setSliderDown(false);
    EXPECT_EQ(undoSteps(), steps + 2) << "the next drag is a step of its own";
    form->undo();
    // The first undo takes back only the second drag, leaving 10; the second takes back the first
    // drag, and the bar's value follows.
    EXPECT_EQ(form->waveSlot(0).startPercent, 10);
    form->undo();
    EXPECT_EQ(form->waveSlot(0).startPercent, before);
    EXPECT_EQ(bar->value(), before);
}

// Ctrl+Z in the formula field walks back through the field's own text
// first, and what the design can redo stays.
TEST_F(DesignTest, UndoInTheFormulaFieldWalksItsTextAndKeepsTheDesignsRedo) {
    showActive();
    controlsOf(*form).patternBox->setFocus();
    // Choosing the formula item from the pattern box puts the focus in the formula field, as the
    // ASSERT checks.
    choose(controlsOf(*form).patternBox, kFormulaItem);
    FormulaField *field = controlsOf(*form).formulaField;
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, QStringLiteral("+1"));
    ASSERT_EQ(form->waveSlot(0).formula, std::string(kFirstFormula) + "+1");
    const std::size_t steps = undoSteps();
    // The mix is toggled by call, as a mouse click would, so the field keeps the focus; the undo
    // menu action then takes the mix back, leaving one redo step.
    form->toggleMix(2); // by the mouse: the field keeps the focus
    controlsOf(*form).undoMenuAction->trigger();
    ASSERT_FALSE(form->mixed(2));
    ASSERT_EQ(redoSteps(), 1u);

    // Ctrl+Z in the field takes back the typed "+1" in both the field and the design, and must not
    // drop the design's redo. The bounds are loose because how the typing folds into steps is not
    // fixed here.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QString::fromLatin1(kFirstFormula));
    EXPECT_EQ(form->waveSlot(0).formula, kFirstFormula);
    EXPECT_GE(redoSteps(), 1u);
    EXPECT_LE(undoSteps(), steps);
    // Redo brings back the design's steps, the mix among them.
    while (controlsOf(*form).redoMenuAction->isEnabled())
        controlsOf(*form).redoMenuAction->trigger();
    EXPECT_TRUE(form->mixed(2));
    EXPECT_EQ(form->waveSlot(0).formula, std::string(kFirstFormula) + "+1");
}

// Both popup menus hold Undo and Redo, named after the step, with their keys,
// and greyed when there is nothing to undo or redo.
TEST_F(DesignTest, BothMenusOfferUndoAndRedoNamedAfterTheStep) {
    // The same two action objects sit in both popup menus, so their enabled state and text agree
    // wherever they appear.
    QAction *undo = controlsOf(*form).undoMenuAction;
    QAction *redo = controlsOf(*form).redoMenuAction;
    for (QMenu *menu : {controlsOf(*form).slotMenu, controlsOf(*form).masterMenu}) {
        EXPECT_TRUE(menu->actions().contains(undo));
        EXPECT_TRUE(menu->actions().contains(redo));
    }
    EXPECT_FALSE(undo->isEnabled()) << "a fresh session has nothing to undo";
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_TRUE(redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));

    controlsOf(*form).shiftBar->setValue(33);
    EXPECT_TRUE(undo->isEnabled());
    // The action's text is "Undo " or "Redo " followed by the step's name, here Phase Shift.
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Phase Shift"));
    undo->trigger();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_EQ(redo->text(), QStringLiteral("Redo Phase Shift"));
    redo->trigger();
    EXPECT_EQ(form->waveSlot(0).phaseShift, 33);
}

// --- the file name, the unsaved mark and the question at closing -----------

TEST_F(DesignTest, TheStatusBarShowsTheFileAndItsUnsavedMark) {
    // A fresh session creates no file-name label at all, and the title is the bare program name.
    EXPECT_EQ(form->designNameLabel(), nullptr) << "a fresh session shows nothing new";
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Brevolin"));
    // An untitled design is marked from its first edit until it is back as it started.
    controlsOf(*form).phasesBar->setValue(7);
    ASSERT_NE(form->designNameLabel(), nullptr);
    EXPECT_TRUE(form->designNameLabel()->isVisibleTo(form.get()));
    EXPECT_EQ(form->designNameLabel()->text(), QStringLiteral("Design: (unsaved) *"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Brevolin - (unsaved) *"));
    form->undo();
    EXPECT_FALSE(form->designNameLabel()->isVisibleTo(form.get()));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Brevolin"));
    const QString file = writeDesign(QStringLiteral("wobble.brevolin"), sampleDesign(true, 1, 5));
    ASSERT_TRUE(form->openDesignFile(file));
    Label *label = form->designNameLabel();
    ASSERT_NE(label, nullptr);
    // An opened file shows its name in the label and its full path in the tooltip.
    EXPECT_EQ(label->text(), QStringLiteral("Design: wobble.brevolin"));
    EXPECT_EQ(label->toolTip(), file);

    controlsOf(*form).endBar->setValue(20);
    EXPECT_EQ(label->text(), QStringLiteral("Design: wobble.brevolin *"));
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral("wobble.brevolin *")));
    form->undo();
    EXPECT_EQ(label->text(), QStringLiteral("Design: wobble.brevolin"))
        << "back to what the file holds";
    // Redo brings back end 20, and the save writes it to the opened file for the selected slot,
    // which sampleDesign sets to C; the mark then disappears.
    form->redo();
    form->saveDesign();
    EXPECT_EQ(label->text(), QStringLiteral("Design: wobble.brevolin"));
    EXPECT_EQ(readDesignFile(file.toStdString()).slots[form->selectedSlot()].endPercent, 20);
    // Choosing a tab is no change.
    controlsOf(*form).slotTabs->setCurrentIndex(3);
    EXPECT_EQ(label->text(), QStringLiteral("Design: wobble.brevolin"));
}

// None makes no edit, Kept sets phases to 9 and keeps it, and Undone sets it and undoes it.
enum class Edit { None, Kept, Undone };

struct CloseCase {
    const char *name;
    bool openFile;
    Edit edit;
    // An empty answer means the question must not be asked; a given name is what the save dialog
    // returns if it shows.
    std::optional<MainWindow::SaveAnswer> answer; // none: must not be asked
    std::optional<QString> nameGiven;             // to the save dialog, if it shows
    bool asksName;
    bool closes;
    bool savesEdit; // to the opened file, or to the name given
};

class CloseTest : public DesignTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, AsksOnlyAboutUnsavedChanges) {
    const CloseCase &c = GetParam();
    showActive();
    const QString file = writeDesign(QStringLiteral("close.brevolin"), sampleDesign(false, 1, 3));
    if (c.openFile) {
        ASSERT_TRUE(form->openDesignFile(file));
    }
    const int slot = form->selectedSlot();
    // Phases must not already be 9, so that setting 9 is a real edit.
    ASSERT_NE(form->waveSlot(slot).phases, 9);
    if (c.edit != Edit::None)
        controlsOf(*form).phasesBar->setValue(9);
    if (c.edit == Edit::Undone)
        form->undo();
    int asked = 0;
    form->setSaveQuestionHook([&] {
        ++asked;
        // If the question comes when it should not, the hook answers Cancel, and the count check
        // fails.
        return c.answer.value_or(MainWindow::SaveAnswer::Cancel);
    });
    int named = 0;
    // Returning no name stands for a dialog the user cancels.
    form->setDesignSaveDialogHook([&]() -> std::optional<QString> {
        ++named;
        if (!c.nameGiven)
            return std::nullopt;
        return path(*c.nameGiven);
    });
    EXPECT_EQ(form->close(), c.closes);
    EXPECT_EQ(asked, c.answer ? 1 : 0);
    EXPECT_EQ(named, c.asksName ? 1 : 0);
    EXPECT_EQ(form->isVisible(), !c.closes);
    if (!c.closes) {
        // Cancelled: the edit and its mark are still there.
        EXPECT_EQ(form->waveSlot(slot).phases, 9);
        EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" *")));
    }
    // The file a save would write is the opened file, or else the name given to the dialog. It
    // must exist when the edit was saved, and it holds phases 9 only then.
    if (c.openFile || c.nameGiven) {
        const QString saved = c.openFile ? file : path(*c.nameGiven);
        ASSERT_TRUE(QFileInfo::exists(saved) || !c.savesEdit);
        const bool hasEdit =
            QFileInfo::exists(saved) && readDesignFile(saved.toStdString()).slots[slot].phases == 9;
        EXPECT_EQ(hasEdit, c.savesEdit);
    }
    // In untitled sessions the written design file is never opened, so it must stay exactly as
    // written.
    if (!c.openFile) {
        EXPECT_EQ(readDesignFile(file.toStdString()), sampleDesign(false, 1, 3));
    }
}

const QString kNamed = QStringLiteral("named.brevolin");

// For example, UntitledEditedSaveNoName answers Save but gets no name, so the window stays open
// and nothing is written, while OpenedEditedSave writes to the opened file without asking for a
// name. An undone edit asks nothing.
INSTANTIATE_TEST_SUITE_P(
    Sessions, CloseTest,
    ::testing::Values(
        CloseCase{"UntitledUnedited", false, Edit::None, std::nullopt, kNamed, false, true, false},
        CloseCase{"UntitledEditedUndone", false, Edit::Undone, std::nullopt, kNamed, false, true,
                  false},
        CloseCase{"UntitledEditedCancel", false, Edit::Kept, MainWindow::SaveAnswer::Cancel, kNamed,
                  false, false, false},
        CloseCase{"UntitledEditedDiscard", false, Edit::Kept, MainWindow::SaveAnswer::Discard,
                  kNamed, false, true, false},
        CloseCase{"UntitledEditedSave", false, Edit::Kept, MainWindow::SaveAnswer::Save, kNamed,
                  true, true, true},
        CloseCase{"UntitledEditedSaveNoName", false, Edit::Kept, MainWindow::SaveAnswer::Save,
                  std::nullopt, true, false, false},
        CloseCase{"OpenedUnchanged", true, Edit::None, std::nullopt, kNamed, false, true, false},
        CloseCase{"OpenedEditedUndone", true, Edit::Undone, std::nullopt, kNamed, false, true,
                  false},
        CloseCase{"OpenedEditedCancel", true, Edit::Kept, MainWindow::SaveAnswer::Cancel, kNamed,
                  false, false, false},
        CloseCase{"OpenedEditedDiscard", true, Edit::Kept, MainWindow::SaveAnswer::Discard, kNamed,
                  false, true, false},
        CloseCase{"OpenedEditedSave", true, Edit::Kept, MainWindow::SaveAnswer::Save, kNamed, false,
                  true, true}),
    [](const auto &info) { return std::string(info.param.name); });

// A number typed into a field and not confirmed, or a formula being typed,
// is an edit the question at closing knows of, and Save there writes it.
struct PendingCase {
    const char *name;
    bool formula; // else a number field
    // A pointer to the NumberField member of MainWindowControls to type into; it is nullptr for
    // the formula case.
    NumberField *MainWindowControls::*field;
    const char *typed;
};

class PendingAtCloseTest : public DesignTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PendingAtCloseTest, IsTakenBeforeTheQuestion) {
    const PendingCase &c = GetParam();
    showActive();
    Design start = sampleDesign(false, 1, 3);
    // Slot C holds a formula and is the selected slot in sampleDesign, so the formula field is
    // shown for it.
    start.slots[2].formula = "sin(x*pi/90)";
    const QString file = writeDesign(QStringLiteral("pending.brevolin"), start);
    ASSERT_TRUE(form->openDesignFile(file));
    QLineEdit *text = nullptr;
    if (c.formula) {
        text = controlsOf(*form).formulaField;
        ASSERT_FALSE(text->isHidden());
        text->setFocus();
        QTest::keyClick(text, Qt::Key_End);
    } else {
        // The .* operator picks the chosen field out of the window's controls.
        NumberField *number = controlsOf(*form).*c.field;
        number->setFocus();
        text = number->findChild<QLineEdit *>();
        text->selectAll();
    }
    ASSERT_TRUE(text->hasFocus());
    // The text is typed but never confirmed: no Return and no focus change before closing.
    QTest::keyClicks(text, QString::fromLatin1(c.typed));
    int asked = 0;
    form->setSaveQuestionHook([&] {
        ++asked;
        return MainWindow::SaveAnswer::Save;
    });
    EXPECT_TRUE(form->close());
    EXPECT_EQ(asked, 1);
    const Design saved = readDesignFile(file.toStdString());
    const std::string typed = c.typed;
    if (c.formula)
        EXPECT_EQ(saved.slots[2].formula, "sin(x*pi/90)" + typed);
    else
        EXPECT_EQ(std::to_string(c.field == &MainWindowControls::pointsEdit    ? saved.points
                                 : c.field == &MainWindowControls::minimumEdit ? saved.minimum
                                                                               : saved.maximum),
                  typed);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PendingAtCloseTest,
    ::testing::Values(PendingCase{"Points", false, &MainWindowControls::pointsEdit, "64"},
                      PendingCase{"Minimum", false, &MainWindowControls::minimumEdit, "-12"},
                      PendingCase{"Maximum", false, &MainWindowControls::maximumEdit, "99"},
                      PendingCase{"Formula", true, nullptr, "+1"}),
    [](const auto &info) { return std::string(info.param.name); });

// A design file that cannot be written keeps the window open and the file as it was.
TEST_F(DesignTest, ASaveThatFailsAtClosingKeepsTheWindowOpen) {
    showActive();
    const QString file = writeDesign(QStringLiteral("locked.brevolin"), sampleDesign(false, 1, 3));
    ASSERT_TRUE(form->openDesignFile(file));
    controlsOf(*form).phasesBar->setValue(9);
    // A folder where the file was: the write fails.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("locked.brevolin")));
    form->setSaveQuestionHook([] { return MainWindow::SaveAnswer::Save; });
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("locked.brevolin"))) << reports[0].toStdString();
    EXPECT_TRUE(form->designNameLabel()->text().endsWith(QStringLiteral(" *")));
    EXPECT_TRUE(QFileInfo(file).isDir());
}

TEST_F(DesignTest, OpenAsksFirstAndADroppedFileOpens) {
    const QString first = writeDesign(QStringLiteral("first.brevolin"), sampleDesign(false, 1, 3));
    const QString second = writeDesign(QStringLiteral("second.brevolin"), sampleDesign(true, 5, 8));
    form->setOpenDialogHook([first] { return std::optional<QString>(first); });
    // With no edits, the first open asks no question and opens the file that the hook returns.
    form->openDesign();
    EXPECT_EQ(form->document().path(), first);
    controlsOf(*form).phasesBar->setValue(9);

    // Cancelled at the question: the dialog never shows, nothing changes.
    int dialogs = 0;
    form->setOpenDialogHook([&] {
        ++dialogs;
        return std::optional<QString>(second);
    });
    // Cancel at the question returns before the open dialog, so the dialog count stays 0 and the
    // edit stays.
    form->setSaveQuestionHook([] { return MainWindow::SaveAnswer::Cancel; });
    form->openDesign();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(form->document().path(), first);
    EXPECT_EQ(form->waveSlot(form->selectedSlot()).phases, 9);

    form->setSaveQuestionHook([] { return MainWindow::SaveAnswer::Discard; });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(second)});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Discard lets the dropped file replace the edited design. QTRY polls for up to 2000 ms
    // because the open need not have finished when sendEvent returns.
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &drop);
    QTRY_COMPARE_WITH_TIMEOUT(form->document().path(), second, 2000);
    EXPECT_EQ(form->design(), readDesignFile(second.toStdString()));

    // Other files are not taken.
    QMimeData other;
    // Only design files are accepted when dragged in; the path is refused at drag enter, and the
    // file does not need to exist.
    other.setUrls({QUrl::fromLocalFile(path(QStringLiteral("table.asm")))});
    QDragEnterEvent refused(QPoint(100, 100), Qt::CopyAction, &other, Qt::LeftButton,
                            Qt::NoModifier);
    QApplication::sendEvent(form.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_TRUE(reports.empty());
}

TEST_F(DesignTest, PopupMenusOfferTheDesignCommands) {
    for (QMenu *menu : {controlsOf(*form).slotMenu, controlsOf(*form).masterMenu})
        for (QAction *action :
             {controlsOf(*form).openDesignAction, controlsOf(*form).saveDesignAction,
              controlsOf(*form).saveDesignAsAction})
            EXPECT_TRUE(menu->actions().contains(action)) << action->text().toStdString();
    EXPECT_EQ(controlsOf(*form).saveDesignAsAction->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // Save as always asks; Save asks only the first time.
    int asked = 0;
    const QString first = path(QStringLiteral("one.brevolin"));
    const QString second = path(QStringLiteral("two.brevolin"));
    form->setDesignSaveDialogHook(
        [&] { return std::optional<QString>(asked++ == 0 ? first : second); });
    // The second Save writes to the file named the first time without asking; Save as asks again
    // and switches the document to the new name.
    controlsOf(*form).saveDesignAction->trigger();
    controlsOf(*form).saveDesignAction->trigger();
    EXPECT_EQ(asked, 1);
    controlsOf(*form).saveDesignAsAction->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(form->document().path(), second);
    // The file holds the JSON of the design with the seed on screen, and, since nothing changed
    // between saves, both files hold the same bytes.
    EXPECT_EQ(fileContents(second),
              QByteArray::fromStdString(designToJson(form->designWithShownSeed())));
    EXPECT_EQ(fileContents(first), fileContents(second));
}

} // namespace
} // namespace brevolin::ui
