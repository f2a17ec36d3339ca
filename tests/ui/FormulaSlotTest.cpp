// A slot's own formula in the editor: the pattern box's last item, the field
// over the box, its errors, the preview labels, Shuffle, designs, slot
// switching and the exported tables.
#include "EditorFixture.h"
#include "UiTestSupport.h"

#include "Design.h"
#include "FormulaField.h"
#include "MainWindow.h"
#include "PatternCatalogue.h"
#include "Random.h"
#include "Sampling.h"
#include "WavePainters.h"
#include "platform/BitmapView.h"
#include "platform/CheckBox.h"
#include "platform/ComboBoxes.h"
#include "platform/Label.h"
#include "platform/NumberField.h"
#include "platform/ScrollBar.h"
#include "platform/SlotTabBar.h"

#include <QAbstractItemView>
#include <QFile>
#include <QFontMetrics>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brevolin::ui {
namespace {

using test::marked;

// The mark that ends shortened text in the formula item, the error label and the preview labels.
const QString kEllipsis = QString::fromUtf8("\xE2\x80\xA6");

// A slot's table at the size of a preview (the previews are all alike) or of
// the master view, sampled straight by the engine.
std::vector<long double> sampled(const WaveSlot &slot, bool master = false) {
    // The previews and the master view have different sample sizes; each expected table is sampled
    // at the size of the view it is compared with.
    const ViewSampling v = master ? viewSampling(360, 360) : viewSampling(180, 160);
    SampleArray table;
    table.setLength(v.points);
    // The table is sampled with programRandom(), the same generator the window uses.
    brevolin::sampleSlot(v.points, v.low, v.high, slot, table, programRandom());
    return table.values();
}

// Every other field keeps WaveSlot's defaults, so only the formula differs from a default slot.
WaveSlot formulaSlot(const std::string &formula) {
    WaveSlot s;
    s.formula = formula;
    return s;
}

class FormulaSlotTest : public test::EditorFixture {
  protected:
    // Seed 11 puts the window's generator on a seeded clock, so sampled tables repeat.
    FormulaSlotTest() : EditorFixture(11) {}

