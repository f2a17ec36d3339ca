// The spin edit: unlimited typing, confirming, settling and its signal.
#include "UiTestSupport.h"

#include "platform/NumberField.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace brevolin::ui {
namespace {

// The field's range is 1 to 32768 here, yet value() follows any whole 32-bit number typed,
// including 70000, 0 and -5. Only text that is not one (a trailing space, a decimal point,
// 2147483648) falls back to the 40 set before.
TEST(NumberField, ValueIsTheWholeNumberTypedOrTheLastValidValue) {
    NumberField spin;
    spin.setRange(1, 32768);
    spin.setValue(40);
    const struct {
        const char *text;
        std::int32_t value;
    } rows[] = {{"256", 256},
                {"70000", 70000},
                {"0", 0},
                {"-5", -5},
                {"  12", 12},
                {"+7", 7},
                {"", 40},
                {"abc", 40},
                {"12a", 40},
                {"1.5", 40},
                {"-", 40},
                {"2147483647", 2147483647},
                {"-2147483648", -2147483647 - 1},
                {"2147483648", 40},
                {"12 ", 40}};
    // Every fallback row gives 40, not the previous row's number, so setText alone never sets the
    // last valid value; only setValue did.
    for (const auto &r : rows) {
        spin.setText(QString::fromLatin1(r.text));
        EXPECT_EQ(spin.value(), r.value) << '"' << r.text << '"';
    }
}

// Rows run in order: each confirm or settle sets the last valid value.
TEST(NumberField, ConfirmingClampsNumbersAndPutsTheLastValidValueBackOverText) {
    NumberField spin;
    spin.setRange(-32768, 32768);
    spin.setValue(255);
    const struct {
        const char *typed;
        bool settleOnly;
        const char *after;
        std::int32_t value;
    } rows[] = {{"25a", false, "255", 255},       {"123", false, "123", 123},
                {"abc", false, "123", 123},       {"", false, "123", 123},
                {"70000", false, "32768", 32768}, {"-40000", false, "-32768", -32768},
                {"1.5", false, "-32768", -32768}, {"70000", true, "70000", 70000},
                {"7o", true, "70000", 70000},     {"12", true, "12", 12},
                {"--1", true, "12", 12}};
    // Trace: "25a" confirms back to "255", then "123" becomes the last valid value, so "abc" and
    // "" restore "123". Then 70000 clamps to 32768, and -40000 clamps to -32768, which "1.5"
    // restores.
    for (const auto &r : rows) {
        spin.setText(QString::fromLatin1(r.typed));
        if (r.settleOnly)
            EXPECT_EQ(spin.settle(), r.value) << r.typed;
        else
            spin.confirm();
        EXPECT_EQ(spin.text(), QString::fromLatin1(r.after)) << r.typed;
        EXPECT_EQ(spin.value(), r.value) << r.typed;
    }
}

TEST(NumberField, LosingTheFocusConfirmsAndArrowsStepByOne) {
    QWidget window;
    auto *spin = new NumberField(&window);
    spin->setRange(1, 32768);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    spin->setFocus();
    spin->setText(QStringLiteral("70000"));
    EXPECT_EQ(spin->value(), 70000); // typing is not limited
    other->setFocus();
    EXPECT_EQ(spin->value(), 32768);

    // A popup menu or a switch to another application does not confirm.
    spin->setText(QStringLiteral("70000"));
    // Both reasons send a focus-out, yet the unclamped 70000 survives, while the tab-reason
    // focus-out below clamps it to 32768.
    for (const Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(spin, &out);
        EXPECT_EQ(spin->value(), 70000) << reason;
    }
    QFocusEvent toOtherControl(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(spin, &toOtherControl);
    EXPECT_EQ(spin->value(), 32768);

    // Leaving the field puts the last valid value back over text.
    spin->setFocus();
    // "32768" is the value confirmed just before, not the range limit coming back by chance.
    spin->setText(QStringLiteral("25a"));
    other->setFocus();
    EXPECT_EQ(spin->text(), QStringLiteral("32768"));

    spin->setText(QStringLiteral("5"));
    spin->stepBy(1);
    EXPECT_EQ(spin->value(), 6);
    // Stepping down from the range minimum 1 stays at 1 rather than going to 0.
    spin->setText(QStringLiteral("1"));
    spin->stepBy(-1);
    EXPECT_EQ(spin->value(), 1);
}

// Each confirmed or set number is an edit, also the number already held;
// typing alone is none.
TEST(NumberField, ValueChangedCarriesEachConfirmedOrSetValue) {
    NumberField spin;
    spin.setRange(1, 100);
    QSignalSpy changed(&spin, &NumberField::valueChanged);
    spin.setValue(500);
    spin.setText(QStringLiteral("7"));
    EXPECT_EQ(changed.count(), 1) << "typing is no edit yet";
    QTest::keyClick(&spin, Qt::Key_Return);
    spin.setText(QStringLiteral("x"));
    spin.confirm();
    spin.setText(QStringLiteral("0"));
    spin.confirm();
    std::vector<int> values;
    for (const QList<QVariant> &args : changed)
        values.push_back(args.at(0).toInt());
    // 100 is setValue(500) clamped, and 7 comes from the Return key. The second 7 is the bad "x"
    // put back, and 1 is "0" clamped up to the minimum.
    EXPECT_EQ(values, (std::vector<int>{100, 7, 7, 1}));
}

} // namespace
} // namespace brevolin::ui
