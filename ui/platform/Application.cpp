#include "platform/Application.h"

#include "Errors.h"

#include <QMessageBox>

#include <exception>
#include <new>
#include <utility>

namespace brevolin::ui {

namespace {

std::function<void(const QString &)> &errorHook() {
    static std::function<void(const QString &)> hook;
    return hook;
}

// The first error of a handler that Qt called; later ones are dropped, as
// the first would have ended the handler.
std::exception_ptr &heldError() {
    static std::exception_ptr error;
    return error;
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event) {
    try {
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
    return true;
}

void reportError(const QString &message) {
    const QString text = message + QLatin1Char('.');
    if (errorHook()) {
        errorHook()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Brevolin"), text, QMessageBox::Ok);
    box.exec();
}

void setErrorReportHook(std::function<void(const QString &)> hook) {
    errorHook() = std::move(hook);
}

void runHandler(const std::function<void()> &handler) {
    try {
        handler();
    } catch (...) {
        if (!heldError())
            heldError() = std::current_exception();
    }
}

void rethrowHeldError() {
    if (std::exception_ptr error = std::exchange(heldError(), nullptr))
        std::rethrow_exception(error);
}

} // namespace brevolin::ui
