#include "skin/WindowDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace brevolin::ui {
namespace {

std::function<bool(QWindow *)> &systemMoveHook() {
    static std::function<bool(QWindow *)> hook;
    return hook;
}

bool startSystemMove(QWindow *handle) {
    if (systemMoveHook())
        return systemMoveHook()(handle);
    return handle->startSystemMove();
}

// Watches every mouse event of the program until the drag is over; never
// swallows one: the widgets must still see the release, or Qt's own record
// of the pressed button would go stale.
class DragWatcher : public QObject {
  public:
    explicit DragWatcher(QWidget *window) : QObject(window), window_(window) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto *move = static_cast<QMouseEvent *>(event);
            if (!(move->buttons() & Qt::LeftButton))
                finish();
            else if (window_)
                moved(move->globalPosition().toPoint());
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
    virtual void moved(QPoint pointer) = 0;

    void finish() {
        if (done_)
            return;
        done_ = true;
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> window_;

  private:
    bool done_ = false;
};

// Follows the pointer with the window until the left button is released;
// the stand-in for the system move where the window system has none.
class PointerFollower : public DragWatcher {
  public:
    PointerFollower(QWidget *window, QPoint grabOffset)
        : DragWatcher(window), grabOffset_(grabOffset) {}

  protected:
    void moved(QPoint pointer) override { window_->move(pointer - grabOffset_); }

  private:
    QPoint grabOffset_;
};

// A press only arms the drag: the move begins with the first motion while
// the button is still down. Handed to a window manager at the press, a
// release that comes in the same instant arrives before its move has
// begun, and the window would stay stuck to the pointer until the next click.
class PendingDrag : public DragWatcher {
  public:
    PendingDrag(QWidget *window, QPoint grabOffset)
        : DragWatcher(window), grabOffset_(grabOffset) {}

  protected:
    void moved(QPoint pointer) override {
        QWidget *window = window_;
        finish();
        if (QWindow *handle = window->windowHandle(); handle && startSystemMove(handle))
            return;
        auto *follower = new PointerFollower(window, grabOffset_);
        // This motion counts already.
        window->move(pointer - grabOffset_);
        (void)follower;
    }

  private:
    QPoint grabOffset_;
};

} // namespace

void startWindowDrag(QWidget *window, QMouseEvent *event) {
    if (!window || !event || event->button() != Qt::LeftButton)
        return;
    window = window->window();
    new PendingDrag(window, event->globalPosition().toPoint() - window->pos());
}

void dragFromPress(QWidget *window, QMouseEvent *event) {
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    startWindowDrag(window, event);
}

void setSystemMoveHookForTest(std::function<bool(QWindow *)> hook) {
    systemMoveHook() = std::move(hook);
}

} // namespace brevolin::ui
