// Control creation by kind or class name, dialog units, and scroll information.
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QPalette>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

#include <platform/com/color.h>

#include "controls_internal.h"

namespace platform::ui {

// The horizontal unit is the average width of the 52 letters, rounded half up: a total of 338
// gives 338 / 26 = 13, then (13 + 1) / 2 = 7 for an average of 6.5. Both units are at least 1, so
// an odd font cannot collapse a layout to nothing.
DialogUnits DialogUnits::of(const QFont& font)
{
    const QFontMetrics fm(font);
    const int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogUnits u;
    u.base_x = std::max(1, (letters / 26 + 1) / 2);
    u.base_y = std::max(1, fm.height());
    return u;
}

// A horizontal dialog unit is a quarter of base_x. Adding half the divisor with the sign of the
// value rounds to nearest, halves away from zero: with base_x 6, 7 units give (42 + 2) / 4 = 11
// and -7 give -11. The product is taken in 64 bits so it cannot overflow.
int DialogUnits::x(int dlu) const
{
    return static_cast<int>((static_cast<long long>(dlu) * base_x + (dlu >= 0 ? 2 : -2)) / 4);
}
// Vertically the unit is an eighth of base_y: with base_y 13, 14 units give (182 + 4) / 8 = 23.
int DialogUnits::y(int dlu) const
{
    return static_cast<int>((static_cast<long long>(dlu) * base_y + (dlu >= 0 ? 4 : -4)) / 8);
}
// Converts the far edges and not the sizes, so that controls which touch in dialog units also
// touch in pixels. With base_x 6, a control at 1 of width 1 runs from pixel 2 to 3, and its
// neighbour at 2 starts at 3.
RECT DialogUnits::rect(int x0, int y0, int cx, int cy) const
{
    return RECT{x(x0), y(y0), x(x0 + cx), y(y0 + cy)};
}

// Builds the control through the builder for its kind, then applies what the kinds share: place,
// enabled state, focus policy and visibility. The rectangle is in pixels. Apart from tooltips the
// control is shown at the end whatever its style says, so callers that want it hidden must hide it
// afterwards.
HWND create_control_px(HWND parent, ControlKind kind, int id, const RECT& rect, DWORD style, std::u16string_view text,
                       DWORD ex_style)
{
    if (!IsWindow(parent)) return nullptr;
    const detail::ControlArgs a{parent->widget(), id, style, ex_style, text};
    Window* w = nullptr;
    switch (kind) {
    case ControlKind::Edit:
        w = detail::build_edit(a);
        break;
    case ControlKind::Static:
        w = detail::build_static(a);
        break;
    case ControlKind::GroupBox:
        w = detail::build_group_box(a);
        break;
    case ControlKind::Button:
        w = detail::build_button(a);
        break;
    case ControlKind::ComboBox:
        w = detail::build_combo(a, false);
        break;
    case ControlKind::ComboBoxEx:
        w = detail::build_combo(a, true);
        break;
    case ControlKind::ListBox:
        w = detail::build_list_box(a);
        break;
    case ControlKind::ListView:
        w = detail::build_list_view(a);
        break;
    case ControlKind::TreeView:
        w = detail::build_tree_view(a);
        break;
    case ControlKind::DateTimePicker:
        w = detail::build_date_time(a);
        break;
    case ControlKind::MonthCalendar:
        w = detail::build_month_calendar(a);
        break;
    case ControlKind::UpDown:
        w = detail::build_up_down(a);
        break;
    case ControlKind::TrackBar:
        w = detail::build_track_bar(a);
        break;
    case ControlKind::TabControl:
        w = detail::build_tab(a);
        break;
    case ControlKind::ScrollBar:
        w = detail::build_scroll_bar(a);
        break;
    case ControlKind::Progress:
        w = detail::build_progress(a);
        break;
    case ControlKind::Toolbar:
        w = detail::build_toolbar(a);
        break;
    case ControlKind::ToolTip:
        // Returns before the shared steps below, since placing and showing it here would put the
        // tip on screen at once.
        return detail::build_tooltip(a);  // a window of its own, shown on demand
    }
    if (!w) return nullptr;
    QWidget* widget = w->widget();
    // An inverted rectangle gives a height of 0, and the width is held the same way below.
    int height = std::max<LONG>(rect.bottom - rect.top, 0);
    // A drop-down box's height counts its dropped list; the box itself is one field high.
    if ((kind == ControlKind::ComboBox || kind == ControlKind::ComboBoxEx) && (style & 0x3) != CBS_SIMPLE)
        height = widget->sizeHint().height();
    widget->setGeometry(rect.left, rect.top, std::max<LONG>(rect.right - rect.left, 0), height);
    if (style & WS_DISABLED) widget->setEnabled(false);
    // Without WS_TABSTOP the remaining kinds, such as a track bar, take no focus at all, not even
    // by a click. The kinds listed here keep the focus policy their builder gave them.
    if (!(style & WS_TABSTOP) && kind != ControlKind::Edit && kind != ControlKind::ComboBox &&
        kind != ControlKind::ComboBoxEx && kind != ControlKind::ListBox && kind != ControlKind::ListView &&
        kind != ControlKind::TreeView && kind != ControlKind::DateTimePicker && kind != ControlKind::Button &&
        kind != ControlKind::Toolbar)
        widget->setFocusPolicy(Qt::NoFocus);
    widget->show();
    return w;
}

namespace {

// Asks for the length first, then has the text copied into a buffer with one unit more for the
// terminator: a length of 5 gives a buffer of 6, cut back to 5. A bad index, a failed copy or an
// absurd length gives an empty string.
std::u16string item_text(HWND h, UINT len_msg, UINT text_msg, int index)
{
    const LRESULT n = SendMessage(h, len_msg, static_cast<WPARAM>(index), 0);
    if (n < 0 || n > 0x100000) return {};
    std::u16string s(static_cast<size_t>(n) + 1, u'\0');
    const LRESULT got = SendMessage(h, text_msg, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
    // Trusts the count that was copied over the length announced, and the clamp turns a negative
    // error code into 0.
    s.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, n)));
    return s;
}

}  // namespace

