// The caption label: its mouse signals, and presses nobody listens to going
// on to the window.
#include "UiTestSupport.h"

#include "platform/Label.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace brevolin::ui {
namespace {

// Counts the mouse presses and double-clicks that reach the widget it filters; returning false
// passes every event on unchanged, so counting never alters what the window receives.
struct PressCounter : QObject {
    int presses = 0;
    int doubles = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        presses += event->type() == QEvent::MouseButtonPress;
        doubles += event->type() == QEvent::MouseButtonDblClick;
        return false;
    }
};

// The counts of 1 come from the label, with no receivers, passing its press and double-click up to
// the window; once pressed and doubleClicked are connected the counts stay at 1, so the label
// keeps those events.
TEST(Label, PressesGoToTheWindowUnlessSomeoneListens) {
    QWidget window;
    PressCounter counter;
    window.installEventFilter(&counter);
    auto *label = new Label(QStringLiteral("Caption"), &window);
    label->setGeometry(0, 0, 80, 16);
    QSignalSpy clicked(label, &Label::clicked);
    window.show();
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(counter.presses, 1);
    EXPECT_EQ(counter.doubles, 1);
    EXPECT_EQ(clicked.count(), 1);

    QPoint pressedAt;
    QObject::connect(label, &Label::pressed,
                     [&](QMouseEvent *event) { pressedAt = event->position().toPoint(); });
    QObject::connect(label, &Label::doubleClicked, [] {});
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(7, 3));
    QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(7, 3));
    EXPECT_EQ(pressedAt, QPoint(7, 3));
    EXPECT_EQ(counter.presses, 1);
    EXPECT_EQ(counter.doubles, 1);
    // A release outside the label is no click.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    // The label is 80 pixels wide, so a release at x 90 falls outside it; clicked stays at 2, the
    // second being the click at 7, 3.
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(90, 5));
    EXPECT_EQ(clicked.count(), 2);
}

} // namespace
} // namespace brevolin::ui
