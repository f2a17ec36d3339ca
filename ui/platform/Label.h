// A caption label that paints its background in its parent's color and
// reports mouse presses (the windows drag from most of their labels). A
// press or double click it has no callback for goes on to the window.
#pragma once

#include "platform/Application.h"

#include <QLabel>
#include <QMouseEvent>

#include <functional>

namespace brevolin::ui {

class Label : public QLabel {
  public:
    explicit Label(const QString &text = {}, QWidget *parent = nullptr) : QLabel(text, parent) {
        setAutoFillBackground(true);
    }

    std::function<void(QMouseEvent *)> onMouseDown;
    std::function<void()> onClick;
    std::function<void()> onDblClick;

  protected:
    void mousePressEvent(QMouseEvent *event) override {
        if (onMouseDown)
            runHandler([&] { onMouseDown(event); });
        else
            QLabel::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (onClick && event->button() == Qt::LeftButton &&
            rect().contains(event->position().toPoint()))
            runHandler(onClick);
        QLabel::mouseReleaseEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override {
        if (onDblClick)
            runHandler(onDblClick);
        else
            QLabel::mouseDoubleClickEvent(event);
    }
};

} // namespace brevolin::ui
