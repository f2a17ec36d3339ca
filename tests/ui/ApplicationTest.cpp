// The program's one error report.
#include "UiTestSupport.h"

#include "Errors.h"
#include "platform/Application.h"
#include "platform/BitmapView.h"
#include "platform/SignalHandler.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace brevolin::ui {
namespace {

using test::capturedReports;

TEST(ErrorReport, AnErrorInAHandlerIsReportedWithAPeriodAndTheProgramCarriesOn) {
    BitmapView image;
    image.setBounds(0, 0, 50, 50);
    int handled = 0;
    // The handler raises a range check error on every click; each is expected to be reported
    // without stopping later clicks.
    onSignal(&image, &BitmapView::clicked, &image, [&] {
        ++handled;
        raise(ErrorKind::RangeCheck);
    });
    image.show();
    // The reports made while the lambda runs are collected and compared in order.
    const auto reports = capturedReports([&] {
        QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(5, 5));
    });
    EXPECT_EQ(handled, 2); // the second click still reaches the handler
    EXPECT_EQ(reports, (std::vector<QString>{"Range check error.", "Range check error."}));
}

TEST(ErrorReport, TimerTicksAreReportedToo) {
    QTimer timer;
    timer.setSingleShot(true);
    // Raised from a timeout, so the report comes from a timer event rather than a widget's signal.
    QObject::connect(&timer, &QTimer::timeout, [] { raise(ErrorKind::ZeroDivide); });
    const auto reports = capturedReports([&] {
        timer.start(0);
        // The wait lets the event loop deliver the zero-interval timeout while reports are still
        // being captured.
        QTest::qWait(20);
    });
    EXPECT_EQ(reports, (std::vector<QString>{"Floating point division by zero."}));
}

} // namespace
} // namespace brevolin::ui
