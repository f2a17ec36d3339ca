// The editor window: its state after creation, slot editing, mixing, the
// preview under the mouse, the error report of a handler and the saved
// settings.
#include "EditorFixture.h"
#include "UiTestSupport.h"

#include "Design.h"
#include "MainWindow.h"
#include "PatternCatalogue.h"
#include "Random.h"
#include "Sampling.h"
#include "platform/Application.h"
#include "platform/BitmapView.h"
#include "platform/CheckBox.h"
#include "platform/ComboBoxes.h"
#include "platform/Label.h"
#include "platform/NumberField.h"
#include "platform/ScrollBar.h"
#include "platform/Settings.h"
#include "platform/SlotTabBar.h"
#include "skin/ChromePainters.h"
#include "skin/Splash.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace brevolin::ui {
namespace {

using test::marked;

// The fixture builds the window through EditorFixture with 1234; shownByControls reads the slot
// editor's eight controls back as a WaveSlot, so tests can compare what is shown with the slots
// the window stores.
class MainWindowTest : public test::EditorFixture {
  protected:
    MainWindowTest() : EditorFixture(1234) {}
    // The eight values the slot controls show.
    WaveSlot shownByControls() const {
        // Starts from a default WaveSlot and overwrites all eight fields, so any control that
        // shows a wrong value makes the comparison with waveSlot fail.
        WaveSlot s;
        s.pattern = controlsOf(*form).patternBox->currentIndex();
        s.phases = controlsOf(*form).phasesBar->value();
        s.invert = controlsOf(*form).invertCheck->isChecked();
        s.phaseShift = controlsOf(*form).shiftBar->value();
        s.noiseOn = controlsOf(*form).noiseCheck->isChecked();
        s.noiseAmount = controlsOf(*form).noiseBar->value();
        s.startPercent = controlsOf(*form).startBar->value();
        s.endPercent = controlsOf(*form).endBar->value();
        return s;
    }
};

// Checks the window before any input: its place, colours, four slots that may differ from a
// default WaveSlot only in pattern and phaseShift, slot A alone selected and mixed, format 1, the
// range 0 to 255 with 256 points, and a 340-entry master table.
TEST_F(MainWindowTest, StateAfterCreation) {
    EXPECT_EQ(form->size(), QSize(788, 596));
    EXPECT_EQ(form->pos(), QPoint(134, 74));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Brevolin"));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->palette().color(QPalette::Window).rgb(), kSkyBlue);
    EXPECT_EQ(form->runCount(), 0);

    EXPECT_EQ(form->selectedSlot(), 0);
    EXPECT_EQ(controlsOf(*form).slotTabs->count(), 4);
    for (int n = 0; n < kSlotCount; ++n) {
        const WaveSlot &s = form->waveSlot(n);
        EXPECT_GE(s.pattern, 2) << n;
        EXPECT_LE(s.pattern, 41) << n;
        EXPECT_GE(s.phaseShift, 0) << n;
        EXPECT_LE(s.phaseShift, 178) << n;
        // Copying the two varying fields into a default WaveSlot lets one comparison prove that
        // the other six fields kept their defaults.
        WaveSlot defaults;
        defaults.pattern = s.pattern;
        defaults.phaseShift = s.phaseShift;
        EXPECT_EQ(s, defaults) << "slot " << n << " keeps its other defaults";
        EXPECT_EQ(form->viewLabel(n)->text(),
                  QString::fromUtf8(patternTable[std::size_t(s.pattern)].name.data()));
        // Only the selected slot's caption is bold, and slot 0 is selected after creation.
        EXPECT_EQ(form->viewLabel(n)->font().bold(), n == 0);
        EXPECT_EQ(form->mixed(n), n == 0);
    }
    EXPECT_EQ(shownByControls(), form->waveSlot(0));
    // The shift bar's tooltip is its value as text, here slot A's phase shift.
    EXPECT_EQ(controlsOf(*form).shiftBar->toolTip(), QString::number(form->waveSlot(0).phaseShift));
    EXPECT_EQ(form->mixCount(), 1);
    EXPECT_EQ(form->hoverSlot(), 0);
    EXPECT_FALSE(form->linesMode());
    EXPECT_EQ(controlsOf(*form).linesButton->text(), QStringLiteral("Lines"));
    EXPECT_EQ(controlsOf(*form).slideButton->text(), QStringLiteral("Slide"));
    EXPECT_EQ(controlsOf(*form).shuffleButton->text(), QStringLiteral("Shuffle"));
    EXPECT_FALSE(controlsOf(*form).slideTimer->isActive());
    EXPECT_EQ(controlsOf(*form).slideTimer->interval(), 24);

    EXPECT_EQ(controlsOf(*form).formatBox->currentIndex(), 1);
    EXPECT_EQ(controlsOf(*form).formatBox->currentText(),
              QStringLiteral("6502, base-10 (Turbo Assembler c64)"));
    EXPECT_EQ(controlsOf(*form).formatBox->toolTip(), QStringLiteral("SINUS .BYTE x,x,x,x,x,x"));
    EXPECT_EQ(controlsOf(*form).formatBox->count(), 10);
    // Compared by address: the export row must be formatTable's own entry 1.
    EXPECT_EQ(&form->exportRow(), &formatTable[1]);
    EXPECT_EQ(form->saveDialogFilter(), QStringLiteral("6502 *.asm |*.asm|Text *.txt |*.txt"));

    EXPECT_EQ(form->darkColor(), qRgb(8, 8, 24));
    EXPECT_EQ(form->mixFrameColor(), qRgb(255, 255, 255));
    EXPECT_EQ(form->frameColor(), kSkyBlue);
    EXPECT_EQ(form->dotColor(), qRgb(100, 100, 200));

    EXPECT_EQ(controlsOf(*form).minimumEdit->value(), 0);
    EXPECT_EQ(controlsOf(*form).maximumEdit->value(), 255);
    EXPECT_EQ(controlsOf(*form).pointsEdit->value(), 256);
    EXPECT_EQ(form->masterTable().length(), 340);
    // Preview A carries the white mix frame with its corners cut.
    EXPECT_EQ(controlsOf(*form).slotAView->picture().pixel(1, 80), qRgb(255, 255, 255));
    EXPECT_EQ(controlsOf(*form).slotAView->picture().pixel(0, 0), kSkyBlue);
    // B is not mixed, so the pixel where A shows the white frame is black.
    EXPECT_EQ(controlsOf(*form).slotBView->picture().pixel(1, 80), qRgb(0, 0, 0));
}

// One line per control of the window and of the slot editor, in creation
// order: its class, place and caption (but for the captions set at run time).
std::string controlPlaces(const QWidget &window, const QWidget &slotEditor,
                          const std::vector<const QWidget *> &runTimeCaptions) {
    // Writes a header per parent, then one line per direct child in findChildren order: class, x,
    // y, width and height, plus the caption in quotes when it is not empty.
    std::ostringstream out;
    for (const QWidget *parent : {&window, &slotEditor}) {
        out << "in " << (parent == &window ? "window" : "slot editor") << '\n';
        for (const QWidget *w : parent->findChildren<const QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (w->isWindow())
                continue; // the popup menus
            const QRect g = w->geometry();
            out << w->metaObject()->className() << ' ' << g.x() << ' ' << g.y() << ' ' << g.width()
                << ' ' << g.height();
            QString caption;
            // Widgets listed in runTimeCaptions get an empty caption, so none is written for them
            // and the golden text does not depend on text set while running.
            if (std::find(runTimeCaptions.begin(), runTimeCaptions.end(), w) !=
                runTimeCaptions.end())
                caption = QString();
            else if (const auto *label = qobject_cast<const QLabel *>(w))
                caption = label->text();
            else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
                caption = button->text();
            if (!caption.isEmpty())
                out << " \"" << caption.toStdString() << '"';
            out << '\n';
        }
    }
    return out.str();
}

// The places and captions are kept in golden/control_places.txt. Set
// BREVOLIN_UPDATE_GOLDEN=1 to rewrite it after a deliberate change, then
// review the diff.
TEST_F(MainWindowTest, ControlsSitAtTheirDesignedPlaces) {
    // Each preview label shows its slot's pattern name, which is set at run time, so these
    // captions stay out of the comparison.
    std::vector<const QWidget *> previewLabels;
    for (int n = 0; n < kSlotCount; ++n)
        previewLabels.push_back(form->viewLabel(n));
    const std::string places = controlPlaces(*form, *controlsOf(*form).slotTabs, previewLabels);
    const std::string path = std::string(BREVOLIN_UI_GOLDEN_DIR) + "/control_places.txt";
    // Only the exact value 1 rewrites the golden file before it is read, so the comparison then
    // passes against the new text; any other value or none only reads.
    const char *update = std::getenv("BREVOLIN_UPDATE_GOLDEN");
    if (update && std::string(update) == "1")
        std::ofstream(path, std::ios::binary) << places;
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << path;
    std::ostringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(places, golden.str()) << "differs from " << path;

    EXPECT_EQ(controlsOf(*form).patternBox->parentWidget(), controlsOf(*form).slotTabs);
    EXPECT_EQ(controlsOf(*form).patternBox->count(),
              kPatternCount + 1); // the patterns, then a formula
    EXPECT_EQ(controlsOf(*form).masterView->picture().size(), QSize(360, 360));
    EXPECT_EQ(controlsOf(*form).slotAView->toolTip(),
              QStringLiteral("Click to select. Double Click to toggle mix."));
    EXPECT_EQ(controlsOf(*form).shuffleButton->toolTip(),
              QStringLiteral("2.687 Quadrillion possibilities"));
    EXPECT_EQ(controlsOf(*form).pointsEdit->minimum(), 1);
    EXPECT_EQ(controlsOf(*form).pointsEdit->maximum(), 32768);
    EXPECT_EQ(controlsOf(*form).shiftBar->maximum(), 180);
    EXPECT_EQ(controlsOf(*form).shiftBar->largeChange(), 45);
    EXPECT_EQ(controlsOf(*form).phasesBar->largeChange(), 1);
    EXPECT_EQ(controlsOf(*form).phasesBar->maximum(), 16);
    // Tab order: as the window reads, the views, the slot editor top to
    // bottom, then the output controls.
    const MainWindowControls &c = controlsOf(*form);
    const std::vector<QWidget *> order = {
        c.slotAView,     c.slotBView,   c.slotCView,   c.slotDView,  c.masterView, c.slotTabs,
        c.shuffleButton, c.linesButton, c.slideButton, c.patternBox, c.phasesBar,  c.invertCheck,
        c.shiftBar,      c.startBar,    c.endBar,      c.noiseCheck, c.noiseBar,   c.formatBox,
        c.minimumEdit,   c.pointsEdit,  c.maximumEdit, c.clipButton, c.saveButton};
    // Goes once round the focus chain from preview A, keeping only the controls named in order, so
    // other widgets may sit between them; the cap of 100 collected entries ends the loop if listed
    // controls keep recurring without A coming back.
    std::vector<QWidget *> chain;
    QWidget *w = c.slotAView;
    do {
        if (std::find(order.begin(), order.end(), w) != order.end())
            chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != c.slotAView && chain.size() < 100);
    EXPECT_EQ(chain, order);
}

// The pattern list drops down with at most 10 rows (each with its
// pattern's picture) and a scroll bar, not as a menu as tall as all 42
// patterns.
TEST_F(MainWindowTest, ThePatternListShowsTenRowsAndScrolls) {
    // The window is shown and active before the popup opens, so the list's visibility and scroll
    // bar can be checked.
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    controlsOf(*form).patternBox->showPopup();
    QAbstractItemView *list = controlsOf(*form).patternBox->view();
    ASSERT_TRUE(list->isVisible());
    const int row = list->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    // With a row height r the viewport must lie between 9r and 10r, so at most ten rows show; a
    // scroll bar maximum above 0 means further patterns lie below.
    EXPECT_LE(list->viewport()->height(), 10 * row);
    EXPECT_GE(list->viewport()->height(), 9 * row);
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(list->verticalScrollBar()->isVisible());
    controlsOf(*form).patternBox->hidePopup();
}

// One row per slot control: how to edit it and what it must change.
struct ControlEdit {
    // name labels each generated test; edit works the control; field reads and set writes the
    // single WaveSlot field the control owns; expected is that field's value after the edit.
    const char *name;
    std::function<void(MainWindow &)> edit;
    std::function<std::int32_t(const WaveSlot &)> field;
    std::function<void(WaveSlot &, std::int32_t)> set;
    std::int32_t expected;
    std::function<QString(MainWindow &)> hint; // empty: the control has no hint
    QString expectedHint;
};

// Runs the test once per ControlEdit row, each with a new window from MainWindowTest.
class ControlEditTest : public MainWindowTest, public ::testing::WithParamInterface<ControlEdit> {};

// Starting on slot C, the row's edit must leave every slot as before except that one field of C,
// redraw preview C and the master view, and leave previews A, B and D untouched.
TEST_P(ControlEditTest, ChangesExactlyItsFieldOfTheSelectedSlotAndRedraws) {
    const ControlEdit &row = GetParam();
    controlsOf(*form).slotTabs->setCurrentIndex(2); // slot C, not mixed
    const auto before = form->slots();
    // Every view is marked before the edit; a view that is no longer marked afterwards was
    // redrawn, one still marked was not.
    markAllViews();
    row.edit(*form);

    auto expected = before;
    // Guards against a row that tests nothing: if slot C already held the expected value, the
    // comparison would pass without any edit.
    ASSERT_NE(row.field(expected[2]), row.expected) << "the edit must change something";
    row.set(expected[2], row.expected);
    EXPECT_EQ(form->slots(), expected);
    EXPECT_EQ(row.field(form->waveSlot(2)), row.expected);
    if (row.hint) {
        EXPECT_EQ(row.hint(*form), row.expectedHint);
    }
    EXPECT_FALSE(marked(controlsOf(*form).slotCView)) << "preview C redrawn";
    EXPECT_FALSE(marked(controlsOf(*form).masterView)) << "master view redrawn";
    EXPECT_TRUE(marked(controlsOf(*form).slotAView) && marked(controlsOf(*form).slotBView) &&
                marked(controlsOf(*form).slotDView))
        << "other previews keep their pictures";
}

// Each generated test is named after its row's name.
INSTANTIATE_TEST_SUITE_P(
    SlotControls, ControlEditTest,
    ::testing::Values(
        ControlEdit{"patternBox",
                    [](MainWindow &f) {
                        // Index 6 then one Down key gives 7, the row's expected pattern, so the
                        // last change arrives through a key press on the box.
                        controlsOf(f).patternBox->setCurrentIndex(6);
                        QTest::keyClick(controlsOf(f).patternBox, Qt::Key_Down);
                    },
                    [](const WaveSlot &s) { return s.pattern; },
                    [](WaveSlot &s, std::int32_t v) { s.pattern = v; }, 7,
                    [](MainWindow &f) { return controlsOf(f).slotCLabel->text(); },
                    QString::fromUtf8(patternTable[7].name.data())},
        ControlEdit{"phasesBar", [](MainWindow &f) { controlsOf(f).phasesBar->setValue(5); },
                    [](const WaveSlot &s) { return s.phases; },
                    [](WaveSlot &s, std::int32_t v) { s.phases = v; }, 5,
                    [](MainWindow &f) { return controlsOf(f).phasesBar->toolTip(); }, "5"},
        ControlEdit{"invertCheck",
                    [](MainWindow &f) { controlsOf(f).invertCheck->setChecked(true); },
                    [](const WaveSlot &s) { return std::int32_t(s.invert); },
                    [](WaveSlot &s, std::int32_t v) { s.invert = v; },
                    1,
                    {},
                    {}},
        ControlEdit{"shiftBar", [](MainWindow &f) { controlsOf(f).shiftBar->setValue(179); },
                    [](const WaveSlot &s) { return s.phaseShift; },
                    [](WaveSlot &s, std::int32_t v) { s.phaseShift = v; }, 179,
                    [](MainWindow &f) { return controlsOf(f).shiftBar->toolTip(); }, "179"},
        ControlEdit{"startBar", [](MainWindow &f) { controlsOf(f).startBar->setValue(40); },
                    [](const WaveSlot &s) { return s.startPercent; },
                    [](WaveSlot &s, std::int32_t v) { s.startPercent = v; }, 40,
                    [](MainWindow &f) { return controlsOf(f).startBar->toolTip(); }, "40"},
        ControlEdit{"endBar", [](MainWindow &f) { controlsOf(f).endBar->setValue(1); },
                    [](const WaveSlot &s) { return s.endPercent; },
                    [](WaveSlot &s, std::int32_t v) { s.endPercent = v; }, 1,
                    [](MainWindow &f) { return controlsOf(f).endBar->toolTip(); }, "1"},
        ControlEdit{"noiseBar", [](MainWindow &f) { controlsOf(f).noiseBar->setValue(200); },
                    [](const WaveSlot &s) { return s.noiseAmount; },
                    [](WaveSlot &s, std::int32_t v) { s.noiseAmount = v; }, 200,
                    [](MainWindow &f) { return controlsOf(f).noiseBar->toolTip(); }, "200"},
        ControlEdit{"noiseCheck",
                    [](MainWindow &f) { controlsOf(f).noiseCheck->setChecked(true); },
                    [](const WaveSlot &s) { return std::int32_t(s.noiseOn); },
                    [](WaveSlot &s, std::int32_t v) { s.noiseOn = v; },
                    1,
                    {},
                    {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Slot C gets values unlike anyone else's; then A is selected again.
void giveSlotCDistinctValues(MainWindow &f) {
    // Goes to slot C, gives each of its eight fields a value through the controls (pattern 10 plus
    // Down gives 11, phase shift 33 and so on), then selects slot A again.
    controlsOf(f).slotTabs->setCurrentIndex(2);
    controlsOf(f).patternBox->setCurrentIndex(10);
    QTest::keyClick(controlsOf(f).patternBox, Qt::Key_Down);
    controlsOf(f).phasesBar->setValue(3);
    controlsOf(f).invertCheck->setChecked(true);
    controlsOf(f).shiftBar->setValue(33);
    controlsOf(f).startBar->setValue(44);
    controlsOf(f).endBar->setValue(55);
    controlsOf(f).noiseBar->setValue(66);
    controlsOf(f).noiseCheck->setChecked(false);
    controlsOf(f).slotTabs->setCurrentIndex(0);
}

class SelectionTest : public MainWindowTest,
                      public ::testing::WithParamInterface<std::pair<const char *, bool>> {};

// With C holding values unlike A's, selecting C by tab or by preview must load all eight values
// and the tooltips into the controls and make C's caption bold, while no slot changes and no view
// is redrawn.
TEST_P(SelectionTest, LoadsAllEightFieldsWithoutWritingBackOrRedrawing) {
    giveSlotCDistinctValues(*form);
    // A's values must be shown here, so the later check of C's values cannot pass on what the
    // controls held before.
    ASSERT_EQ(shownByControls(), form->waveSlot(0));
    const auto before = form->slots();
    markAllViews();

    const bool byPreview = GetParam().second;
    if (byPreview)
        form->selectSlot(2);
    else
        controlsOf(*form).slotTabs->setCurrentIndex(2);

    EXPECT_EQ(form->selectedSlot(), 2);
    EXPECT_EQ(shownByControls(), form->waveSlot(2));
    EXPECT_EQ(form->waveSlot(2).phaseShift, 33);
    EXPECT_EQ(controlsOf(*form).phasesBar->toolTip(), "3");
    EXPECT_EQ(controlsOf(*form).shiftBar->toolTip(), "33");
    EXPECT_EQ(controlsOf(*form).startBar->toolTip(), "44");
    EXPECT_EQ(controlsOf(*form).endBar->toolTip(), "55");
    EXPECT_EQ(controlsOf(*form).noiseBar->toolTip(), "66");
    EXPECT_EQ(form->slots(), before) << "loading never writes back";
    for (int n = 0; n < kSlotCount; ++n) {
        EXPECT_TRUE(marked(form->view(n))) << "nothing redrawn, preview " << n;
        EXPECT_EQ(form->viewLabel(n)->font().bold(), n == 2);
    }
    EXPECT_TRUE(marked(controlsOf(*form).masterView));
}

// The two paths are named ByTab and ByPreview after the first member of each pair.
INSTANTIATE_TEST_SUITE_P(Paths, SelectionTest,
                         ::testing::Values(std::pair{"ByTab", false}, std::pair{"ByPreview", true}),
                         [](const auto &info) { return std::string(info.param.first); });

// Selecting the slot that is already selected changes no slot, keeps the controls on A's values
// and does not redraw preview A.
TEST_F(MainWindowTest, ClickingTheSelectedPreviewReloadsItAndChangesNothing) {
    const auto before = form->slots();
    markAllViews();
    form->selectSlot(0);
    EXPECT_EQ(form->slots(), before);
    EXPECT_EQ(shownByControls(), form->waveSlot(0));
    EXPECT_TRUE(marked(controlsOf(*form).slotAView));
    EXPECT_TRUE(controlsOf(*form).slotALabel->font().bold());
}

TEST_F(MainWindowTest, DoubleClickMixesAndTheLastMixedSlotStays) {
    controlsOf(*form).slotTabs->setCurrentIndex(
        2); // keep A and B from being redrawn as the selection
    form->toggleMix(1);
    EXPECT_TRUE(form->mixed(0));
    EXPECT_TRUE(form->mixed(1));
    EXPECT_EQ(form->mixCount(), 2);
    EXPECT_EQ(controlsOf(*form).slotBView->picture().pixel(1, 80), qRgb(255, 255, 255))
        << "B framed";

    // The master table is the mean of A and B, as the engine mixes them.
    std::array<SampleArray, kSlotCount> rows;
    SampleArray mean;
    Random rng;
    // Builds the expected table with sampleMix over the window's slots with A and B mixed, giving
    // one row per slot and their mean; each of the 340 master entries must equal the mean exactly.
    sampleMix(340, 10, 350, form->slots(), {true, true, false, false}, rows, mean, rng);
    ASSERT_EQ(form->masterTable().length(), 340);
    for (int i = 0; i < 340; ++i)
        ASSERT_EQ(form->masterTable()[i], mean[i]) << i;

    // Unmixing A leaves B as the only mixed slot; the listed pixels, where A's frame was, turn
    // black, and the corner at 0, 0 shows the window colour again.
    form->toggleMix(0);
    EXPECT_FALSE(form->mixed(0));
    EXPECT_EQ(form->mixCount(), 1);
    const QImage &a = controlsOf(*form).slotAView->picture();
    for (const QPoint p : {QPoint(1, 80), QPoint(2, 80), QPoint(90, 0), QPoint(3, 3), QPoint(4, 3),
                           QPoint(176, 156), QPoint(175, 156)})
        EXPECT_EQ(a.pixel(p), qRgb(0, 0, 0)) << "frame removed at " << p.x() << "," << p.y();
    EXPECT_EQ(a.pixel(0, 0), kSkyBlue) << "corners cut again";

    // B is the only mixed slot now: removing it is refused, and a refused
    // change is no step to undo and draws nothing anew.
    markAllViews();
    const int steps = form->model().undoStack()->index();
    form->toggleMix(1);
    EXPECT_TRUE(form->mixed(1));
    EXPECT_EQ(form->mixCount(), 1);
    EXPECT_EQ(form->model().undoStack()->index(), steps);
    // After markAllViews all five views, four previews and the master view, stay marked, so the
    // refused toggle redrew none of them.
    EXPECT_EQ(markedViews(), 5);
    EXPECT_EQ(controlsOf(*form).slotBView->picture().pixel(1, 80), qRgb(255, 255, 255));
}

// The window's design is what its controls show; a spin edit counts once
// its value is confirmed, not while typed.
TEST_F(MainWindowTest, TheDesignFollowsTheControls) {
    // A default Design holding the window's slots must equal the design right after creation, so
    // every other Design default matches the starting controls.
    Design expected;
    expected.slots = form->slots();
    EXPECT_EQ(form->design(), expected) << "mix A, slot A, 256 points 0..255, format 1";

    giveSlotCDistinctValues(*form);
    form->toggleMix(3);
    controlsOf(*form).slotTabs->setCurrentIndex(2);
    controlsOf(*form).formatBox->setCurrentIndex(4);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to stand for a
    // user's choice of format 4.
    Q_EMIT controlsOf(*form).formatBox->activated(4);
    controlsOf(*form).minimumEdit->setText(QStringLiteral("-20"));
    controlsOf(*form).minimumEdit->confirm();
    // Three steps up from 255 give 258, the maximum expected below.
    controlsOf(*form).maximumEdit->stepBy(3);
    // Typed only: the design keeps 256 until confirm, and confirming 70000 then gives 32768, the
    // field's maximum.
    controlsOf(*form).pointsEdit->setText(QStringLiteral("70000"));

    const Design &d = form->design();
    EXPECT_EQ(d.slots, form->slots());
    EXPECT_EQ(d.slots[2].phaseShift, 33);
    EXPECT_EQ(d.mixed, (std::array<bool, 4>{true, false, false, true}));
    EXPECT_EQ(form->mixCount(), 2);
    EXPECT_EQ(d.selectedSlot, 2);
    EXPECT_EQ(d.format, 4);
    EXPECT_EQ(d.minimum, -20);
    EXPECT_EQ(d.maximum, 258);
    EXPECT_EQ(d.points, 256) << "typed, not yet confirmed";
    EXPECT_EQ(controlsOf(*form).pointsEdit->value(), 70000)
        << "the commands still read it as typed";
    controlsOf(*form).pointsEdit->confirm();
    EXPECT_EQ(form->design().points, 32768);
}

// Builds a design with a distinct value per slot in most fields: patterns 5, 12, 19 and 26, phase
// shifts 3, 23, 43 and 63, starts 90 down to 87 and ends 30 up to 33, with B and D mixed and C
// selected.
Design distinctDesign() {
    Design d;
    for (int n = 0; n < kSlotCount; ++n) {
        WaveSlot &s = d.slots[std::size_t(n)];
        s.pattern = 5 + 7 * n;
        s.phases = 1 + n;
        s.invert = n % 2 == 1;
        s.phaseShift = 20 * n + 3;
        s.startPercent = 90 - n;
        s.endPercent = 30 + n;
    }
    d.mixed = {false, true, false, true};
    d.selectedSlot = 2;
    d.points = 100;
    d.minimum = -10;
    d.maximum = 90;
    d.format = 5;
    return d;
}

// Loading a design must fill every control, redraw each preview and the master view, make only C's
// caption bold and frame only B and D.
TEST_F(MainWindowTest, SetDesignLoadsEveryControlAndDrawsOnce) {
    const Design d = distinctDesign();
    markAllViews();
    form->setDesign(d);

    EXPECT_EQ(form->design(), d);
    EXPECT_EQ(controlsOf(*form).slotTabs->currentIndex(), 2);
    EXPECT_EQ(shownByControls(), d.slots[2]);
    // Slot C's phase shift is 20 × 2 + 3 = 43 and its end 30 + 2 = 32, which the tooltips show.
    EXPECT_EQ(controlsOf(*form).shiftBar->toolTip(), QStringLiteral("43"));
    EXPECT_EQ(controlsOf(*form).endBar->toolTip(), QStringLiteral("32"));
    for (int n = 0; n < kSlotCount; ++n) {
        EXPECT_EQ(form->viewLabel(n)->text(),
                  QString::fromUtf8(
                      patternTable[std::size_t(d.slots[std::size_t(n)].pattern)].name.data()));
        EXPECT_EQ(form->viewLabel(n)->font().bold(), n == 2) << n;
        EXPECT_FALSE(marked(form->view(n))) << "preview " << n << " redrawn";
        // Only the mixed previews carry the white frame.
        EXPECT_EQ(form->view(n)->picture().pixel(1, 80) == qRgb(255, 255, 255),
                  d.mixed[std::size_t(n)])
            << n;
        EXPECT_EQ(form->view(n)->picture().pixel(0, 0), kSkyBlue) << "corners cut, " << n;
    }
    EXPECT_FALSE(marked(controlsOf(*form).masterView));
    EXPECT_EQ(controlsOf(*form).formatBox->currentIndex(), 5);
    EXPECT_EQ(&form->exportRow(), &formatTable[5]);
    EXPECT_EQ(form->saveDialogFilter(), QString::fromUtf8(formatTable[5].filter.data(),
                                                          qsizetype(formatTable[5].filter.size())));
    EXPECT_EQ(controlsOf(*form).minimumEdit->text(), QStringLiteral("-10"));
    EXPECT_EQ(controlsOf(*form).maximumEdit->text(), QStringLiteral("90"));
    EXPECT_EQ(controlsOf(*form).pointsEdit->text(), QStringLiteral("100"));

    // Leaving the loaded slot keeps it, and every other slot loads as set.
    controlsOf(*form).slotTabs->setCurrentIndex(0);
    // Changing to A after loading must show A's values and must not write C's shown values into
    // any slot.
    EXPECT_EQ(shownByControls(), d.slots[0]);
    EXPECT_EQ(form->design().slots, d.slots);
}

// Whatever the window showed before, the same design gives the same pictures.
TEST_F(MainWindowTest, SetDesignLeavesNothingOfTheDesignBefore) {
    // The pictures drawn right after loading d are the reference; loading another design and then
    // d again must give the same pictures.
    const Design d = distinctDesign();
    form->setDesign(d);
    std::vector<QImage> fresh;
    for (int n = 0; n < kSlotCount; ++n)
        fresh.push_back(form->view(n)->picture());
    fresh.push_back(controlsOf(*form).masterView->picture());

    // The other design differs in mixes, selection, B's pattern and format, so a leftover of any
    // of them would show in a picture or a bold caption.
    Design other = d;
    other.mixed = {true, false, true, false};
    other.selectedSlot = 1;
    other.slots[1].pattern = 30;
    other.format = 2;
    form->setDesign(other);
    form->setDesign(d);
    EXPECT_EQ(form->design(), d);
    for (int n = 0; n < kSlotCount; ++n) {
        EXPECT_EQ(form->view(n)->picture(), fresh[std::size_t(n)]) << "preview " << n;
        EXPECT_EQ(form->viewLabel(n)->font().bold(), n == 2) << n;
    }
    EXPECT_EQ(controlsOf(*form).masterView->picture(), fresh[4]);
}

TEST_F(MainWindowTest, TheMouseOverAPreviewMakesItTheHoverSlot) {
    form->show();
    // The previews are visited D, B, C, A, so each move changes the hover slot from its previous
    // value, and 0 only comes back when the mouse reaches A.
    const int expected[] = {3, 1, 2, 0};
    BitmapView *views[] = {controlsOf(*form).slotDView, controlsOf(*form).slotBView,
                           controlsOf(*form).slotCView, controlsOf(*form).slotAView};
    for (int i = 0; i < 4; ++i) {
        // A buttonless move event goes straight to the view, at a slightly different point for
        // each.
        QMouseEvent move(QEvent::MouseMove, QPointF(50 + i, 50),
                         views[i]->mapToGlobal(QPointF(50 + i, 50)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(views[i], &move);
        EXPECT_EQ(form->hoverSlot(), expected[i]);
    }
    EXPECT_EQ(form->selectedSlot(), 0) << "hovering selects nothing";
}

TEST_F(MainWindowTest, AnErrorInAHandlerIsReportedAndTheWindowCarriesOn) {
    form->show();
    controlsOf(*form).pointsEdit->setText(QStringLiteral("1")); // one point cannot be stretched
    // capturedReports collects the texts reported while the click runs; exactly one report with
    // this text is expected.
    const auto reports = test::capturedReports(
        [&] { QTest::mouseClick(controlsOf(*form).clipButton, Qt::LeftButton); });
    EXPECT_EQ(reports, (std::vector<QString>{"Invalid floating point operation."}));
    // The window still works: the next edit reaches the slot and redraws.
    markAllViews();
    // After the report, an edit of slot A's start still reaches the slot and redraws preview A, so
    // the window kept working.
    controlsOf(*form).startBar->setValue(20);
    EXPECT_EQ(form->waveSlot(0).startPercent, 20);
    EXPECT_FALSE(marked(controlsOf(*form).slotAView));
}

// --- Saved settings --------------------------------------------------------

std::unique_ptr<MainWindow> startAndClose(const std::function<void(MainWindow &)> &whileOpen = {}) {
    // Creates a window, runs whileOpen on it when one is given, then closes it, which writes the
    // settings; the closed window is returned to the caller.
    auto form = std::make_unique<MainWindow>();
    if (whileOpen)
        whileOpen(*form);
    form->close();
    return form;
}

TEST(Settings, FirstRunUsesTheDesignedPlaceAndClosingCreatesTheKey) {
    // Clearing first drops what other tests stored; without a key the window opens at 134, 74 with
    // a run count of 0, and closing writes those three values.
    test::clearSettings();
    auto form = std::make_unique<MainWindow>();
    EXPECT_EQ(form->pos(), QPoint(134, 74));
    EXPECT_EQ(form->runCount(), 0);
    form->close();
    EXPECT_EQ(test::readRawSetting("xpos"), "134");
    EXPECT_EQ(test::readRawSetting("ypos"), "74");
    EXPECT_EQ(test::readRawSetting("runcount"), "0");
    test::clearSettings();
}

TEST(Settings, TheCounterGrowsByOneEachRunAndAMovedWindowReopensThere) {
    test::clearSettings();
    // A stored 10 becomes 11 for this run and is saved on closing with the moved place 300, 200;
    // the next window opens there with 12.
    test::writeRawSetting("runcount", "10");
    startAndClose([](MainWindow &f) {
        EXPECT_EQ(f.runCount(), 11);
        f.move(300, 200);
    });
    EXPECT_EQ(test::readRawSetting("runcount"), "11");
    auto again = std::make_unique<MainWindow>();
    EXPECT_EQ(again->pos(), QPoint(300, 200));
    EXPECT_EQ(again->runCount(), 12);
    test::clearSettings();
}

// Two screens side by side, the right one lower and smaller. The title bar
// is the window's rows 32 to 52, columns 0 to 787.
TEST(Settings, ASavedPlaceStaysWhileAnyPartOfTheTitleBarIsOnAScreen) {
    // With the window 788 wide, x -787 keeps column 0 on the left screen and -788 does not; y -52
    // puts title row 52 at screen row 0, -53 at -1. On the right screen y 767 puts row 32 at 799,
    // its last row, 768 at 800; x 2079 keeps column 0 on its last column. At 1500, 100 the title
    // bar spans rows 132 to 152, above the right screen and beside the left.
    const QList<QRect> screens = {QRect(0, 0, 1280, 1024), QRect(1280, 200, 800, 600)};
    const struct {
        QPoint saved;
        bool kept;
    } rows[] = {
        {{300, 200}, true},     {{-787, 0}, true},    {{-788, 0}, false},      {{0, -52}, true},
        {{0, -53}, false},      {{0, 991}, true},     {{0, 992}, false},       {{1500, 700}, true},
        {{1500, 767}, true},    {{1500, 768}, false}, {{2079, 300}, true},     {{2080, 300}, false},
        {{-5000, 5000}, false}, {{1500, 100}, false}, {{-16777215, 0}, false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(openingPosition(r.saved, screens), r.kept ? r.saved : QPoint(134, 74))
            << r.saved.x() << ',' << r.saved.y();
    // With no screen in the list every saved place is kept unchanged.
    EXPECT_EQ(openingPosition({-5000, 5000}, {}), QPoint(-5000, 5000)) << "no screen known";
}

struct SavedPlace {
    const char *name;
    const char *xpos, *ypos;
    bool kept;
};

class SavedPlaceTest : public ::testing::TestWithParam<SavedPlace> {};

TEST_P(SavedPlaceTest, APlaceOffEveryScreenOpensAtTheDesignedPlace) {
    const SavedPlace &row = GetParam();
    test::clearSettings();
    test::writeRawSetting("xpos", row.xpos);
    test::writeRawSetting("ypos", row.ypos);
    test::writeRawSetting("runcount", "0");
    auto form = std::make_unique<MainWindow>();
    // The stored strings as a point, expected when the place is kept; otherwise the designed place
    // 134, 74 is expected.
    const QPoint saved(QString::fromLatin1(row.xpos).toInt(),
                       QString::fromLatin1(row.ypos).toInt());
    EXPECT_EQ(form->pos(), row.kept ? saved : QPoint(134, 74));
    // The splash screen opens 100 pixels right of and below the window, wherever the window ends
    // up.
    EXPECT_EQ(form->splashScreen()->pos(), form->pos() + QPoint(100, 100));
    // The stored count 0 grows by one on start.
    EXPECT_EQ(form->runCount(), 1);
    test::clearSettings();
}

// The test platform's screen starts at 0, 0 and is far larger than 20 pixels.
INSTANTIATE_TEST_SUITE_P(Places, SavedPlaceTest,
                         ::testing::Values(SavedPlace{"FarOff", "-5000", "5000", false},
                                           SavedPlace{"FarBelow", "10", "90000", false},
                                           SavedPlace{"LeftOfTheScreen", "-800", "100", false},
                                           SavedPlace{"MostlyLeftOfTheScreen", "-780", "100", true},
                                           SavedPlace{"AboveWithTheTitleBarShowing", "40", "-50",
                                                      true},
                                           SavedPlace{"OnTheScreen", "7", "9", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// One row per case: the raw strings stored and the position and run count the window must start
// with.
struct BrokenSettings {
    const char *name;
    const char *xpos, *ypos, *runcount; // nullptr: value missing
    QPoint position;
    std::int32_t runCount;
};

class BrokenSettingsTest : public ::testing::TestWithParam<BrokenSettings> {};

// Each broken field falls back on its own: with x 500 alone stored the window opens at 500, 74,
// and closing saves the run count the window used.
TEST_P(BrokenSettingsTest, StartUpCompletesWithTheDesignedValueForEachBrokenField) {
    const BrokenSettings &row = GetParam();
    test::clearSettings();
    if (row.xpos)
        test::writeRawSetting("xpos", row.xpos);
    if (row.ypos)
        test::writeRawSetting("ypos", row.ypos);
    if (row.runcount)
        test::writeRawSetting("runcount", row.runcount);
    auto form = std::make_unique<MainWindow>();
    EXPECT_EQ(form->pos(), row.position);
    EXPECT_EQ(form->runCount(), row.runCount);
    EXPECT_EQ(form->mixCount(), 1) << "start-up completed";
    form->close();
    EXPECT_EQ(test::readRawSetting("runcount"), QString::number(row.runCount));
    test::clearSettings();
}

// Text, fractions such as 10.5 and 1.0, and numbers beyond 32 bits count as missing, giving 134,
// 74 and a count of 0; a stored 4 becomes 5 and -7 becomes -6, while 2147483647 stays there
// instead of overflowing.
INSTANTIATE_TEST_SUITE_P(
    Values, BrokenSettingsTest,
    ::testing::Values(
        BrokenSettings{"TextEverywhere", "left", "top", "many", {134, 74}, 0},
        BrokenSettings{"OnlyCounter", nullptr, nullptr, "4", {134, 74}, 5},
        BrokenSettings{"OnlyX", "500", nullptr, nullptr, {500, 74}, 0},
        BrokenSettings{"Fraction", "10.5", "20", "1.0", {134, 20}, 0},
        BrokenSettings{"Beyond32Bits", "4294967296", "-2147483649", "9999999999", {134, 74}, 0},
        BrokenSettings{"CounterAtItsMaximum", "1", "2", "2147483647", {1, 2}, 2147483647},
        BrokenSettings{"NegativeCounter", "1", "2", "-7", {1, 2}, -6}),
    [](const auto &info) { return std::string(info.param.name); });

// A folder at the settings file's path makes the settings unreadable; start-up must then act as on
// a first run and close must still return true.
TEST(Settings, AnUnreadableSettingsFileCountsAsNoKeyAndClosingStillWorks) {
    test::clearSettings();
    const QString file =
        QSettings(QStringLiteral("Brevolin"), QStringLiteral("Brevolin")).fileName();
    // Removing any file left there first lets mkpath create the folder at that path.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file)); // a folder where the file should be: unreadable
    auto form = std::make_unique<MainWindow>();
    EXPECT_EQ(form->pos(), QPoint(134, 74));
    EXPECT_EQ(form->runCount(), 0);
    EXPECT_EQ(form->mixCount(), 1) << "start-up completed";
    EXPECT_TRUE(form->close());
    // Removing the folder lets later tests write a settings file again.
    QDir(file).removeRecursively();
    test::clearSettings();
}

} // namespace
} // namespace brevolin::ui
