/*
 * A strip of tabs painted above a page, with one tab selected at index_, which is -1 when there
 * are no captions. tabRect places tabs side by side and gives the selected one a rectangle 2
 * pixels larger on its left, top and right. Painting draws the page's edge directly, then draws
 * the tabs into an off-screen image in two passes through PixelPainter, then copies that image
 * over the strip. Clicks and Left/Right change the selection only through setCurrentIndex, which
 * emits currentChanged only when the index really changes.
 */
#include "platform/SlotTabBar.h"

#include "platform/FocusFrame.h"
#include "platform/PixelPainter.h"
#include "skin/ChromePainters.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace brevolin::ui {

SlotTabBar::SlotTabBar(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
}

void SlotTabBar::setTabs(const QStringList &captions) {
    captions_ = captions;
    // Resets the selection to the first tab without emitting currentChanged.
    index_ = captions_.isEmpty() ? -1 : 0;
    update();
}

void SlotTabBar::setTabWidth(int width) {
    tabWidth_ = width;
    update();
}

QRect SlotTabBar::tabRect(int index) const {
    // With tabWidth_ 60, tab 1 starts at x 62, y 2; when selected it becomes x 60, y 0, 64 wide,
    // reaching the strip's top.
    QRect r(2 + index * tabWidth_, 2, tabWidth_, kStripHeight - 2);
    if (index == index_)
        r.adjust(-2, -2, 2, 0);
    return r;
}

int SlotTabBar::tabAt(QPoint p) const {
    // The raised selected tab overlaps its neighbours, so it is tried first.
    if (index_ >= 0 && tabRect(index_).contains(p))
        return index_;
    for (int i = 0; i < count(); ++i)
        if (tabRect(i).contains(p))
            return i;
    return -1;
}

void SlotTabBar::setCurrentIndex(int index) {
    // Left on the first tab asks for -1 and Right on the last for count(); both are ignored.
    if (index < 0 || index >= count() || index == index_)
        return;
    index_ = index;
    update();
    Q_EMIT currentChanged(index);
}

void SlotTabBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The page: the control's own color inside a raised 3D edge.
    const QRect page(0, kStripHeight, width(), height() - kStripHeight);
    painter.fillRect(page, palette().color(QPalette::Window));
    painter.setPen(Qt::white);
    painter.drawLine(page.topLeft(), page.topRight());
    painter.drawLine(page.topLeft(), page.bottomLeft());
    painter.setPen(QColor(64, 64, 64));
    painter.drawLine(page.bottomLeft(), page.bottomRight());
    painter.drawLine(page.topRight(), page.bottomRight());

    // The strip is drawn off-screen so PixelPainter's pixel rules apply; rows beyond kStripHeight
    // are clipped.
    QImage strip(width(), kStripHeight, QImage::Format_RGB32);
    strip.fill(palette().color(QPalette::Window));
    PixelPainter canvas(strip);
    // Unselected tabs first, so that the raised selected one lies on top.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < count(); ++i) {
            const bool active = i == index_;
            if (active != (pass == 1))
                continue;
            const QRect r = tabRect(i);
            paintTabFace(canvas, i, r, active, palette().color(QPalette::Window).rgb(), font());
            // The tab's outline, open towards the page of the selected tab.
            canvas.setPenColor(qRgb(255, 255, 255));
            // lineTo leaves out its end pixel, so the extra row lets the selected tab's black
            // right edge reach the strip's last row, kStripHeight-1, where an unselected tab's
            // edge stops one row short.
            canvas.moveTo(r.left(), r.bottom() + (active ? 1 : 0));
            canvas.lineTo(r.left(), r.top());
            canvas.lineTo(r.right(), r.top());
            canvas.setPenColor(qRgb(0, 0, 0));
            canvas.lineTo(r.right(), r.bottom() + (active ? 1 : 0));
        }
    }
    painter.drawImage(0, 0, strip);
    if (hasFocus() && index_ >= 0)
        paintFocusFrame(painter, tabRect(index_).adjusted(3, 3, -3, -2), Qt::black);
}

void SlotTabBar::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int i = tabAt(event->position().toPoint());
    if (i >= 0) {
        // Clicking a tab also takes the keyboard focus.
        setFocus(Qt::MouseFocusReason);
        setCurrentIndex(i);
    } else {
        // An ignored press goes on to the parent widget.
        event->ignore(); // the strip beside the tabs drags the window
    }
}

void SlotTabBar::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrentIndex(index_ - 1);
        break;
    case Qt::Key_Right:
        setCurrentIndex(index_ + 1);
        break;
    default:
        // Other keys go to the base handler, which passes them on.
        QWidget::keyPressEvent(event);
    }
}

} // namespace brevolin::ui