    // What the box does when the user picks an item from its list.
    void chooseItem(int index) {
        controlsOf(*form).patternBox->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to reach
        // the window's handler as a real pick would.
        Q_EMIT controlsOf(*form).patternBox->activated(index);
    }
    // What the field does when the user replaces its text.
    void edit(const QString &text) {
        controlsOf(*form).formulaField->setText(text);
        // setText does not emit textEdited, so the signal is emitted by hand to run the window's
        // parsing as a real edit would.
        Q_EMIT controlsOf(*form).formulaField->textEdited(text);
    }
    // A slot's preview table, as the model last sampled it.
    std::vector<long double> tableOf(int slot) const { return form->slotTables(slot).values(); }
    // The slot index is ignored because all previews sample alike.
    std::vector<long double> expectedTable(int, const WaveSlot &s) const { return sampled(s); }
    // Empty when the label is hidden. Otherwise the whole message comes from the tooltip, since
    // the label's own text may be shortened.
    QString errorShown() const {
        return controlsOf(*form).formulaErrorLabel->isHidden()
                   ? QString()
                   : controlsOf(*form).formulaErrorLabel->toolTip();
    }
};

TEST_F(FormulaSlotTest, TheLastItemShowsTheFieldOverTheBoxAndAPatternLeadsBack) {
    // The formula item comes after all the patterns, so the box holds one more item than the
    // catalogue.
    ASSERT_EQ(controlsOf(*form).patternBox->count(), kPatternCount + 1);
    EXPECT_EQ(controlsOf(*form).patternBox->itemText(kFormulaItem),
              QStringLiteral("Your own formula") + kEllipsis);
    EXPECT_TRUE(controlsOf(*form).formulaField->isHidden());
    const QRect box = controlsOf(*form).patternBox->geometry();
    const WaveSlot before = form->waveSlot(0);
    markAllViews();

    chooseItem(kFormulaItem);
    // The field covers the box's text and leaves its drop arrow free.
    EXPECT_FALSE(controlsOf(*form).formulaField->isHidden());
    // Showing the field leaves the box where it was; the field is laid over it.
    EXPECT_EQ(controlsOf(*form).patternBox->geometry(), box);
    const QRect field = controlsOf(*form).formulaField->geometry();
    EXPECT_TRUE(box.contains(field)) << "field inside the box";
    // At least 10 pixels at the right stay uncovered for the drop arrow.
    EXPECT_LT(field.right(), box.right() - 10) << "the drop arrow stays visible";
    // The field takes focus with all its text selected, so the first key replaces the formula.
    EXPECT_EQ(form->focusWidget(), controlsOf(*form).formulaField);
    EXPECT_EQ(controlsOf(*form).formulaField->selectedText(),
              controlsOf(*form).formulaField->text());

    // A first formula is Complete Sinus, to the last value of the preview.
    EXPECT_EQ(form->waveSlot(0).formula, kFirstFormula);
    EXPECT_EQ(controlsOf(*form).formulaField->text(), QString::fromLatin1(kFirstFormula));
    EXPECT_EQ(form->waveSlot(0).pattern, before.pattern) << "the pattern stays for the way back";
    // The table of the first formula must equal the table of the Complete Sinus pattern in an
    // otherwise unchanged slot.
    WaveSlot completeSinus = before;
    completeSinus.pattern =
        controlsOf(*form).patternBox->findText(QStringLiteral("Complete Sinus"));
    ASSERT_GE(completeSinus.pattern, 0);
    EXPECT_EQ(tableOf(0), expectedTable(0, completeSinus));
    // A's preview and the master (A alone is mixed) are repainted, and B's marker shows that the
    // other previews are not.
    EXPECT_FALSE(marked(controlsOf(*form).slotAView));
    EXPECT_FALSE(marked(controlsOf(*form).masterView));
    EXPECT_TRUE(marked(controlsOf(*form).slotBView))
        << "only the selected slot's preview is redrawn";
    EXPECT_EQ(form->viewLabel(0)->text(), QString::fromLatin1(kFirstFormula));
    EXPECT_EQ(errorShown(), QString());

    edit(QStringLiteral("x^2"));
    // Picking a pattern after a formula hides the field, takes the pattern and returns focus to
    // the box.
    chooseItem(5);
    EXPECT_TRUE(controlsOf(*form).formulaField->isHidden());
    EXPECT_FALSE(form->waveSlot(0).isFormula());
    EXPECT_EQ(form->waveSlot(0).pattern, 5);
    EXPECT_EQ(form->viewLabel(0)->text(), controlsOf(*form).patternBox->itemText(5));
    WaveSlot pattern5 = before;
    pattern5.pattern = 5;
    EXPECT_EQ(tableOf(0), expectedTable(0, pattern5));
    EXPECT_EQ(form->focusWidget(), controlsOf(*form).patternBox);

    // The item brings the slot's last formula back.
    chooseItem(kFormulaItem);
    // The slot keeps the formula typed before the pattern was picked.
    EXPECT_EQ(form->waveSlot(0).formula, "x^2");
    EXPECT_EQ(controlsOf(*form).formulaField->text(), QStringLiteral("x^2"));
}

TEST_F(FormulaSlotTest, TheArrowKeysAndAltDownInTheFieldReachThePatternList) {
    controlsOf(*form).patternBox->setFocus();
    chooseItem(kPatternCount - 1);
    // Down from the last pattern steps onto the formula item, as a pick would.
    QTest::keyClick(controlsOf(*form).patternBox, Qt::Key_Down);
    ASSERT_EQ(controlsOf(*form).patternBox->currentIndex(), kFormulaItem);
    EXPECT_TRUE(form->waveSlot(0).isFormula());
    EXPECT_FALSE(controlsOf(*form).formulaField->isHidden());

    // Alt+Down in the field opens the box's list, as it would on the box.
    QTest::keyClick(controlsOf(*form).formulaField, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(controlsOf(*form).patternBox->view()->isVisible()) << "the pattern list is open";
    controlsOf(*form).patternBox->hidePopup();

    // Up in the field goes back to the last pattern and hides the field.
    QTest::keyClick(controlsOf(*form).formulaField, Qt::Key_Up);
    EXPECT_EQ(controlsOf(*form).patternBox->currentIndex(), kPatternCount - 1);
    EXPECT_EQ(form->waveSlot(0).pattern, kPatternCount - 1);
    EXPECT_FALSE(form->waveSlot(0).isFormula());
    EXPECT_TRUE(controlsOf(*form).formulaField->isHidden());
}

TEST_F(FormulaSlotTest, TypingAFormulaRedrawsThePreviewAndTheMasterAtEachKeyThatParses) {
    chooseItem(kFormulaItem);
    const QString text = QStringLiteral("max(sin(x*pi/90),0)");
    // chopped(1) types everything but the final ')', one key at a time, and each prefix fails to
    // parse.
    QTest::keyClicks(controlsOf(*form).formulaField, text.chopped(1)); // replaces the selected text
    EXPECT_EQ(form->waveSlot(0).formula, kFirstFormula) << "no part of the text so far parses";
    EXPECT_FALSE(errorShown().isEmpty());
    markAllViews();

    QTest::keyClick(controlsOf(*form).formulaField, ')');
    // The slot is copied after the last key, so the master expectation uses the formula the window
    // accepted.
    WaveSlot expected = form->waveSlot(0);
    ASSERT_EQ(form->waveSlot(0).formula, text.toStdString());
    EXPECT_EQ(errorShown(), QString());
    EXPECT_FALSE(controlsOf(*form).formulaField->invalid());
    // Slot A alone is mixed: the master table is its table at the master's size.
    EXPECT_EQ(form->masterTable().values(), sampled(expected, true));
    EXPECT_FALSE(marked(controlsOf(*form).slotAView));
    EXPECT_FALSE(marked(controlsOf(*form).masterView));
    EXPECT_EQ(form->viewLabel(0)->text(), text);
}

// One bad formula: test-name suffix, the text typed, and how the error must begin.
struct BadFormula {
    const char *name;
    const char *text;
    const char *message; // how the shown error begins
};

class BadFormulaTest : public FormulaSlotTest, public ::testing::WithParamInterface<BadFormula> {};

TEST_P(BadFormulaTest, ShowsItsErrorAndTheSlotKeepsItsLastFormulaAndPictures) {
    chooseItem(kFormulaItem);
    // A valid x^2 is entered first, so the test can show that a bad edit keeps its table, the
    // master and all pictures.
    edit(QStringLiteral("x^2"));
    const std::vector<long double> table = tableOf(0);
    const std::vector<long double> master = form->masterTable().values();
    markAllViews();

    edit(QString::fromUtf8(GetParam().text));
    const QString message = QString::fromUtf8(GetParam().message);
    EXPECT_TRUE(errorShown().startsWith(message)) << errorShown().toStdString();
    // The label shows the message in at most two lines that fit its width,
    // whole when it fits; its start (with the column) is always there.
    const QStringList lines = controlsOf(*form).formulaErrorLabel->text().split(QLatin1Char('\n'));
    EXPECT_LE(lines.size(), 2);
    EXPECT_TRUE(lines.join(QLatin1Char(' ')).startsWith(message)) << lines.join('|').toStdString();
    // The joined lines must equal the whole message only when the last line is not cut short.
    if (!lines.constLast().endsWith(kEllipsis)) {
        EXPECT_EQ(lines.join(QLatin1Char(' ')), errorShown());
    }
    // Every line fits the label's width in the label's own font.
    for (const QString &line : lines)
        EXPECT_LE(QFontMetrics(controlsOf(*form).formulaErrorLabel->font()).horizontalAdvance(line),
                  controlsOf(*form).formulaErrorLabel->width())
            << line.toStdString();
    EXPECT_TRUE(controlsOf(*form).formulaField->invalid());
    EXPECT_EQ(controlsOf(*form).formulaField->text(), QString::fromUtf8(GetParam().text))
        << "the text stays";
    EXPECT_EQ(form->waveSlot(0).formula, "x^2");
    EXPECT_EQ(tableOf(0), table);
    EXPECT_EQ(form->masterTable().values(), master);
    EXPECT_EQ(markedViews(), 5) << "nothing redrawn";
    EXPECT_EQ(form->viewLabel(0)->text(), QStringLiteral("x^2"));

    // A valid edit after a bad one clears the error and the invalid state and takes the new
    // formula.
    edit(QStringLiteral("x^3"));
    EXPECT_EQ(errorShown(), QString());
    EXPECT_FALSE(controlsOf(*form).formulaField->invalid());
    EXPECT_EQ(form->waveSlot(0).formula, "x^3");
}

// "sin(x*pi/90" is 11 characters, so the missing ')' is reported at column 12. In TwoOperators the
// '*' is column 3, and a long unknown name is cut to 24 letters followed by "...".
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFormulaTest,
    ::testing::Values(
        BadFormula{"Unclosed", "sin(x*pi/90",
                   "column 12: expected an operator or ')' to close sin("},
        BadFormula{"TwoOperators", "x+*2", "column 3: expected a number, x, pi, a function or '('"},
        BadFormula{"Empty", "", "column 1: expected a number"},
        BadFormula{"UnknownName", "x*y", "column 3: unknown name 'y'"},
        BadFormula{
            "LongUnknownName",
            "x*abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz",
            "column 3: unknown name 'abcdefghijklmnopqrstuvwx...' (known: x, pi,"},
        BadFormula{"Flat", "2", "the formula is flat"},
        BadFormula{"UndefinedOverThePhase", "sqrt(x-200)", "the value at x = 0 is undefined"},
        BadFormula{"InfiniteInThePhase", "1/(x-90)", "the value at x = 90 is "},
        // 21 powers through powl weigh more than the check takes on.
        BadFormula{"TooCostly",
                   "x^.5+x^.5+x^.5+x^.5+x^.5+x^.5+x^.5+x^.5+x^.5+x^.5+x^.5+x^.5+x^.5+x^.5+x^.5+x^."
                   "5+x^.5+x^.5+x^.5+x^.5+x^.5",
                   "formula too costly: its check would do 2162 units of work"}),
    [](const auto &info) { return std::string(info.param.name); });

// Finite at every angle the scan looks at, but infinite at the master view's
// second sample (180/340 degrees, the very value the formula subtracts).
TEST_F(FormulaSlotTest, AFormulaThatFailsBetweenTheScannedAnglesIsRefusedWithoutAReport) {
    // The master view's samples then start at the angle the existing comment names.
    controlsOf(*form).shiftBar->setValue(0); // the first sample at 0 degrees
    chooseItem(kFormulaItem);
    edit(QStringLiteral("x^2"));
    const std::vector<long double> master = form->masterTable().values();
    // capturedReports collects any message sent to the error report while the edit runs.
    std::vector<QString> reports =
        test::capturedReports([&] { edit(QStringLiteral("1/(x-180/340)^4")); });
    // The failure goes to the field's error label, not to the report.
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(errorShown().contains(QStringLiteral("(index 1) is infinite")))
        << errorShown().toStdString();
    EXPECT_TRUE(controlsOf(*form).formulaField->invalid());
    EXPECT_EQ(form->waveSlot(0).formula, "x^2");
    // The master table stays as x^2 left it.
    EXPECT_EQ(form->masterTable().values(), master);
}

TEST_F(FormulaSlotTest, ThePreviewLabelShortensALongFormulaToItsWidth) {
    const std::string longFormula =
        "sin(x*pi/90)+0.25*sin(x*pi/30)+0.125*sin(x*pi/10)+0.0625*sin(x*pi/6)";
    // A shortened label must end with the mark, hold a prefix of the formula longer than 12
    // characters, fit its width and carry the whole formula in its tooltip. The shown text is
    // returned for comparison.
    auto checkShortened = [&](int slot, const char *when) {
        const Label *label = form->viewLabel(slot);
        const QString shown = label->text();
        EXPECT_TRUE(shown.endsWith(kEllipsis)) << when << ": " << shown.toStdString();
        EXPECT_TRUE(QString::fromStdString(longFormula).startsWith(shown.chopped(1))) << when;
        EXPECT_GT(shown.size(), 12) << when << ": uses the room it has";
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(shown), label->width()) << when;
        EXPECT_EQ(label->toolTip(), QString::fromStdString(longFormula)) << when;
        return shown.toStdString();
    };

