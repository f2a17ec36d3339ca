// "Match a table..." in the master view's menu: the pasted table's design
// becomes the editor's in one undoable step, the values it still misses are
// marked on the master view until the design changes, and text that is no
// table (or a table nothing makes) is reported with the design left alone.
#include "EditorFixture.h"

#include "DesignModel.h"
#include "Sampling.h"
#include "platform/Application.h"

#include <QAction>
#include <QMenu>
#include <QUndoStack>

#include <string>
#include <vector>

namespace brevolin::ui {
namespace {

class MatchTableTest : public test::EditorFixture {
  protected:
    MatchTableTest() : EditorFixture(41) {}
    void SetUp() override {
        EditorFixture::SetUp();
        setErrorReportHook([this](const QString &text) { reports.push_back(text); });
    }
    void TearDown() override {
        setErrorReportHook({});
        EditorFixture::TearDown();
    }
    void paste(const QString &text) {
        form->setMatchDialogHook([text] { return std::optional<QString>(text); });
        controlsOf(*form).matchTableAction->trigger();
        rethrowHeldError();
    }
    static std::vector<std::int64_t> tableOf(const Design &d) {
        Random rng;
        rng.useDeterministicClock(1);
        const WholeTable t =
            wholeMasterTable(d.points, d.minimum, d.maximum, d.slots, d.mixed, d.stretch, rng);
        return {t.begin(), t.end()};
    }
    static QString csv(const std::vector<std::int64_t> &values) {
        QString out;
        for (const std::int64_t v : values)
            out += QString::number(v) + QLatin1Char(',');
        return out;
    }
    std::vector<QString> reports;
};

TEST_F(MatchTableTest, TheMenuEntryLoadsTheDesignAsOneStepAndMarksWhatDiffers) {
    ASSERT_TRUE(
        controlsOf(*form).masterMenu->actions().contains(controlsOf(*form).matchTableAction));
    Design made;
    made.slots[0].pattern = 7;
    made.slots[0].phases = 3;
    made.slots[0].phaseShift = 20;
    made.points = 200;
    made.minimum = 10;
    made.maximum = 240;
    std::vector<std::int64_t> table = tableOf(made);
    table[50] += 4;
    const Design before = form->design();
    const int steps = form->model().undoStack()->index();

    paste(QStringLiteral("sine: .byte ") + csv(table) + QStringLiteral(" ; pasted"));
    EXPECT_TRUE(reports.empty());
    // The design makes the table but for the one changed value, which is marked.
    EXPECT_EQ(form->model().undoStack()->index(), steps + 1);
    EXPECT_EQ(form->model().undoStack()->undoText(), QStringLiteral("Match Table"));
    std::vector<std::int64_t> expected = table;
    expected[50] -= 4;
    EXPECT_EQ(tableOf(form->design()), expected);
    EXPECT_EQ(form->design().format, before.format);
    EXPECT_EQ(form->markedDifferences(), std::vector<std::int32_t>{50});
    // The view shows the marks at that value's column, top and bottom.
    const QImage &view = controlsOf(*form).masterView->picture();
    const int x = 10 + 50 * (view.width() - 20) / 200;
    EXPECT_EQ(view.pixel(x, 2), 0xFFFF4040u);
    EXPECT_EQ(view.pixel(x, view.height() - 3), 0xFFFF4040u);

    // Undo brings the old design back and the marks go with the design.
    form->undo();
    EXPECT_EQ(form->design(), before);
    EXPECT_TRUE(form->markedDifferences().empty());
    form->redo();
    EXPECT_EQ(form->markedDifferences(), std::vector<std::int32_t>{50});
}

TEST_F(MatchTableTest, NoTableOrNoDesignIsReportedAndChangesNothing) {
    const Design before = form->design();
    const int steps = form->model().undoStack()->index();
    paste(QStringLiteral("1, 2, x3"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], QStringLiteral("line 1, column 7: 'x3' is not a number."));
    paste(QStringLiteral("3 250 17 96 4 201 77 140 9 33 180 2 255 64 0 128 91 15"));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[1].startsWith(QStringLiteral("No design comes close")));
    // Cancelled: nothing at all.
    form->setMatchDialogHook([] { return std::optional<QString>(); });
    controlsOf(*form).matchTableAction->trigger();
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(form->design(), before);
    EXPECT_EQ(form->model().undoStack()->index(), steps);
}

} // namespace
} // namespace brevolin::ui
