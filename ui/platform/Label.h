// A caption label that paints its background in its parent's color and
// reports mouse presses (the window drags from most of its labels).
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

  protected:
    void mousePressEvent(QMouseEvent *event) override {
        if (onMouseDown)
            runHandler([&] { onMouseDown(event); });
        else
            QLabel::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            runHandler(onClick);
        QLabel::mouseReleaseEvent(event);
    }
};

} // namespace brevolin::ui