    // Typed into the selected slot, whose label is bold.
    chooseItem(kFormulaItem);
    edit(QString::fromStdString(longFormula));
    ASSERT_EQ(form->waveSlot(0).formula, longFormula);
    const std::string bold = checkShortened(0, "typed, bold");
    // A short formula after a long one shows whole again, and the tooltip follows it.
    edit(QStringLiteral("x^2"));
    EXPECT_EQ(form->viewLabel(0)->text(), QStringLiteral("x^2"));
    EXPECT_EQ(form->viewLabel(0)->toolTip(), QStringLiteral("x^2"));

    // From a design: each label is shortened again when it turns bold or
    // regular, since bold text is wider.
    Design design = form->design();
    design.slots[0] = formulaSlot(longFormula);
    design.slots[1] = formulaSlot(longFormula);
    design.selectedSlot = 0;
    // Both formula slots are loaded at once, with slot 0 selected and therefore bold.
    form->setDesign(design);
    ASSERT_TRUE(form->viewLabel(0)->font().bold());
    EXPECT_EQ(checkShortened(0, "loaded, bold"), bold);
    const std::string regular = checkShortened(1, "loaded, regular");
    // Regular text is narrower, so the regular label fits at least as many characters as the bold
    // one.
    EXPECT_GE(regular.size(), bold.size());
    // Switching tabs turns A regular and B bold, and each label is shortened again for its new
    // weight.
    controlsOf(*form).slotTabs->setCurrentIndex(1);
    EXPECT_EQ(checkShortened(0, "left, regular"), regular);
    EXPECT_EQ(checkShortened(1, "selected, bold"), bold);
}

