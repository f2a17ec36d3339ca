#include "platform/SlotTabBar.h"

#include "platform/Application.h"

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
    index_ = captions_.isEmpty() ? -1 : 0;
    update();
}

void SlotTabBar::setTabWidth(int width) {
    tabWidth_ = width;
    update();
}

QRect SlotTabBar::tabRect(int index) const {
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

void SlotTabBar::selectTabByUser(int index) {
    if (index < 0 || index >= count() || index == index_)
        return;
    bool allow = true;
    if (onChanging)
        onChanging(allow);
    if (!allow)
        return;
    selectTabSilently(index);
    if (onChange)
        onChange();
}

void SlotTabBar::selectTabSilently(int index) {
    if (index < 0 || index >= count())
        return;
    index_ = index;
    update();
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
            if (onDrawTab) {
                onDrawTab(canvas, i, r, active);
            } else {
                canvas.setBrushColor(palette().color(QPalette::Window).rgb());
                canvas.fillRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
                canvas.setTransparentText(true);
                canvas.textRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1, r.left() + 16,
                                r.top() + 3, captions_.value(i));
            }
            // The tab's outline, open towards the page of the selected tab.
            canvas.setPenColor(qRgb(255, 255, 255));
            canvas.moveTo(r.left(), r.bottom() + (active ? 1 : 0));
            canvas.lineTo(r.left(), r.top());
            canvas.lineTo(r.right(), r.top());
            canvas.setPenColor(qRgb(0, 0, 0));
            canvas.lineTo(r.right(), r.bottom() + (active ? 1 : 0));
        }
    }
    painter.drawImage(0, 0, strip);
    if (hasFocus() && index_ >= 0) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(tabRect(index_).adjusted(3, 3, -4, -3));
    }
}

void SlotTabBar::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int i = tabAt(event->position().toPoint());
    if (i >= 0) {
        setFocus(Qt::MouseFocusReason);
        runHandler([&] { selectTabByUser(i); });
    }
}

void SlotTabBar::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Left:
        runHandler([&] { selectTabByUser(index_ - 1); });
        break;
    case Qt::Key_Right:
        runHandler([&] { selectTabByUser(index_ + 1); });
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace brevolin::ui
