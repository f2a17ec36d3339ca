// The pattern list's thumbnails: each the slot preview of its curve, in the
// list only; the closed box and its keys as they were.
#include "EditorFixture.h"

#include "Design.h"
#include "MainWindow.h"
#include "PatternCatalogue.h"
#include "PatternThumbnails.h"
#include "PixelDifference.h"
#include "WavePainters.h"
#include "platform/BitmapView.h"
#include "platform/ComboBoxes.h"

#include <QAbstractItemView>
#include <QByteArray>
#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace brevolin::ui {
namespace {

using brevolin::test::pixelDifference;

constexpr QRgb kSkyBlue = qRgb(166, 202, 240); // the window, around the previews

WaveSlot patternSlot(int pattern) {
    WaveSlot s;
    s.pattern = pattern;
    return s;
}

WaveSlot formulaSlot(const std::string &formula) {
    WaveSlot s;
    s.formula = formula;
    return s;
}

QImage thumbnailOf(const QComboBox &box, int item) {
    return box.itemData(item, kThumbnailRole).value<QImage>();
}

class CurveThumbnailTest : public test::EditorFixture {
  protected:
    CurveThumbnailTest() : EditorFixture(29) {}

    // The editor's preview of slot B holding `slot`, slot A alone mixed.
    QImage editorPreview(const WaveSlot &slot) {
        Design design = form->design();
        design.slots[1] = slot;
        design.mixed = {true, false, false, false};
        design.selectedSlot = 1;
        form->setDesign(design);
        return form->view(1)->picture();
    }
};

// At a preview's own size a thumbnail is what the preview shows for the
// slot's curve; the slot's shaping is left out.
TEST_F(CurveThumbnailTest, IsTheSlotPreviewOfTheCurve) {
    std::vector<WaveSlot> slots;
    for (const int pattern : {0, 2, 7, 26, 41})
        slots.push_back(patternSlot(pattern));
    slots.push_back(formulaSlot("max(sin(x*pi/90),0)*abs(cos(x*pi/30))"));
    WaveSlot bounded = formulaSlot("sin(x*pi/90)");
    bounded.formulaMax = 2;
    bounded.formulaMin = -2;
    slots.push_back(bounded);
    for (const WaveSlot &slot : slots) {
        const QImage preview = editorPreview(slot);
        EXPECT_EQ(pixelDifference(curveThumbnail(slot, preview.size(), kSkyBlue), preview), "")
            << slot.pattern << " " << slot.formula;
    }

    WaveSlot shaped = patternSlot(3);
    shaped.phases = 3;
    shaped.phaseShift = 40;
    shaped.invert = true;
    shaped.startPercent = 30;
    shaped.noiseOn = true;
    shaped.noiseAmount = 50;
    const QImage thumbnail = curveThumbnail(shaped, QSize(180, 160), kSkyBlue);
    EXPECT_EQ(pixelDifference(thumbnail, editorPreview(patternSlot(3))), "");
    EXPECT_NE(pixelDifference(thumbnail, editorPreview(shaped)), "");
}

// A formula that cannot be sampled still gets its picture: the plot alone.
TEST(CurveThumbnail, UnusableFormulaGivesAnEmptyPlot) {
    for (const char *formula : {"1/(x-90)", "sin(", "x*0+1"}) {
        const QImage image = curveThumbnail(formulaSlot(formula), kThumbnailSize, kSkyBlue);
        ASSERT_EQ(image.size(), kThumbnailSize) << formula;
        EXPECT_EQ(test::countPixels(image, qRgb(255, 255, 255)), 0) << formula;
        EXPECT_GT(test::countPixels(image, kPlotDotColor), 0) << formula;
    }
    EXPECT_GT(test::countPixels(curveThumbnail(patternSlot(2), kThumbnailSize, kSkyBlue),
                                qRgb(255, 255, 255)),
              0);
}

// A box filled as the editor fills its pattern box.
std::unique_ptr<PatternBox> patternBox() {
    auto box = std::make_unique<PatternBox>();
    box->setGeometry(90, 36, 231, 23);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    box->setFont(font);
    for (const PatternRow &row : patternTable)
        box->addItem(QString::fromUtf8(row.name.data(), qsizetype(row.name.size())));
    box->addItem(QStringLiteral("Your own formula"));
    box->setMaxVisibleItems(16);
    return box;
}

TEST(PatternThumbnails, EveryItemHasItsCurve) {
    std::unique_ptr<PatternBox> box = patternBox();
    std::string formula = "sin(x*pi/45)";
    showPatternThumbnails(*box, kPatternCount, [&] { return formulaSlot(formula); });
    const QRgb base = box->view()->palette().color(QPalette::Base).rgb();
    std::set<QByteArray> distinct;
    for (int i = 0; i < kPatternCount; ++i) {
        const QImage image = thumbnailOf(*box, i);
        ASSERT_EQ(image.size(), kThumbnailSize) << i;
        EXPECT_EQ(pixelDifference(image, curveThumbnail(patternSlot(i), kThumbnailSize, base)), "")
            << i;
        distinct.insert(
            QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
        // Not the icon the closed box would show.
        EXPECT_FALSE(box->itemData(i, Qt::DecorationRole).isValid()) << i;
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kPatternCount));

    // The formula item shows the slot's formula as the list opens.
    EXPECT_EQ(pixelDifference(thumbnailOf(*box, kPatternCount),
                              curveThumbnail(formulaSlot(formula), kThumbnailSize, base)),
              "");
    formula = "abs(sin(x*pi/180))";
    box->show();
    box->showPopup();
    EXPECT_EQ(pixelDifference(thumbnailOf(*box, kPatternCount),
                              curveThumbnail(formulaSlot(formula), kThumbnailSize, base)),
              "");
    // The rows make room for the pictures, and the list for the longest
    // name beside its picture; the names are as they were.
    EXPECT_GE(box->view()->sizeHintForRow(0), kThumbnailSize.height());
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = std::max(widest, QFontMetrics(box->font()).horizontalAdvance(box->itemText(i)));
    EXPECT_GE(box->view()->viewport()->width(), kThumbnailSize.width() + widest);
    EXPECT_EQ(box->itemText(3), QStringLiteral("Rising Waves"));
    // And the list shows them: row 1 (not the chosen one, which is tinted)
    // holds its picture, pixel for pixel.
    QApplication::processEvents();
    const QImage list =
        box->view()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect row = box->view()->visualRect(box->model()->index(1, 0));
    const QImage picture = thumbnailOf(*box, 1);
    bool found = false;
    for (int y = row.top(); !found && y + picture.height() <= row.bottom() + 1; ++y)
        for (int x = row.left(); !found && x + picture.width() <= row.right() + 1; ++x)
            found = pixelDifference(list.copy(x, y, picture.width(), picture.height()), picture)
                        .empty();
    EXPECT_TRUE(found) << "row 1 of the open list does not show its thumbnail";
    box->hidePopup();
}

TEST(PatternThumbnails, TheClosedBoxAndItsKeysStayAsTheyWere) {
    std::unique_ptr<PatternBox> plain = patternBox();
    std::unique_ptr<PatternBox> shown = patternBox();
    showPatternThumbnails(*shown, kPatternCount, [] { return formulaSlot("sin(x*pi/90)"); });
    for (PatternBox *box : {plain.get(), shown.get()}) {
        box->setCurrentIndex(4);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    }
    EXPECT_EQ(pixelDifference(shown->grab().toImage(), plain->grab().toImage()), "");

    // Typing a name's first letters, and the arrow keys, choose alike.
    const struct {
        const char *typed;
        Qt::Key key;
    } steps[] = {
        {"B", Qt::Key_unknown}, {"", Qt::Key_Down},     {"Bo", Qt::Key_unknown},
        {"", Qt::Key_Up},       {"T", Qt::Key_unknown}, {"THE END", Qt::Key_unknown},
        {"", Qt::Key_End},      {"", Qt::Key_Home},     {"Spl", Qt::Key_unknown},
    };
    int moved = 0;
    for (const auto &step : steps) {
        for (PatternBox *box : {plain.get(), shown.get()}) {
            if (*step.typed)
                QTest::keyClicks(box, QString::fromLatin1(step.typed));
            else
                QTest::keyClick(box, step.key);
        }
        EXPECT_EQ(shown->currentIndex(), plain->currentIndex()) << step.typed << " " << step.key;
        moved += plain->currentIndex() != 4;
        // Keyboard search forgets after a pause; each step starts afresh.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
    }
    EXPECT_EQ(plain->currentText(), QStringLiteral("Splash"));
    EXPECT_GT(moved, 0);
}

class EditorPatternListTest : public test::EditorFixture {
  protected:
    EditorPatternListTest() : EditorFixture(29) {}