std::u16string list_box_text(HWND list, int index)
{
    return item_text(list, LB_GETTEXTLEN, LB_GETTEXT, index);
}
std::u16string combo_box_text(HWND combo, int index)
{
    return item_text(combo, CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
}

// Works from a dialog template's values: units turns the position into pixels, and the disabled
// flag becomes a style bit before creation.
HWND create_control(HWND parent, const ControlSpec& spec, const DialogUnits& units)
{
    DWORD style = spec.style | WS_CHILD;
    if (spec.disabled) style |= WS_DISABLED;
    HWND h = create_control_px(parent, spec.kind, spec.id, units.rect(spec.x, spec.y, spec.cx, spec.cy), style,
                               spec.text, spec.ex_style);
    // Hiding has to come after creation, because create_control_px shows what it builds.
    if (h && spec.hidden) h->widget()->hide();
    return h;
}

}  // namespace platform::ui

using namespace platform::ui;

// Maps a window class name to a control kind and passes the rectangle on in pixels. The last two
// arguments are ignored. An unknown class or a missing parent gives null, so top-level windows
// cannot be made here.
HWND CreateWindowEx(DWORD ex_style, LPCWSTR class_name, LPCWSTR text, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU id_or_menu, const void*, void*)
{
    if (!class_name) return nullptr;
    // The name is lowered before the search, so case does not matter, but the names in the table
    // must be in lower case to be found.
    QString cls = qstr(class_name).toLower();
    struct Entry {
        const char* name;
        ControlKind kind;
    };
    static const Entry table[] = {
        {"edit", ControlKind::Edit},
        {"static", ControlKind::Static},
        {"button", ControlKind::Button},
        {"combobox", ControlKind::ComboBox},
        {"comboboxex32", ControlKind::ComboBoxEx},
        {"listbox", ControlKind::ListBox},
        {"syslistview32", ControlKind::ListView},
        {"systreeview32", ControlKind::TreeView},
        {"sysdatetimepick32", ControlKind::DateTimePicker},
        {"sysmonthcal32", ControlKind::MonthCalendar},
        {"msctls_updown32", ControlKind::UpDown},
        {"msctls_trackbar32", ControlKind::TrackBar},
        {"msctls_progress32", ControlKind::Progress},
        {"systabcontrol32", ControlKind::TabControl},
        {"scrollbar", ControlKind::ScrollBar},
        {"toolbarwindow32", ControlKind::Toolbar},
        {"tooltips_class32", ControlKind::ToolTip},
    };
    const Entry* found = nullptr;
    for (const auto& e : table)
        if (cls == QLatin1String(e.name)) found = &e;
    if (!found || !IsWindow(parent)) return nullptr;
    // For a child window the menu argument carries the control id.
    const int id = static_cast<int>(reinterpret_cast<INT_PTR>(id_or_menu));
    if (found->kind == ControlKind::ToolTip)
        return create_control_px(parent, found->kind, 0, RECT{x, y, x + cx, y + cy}, style, view_of(text), ex_style);
    HWND h = create_control_px(parent, found->kind, id, RECT{x, y, x + cx, y + cy}, style, view_of(text), ex_style);
    // create_control_px has already shown the control, so one without WS_VISIBLE is hidden again.
    if (h && !(style & WS_VISIBLE)) h->widget()->hide();
    if (h && (style & WS_VISIBLE)) h->widget()->show();
    return h;
}

