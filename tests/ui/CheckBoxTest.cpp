// The tick box: QCheckBox's toggled signal and a focus frame of its own.
#include "UiTestSupport.h"

#include "platform/CheckBox.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace brevolin::ui {
namespace {

TEST(CheckBox, ToggledFiresForUserAndProgramAlikeOnlyOnAChange) {
    CheckBox box;
    QSignalSpy toggled(&box, &QCheckBox::toggled);
    box.setChecked(true);
    box.setChecked(true);
    box.setChecked(false);
    EXPECT_EQ(toggled.count(), 2);
    box.resize(17, 18);
    box.show();
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, 9));
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(toggled.count(), 3);
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_FALSE(box.isChecked());
}

// The style draws its focus frame round a caption; the box has none, so it
// shows the focus by a frame of its own, and only while it has the focus.
TEST(CheckBox, AFocusedBoxShowsADottedFrame) {
    QWidget window;
    auto *box = new CheckBox(&window);
    box->setGeometry(0, 0, 17, 18);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    const QImage plain = box->grab().toImage();
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(box->hasFocus());
    const QImage focused = box->grab().toImage();
    int changedOnEdge = 0, changedInside = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != focused.pixel(x, y))
                ++((x == 0 || y == 0 || x == 16 || y == 17) ? changedOnEdge : changedInside);
    EXPECT_GT(changedOnEdge, 16);
    EXPECT_EQ(changedInside, 0);
    other->setFocus();
    EXPECT_EQ(box->grab().toImage(), plain);
}

} // namespace
} // namespace brevolin::ui
