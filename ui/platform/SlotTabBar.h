// The slot editor's tab control: owner-drawn tabs over a single page, whose
// children stay the same whichever tab is current. QTabBar's names:
// currentIndex, setCurrentIndex and currentChanged (by user and program
// alike; the window sets it from the model under a QSignalBlocker). Left and
// Right move between the tabs; with the keyboard focus the current tab shows
// a dotted focus frame.
#pragma once

#include <QStringList>
#include <QWidget>

namespace brevolin::ui {

class SlotTabBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentChanged)

  public:
    explicit SlotTabBar(QWidget *parent = nullptr);

    void setTabs(const QStringList &captions);
    int count() const { return int(captions_.size()); }
    int currentIndex() const { return index_; }
    // An index outside the tabs, or the current one, changes nothing.
    void setCurrentIndex(int index);
    void setTabWidth(int width);
    // The rectangle of a tab in control coordinates (the current one is raised).
    QRect tabRect(int index) const;
    int tabAt(QPoint p) const;

  Q_SIGNALS:
    void currentChanged(int index);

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
