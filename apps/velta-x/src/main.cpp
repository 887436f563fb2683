// The schedule editor's start-up: for now a main window that names the project it was given.
#include <common/first_start.h>
#include <platform/version.h>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velta-X"));
    // A new user gets the shipped defaults before anything loads them.
    common::PrepareUserDefaults();

    const auto& version = platform::module_version();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velta-X"));

    QString text = QStringLiteral("工程表エディタ Velta-X");
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) text += QStringLiteral("\n") + QFileInfo(args.at(1)).fileName();
    auto* label = new QLabel(text, &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.statusBar()->showMessage(QStringLiteral("バージョン ") + QString::fromUtf16(version.file_version));
    window.resize(1200, 800);
    window.show();
    return QApplication::exec();
}
