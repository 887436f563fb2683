/*
 * Shows a row of tabs in a child window and tells that window's parent when the user chooses or
 * renames one. A choice arrives from the Qt bar through choose_tab, a rename through
 * StartRenameTab and then FinishRename. Two flags steer this: programmatic_ silences the bar's
 * signal while code changes the tabs, and none_active_ stands for "no tab chosen", a state QTabBar
 * lacks while it has tabs. Until Create has succeeded the other methods do nothing or return a
 * failure or empty value.
 */
#include <platform/frame/tab_strip.h>
#include <platform/ui/window.h>

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

#include <algorithm>

#include "text.h"

namespace platform::frame {

UINT change_active_tab_message()
{
    // Registering the same string again yields the same number, so sender and receiver agree
    // without a shared constant.
    return RegisterWindowMessage(u"platform.frame.ChangeActiveTab");
}

UINT rename_tab_message()
{
    return RegisterWindowMessage(u"platform.frame.RenameTab");
}

namespace {

// Keeps the tabs along the bottom edge of the strip.
class Placer : public QObject {
public:
    Placer(QObject* parent, TabStrip* strip) : QObject(parent), strip_(strip) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize) strip_->place_bar();
        return false;
    }

private:
    TabStrip* strip_;
};

// Adds to QTabBar renaming by double click and a look with no tab selected, both decided by the
// strip's state.
class TabBar : public QTabBar {
public:
    TabBar(QWidget* parent, TabStrip* strip) : QTabBar(parent), strip_(strip) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        const int i = tabAt(e->position().toPoint());
        if (i >= 0) strip_->StartRenameTab(i);
    }
    // With no tab active, a press on the bar's own current tab changes nothing in the bar: it
    // is still the user's choice of that tab.
    void mousePressEvent(QMouseEvent* e) override
    {
        const int i = e->button() == Qt::LeftButton ? tabAt(e->position().toPoint()) : -1;
        // QTabBar emits no currentChanged here because its index stays the same, so the strip is
        // told directly. A press on another tab reaches choose_tab through the signal.
        if (i >= 0 && i == currentIndex() && strip_->GetActiveTab() < 0) strip_->choose_tab(i);
        QTabBar::mousePressEvent(e);
    }
    void paintEvent(QPaintEvent* e) override
    {
        if (strip_->GetActiveTab() >= 0 || count() == 0) {
            QTabBar::paintEvent(e);
            return;
        }
        QStylePainter painter(this);
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab tab;
            initStyleOption(&tab, i);
            // Without this flag the bar's current tab is drawn like its neighbours.
            tab.state &= ~QStyle::State_Selected;
            painter.drawControl(QStyle::CE_TabBarTab, tab);
        }
    }

private:
    TabStrip* strip_;
};

}  // namespace

