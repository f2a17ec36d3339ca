// The application object and the program's one error report: an error that
// escapes any event handler (timer ticks included) ends that handler, is
// reported, and the program carries on.
#pragma once

#include <QApplication>

#include <functional>
#include <string>
#include <vector>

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
// Tells the user something that is not an error (information icon, OK,
// titled "Brevolin"), or hands the text to the hook when one is set.
void reportNotice(const QString &message);
void setNoticeHook(std::function<void(const QString &)> hook);

// Runs a handler that Qt called (a signal, a widget's event method). Qt's
// own code is built without unwinding clean-ups, so an error must never pass
// through it: that leaks Qt's event copies and can leave its state
// half-changed. The error is held instead and raised again once control is
// back in our code: by rethrowHeldError() after a call into Qt that may run
// handlers, or by the application when the event is done.
void runHandler(const std::function<void()> &handler);
// Raises the held error, if there is one, and forgets it.
void rethrowHeldError();

// What the editor's command line asks for before any window: --help and
// --version print to standard output and end the program. Everything else
// (FILE, Qt's own options) is left to the application.
struct EditorArguments {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    std::string message; // Help and Version: what to print
};
// The arguments after the program's name.
EditorArguments readEditorArguments(const std::vector<std::string> &arguments);

// The platform plugin to start on when the user named none: xcb wherever an
// X display is at hand (under Wayland, XWayland), since the window's shape
// needs X; nothing (Qt's own choice) otherwise.
const char *preferredPlatform(const char *platformVariable, const char *display);
// True where the platform tells a window's place on the screen: a native
// Wayland session places windows itself and reports 0,0.
bool platformReportsWindowPlace();

} // namespace brevolin::ui