TEST_F(FormulaSlotTest, ShuffleDrawsAsBeforeAndFormulasGiveWayToTheDrawnPatterns) {
    Design design = form->design();
    for (int n = 0; n < kSlotCount; ++n)
        design.slots[n] = formulaSlot("x^" + std::to_string(n + 2));
    design.selectedSlot = 2;
    form->setDesign(design);
    ASSERT_FALSE(controlsOf(*form).formulaField->isHidden());

    // shuffleDrawsFor replays the draws Shuffle makes after its reseed. Putting the window's
    // generator on the same seed makes the draws comparable.
    const std::uint64_t seed = 99;
    const auto draws = test::shuffleDrawsFor(seed);
    programRandom().useDeterministicClock(seed);
    form->shuffle();
    for (int n = 0; n < kSlotCount; ++n) {
        const WaveSlot &s = form->waveSlot(n);
        EXPECT_EQ(s.pattern, draws[n].pattern) << "slot " << n;
        EXPECT_EQ(s.phaseShift, draws[n].phaseShift) << "slot " << n;
        EXPECT_FALSE(s.isFormula()) << "slot " << n;
        EXPECT_EQ(form->viewLabel(n)->text(), controlsOf(*form).patternBox->itemText(s.pattern));
    }
    EXPECT_TRUE(controlsOf(*form).formulaField->isHidden());
    EXPECT_EQ(controlsOf(*form).patternBox->currentIndex(), form->waveSlot(2).pattern);

    // Over 200 rounds no drawn pattern reaches kPatternCount, the formula item's index.
    for (int round = 0; round < 200; ++round) {
        form->shuffle();
        for (int n = 0; n < kSlotCount; ++n)
            ASSERT_LT(form->waveSlot(n).pattern, kPatternCount) << "round " << round;
    }
    // The replaced formula is still offered by the slot's formula item.
    chooseItem(kFormulaItem);
    // Slot 2 held "x^" + (2 + 2), so its formula survives Shuffle unchanged.
    EXPECT_EQ(form->waveSlot(2).formula, "x^4");
}

