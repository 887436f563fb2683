// The suite's icon set: SVG files by name, found in the shipped data folder (see qt.h).
#include <platform/ui/qt.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>

#include <cstdlib>

#include "qt_text.h"

namespace platform::ui {

std::u16string icon_folder()
{
    // The data folder named by the environment, then the installed data beside the program, then
    // the source tree's.
    QStringList candidates;
    if (const char* dir = std::getenv("VELTA_DATA_DIR"); dir && *dir)
        candidates << QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("icons"));
    if (QCoreApplication::instance())
        candidates << QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("../share/velta-x/data/icons"));
    candidates << QStringLiteral(PLATFORM_UI_SOURCE_ICON_DIR);
    for (const QString& c : candidates)
        if (QFileInfo(c).isDir()) return u16(QDir::cleanPath(c));
    return {};
}

QIcon suite_icon(std::u16string_view name)
{
    // The set does not change while the program runs: each icon is read once.
    static QHash<QString, QIcon> cache;
    const QString key = qstr(name);
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    QIcon icon;
    const std::u16string folder = icon_folder();
    if (!folder.empty() && !key.isEmpty() && !key.contains(QLatin1Char('/'))) {
        const QString path = QDir(qstr(folder)).filePath(key + QStringLiteral(".svg"));
        if (QFileInfo::exists(path)) icon = QIcon(path);
    }
    cache.insert(key, icon);
    return icon;
}

}  // namespace platform::ui
