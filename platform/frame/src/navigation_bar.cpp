/*
 * Keeps pages in a QToolBox laid over the client widget of the bar's window, and lets a page
 * caption be edited in place. OnCreate has to run first: until the tool box exists, adding fails
 * with -1, setters do nothing and getters return neutral values. AddPage hooks the caption buttons
 * to one shared event filter, whose double click leads to BeginRenamePage. That puts a line edit
 * over the caption button, and Return writes the text back into the tool box.
 */
#include <platform/frame/navigation_bar.h>
#include <platform/ui/qt.h>

#include <QAbstractButton>
#include <QDockWidget>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolBox>
#include <QVBoxLayout>

#include "text.h"

#include <algorithm>

namespace platform::frame {

namespace {

// The caption buttons of a tool box, in page order.
QList<QAbstractButton*> caption_buttons(QToolBox* box)
{
    // QToolBox has no accessor for its caption buttons, so they are found by the object name Qt
    // gives them internally. Should that name not match, the list is empty and BeginRenamePage
    // returns null.
    QList<QAbstractButton*> out;
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>(QStringLiteral("qt_toolbox_toolboxbutton")))
        out.append(b);
    // The buttons are made in page order but may be listed otherwise: sort them by position.
    std::sort(out.begin(), out.end(), [](QAbstractButton* a, QAbstractButton* b) { return a->y() < b->y(); });
    return out;
}

// A double click on a caption opens its editor.
class RenameFilter : public QObject {
public:
    explicit RenameFilter(NavigationBar* bar) : bar_(bar) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // False hands the event on to the button, so ordinary clicks still switch pages.
        if (event->type() != QEvent::MouseButtonDblClick || !bar_->PageRenamingEnabled()) return false;
        const int index = caption_buttons(bar_->toolbox()).indexOf(qobject_cast<QAbstractButton*>(watched));
        // The double click is swallowed only when an editor really opened; an object that is not a
        // caption button gives index -1.
        return index >= 0 && bar_->BeginRenamePage(index);
    }

private:
    NavigationBar* bar_;
};

}  // namespace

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
    const int index = box_->addItem(page->widget(), icon, detail::qstr(caption));
    // The captions' double clicks reach the renaming.
    if (!rename_filter_) rename_filter_ = std::make_unique<RenameFilter>(this);
    // Going over all buttons again is harmless: Qt keeps one entry per filter object and merely
    // moves it to the front.
    for (QAbstractButton* b : caption_buttons(box_))
        b->installEventFilter(rename_filter_.get());
    return index;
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

namespace platform::frame {

void NavigationBar::SetPageIcon(int index, const QIcon& icon)
{
    if (box_ && index >= 0 && index < box_->count()) box_->setItemIcon(index, icon);
}

void NavigationBar::SetPageCaption(int index, std::u16string_view caption)
{
    if (box_ && index >= 0 && index < box_->count() && !caption.empty()) box_->setItemText(index, detail::qstr(caption));
}

QLineEdit* NavigationBar::BeginRenamePage(int index)
{
    if (!renaming_ || !box_ || index < 0 || index >= box_->count()) return nullptr;
    const QList<QAbstractButton*> buttons = caption_buttons(box_);
    // The button list comes from a separate lookup and may be shorter than the page count, so the
    // index is checked against both.
    if (index >= buttons.size()) return nullptr;
    QAbstractButton* button = buttons.at(index);
    auto* edit = new QLineEdit(box_->itemText(index), button);
    edit->setObjectName(QStringLiteral("page-rename"));
    // Leaves 24 pixels free on the left: a 200 by 24 button gets an editor at (24, 1), 174 wide
    // and 22 high.
    edit->setGeometry(button->rect().adjusted(24, 1, -2, -1));
    edit->selectAll();
    edit->show();
    edit->setFocus();
    QPointer<QLineEdit> guard(edit);
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [this, index, guard] {
        if (!guard) return;
        const QString text = guard->text().trimmed();
        // Blank input keeps the old caption. Return also fires editingFinished afterwards; the
        // second deleteLater does no harm.
        if (!text.isEmpty()) box_->setItemText(index, text);
        guard->deleteLater();
    });
    // Leaving the editor keeps the caption.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [guard] {
        if (guard) guard->deleteLater();
    });
    return edit;
}

}  // namespace platform::frame
