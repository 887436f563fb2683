/*
 * Stacks captioned groups in a child window, each with a clickable head that folds its body away.
 * Create makes the layout, AddGroup returns a group's number, and the other methods take that
 * number as an index into groups_. Groups are only ever appended, so a number stays valid for the
 * life of the pane, also inside the click handlers.
 */
#include <platform/frame/task_pane.h>
#include <platform/ui/window.h>

#include <QToolButton>
#include <QVBoxLayout>

#include "text.h"

namespace platform::frame {

TaskPane::~TaskPane()
{
    if (IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
}

BOOL TaskPane::Create(HWND parent, const RECT& rect, UINT id)
{
    hwnd_ = platform::ui::create_window(parent, rect, WS_CHILD | WS_VISIBLE, {}, static_cast<int>(id));
    if (!hwnd_) return FALSE;
    layout_ = new QVBoxLayout(hwnd_->widget());
    layout_->setContentsMargins(4, 4, 4, 4);
    layout_->setSpacing(6);
    // This stretch stays the last item; AddGroup inserts in front of it.
    layout_->addStretch(1);
    return TRUE;
}

int TaskPane::AddGroup(std::u16string_view caption)
{
    if (!layout_) return -1;
    auto* box = new QWidget(hwnd_->widget());
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto* head = new QToolButton(box);
    head->setText(detail::qstr(caption));
    head->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    head->setArrowType(Qt::DownArrow);
    head->setAutoRaise(true);
    head->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(head);
    auto* body = new QWidget(box);
    auto* inner = new QVBoxLayout(body);
    inner->setContentsMargins(8, 0, 0, 0);
    col->addWidget(body, 1);
    const int index = static_cast<int>(groups_.size());
    // The state is read at the click, so the head also toggles correctly after CollapseGroup was
    // called from code.
    QObject::connect(head, &QToolButton::clicked, head,
                     [this, index] { CollapseGroup(index, !IsGroupCollapsed(index)); });
    // An empty pane holds only the stretch, so the count is 1 and the first group goes to position
    // 0, the second to 1.
    layout_->insertWidget(layout_->count() - 1, box, 1);
    groups_.push_back({box, body, std::u16string(caption)});
    return index;
}

BOOL TaskPane::AddWindow(int group, HWND window, int height)
{
    if (group < 0 || group >= GetGroupCount() || !IsWindow(window)) return FALSE;
    QWidget* w = window->widget();
    w->setParent(groups_[static_cast<std::size_t>(group)].body);
    if (height > 0) w->setMinimumHeight(height);
    groups_[static_cast<std::size_t>(group)].body->layout()->addWidget(w);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    w->show();
    return TRUE;
}

std::u16string TaskPane::GetGroupCaption(int group) const
{
    return group >= 0 && group < GetGroupCount() ? groups_[static_cast<std::size_t>(group)].caption : std::u16string();
}

void TaskPane::CollapseGroup(int group, bool collapse)
{
    if (group < 0 || group >= GetGroupCount()) return;
    groups_[static_cast<std::size_t>(group)].body->setVisible(!collapse);
    // findChild prefers direct children, so it finds the head and not a tool button inside an
    // added window.
    if (auto* head = groups_[static_cast<std::size_t>(group)].box->findChild<QToolButton*>())
        head->setArrowType(collapse ? Qt::RightArrow : Qt::DownArrow);
}

bool TaskPane::IsGroupCollapsed(int group) const
{
    // isHidden rather than the opposite of isVisible: in a pane that is itself not shown, an open
    // body is not visible either.
    return group >= 0 && group < GetGroupCount() && groups_[static_cast<std::size_t>(group)].body->isHidden();
}

}  // namespace platform::frame
