#include "skin/WindowDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace brevolin::ui {
namespace {

// Follows the pointer with the window until the left button is released;
// the stand-in for the system move where the window system has none.
class PointerFollower : public QObject {
  public:
    PointerFollower(QWidget *window, QPoint grabOffset)
        : QObject(window), window_(window), grabOffset_(grabOffset) {
        qApp->installEventFilter(this);
    }

  protected:
    // Never swallows an event: the widgets must still see the release, or
    // Qt's own record of the pressed button would go stale.
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto *move = static_cast<QMouseEvent *>(event);
            if (!(move->buttons() & Qt::LeftButton))
                finish();
            else if (window_)
                window_->move(move->globalPosition().toPoint() - grabOffset_);
            break;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                finish();
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
                finish();
            break;
        default:
            break;
        }
        return false;
    }

  private:
    void finish() {
        if (done_)
            return;
        done_ = true;
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> window_;
    QPoint grabOffset_;
    bool done_ = false;
};

} // namespace

void startWindowDrag(QWidget *window, QMouseEvent *event) {
    if (!window || !event || event->button() != Qt::LeftButton)
        return;
    window = window->window();
    if (QWindow *handle = window->windowHandle(); handle && handle->startSystemMove())
        return;
    new PointerFollower(window, event->globalPosition().toPoint() - window->pos());
}

void dragFromPress(QWidget *window, QMouseEvent *event) {
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    startWindowDrag(window, event);
}

} // namespace brevolin::ui