// ---- scroll bars ----

namespace {

constexpr int kWindowBarExtent = 16;

// Looks at direct children only. The isWidgetType test is what makes the static_cast valid, as a
// child may be a plain object.
QWidget* child_named(QWidget* host, const QString& name)
{
    for (QObject* o : host->children())
        if (o->objectName() == name && o->isWidgetType()) return static_cast<QWidget*>(o);
    return nullptr;
}

// Where a window shows both of its own bars, the square between their ends is the window's frame,
// not its client area: a plain box in the face colour covers it, so that what the window draws
// under its bars never shows there.
void update_bar_corner(QWidget* host)
{
    // The bars go by their control ids written in decimal, -28673 and -28674, the same names
    // scroll_target searches for. The corner takes the next number down.
    QWidget* horizontal = child_named(host, QString::number(-0x7001));
    QWidget* vertical = child_named(host, QString::number(-0x7002));
    const QString name = QStringLiteral("-28675");
    QWidget* corner = child_named(host, name);
    // isHidden tells whether the bar itself was hidden; isVisible would also be false for a shown
    // bar while its host is not yet on screen.
    const bool both = horizontal && vertical && !horizontal->isHidden() && !vertical->isHidden();
    if (!both) {
        if (corner) corner->hide();
        return;
    }
    if (!corner) {
        // Made once, when both bars first show, and afterwards hidden and shown again.
        corner = new QWidget(host);
        corner->setObjectName(name);
        corner->setAutoFillBackground(true);
        QPalette face = corner->palette();
        const DWORD rgb = GetSysColor(COLOR_BTNFACE);
        face.setColor(QPalette::Window, QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
        corner->setPalette(face);
    }
    // In a host of 300 by 200 the corner covers 16 by 16 pixels from 284, 184.
    corner->setGeometry(host->width() - kWindowBarExtent, host->height() - kWindowBarExtent, kWindowBarExtent,
                        kWindowBarExtent);
    corner->show();
    corner->raise();
}

// The scroll bar control itself, or the window's own bar along its edge.
HWND scroll_target(HWND hwnd, int bar, bool create)
{
    // With create false a missing bar gives null, so that reading or hiding a bar does not bring
    // one into being.
    if (!IsWindow(hwnd)) return nullptr;
    if (bar == SB_CTL) return hwnd;
    if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
    const int id = bar == SB_HORZ ? -0x7001 : -0x7002;
    const QString name = QString::number(id);
    for (QObject* o : hwnd->widget()->children())
        if (o->objectName() == name && o->isWidgetType()) return window_from_widget(static_cast<QWidget*>(o));
    if (!create) return nullptr;
    QWidget* host = hwnd->widget();
    auto* sb = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, host);
    // The range starts empty; SetScrollInfo gives the bar its real range later.
    sb->setRange(0, 0);
    // Each bar stops short of the corner, even when it is the only one: in a host of 300 by 200
    // the vertical bar is 184 high at x = 284. No layout manages the bars, so this runs again
    // whenever the host is resized.
    auto place = [host, sb, bar] {
        const int ext = kWindowBarExtent;
        if (bar == SB_VERT)
            sb->setGeometry(host->width() - ext, 0, ext, host->height() - ext);
        else
            sb->setGeometry(0, host->height() - ext, host->width() - ext, ext);
        update_bar_corner(host);
    };
    place();
    new detail::EventTap(host, [place](QEvent* e) {
        if (e->type() == QEvent::Resize) place();
        return false;
    });
    sb->show();
    HWND h = attach_window(sb, {}, id);
    update_bar_corner(host);
    // The bar reports to the window it belongs to, with no control handle.
    QObject::connect(sb, &QAbstractSlider::actionTriggered, [hwnd, bar, sb](int action) {
        if (action == QAbstractSlider::SliderNoAction || !IsWindow(hwnd)) return;
        WORD code = SB_ENDSCROLL;
        // One set of codes serves both directions, since SB_LINEDOWN and SB_LINERIGHT and the
        // other pairs share their values.
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            code = SB_LINEDOWN;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            code = SB_LINEUP;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = SB_PAGEDOWN;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = SB_PAGEUP;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = SB_TOP;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = SB_BOTTOM;
            break;
        case QAbstractSlider::SliderMove:
            code = SB_THUMBTRACK;
            break;
        default:
            break;
        }
        // The window moves its bar itself, as on the desktop.
        const int track = sb->sliderPosition();
        sb->blockSignals(true);
        sb->setSliderPosition(sb->value());
        sb->blockSignals(false);
        SendMessage(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(track)), 0);
    });
    return h;
}

}  // namespace