    // The formula item's picture as the list shows it.
    QImage formulaItemShown(PatternBox *box) {
        box->showPopup();
        const QImage image = thumbnailOf(*box, kFormulaItem);
        box->hidePopup();
        return image;
    }
};

// The editor's own pattern box: every pattern's curve, and on the formula
// item the slot's formula, or the one that item brings back.
TEST_F(EditorPatternListTest, ShowsEachCurveAndTheSlotsFormula) {
    PatternBox *box = controlsOf(*form).patternBox;
    const QRgb base = box->view()->palette().color(QPalette::Base).rgb();
    for (int i = 0; i < kPatternCount; ++i)
        EXPECT_EQ(pixelDifference(thumbnailOf(*box, i),
                                  curveThumbnail(patternSlot(i), kThumbnailSize, base)),
                  "")
            << i;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    auto thumbnail = [&](const WaveSlot &slot) {
        return curveThumbnail(slot, kThumbnailSize, base);
    };
    Design design = form->design();
    design.selectedSlot = 2;
    design.slots[2] = patternSlot(5);
    form->setDesign(design);
    EXPECT_EQ(pixelDifference(formulaItemShown(box), thumbnail(formulaSlot(kFirstFormula))), "")
        << "a slot that never had a formula is offered the plain sine";

    WaveSlot own = formulaSlot("abs(sin(x*pi/180))");
    own.formulaMax = 2;
    own.formulaMin = 0;
    design.slots[2] = own;
    form->setDesign(design);
    EXPECT_EQ(pixelDifference(formulaItemShown(box), thumbnail(own)), "");

    // A pattern takes the formula's place; the item offers the formula back
    // (its hand-set bounds stay behind with the slot).
    box->setCurrentIndex(3);
    Q_EMIT box->activated(3);
    ASSERT_EQ(form->waveSlot(2).pattern, 3);
    ASSERT_FALSE(form->waveSlot(2).isFormula());
    EXPECT_EQ(pixelDifference(formulaItemShown(box), thumbnail(formulaSlot(own.formula))), "");
    EXPECT_NE(pixelDifference(thumbnail(formulaSlot(own.formula)), thumbnail(own)), "");
}

} // namespace
} // namespace brevolin::ui
