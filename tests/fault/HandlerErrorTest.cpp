// Errors of handlers that Qt calls never unwind through Qt: they are held
// and raised again in our own code, so each is reported once, ends the
// handler it happened in (the outer one too), and leaks nothing (the
// sanitized run checks the last part).
#include "UiTestSupport.h"

#include "Errors.h"
#include "platform/Application.h"
#include "platform/CheckBox.h"
#include "platform/ScrollBar.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brevolin::ui {
namespace {

using test::errorOf;

TEST(HandlerErrors, ASetterCalledFromOurCodeRaisesTheHandlersError) {
    ScrollBar bar;
    bar.setRange(0, 10);
    bar.onChange = [] { raise(ErrorKind::IntegerOverflow); };
    CheckBox box;
    box.onClick = [] { raise(ErrorKind::RangeCheck); };

    EXPECT_EQ(errorOf([&] { bar.setPosition(4); }), "Integer overflow");
    EXPECT_EQ(bar.position(), 4);
    EXPECT_EQ(errorOf([&] { box.setTicked(true); }), "Range check error");
    EXPECT_TRUE(box.ticked());
    // Nothing is left held for a later event.
    EXPECT_EQ(errorOf([] { rethrowHeldError(); }), "");
}

TEST(HandlerErrors, AUserEventReportsItOnceAndTheControlKeepsWorking) {
    ScrollBar bar;
    bar.setRange(0, 10);
    int calls = 0;
    bar.onChange = [&] {
        ++calls;
        raise(ErrorKind::ZeroDivide);
    };
    bar.show();
    const auto reports = test::capturedReports([&] {
        QTest::keyClick(&bar, Qt::Key_End);
        QTest::keyClick(&bar, Qt::Key_Home);
    });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(bar.position(), 0);
    EXPECT_EQ(reports, (std::vector<QString>{"Floating point division by zero.",
                                             "Floating point division by zero."}));
}

TEST(HandlerErrors, AnErrorInANestedHandlerEndsTheOuterOneToo) {
    ScrollBar bar;
    bar.setRange(0, 10);
    bar.onChange = [] { raise(ErrorKind::RangeCheck); };
    QPushButton button;
    bool ranOn = false;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        runHandler([&] {
            bar.setPosition(7); // its handler fails
            ranOn = true;
        });
    });
    button.show();
    const auto reports = test::capturedReports([&] { QTest::mouseClick(&button, Qt::LeftButton); });
    EXPECT_FALSE(ranOn);
    EXPECT_EQ(bar.position(), 7);
    EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("Range check error.")});
}

} // namespace
} // namespace brevolin::ui
