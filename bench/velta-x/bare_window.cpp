// The floor of the editor's start-up benchmark: a bare Qt program that shows a window of the
// editor's scripted size, paints it once and ends.
#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1200, 800);
    window.show();
    // The picture of the shown window, made as the editor's script makes it (`grab`) and dropped,
    // then the end.
    QTimer::singleShot(0, &window, [&] {
        [[maybe_unused]] const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        app.quit();
    });
    return app.exec();
}
