// The shared start of the suite's programs (see startup.h).
#include <platform/frame/startup.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform::frame {

// Needs the application object and returns false without it. Once a translator is installed, later
// calls return true without loading again. A failed load leaves the static pointer null, so the
// next call tries afresh.
bool load_qt_translations()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    static QTranslator* installed = nullptr;
    if (installed) return true;
    // The unique pointer deletes the translator if the load fails; after success the application,
    // its parent, owns it.
    auto translator = std::make_unique<QTranslator>(app);
    // "qt_ja" gathers the translations of Qt's modules (file dialogs, message box buttons).
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    return true;
}

std::vector<std::u16string> resolved_arguments()
{
    std::vector<std::u16string> out;
    const QStringList arguments = QCoreApplication::arguments();
    // Index 0 is the program's own name, so it is skipped.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // "-x" and "/x" pass unchanged; in the folder /w, "b/../a.txt" becomes "/w/a.txt".
        const bool option = a.startsWith(QLatin1Char('-')) || a.startsWith(QLatin1Char('/'));
        out.push_back((option || a.isEmpty() ? a : QDir::cleanPath(QFileInfo(a).absoluteFilePath())).toStdU16String());
    }
    return out;
}

std::vector<std::u16string> start_program()
{
    std::vector<std::u16string> args = resolved_arguments();
    // The result is ignored: a program starts without translations too.
    load_qt_translations();
    return args;
}

}  // namespace platform::frame
