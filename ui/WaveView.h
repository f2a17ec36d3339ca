// A wave view: a slot preview or the master view. It shows one of the
// model's tables: a setter stores what to show and asks for a repaint, and
// the picture is painted from the table by the wave painters when it is
// next shown or read (paintEvent, picture()), once however many setters ran.
#pragma once

#include "SampleArray.h"
#include "platform/BitmapView.h"

#include <QRgb>

namespace brevolin::ui {

class WaveView : public BitmapView {
    Q_OBJECT

  public:
    // cornerColor: what the cut corners show (the window's color).
    WaveView(QRect geometry, QRgb cornerColor, QWidget *parent);

    // The table lives in the model and stays where it is; its values may
    // change, and every call paints them anew.
    void setTable(const SampleArray *table);
    void setMixed(bool mixed);
    void setLinesMode(bool lines);
    bool isMixed() const { return mixed_; }

    // The picture as painted from the current state (painted first if due).
    QImage &picture();

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    void paintIfDue();

    const SampleArray *table_ = nullptr;
    QRgb cornerColor_;
    bool mixed_ = false;
    bool lines_ = false;
    bool due_ = false;
};

} // namespace brevolin::ui
