// The pattern and format boxes.
#include "UiTestSupport.h"

#include "platform/ComboBoxes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace brevolin::ui {
namespace {

// Typing over a chosen format drops the choice (index -1, told once) and
// keeps every typed character; picking an item chooses it again.
TEST(FormatBox, EditingTheTextLeavesNoItemChosenAndKeepsTheText) {
    FormatBox box;
    box.addItems({"CSV", "Delphi"});
    box.setCurrentIndex(1);
    QSignalSpy changed(&box, &QComboBox::currentIndexChanged);
    box.typeText(QStringLiteral("Delph"));
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.currentText(), QStringLiteral("Delph"));
    box.typeText(QStringLiteral("Delp"));
    EXPECT_EQ(box.currentText(), QStringLiteral("Delp"));
    box.setCurrentIndex(0);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toInt(), -1);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 0);
}

} // namespace
} // namespace brevolin::ui
