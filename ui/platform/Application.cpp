#include "platform/Application.h"

#include "Errors.h"

#include <QMessageBox>

#include <exception>

namespace brevolin::ui {

namespace {

std::function<void(const QString &)> &errorHook() {
    static std::function<void(const QString &)> hook;
    return hook;
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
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

void setErrorReportHook(std::function<void(const QString &)> hook) { errorHook() = std::move(hook); }

} // namespace brevolin::ui
