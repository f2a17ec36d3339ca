// The tick box: QCheckBox's toggled signal and a focus frame of its own.
#include "UiTestSupport.h"

#include "platform/CheckBox.h"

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
    const test::FocusChange change = test::focusChange(
        window, box, [](int x, int y) { return x == 0 || y == 0 || x == 16 || y == 17; });
    ASSERT_TRUE(change.tookFocus);
    EXPECT_GT(change.onFrame, 16);
    EXPECT_EQ(change.elsewhere, 0);
    EXPECT_TRUE(change.restored);
}

} // namespace
} // namespace brevolin::ui
