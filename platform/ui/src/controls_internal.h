#pragma once
// Builders of the control kinds and helpers they share.
#include <platform/ui/controls.h>

#include <QObject>

#include <functional>

#include <platform/ui/qt.h>

#include "internal.h"
#include "qt_text.h"

class QWidget;
class QStyledItemDelegate;

class QLineEdit;

namespace platform::ui::detail {

struct ControlArgs {
    QWidget* parent;
    int id;
    DWORD style;
    DWORD ex_style;
    std::u16string_view text;
};

Window* build_edit(const ControlArgs& a);
Window* build_static(const ControlArgs& a);
Window* build_group_box(const ControlArgs& a);
Window* build_button(const ControlArgs& a);
Window* build_combo(const ControlArgs& a, bool extended);
Window* build_list_box(const ControlArgs& a);
Window* build_list_view(const ControlArgs& a);
Window* build_tree_view(const ControlArgs& a);
Window* build_date_time(const ControlArgs& a);
Window* build_month_calendar(const ControlArgs& a);
Window* build_up_down(const ControlArgs& a);
Window* build_track_bar(const ControlArgs& a);
Window* build_tab(const ControlArgs& a);
Window* build_scroll_bar(const ControlArgs& a);
Window* build_progress(const ControlArgs& a);
Window* build_toolbar(const ControlArgs& a);
Window* build_tooltip(const ControlArgs& a);

// The edit field of an editable combo box as an edit control of its own, so that its text,
// selection and limit messages act on the field (made once, on first request).
Window* combo_edit_control(QLineEdit* edit);

// After all controls of a dialog exist: an up-down control with UDS_AUTOBUDDY takes the
// control created just before it as its buddy.
void attach_auto_buddy(HWND up_down, HWND previous);
// Sends WM_MEASUREITEM for an owner-drawn list or combo box and applies the answer.
void measure_owner_draw(HWND control);
void measure_list_view(HWND control);

// Calls a function for the events of an object it watches (the viewport of a view, say).
class EventTap : public QObject {
public:
    EventTap(QObject* watched, std::function<bool(QEvent*)> fn) : QObject(watched), fn_(std::move(fn))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override { return fn_(e); }

private:
    std::function<bool(QEvent*)> fn_;
};

// Draws list or combo items through WM_DRAWITEM to the control's parent; without an answer
// from the parent the item is drawn as usual.
QStyledItemDelegate* make_owner_draw_delegate(Window* control, UINT ctl_type, QObject* parent);
void set_owner_draw_item_height(QStyledItemDelegate* delegate, int height);
int owner_draw_item_height(QStyledItemDelegate* delegate);

// Asks the parent for the control's colours (WM_CTLCOLORxxx with a DC whose text colour the
// parent may set, answering a brush for the background) and applies them to `target`.
void apply_control_colors(Window* control, UINT msg, QWidget* target);

// UINT_PTR data kept in a Qt item.
inline constexpr int kItemDataRole = 0x0100 + 1;  // Qt::UserRole + 1

}  // namespace platform::ui::detail
