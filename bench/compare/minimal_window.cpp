// The floor for the editor's start: a Qt Widgets program that shows one
// empty main window titled "Minimal window" and waits.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal window"));
    window.resize(400, 480);
    window.show();
    return app.exec();
}
