// Where the editor finds itself (see app_paths.h).
#include "app_paths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace apps_common {

std::u16string ProgramPath()
{
    QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty()) return {};
    path = QFileInfo(path).absoluteFilePath();
    return path.toStdU16String();
}

}  // namespace apps_common
