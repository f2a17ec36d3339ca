// The about box: a shaped sky-blue panel beside the main window with the
// title picture, credits, a screenshot and the about text on a lavender
// panel. Created hidden once; its "X" only hides it.
#pragma once

#include <QWidget>

class QLabel;
class QMouseEvent;
class QTextEdit;
class QToolButton;

namespace brevolin::ui {

class SplashScreen;
class BitmapView;

class AboutBox : public QWidget {
    Q_OBJECT

  public:
    // mainForm places the splash when the art credit is double-clicked.
    AboutBox(QWidget *mainForm, SplashScreen *splashScreen, QWidget *parent = nullptr);

    // Paints the frame and the lavender panel, then shapes the window.
    void formCreate();
    // Mouse-down on the window and on its passive controls: a left press
    // drags the box; any press takes the focus away from its controls.
    void startDrag(QMouseEvent *event);
    void closeWindow();
    // Double-click of the art credit: the splash again, with a long countdown.
    void creditsArtLabelClick();

    BitmapView *roundedBorderImage() const { return roundedBorderImage_; }
    BitmapView *aboutTitleImage() const { return aboutTitleImage_; }
    BitmapView *aboutTextCoverupImage() const { return aboutTextCoverupImage_; }
    BitmapView *screenshotImage() const { return screenshotImage_; }
    QToolButton *closeButton() const { return closeButton_; }
    QLabel *titleLabel() const { return titleLabel_; }
    QLabel *releaseDateLabel() const { return releaseDateLabel_; }
    QLabel *creditsCodingLabel() const { return creditsCodingLabel_; }
    QLabel *creditsArtLabel() const { return creditsArtLabel_; }
    QTextEdit *aboutText() const { return aboutText_; }

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    QWidget *mainForm_;
    SplashScreen *splashScreen_;
    BitmapView *roundedBorderImage_ = nullptr;
    QToolButton *closeButton_ = nullptr;
    BitmapView *aboutTitleImage_ = nullptr;
    BitmapView *aboutTextCoverupImage_ = nullptr;
    QLabel *titleLabel_ = nullptr;
    QLabel *releaseDateLabel_ = nullptr;
    QLabel *creditsCodingLabel_ = nullptr;
    BitmapView *screenshotImage_ = nullptr;
    QLabel *creditsArtLabel_ = nullptr;
    QTextEdit *aboutText_ = nullptr;
};

} // namespace brevolin::ui
