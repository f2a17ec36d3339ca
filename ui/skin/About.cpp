/*
 * Builds the about box as a fixed 386 by 529 frameless tool window whose children are a painted
 * rounded frame, title and screenshot pictures, credit labels, a lavender panel and a disabled
 * text box. The constructor creates the children in stacking order, then calls formCreate.
 * formCreate paints the frame and panel images and only then calls applyColorKey, which grabs the
 * rendered window to build its mask, so the images must already hold their pixels. Presses on the
 * window, the frame, the screenshot and three of the labels all go through startDrag, while the
 * art credit reacts only to a double click, which shows the splash. Closing, by the button or by
 * the window system, only hides the box.
 */
#include "skin/About.h"

#include "WavePainters.h"
#include "platform/BitmapView.h"
#include "platform/Label.h"
#include "platform/PixelFont.h"
#include "platform/PixelPainter.h"
#include "platform/SignalHandler.h"
#include "skin/Artwork.h"
#include "skin/ChromePainters.h"
#include "skin/ColorKey.h"
#include "skin/Credits.h"
#include "skin/RoundedPanel.h"
#include "skin/Splash.h"
#include "skin/WindowDrag.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QTextEdit>
#include <QTextOption>
#include <QToolButton>

namespace brevolin::ui {
namespace {

constexpr QRgb kLavender = 0xFFE8E0FF; // RGB(232, 224, 255)

// The lavender panel leaves this margin around the text box.
constexpr int kPanelMargin = 8;
// The lavender panel is this rectangle grown by kPanelMargin on every side: 16 - 8 = 8 and 168 - 8
// = 160 for its corner, 352 + 16 = 368 by 345 + 16 = 361 for its size.
const QRect kAboutTextRect(16, 168, 352, 345);

} // namespace

AboutBox::AboutBox(QWidget *mainForm, SplashScreen *splashScreen, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      mainForm_(mainForm), splashScreen_(splashScreen) {
    setObjectName(QStringLiteral("aboutForm"));
    setWindowTitle(QStringLiteral("About Brevolin"));
    // Closing or hiding this box never counts toward quitting the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(386, 529);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kSkyBlue));
    setPalette(pal);
    // The sky-blue fill is not the key color, so any gap between children stays inside the mask.
    setAutoFillBackground(true);

    // Children are created bottom to top.
    roundedBorderImage_ = new BitmapView(this);
    roundedBorderImage_->setObjectName(QStringLiteral("roundedBorderImage"));
    roundedBorderImage_->setGeometry(0, 0, 386, 529);
    // The frame covers the whole window, so most presses land on it rather than on the box itself;
    // connecting it to startDrag keeps those presses dragging.
    connect(roundedBorderImage_, &BitmapView::pressed, this, &AboutBox::startDrag);

    closeButton_ = new QToolButton(this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setGeometry(353, 38, 17, 17);
    closeButton_->setText(QStringLiteral("X"));
    closeButton_->setFont(pixelFont(QStringLiteral("System"), 16, true));
    closeButton_->setAutoRaise(true);
    // Without focus the button draws no focus frame, and the keyboard focus stays where startDrag
    // puts it.
    closeButton_->setFocusPolicy(Qt::NoFocus);
    connect(closeButton_, &QToolButton::clicked, this, &AboutBox::closeWindow);

    aboutTitleImage_ = new BitmapView(this);
    aboutTitleImage_->setObjectName(QStringLiteral("aboutTitleImage"));
    aboutTitleImage_->setGeometry(3, 0, 177, 57);
    aboutTitleImage_->setPicture(loadArtwork(QStringLiteral("abouttitle.png")));

    aboutTextCoverupImage_ = new BitmapView(this);
    aboutTextCoverupImage_->setObjectName(QStringLiteral("aboutTextCoverupImage"));
    // Created before the labels and the text box, so it stacks below them and its lavender shows
    // only as a margin around the text.
    aboutTextCoverupImage_->setGeometry(
        kAboutTextRect.adjusted(-kPanelMargin, -kPanelMargin, kPanelMargin, kPanelMargin));

    const QFont lineFont = pixelFont(QStringLiteral("Arial"), 13, true);
    // Each label is owned by the box and aligned to its top left; the texts are decoded as UTF-8
    // so the credit literals pass through unchanged.
    auto makeLabel = [this](const char *name, const char *text, const QRect &geometry,
                            const QFont &font) {
        auto *label = new Label(QString::fromUtf8(text), this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(geometry);
        label->setFont(font);
        return label;
    };
    auto *title = makeLabel("titleLabel", kAboutTitle, QRect(8, 59, 223, 24),
                            pixelFont(QStringLiteral("Arial"), 20, true));
    auto *release = makeLabel("releaseDateLabel", kReleaseDate, QRect(7, 129, 168, 16), lineFont);
    auto *coding = makeLabel("creditsCodingLabel", kCodingCredit, QRect(7, 87, 213, 16), lineFont);
    // These three plain lines behave like the frame: a press on any of them starts a drag.
    for (Label *label : {title, release, coding}) {
        connect(label, &Label::pressed, this, &AboutBox::startDrag);
        // The second press of a double click does not drag again.
        connect(label, &Label::doubleClicked, this, [] {});
    }
    titleLabel_ = title;
    releaseDateLabel_ = release;
    creditsCodingLabel_ = coding;

    screenshotImage_ = new BitmapView(this);
    screenshotImage_->setObjectName(QStringLiteral("screenshotImage"));
    screenshotImage_->setGeometry(240, 60, 131, 93);
    // Scaled to fill its 131 by 93 box, whatever the picture's own size.
    screenshotImage_->setScaledContents(true);
    screenshotImage_->setPicture(loadArtwork(QStringLiteral("screenshot.png")));
    connect(screenshotImage_, &BitmapView::pressed, this, &AboutBox::startDrag);

    // Double-click only: a single press on it neither drags nor does anything.
    auto *art = makeLabel("creditsArtLabel", kArtCredit, QRect(7, 108, 132, 16), lineFont);
    art->setCursor(Qt::PointingHandCursor);
    connect(art, &Label::pressed, this, [] {});
    onSignal(art, &Label::doubleClicked, this, [this] { creditsArtLabelClick(); });
    creditsArtLabel_ = art;

    // Disabled, so it takes no input and no focus, and its presses reach the
    // window (which drags); the palette keeps its text black all the same.
    aboutText_ = new QTextEdit(this);
    aboutText_->setObjectName(QStringLiteral("aboutText"));
    aboutText_->setGeometry(kAboutTextRect);
    aboutText_->setFrameShape(QFrame::NoFrame);
    aboutText_->setReadOnly(true);
    aboutText_->setFocusPolicy(Qt::NoFocus);
    aboutText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    aboutText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont textFont = pixelFont(QStringLiteral("Lucida Console"), 11);
    textFont.setStyleHint(QFont::TypeWriter); // a fixed-pitch stand-in where it is missing
    aboutText_->setFont(textFont);
    // Each line is centred on its own across the 352-pixel width.
    aboutText_->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    aboutText_->setPlainText(QString::fromUtf8(kAboutText));
    aboutText_->setEnabled(false);

    // formCreate needs every child in place, because applyColorKey renders the whole window to
    // find its mask; the box then starts hidden.
    formCreate();
    hide();
}

void AboutBox::formCreate() {
    QPalette textPalette = aboutText_->palette();
    // All three groups are set because the text box is disabled, so it paints with the Disabled
    // group; setting only Active would not reach it.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        textPalette.setColor(group, QPalette::Base, QColor::fromRgb(kLavender));
        textPalette.setColor(group, QPalette::Text, Qt::black);
    }
    aboutText_->setPalette(textPalette);

    // The frame image has the child's own size; its rounded rectangle starts at row 33 with
    // 43-pixel corners, and everything outside it stays the key color, which the mask cuts away.
    QImage frame(roundedBorderImage_->size(), QImage::Format_RGB32);
    drawRoundedPanel(frame, 43, 33, kSkyBlue, kKeyColor);
    roundedBorderImage_->setPicture(frame);

    QImage panel(aboutTextCoverupImage_->size(), QImage::Format_RGB32);
    PixelPainter canvas(panel);
    canvas.setPenColor(kLavender);
    canvas.setBrushColor(kLavender);
    // This fills the whole image, edges included, before paintCutCorners paints over it in sky
    // blue.
    canvas.rectangle(0, 0, panel.width(), panel.height());
    paintCutCorners(canvas, kSkyBlue);
    aboutTextCoverupImage_->setPicture(panel);

    // This comes last, since the mask is taken from a grab of the window as it is now painted.
    applyColorKey(this, kKeyColor);
}

// dragFromPress decides from the event whether to move the box; the focus and activation steps
// below run for every press regardless.
void AboutBox::startDrag(QMouseEvent *event) {
    dragFromPress(this, event);
    // No control of the box keeps the focus, whatever the button.
    setFocus(Qt::MouseFocusReason);
    // This brings the tool window forward for keyboard input when a press lands on the box while
    // it is inactive.
    if (!isActiveWindow())
        activateWindow();
}

// Only hides it, so the box and its mask stay as they are for the next showing.
void AboutBox::closeWindow() {
    hide();
}

// Without a splash there is nothing to show; without a main form the splash keeps its last
// position.
void AboutBox::creditsArtLabelClick() {
    if (!splashScreen_)
        return;
    // Set before show, because showEvent restarts the timers and the countdown reads this value
    // from then on: 768 ticks of 12 ms are about 9.2 s, four times the long start-up count of 192.
    splashScreen_->setFadeTicks(768);
    if (mainForm_)
        splashScreen_->move(mainForm_->pos() + QPoint(100, 100));
    splashScreen_->show();
    // raise puts it above the other windows even when it was already showing.
    splashScreen_->raise();
}

// Presses that no child takes, including those passing through the disabled text box, go the same
// way as presses on the frame.
void AboutBox::mousePressEvent(QMouseEvent *event) {
    startDrag(event);
}

// Ignoring the close keeps the widget alive, so a close from the window system only hides it, like
// the X button.
void AboutBox::closeEvent(QCloseEvent *event) {
    event->ignore();
    hide();
}

} // namespace brevolin::ui
