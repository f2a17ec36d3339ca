// Program entry: the application, the main window (whose creation runs the
// whole start-up), the hidden about box, the design named on the command
// line (brevolin [FILE]), then the message loop.
#include "BrevolinVersion.h"
#include "MainWindow.h"
#include "platform/Application.h"
#include "skin/About.h"

#include <QIcon>

int main(int argc, char **argv) {
    brevolin::ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevolin"));
    QApplication::setDesktopFileName(QStringLiteral(BREVOLIN_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/brevolin/icon.png")));

    brevolin::ui::MainWindow mainForm;
    brevolin::ui::AboutBox about(&mainForm, mainForm.splashScreen());
    about.hide();
    mainForm.setAboutBox(&about);
    mainForm.show();
    // A file that cannot be read is reported; the editor starts as usual.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        brevolin::ui::runHandler([&] { mainForm.openDesignFile(arguments.at(1)); });
    return app.exec();
}
