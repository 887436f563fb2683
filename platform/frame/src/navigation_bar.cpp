#include <platform/frame/navigation_bar.h>
#include <platform/ui/qt.h>

#include <QDockWidget>
#include <QToolBox>
#include <QVBoxLayout>

#include "text.h"

namespace platform::frame {

int NavigationBar::OnCreate()
{
    QWidget* client = hwnd()->widget();
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    box_ = new QToolBox(client);
    box_->setObjectName(QStringLiteral("navigation"));
    layout->addWidget(box_);
    return 0;
}

int NavigationBar::AddPage(HWND page, std::u16string_view caption, int image)
{
    if (!box_ || !IsWindow(page)) return -1;
    QIcon icon;
    if (images_ && image >= 0)
        if (const QImage* img = platform::ui::image_list_image(images_, image)) icon = QIcon(QPixmap::fromImage(*img));
    return box_->addItem(page->widget(), icon, detail::qstr(caption));
}

int NavigationBar::GetPageCount() const
{
    return box_ ? box_->count() : 0;
}

std::u16string NavigationBar::GetPageCaption(int index) const
{
    return box_ ? detail::u16(box_->itemText(index)) : std::u16string();
}

int NavigationBar::GetActivePage() const
{
    return box_ ? box_->currentIndex() : -1;
}

void NavigationBar::SetActivePage(int index)
{
    if (box_ && index >= 0 && index < box_->count()) box_->setCurrentIndex(index);
}

}  // namespace platform::frame