TEST_F(FormulaSlotTest, ADesignWithFormulasShowsThemAndComesBackWhole) {
    Design design = form->design();
    design.slots[1] = formulaSlot("abs(sin(x*pi/180))");
    // The hand bounds are kept as set: formulaMax and formulaMin are part of the slot and come
    // back unchanged from design().
    design.slots[1].formulaMax = 2.0L; // by hand: the wave fills half the range
    design.slots[1].formulaMin = 0.0L;
    design.slots[1].phases = 3;
    design.slots[2] = formulaSlot("x");
    design.mixed = {false, true, true, false};
    design.selectedSlot = 1;
    form->setDesign(design);

    // The loaded design comes back equal, formulas, bounds and phases included.
    EXPECT_EQ(form->design(), design);
    EXPECT_EQ(controlsOf(*form).patternBox->currentIndex(), kFormulaItem);
    EXPECT_FALSE(controlsOf(*form).formulaField->isHidden());
    EXPECT_EQ(controlsOf(*form).formulaField->text(), QStringLiteral("abs(sin(x*pi/180))"));
    EXPECT_EQ(controlsOf(*form).phasesBar->value(), 3);
    EXPECT_EQ(form->viewLabel(0)->text(),
              controlsOf(*form).patternBox->itemText(design.slots[0].pattern));
    EXPECT_EQ(form->viewLabel(1)->text(), QStringLiteral("abs(sin(x*pi/180))"));
    EXPECT_EQ(form->viewLabel(2)->text(), QStringLiteral("x"));
    for (int n = 0; n < kSlotCount; ++n)
        EXPECT_EQ(tableOf(n), expectedTable(n, design.slots[n])) << "slot " << n;

    // Typing keeps the hand bounds: they belong to the slot, not to the text.
    edit(QStringLiteral("abs(sin(x*pi/90))"));
    // Editing the text leaves the slot's hand bounds as they were.
    EXPECT_EQ(form->waveSlot(1).formulaMax, 2.0L);
    // A design without formulas puts the box back.
    form->setDesign(Design{});
    // The default design holds no formulas, so the field hides and the box returns to the first
    // item.
    EXPECT_TRUE(controlsOf(*form).formulaField->isHidden());
    EXPECT_EQ(controlsOf(*form).patternBox->currentIndex(), 0);
    EXPECT_EQ(form->design(), Design{});
}

