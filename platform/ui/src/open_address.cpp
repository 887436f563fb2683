// Addresses handed to the desktop: the desktop service passes them to the desktop's opener, the
// headless service opens nothing, the recording service notes them.
#include <platform/ui/service.h>

#include <QDesktopServices>
#include <QUrl>

#include "qt_text.h"

namespace platform::ui {

bool UiService::open_address(std::u16string_view)
{
    return false;
}

bool DesktopUiService::open_address(std::u16string_view address)
{
    const QUrl url(qstr(address), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return false;
    return QDesktopServices::openUrl(url);
}

bool RecordingUiService::open_address(std::u16string_view address)
{
    opened_addresses.emplace_back(address);
    return true;
}

}  // namespace platform::ui