TabStrip::~TabStrip()
{
    if (IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
}

BOOL TabStrip::Create(HWND parent, const RECT& rect, UINT id)
{
    hwnd_ = platform::ui::create_window(parent, rect, WS_CHILD | WS_VISIBLE, {}, static_cast<int>(id));
    if (!hwnd_) return FALSE;
    QWidget* w = hwnd_->widget();
    // The bar and the event filter are children of the window's widget, so Qt deletes them
    // together with it.
    bar_ = new TabBar(w, this);
    bar_->setShape(QTabBar::RoundedSouth);
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    w->installEventFilter(new Placer(w, this));
    place_bar();
    // Changes made by the strip's own code set programmatic_ and stop here; the others count as
    // the user's choice.
    QObject::connect(bar_, &QTabBar::currentChanged, bar_, [this](int index) {
        if (!programmatic_) choose_tab(index);
    });
    return TRUE;
}

// Makes a tab active and tells the parent. When called from currentChanged the index is already
// current, so only the flag and the message remain to be handled. SetActiveTab is the silent
// counterpart.
void TabStrip::choose_tab(int index)
{
    if (!bar_ || index < 0 || index >= bar_->count()) return;
    if (none_active_) {
        none_active_ = false;
        bar_->update();
    }
    if (bar_->currentIndex() != index) {
        // Without the guard, currentChanged would call choose_tab again and the parent would hear
        // of one choice twice.
        programmatic_ = true;
        bar_->setCurrentIndex(index);
        programmatic_ = false;
    }
    if (!notify_ || !IsWindow(hwnd_)) return;
    HWND parent_window = GetParent(hwnd_);
    if (IsWindow(parent_window)) SendMessage(parent_window, AFX_WM_CHANGE_ACTIVE_TAB, static_cast<WPARAM>(index), 0);
}

void TabStrip::place_bar()
{
    if (!bar_ || !IsWindow(hwnd_)) return;
    const QWidget* w = hwnd_->widget();
    const int h = bar_->sizeHint().height();
    // In a strip 30 high, a bar of height 22 starts at y = 8; in a strip lower than the bar it
    // starts at 0.
    bar_->setGeometry(0, std::max(0, w->height() - h), w->width(), h);
}

int TabStrip::AddTab(std::u16string_view label)
{
    if (!bar_) return -1;
    // The first tab added becomes current and emits currentChanged, which must not reach the
    // parent as a choice.
    programmatic_ = true;
    const int i = bar_->addTab(detail::qstr(label));
    programmatic_ = false;
    place_bar();
    return i;
}

void TabStrip::RemoveAllTabs()
{
    if (!bar_) return;
    // Removing the current tab makes the bar pick another one; the guard keeps these changes from
    // the parent.
    programmatic_ = true;
    while (bar_->count() > 0)
        bar_->removeTab(bar_->count() - 1);
    programmatic_ = false;
    // A leftover flag would make the next first tab appear inactive.
    none_active_ = false;
}

int TabStrip::GetTabsNum() const
{
    return bar_ ? bar_->count() : 0;
}

std::u16string TabStrip::GetTabLabel(int index) const
{
    // QTabBar returns an empty text for an index out of range.
    return bar_ ? detail::u16(bar_->tabText(index)) : std::u16string();
}

BOOL TabStrip::SetTabLabel(int index, std::u16string_view label)
{
    if (!bar_ || index < 0 || index >= bar_->count()) return FALSE;
    bar_->setTabText(index, detail::qstr(label));
    return TRUE;
}

int TabStrip::GetActiveTab() const
{
    return bar_ && !none_active_ ? bar_->currentIndex() : -1;
}

BOOL TabStrip::SetActiveTab(int index)
{
    if (!bar_ || index < -1 || index >= bar_->count()) return FALSE;
    // An index of -1 means no active tab. On an empty bar it succeeds without setting the flag, so
    // that a tab added later is active at once.
    const bool none = index < 0 && bar_->count() > 0;
    if (none != none_active_) {
        none_active_ = none;
        // The bar's current index may stay the same, in which case only this call brings the
        // repaint.
        bar_->update();
    }
    if (index >= 0) {
        programmatic_ = true;
        bar_->setCurrentIndex(index);
        programmatic_ = false;
    }
    return TRUE;
}

BOOL TabStrip::StartRenameTab(int index)
{
    if (!rename_ || !bar_ || index < 0 || index >= bar_->count()) return FALSE;
    // One editor is made at the first rename and reused. It is a child of the bar, which deletes
    // it.
    if (!editor_) {
        editor_ = new QLineEdit(bar_);
        QObject::connect(editor_, &QLineEdit::returnPressed, editor_,
                         [this] { FinishRename(detail::u16(editor_->text())); });
    }
    // FinishRename takes the tab from here; a second start simply moves the editor to the new tab.
    renaming_ = index;
    editor_->setGeometry(bar_->tabRect(index));
    editor_->setText(bar_->tabText(index));
    editor_->show();
    editor_->setFocus();
    editor_->selectAll();
    return TRUE;
}

void TabStrip::FinishRename(std::u16string_view label)
{
    if (editor_) editor_->hide();
    const int index = renaming_;
    // Cleared before the message goes out, so that a repeated call finds no rename in progress. An
    // empty label ends the rename and keeps the old name.
    renaming_ = -1;
    if (index < 0 || index >= GetTabsNum() || label.empty()) return;
    SetTabLabel(index, label);
    HWND parent_window = IsWindow(hwnd_) ? GetParent(hwnd_) : nullptr;
    if (!IsWindow(parent_window)) return;
    // A view need not end in a null character, but the receiver gets a bare pointer. The copy
    // lives until SendMessage returns, so a receiver that keeps the text must copy it.
    const std::u16string text(label);
    SendMessage(parent_window, AFX_WM_ON_RENAME_TAB, static_cast<WPARAM>(index),
                reinterpret_cast<LPARAM>(text.c_str()));
}

void TabStrip::SetRedraw(bool on)
{
    if (bar_) bar_->setUpdatesEnabled(on);
}

int TabStrip::GetTabFromPoint(POINT pt) const
{
    if (!bar_ || !IsWindow(hwnd_)) return -1;
    // The point is relative to the strip's window: with the bar at y = 8, (5, 10) becomes (5, 2)
    // in the bar. Where no tab lies, tabAt gives -1.
    const QPoint in_bar = bar_->mapFrom(hwnd_->widget(), QPoint(pt.x, pt.y));
    return bar_->tabAt(in_bar);
}

int TabStrip::GetTabAreaHeight() const
{
    return bar_ ? bar_->sizeHint().height() : 0;
}

}  // namespace platform::frame
