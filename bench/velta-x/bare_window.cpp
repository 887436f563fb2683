// The floor of the editor's start-up benchmark: a bare Qt program that shows a window of the
// editor's scripted size, paints it once and ends.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1200, 800);
    window.show();
    // The picture of the shown window, as the editor's script takes its shot, then the end.
    QTimer::singleShot(0, &window, [&] {
        window.grab();
        app.quit();
    });
    return app.exec();
}
