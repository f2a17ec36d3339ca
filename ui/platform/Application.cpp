/*
 * Routes every error raised in a handler to one report. runHandler keeps the first exception that
 * a handler throws. rethrowHeldError raises it again once control is back in program code.
 * Application::notify wraps each event dispatch: it raises any held error after Qt returns, then
 * turns std::bad_alloc or any std::exception into reportError. Both reports go to a hook when one
 * is set, otherwise to a modal box. The file also reads --help and --version before any window
 * exists, and picks the X platform plugin.
 */
#include "platform/Application.h"

#include "BrevolinVersion.h"
#include "Errors.h"

#include <QGuiApplication>

#include <QMessageBox>

#include <exception>
#include <new>
#include <utility>

namespace brevolin::ui {

namespace {

// Function-local statics are built on first call, so a hook can be set whatever the order in which
// files' statics are initialized.
std::function<void(const QString &)> &errorHook() {
    static std::function<void(const QString &)> hook;
    return hook;
}

std::function<void(const QString &)> &noticeHook() {
    static std::function<void(const QString &)> hook;
    return hook;
}

// The first error of a handler that Qt called; later ones are dropped, as
// the first would have ended the handler.
std::exception_ptr &heldError() {
    // Holds at most one error at a time; it is emptied only by rethrowHeldError.
    static std::exception_ptr error;
    return error;
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event) {
    try {
        // Once QApplication::notify returns, control is back in program code, so an error held by
        // runHandler during this event is raised here and reaches the catch clauses below.
        const bool done = QApplication::notify(receiver, event);
        rethrowHeldError();
        return done;
    } catch (const std::bad_alloc &) {
        // A table too large for memory (a huge point count typed and not yet
        // confirmed): the platform's own message, not the library's "std::bad_alloc".
        reportError(QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        // BrevolinError carries the system's message as what().
        reportError(QString::fromStdString(e.what()));
    }
    // After a report the event counts as handled, and the program carries on.
    return true;
}

void reportError(const QString &message) {
    // The full stop is added here, so callers pass the message without one; reportNotice adds
    // none.
    const QString text = message + QLatin1Char('.');
    if (errorHook()) {
        errorHook()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Brevolin"), text, QMessageBox::Ok);
    box.exec();
}

void reportNotice(const QString &message) {
    if (noticeHook()) {
        noticeHook()(message);
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Brevolin"), message, QMessageBox::Ok);
    box.exec();
}

void setNoticeHook(std::function<void(const QString &)> hook) {
    noticeHook() = std::move(hook);
}

void setErrorReportHook(std::function<void(const QString &)> hook) {
    errorHook() = std::move(hook);
}

void runHandler(const std::function<void()> &handler) {
    try {
        handler();
    } catch (...) {
        // Only the first error is kept; current_exception keeps its type, so the rethrow reaches
        // the same catch clause in notify.
        if (!heldError())
            heldError() = std::current_exception();
    }
}

void rethrowHeldError() {
    // std::exchange empties the slot before the throw, so each error is raised once and the next
    // handler's error can be held again.
    if (std::exception_ptr error = std::exchange(heldError(), nullptr))
        std::rethrow_exception(error);
}

EditorArguments readEditorArguments(const std::vector<std::string> &arguments) {
    EditorArguments read;
    for (const std::string &a : arguments) {
        // Scanning stops at "--": "brevolin -- --help" runs the editor, and main then takes
        // "--help" as the file name. The first option found wins: "--version --help" prints the
        // version.
        if (a == "--")
            break; // a file may be named "--help"
        if (a == "--help" || a == "-h") {
            read.action = EditorArguments::Action::Help;
            read.message = "Usage: brevolin [FILE]\n"
                           "Opens the editor, with the design FILE (a .brevolin file) if given.\n"
                           "\n"
                           "  -h, --help     show this help and exit\n"
                           "      --version  show the version and exit\n"
                           "\n"
                           "Tables are made on the command line by brevolin-cli\n"
                           "(brevolin-cli --help).\n";
            return read;
        }
        if (a == "--version") {
            read.action = EditorArguments::Action::Version;
            read.message = "brevolin " BREVOLIN_VERSION "\n"
                           "Copyright (C) " BREVOLIN_COPYRIGHT "\n"
                           "Licence: " BREVOLIN_LICENCE ".\n";
            return read;
        }
    }
    return read;
}

const char *preferredPlatform(const char *platformVariable, const char *display) {
    // A non-empty QT_QPA_PLATFORM is the user's choice, and nullptr leaves it alone. Example:
    // variable unset and DISPLAY ":0" gives "xcb"; DISPLAY empty or unset gives nullptr.
    if (platformVariable && *platformVariable)
        return nullptr;
    return display && *display ? "xcb" : nullptr;
}

bool platformReportsWindowPlace() {
    // A prefix test, so "wayland-egl" also counts as Wayland.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace brevolin::ui
