// Small pictures of the patterns' curves beside their names in the pattern
// box's list, drawn by the slot previews' painter, so that a pattern can be
// picked by its look.
#pragma once

#include "WaveSlot.h"

#include <QImage>
#include <QRgb>
#include <QSize>

#include <functional>

class QComboBox;

namespace brevolin::ui {

// A thumbnail in the pattern list: big enough for a curve between the
// preview's 10-pixel margins, small beside the names.
inline constexpr QSize kThumbnailSize{72, 40};

// The item data role that holds an item's thumbnail (a QImage). Not the
// decoration role: the closed box would show that one too.
inline constexpr int kThumbnailRole = Qt::UserRole + 16;

// The slot preview of one phase of the slot's pattern, or of its formula, at
// `size`: the curve alone (the slot's phases, shift, amplitudes, inversion and
// noise are left out), plotted by paintPlot as points and its corners cut in
// cornerColor. A formula that cannot be sampled at this size gives the plot
// without a curve.
QImage curveThumbnail(const WaveSlot &slot, QSize size, QRgb cornerColor);

// Shows thumbnails in the list of a pattern box whose items 0 to 41 are the
// patterns and `formulaItem` the slot's own formula: the patterns' are drawn
// once, here; the formula item's whenever the list opens, from the slot
// currentFormula() gives. The closed box, its items' texts and its keys stay
// as they were.
void showPatternThumbnails(QComboBox &box, int formulaItem,
                           std::function<WaveSlot()> currentFormula);

} // namespace brevolin::ui
