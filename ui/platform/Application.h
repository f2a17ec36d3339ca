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

} // namespace brevolin::ui