// Creates a window bar if there is none yet. Parts not named in fMask keep their present values,
// which are read back from the bar first. Returns the position after the change, which may differ
// from the one asked for.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL)
{
    if (!info) return 0;
    HWND t = scroll_target(hwnd, bar, true);
    if (!t) return 0;
    auto* sb = qobject_cast<QScrollBar*>(t->widget());
    if (!sb) return 0;
    // Window bars are plain scroll bars; answer through the same arithmetic as the control.
    if (bar != SB_CTL) {
        int page = sb->property("page").toInt();
        // Here the maximum includes the last page, while Qt's is the highest position. So 0 to 99
        // with a page of 10 is stored as a maximum of 90 and read back as 90 + 9 = 99. The page is
        // kept as a property, because the bar's page step is held to at least 1 and cannot tell a
        // page of 0.
        int lo = sb->minimum(), hi = sb->maximum() + std::max(page - 1, 0);
        if (info->fMask & SIF_RANGE) {
            lo = info->nMin;
            hi = info->nMax;
        }
        if (info->fMask & SIF_PAGE) page = static_cast<int>(info->nPage);
        sb->setProperty("page", page);
        // A change made by the program must not be announced as if the user had scrolled.
        sb->blockSignals(true);
        sb->setRange(lo, std::max(lo, hi - std::max(page - 1, 0)));
        sb->setPageStep(std::max(page, 1));
        // Comes after setRange, because setValue holds the position within the range in force at
        // that moment.
        if (info->fMask & SIF_POS) sb->setValue(info->nPos);
        sb->blockSignals(false);
        return sb->value();
    }
    return static_cast<int>(SendMessage(t, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(info)));
}

// For a window bar this fills just the fields named in fMask and undoes the page arithmetic of
// SetScrollInfo. A bar that was never created gives FALSE and leaves info untouched.
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info)
{
    if (!info) return FALSE;
    HWND t = scroll_target(hwnd, bar, false);
    if (!t) return FALSE;
    auto* sb = qobject_cast<QScrollBar*>(t->widget());
    if (!sb) return FALSE;
    if (bar != SB_CTL) {
        const int page = sb->property("page").toInt();
        if (info->fMask & SIF_RANGE) {
            info->nMin = sb->minimum();
            info->nMax = sb->maximum() + std::max(page - 1, 0);
        }
        if (info->fMask & SIF_PAGE) info->nPage = static_cast<UINT>(page);
        if (info->fMask & SIF_POS) info->nPos = sb->value();
        if (info->fMask & SIF_TRACKPOS) info->nTrackPos = sb->sliderPosition();
        return TRUE;
    }
    return SendMessage(t, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
}

// Returns the position before the change, so it is read first; without a bar the prepared 0
// stands.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    SCROLLINFO old{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, bar, &old);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old.nPos;
}

// A result of 0 can mean position 0 or no bar at all.
int GetScrollPos(HWND hwnd, int bar)
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw)
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, min, max, 0, 0, 0};
    return SetScrollInfo(hwnd, bar, &si, redraw) >= 0 ? TRUE : FALSE;
}

// extent is the whole length and seen the part in view, so positions run from 0 to extent - seen:
// 100 with 10 in view gives a range of 0 to 99 and a last position of 90. When hiding, the three
// numbers are ignored and the bar keeps its old range.
void platform::ui::show_window_scroll_bar(HWND window, int bar, bool shown, int extent, int seen, int pos)
{
    if (shown) {
        const SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, extent - 1,
                            static_cast<UINT>(seen), pos, 0};
        SetScrollInfo(window, bar, &si, TRUE);
    }
    ShowScrollBar(window, bar, shown);
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    // A call for a single bar returns TRUE in every case, so the && does not skip the second one.
    if (bar == SB_BOTH) return ShowScrollBar(hwnd, SB_HORZ, show) && ShowScrollBar(hwnd, SB_VERT, show);
    HWND t = scroll_target(hwnd, bar, show != 0);
    if (t) {
        t->widget()->setVisible(show != 0);
        // Must follow setVisible, since the corner is decided by which bars are hidden.
        update_bar_corner(hwnd->widget());
    }
    return TRUE;
}
