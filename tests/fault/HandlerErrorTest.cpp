// Errors of handlers that Qt calls never unwind through Qt: they are held
// and raised again in our own code, so each is reported once, ends the
// handler it happened in, and leaks nothing (the sanitized run checks the
// last part).
#include "UiTestSupport.h"

#include "Errors.h"
#include "platform/Application.h"
#include "platform/CheckBox.h"
#include "platform/ScrollBar.h"
#include "platform/SignalHandler.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brevolin::ui {
namespace {

using test::errorOf;

// A setter never throws: the error of the handler it set off is held and
// raised again by the next step back in our own code, once.
TEST(HandlerErrors, ASetterNeverThrowsAndTheHandlersErrorIsRaisedOnceLater) {
    ScrollBar bar;
    bar.setRange(0, 10);
    onSignal(&bar, &QScrollBar::valueChanged, &bar, [] { raise(ErrorKind::IntegerOverflow); });
    CheckBox box;
    onSignal(&box, &QCheckBox::toggled, &box, [] { raise(ErrorKind::RangeCheck); });

    EXPECT_EQ(errorOf([&] { bar.setValue(4); }), "");
    EXPECT_EQ(bar.value(), 4);
    EXPECT_EQ(errorOf([&] { box.setChecked(true); }), "");
    EXPECT_TRUE(box.isChecked());
    // The first error is the one raised; the later one of the same step is dropped.
    EXPECT_EQ(errorOf([] { rethrowHeldError(); }), "Integer overflow");
    EXPECT_EQ(errorOf([] { rethrowHeldError(); }), "");
}

TEST(HandlerErrors, AUserEventReportsItOnceAndTheControlKeepsWorking) {
    ScrollBar bar;
    bar.setRange(0, 10);
    int calls = 0;
    onSignal(&bar, &QScrollBar::valueChanged, &bar, [&] {
        ++calls;
        raise(ErrorKind::ZeroDivide);
    });
    bar.show();
    const auto reports = test::capturedReports([&] {
        QTest::keyClick(&bar, Qt::Key_End);
        QTest::keyClick(&bar, Qt::Key_Home);
    });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(reports, (std::vector<QString>{"Floating point division by zero.",
                                             "Floating point division by zero."}));
}

// The outer handler's setter does not throw; the nested handler's error is
// reported once, when the event is done.
TEST(HandlerErrors, AnErrorInANestedHandlerIsReportedOnceWhenTheEventIsDone) {
    ScrollBar bar;
    bar.setRange(0, 10);
    onSignal(&bar, &QScrollBar::valueChanged, &bar, [] { raise(ErrorKind::RangeCheck); });
    QPushButton button;
    bool ranOn = false;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        runHandler([&] {
            bar.setValue(7); // its handler fails
            ranOn = true;
        });
    });
    button.show();
    const auto reports = test::capturedReports([&] { QTest::mouseClick(&button, Qt::LeftButton); });
    EXPECT_TRUE(ranOn);
    EXPECT_EQ(bar.value(), 7);
    EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("Range check error.")});
}

} // namespace
} // namespace brevolin::ui
