// The application object and the program's one error report: an error that
// escapes any event handler (timer ticks included) ends that handler, is
// reported, and the program carries on.
#pragma once

#include <QApplication>

#include <functional>

namespace brevolin::ui {

class Application : public QApplication {
  public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows "message." in a modal box (error icon, OK, titled "Brevolin"), or
// hands that text to the hook when one is set.
void reportError(const QString &message);
// Test seam: an empty function restores the message box.
void setErrorReportHook(std::function<void(const QString &)> hook);

// Runs a handler that Qt called (a signal, a widget's event method). Qt's
// own code is built without unwinding clean-ups, so an error must never pass
// through it: that leaks Qt's event copies and can leave its state
// half-changed. The error is held instead and raised again once control is
// back in our code: by rethrowHeldError() after a call into Qt that may run
// handlers, or by the application when the event is done.
void runHandler(const std::function<void()> &handler);
// Raises the held error, if there is one, and forgets it.
void rethrowHeldError();

} // namespace brevolin::ui