TEST_F(FormulaSlotTest, SwitchingSlotsKeepsEachSlotsFormula) {
    chooseItem(kFormulaItem);
    edit(QStringLiteral("x^2"));
    // "x^" does not parse, so slot A keeps x^2 while the field shows the unfinished text.
    edit(QStringLiteral("x^")); // still being typed when A is left

    controlsOf(*form).slotTabs->setCurrentIndex(1);
    EXPECT_TRUE(controlsOf(*form).formulaField->isHidden()) << "B holds a pattern";
    // The error label belongs to the slot being edited and is cleared when the slot is left.
    EXPECT_EQ(errorShown(), QString()) << "A's error went with A";
    EXPECT_EQ(controlsOf(*form).patternBox->currentIndex(), form->waveSlot(1).pattern);
    chooseItem(kFormulaItem);
    edit(QStringLiteral("sqrt(x)"));
    controlsOf(*form).phasesBar->setValue(5);
    EXPECT_EQ(form->waveSlot(1).phases, 5);
    // Moving the phases bar changes the slot's phases and leaves its formula in place.
    EXPECT_EQ(form->waveSlot(1).formula, "sqrt(x)") << "a setting's change keeps the formula";

    // selectSlot is the path taken when a preview is clicked.
    form->selectSlot(0); // by its preview
    // On return the field shows A's accepted formula, not the unfinished text, and is no longer
    // marked invalid.
    EXPECT_EQ(controlsOf(*form).formulaField->text(), QStringLiteral("x^2"));
    EXPECT_FALSE(controlsOf(*form).formulaField->invalid());
    EXPECT_EQ(form->waveSlot(0).formula, "x^2");
    controlsOf(*form).slotTabs->setCurrentIndex(2);
    EXPECT_TRUE(controlsOf(*form).formulaField->isHidden());
    controlsOf(*form).slotTabs->setCurrentIndex(1);
    EXPECT_EQ(controlsOf(*form).formulaField->text(), QStringLiteral("sqrt(x)"));
    EXPECT_EQ(controlsOf(*form).phasesBar->value(), 5);
    EXPECT_EQ(form->design().slots[0].formula, "x^2");
    EXPECT_EQ(form->design().slots[1].formula, "sqrt(x)");
    EXPECT_FALSE(form->design().slots[2].isFormula());
}

