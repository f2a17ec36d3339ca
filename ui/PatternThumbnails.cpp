#include "PatternThumbnails.h"

#include "Errors.h"
#include "Formula.h"
#include "PatternCatalogue.h"
#include "Random.h"
#include "Sampling.h"
#include "ViewSampling.h"
#include "WavePainters.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QPixmap>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

namespace brevolin::ui {

namespace {

// Draws an item's thumbnail (from kThumbnailRole) where a delegate draws an
// icon, beside the text.
class ThumbnailDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QImage thumbnail = index.data(kThumbnailRole).value<QImage>();
        if (thumbnail.isNull())
            return;
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = QIcon(QPixmap::fromImage(thumbnail));
        option->decorationSize = thumbnail.size();
    }
};

// Draws the formula item's thumbnail anew each time the list is shown: the
// slot's formula may have changed since.
class FormulaThumbnail : public QObject {
  public:
    FormulaThumbnail(QComboBox &box, int item, std::function<WaveSlot()> currentFormula)
        : QObject(&box), box_(box), item_(item), currentFormula_(std::move(currentFormula)) {}

    void refresh() {
        const WaveSlot slot = currentFormula_();
        box_.setItemData(item_, curveThumbnail(slot, kThumbnailSize, cornerColor(box_)),
                         kThumbnailRole);
    }

    static QRgb cornerColor(const QComboBox &box) {
        return box.view()->palette().color(QPalette::Base).rgb();
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show)
            refresh();
        return QObject::eventFilter(watched, event);
    }

  private:
    QComboBox &box_;
    int item_;
    std::function<WaveSlot()> currentFormula_;
};

} // namespace

QImage curveThumbnail(const WaveSlot &slot, QSize size, QRgb cornerColor) {
    WaveSlot curve;
    curve.pattern = slot.pattern;
    curve.formula = slot.formula;
    curve.formulaMax = slot.formulaMax;
    curve.formulaMin = slot.formulaMin;
    const ViewSampling v = viewSampling(size.width(), size.height());
    SampleArray table(std::max(v.points, 1));
    // A generator of its own: the program's one must not move for a picture.
    Random unused;
    int points = std::max(v.points, 0);
    try {
        if (points > 0)
            sampleSlot(v.points, v.low, v.high, curve, table, unused);
    } catch (const BrevolinError &) {
        points = 0;
    } catch (const FormulaError &) {
        points = 0;
    }
    if (points == 0) {
        // Only the pen's start is read from a table that draws nothing.
        table.setLength(1);
        table[0] = size.height() / 2;
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    PixelPainter canvas(image);
    paintPlot(canvas, points, table, false, kPlotDarkColor, kPlotDotColor);
    paintCutCorners(canvas, cornerColor);
    return image;
}

void showPatternThumbnails(QComboBox &box, int formulaItem,
                           std::function<WaveSlot()> currentFormula) {
    const QRgb corners = FormulaThumbnail::cornerColor(box);
    for (int i = 0; i < kPatternCount; ++i) {
        WaveSlot slot;
        slot.pattern = i;
        box.setItemData(i, curveThumbnail(slot, kThumbnailSize, corners), kThumbnailRole);
    }
    auto *formula = new FormulaThumbnail(box, formulaItem, std::move(currentFormula));
    formula->refresh();
    box.view()->installEventFilter(formula);
    box.setItemDelegate(new ThumbnailDelegate(&box));

    // The list is as wide as the thumbnails and the longest name need; the
    // box itself keeps its width.
    const QFontMetrics metrics(box.font());
    int widest = 0;
    for (int i = 0; i < box.count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(box.itemText(i)));
    box.view()->setMinimumWidth(kThumbnailSize.width() + widest + 24 +
                                box.view()->verticalScrollBar()->sizeHint().width());
}

} // namespace brevolin::ui
