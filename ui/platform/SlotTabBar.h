// A tab control with owner-drawn tabs on a single page: the children stay
// the same whichever tab is selected. A user's change of tab runs
// onChanging (which may refuse it) before the selection moves and onChange
// after; selectTabSilently moves it without either.
#pragma once

#include "platform/PixelPainter.h"

#include <QStringList>
#include <QWidget>

#include <functional>

namespace brevolin::ui {

class SlotTabBar : public QWidget {
  public:
    explicit SlotTabBar(QWidget *parent = nullptr);

    void setTabs(const QStringList &captions);
    int count() const { return int(captions_.size()); }
    int tabIndex() const { return index_; }
    void setTabWidth(int width);
    // The rectangle of a tab in control coordinates (the selected one is raised).
    QRect tabRect(int index) const;
    int tabAt(QPoint p) const;

    // What a click on a tab does: ask, move, tell.
    void selectTabByUser(int index);
    void selectTabSilently(int index);

    std::function<void(bool &allowChange)> onChanging;
    std::function<void()> onChange;
    // Paints one tab face into the canvas (which covers the whole tab strip).
    std::function<void(PixelPainter &canvas, int index, const QRect &rect, bool active)> onDrawTab;

  protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    static constexpr int kStripHeight = 22;
    QStringList captions_;
    int index_ = 0;
    int tabWidth_ = 40;
};

} // namespace brevolin::ui