// The editor's Save of a design with a formula slot against the generator's
// output for the same --wave items.
QByteArray generatorOutput(const QStringList &arguments) {
    // Runs the command-line generator with the given arguments. A run that has not finished after
    // 30 s or exits non-zero returns its error output with a prefix, so the comparison fails and
    // shows why.
    QProcess cli;
    cli.start(QStringLiteral(BREVOLIN_CLI_PATH), arguments);
    if (!cli.waitForFinished(30000) || cli.exitCode() != 0)
        return "generator failed: " + cli.readAllStandardError();
    return cli.readAllStandardOutput();
}

TEST_F(FormulaSlotTest, SavedTablesOfFormulaSlotsAreTheGeneratorsBytes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("table.asm"));
    form->setSaveDialogHook([file] { return std::optional<QString>(file); });
    // The file is removed before each save so that a stale file cannot pass the comparison.
    auto saved = [&] {
        QFile::remove(file);
        form->saveMasterTable();
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };

    // Through the widgets: A alone, a typed formula with two phases, a shift
    // and inversion.
    chooseItem(kFormulaItem);
    edit(QStringLiteral("max(sin(x*pi/90),0)"));
    controlsOf(*form).phasesBar->setValue(2);
    controlsOf(*form).shiftBar->setValue(30);
    controlsOf(*form).invertCheck->setChecked(true);
    controlsOf(*form).minimumEdit->setText(QStringLiteral("-20"));
    controlsOf(*form).maximumEdit->setText(QStringLiteral("300"));
    controlsOf(*form).pointsEdit->setText(QStringLiteral("100"));
    // Each widget setting maps to a --wave item: phases bar to phases, shift bar to shift, the
    // invert box to invert and the typed formula to expr. The three fields map to --points, --min
    // and --max.
    EXPECT_EQ(
        saved(),
        generatorOutput({"--wave", "phases=2,shift=30,invert,expr=max(sin(x*pi/90),0)", "--points",
                         "100", "--min", "-20", "--max", "300", "--format", "6502"}));

    // From a design: hand bounds, a formula mixed with a pattern, C text.
    Design design;
    design.slots[0] = formulaSlot("x*x/100");
    design.slots[0].formulaMax = 400.0L;
    design.slots[0].formulaMin = 0.0L;
    design.slots[0].startPercent = 50;
    design.slots[1].pattern = 7;
    design.slots[1].phaseShift = 45;
    design.mixed = {true, true, false, false};
    design.points = 64;
    design.minimum = -1000;
    design.maximum = 1000;
    // Format 5 is paired here with the generator's "c" format.
    design.format = 5;
    form->setDesign(design);
    // The mixed pattern slot becomes a second --wave item, "7,shift=45", and the formula slot's
    // start and hand bounds become its own item's start, max and min.
    EXPECT_EQ(saved(), generatorOutput({"--wave", "start=50,max=400,min=0,expr=x*x/100", "--wave",
                                        "7,shift=45", "--points", "64", "--min", "-1000", "--max",
                                        "1000", "--format", "c"}));
}

} // namespace
} // namespace brevolin::ui
