// Program entry: the command line (--help and --version end here, before
// any window), the platform, the application, the main window (whose
// creation runs the whole start-up), the hidden about box, the design named
// on the command line (brevolin [FILE]), then the message loop.
#include "BrevolinVersion.h"
#include "MainWindow.h"
#include "platform/Application.h"
#include "skin/About.h"

#include <QIcon>

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    using brevolin::ui::EditorArguments;
    const EditorArguments arguments =
        brevolin::ui::readEditorArguments(std::vector<std::string>(argv + (argc > 0), argv + argc));
    switch (arguments.action) {
    case EditorArguments::Action::Help:
    case EditorArguments::Action::Version:
        std::fputs(arguments.message.c_str(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case EditorArguments::Action::Run:
        break;
    }
#ifndef _WIN32
    // The shaped window needs X: under Wayland with XWayland, run there.
    if (const char *platform =
            brevolin::ui::preferredPlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY")))
        setenv("QT_QPA_PLATFORM", platform, 1);
#endif

    brevolin::ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevolin"));
    QApplication::setDesktopFileName(QStringLiteral(BREVOLIN_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/brevolin/icon.png")));

    brevolin::ui::MainWindow mainForm;
    brevolin::ui::AboutBox about(&mainForm, mainForm.splashScreen());
    about.hide();
    mainForm.setAboutBox(&about);
    mainForm.show();
    // A file that cannot be read, or is no design, is reported in the
    // window; the editor starts as usual. Qt has taken its own options out.
    QStringList files = QApplication::arguments().mid(1);
    if (!files.isEmpty() && files.constFirst() == QLatin1String("--"))
        files.removeFirst();
    if (!files.isEmpty())
        brevolin::ui::runHandler([&] { mainForm.openDesignFile(files.constFirst()); });
    return app.exec();
}
