#pragma once
// Controls built from a table: each control carries its id (also its Qt object name, so a test
// finds control 1036 with findChild<QWidget*>("1036")), a kind, a rectangle in dialog units,
// a style made of the usual style bits of its kind, and a text.
#include <platform/ui/window.h>

#include <string>
#include <vector>

class QFont;

namespace platform::ui {

enum class ControlKind {
    Edit,    // ES_* styles; single- or multi-line
    Static,  // SS_* styles
    GroupBox,
    Button,          // BS_* styles: push, default push, check, 3-state, radio, owner-draw
    ComboBox,        // CBS_DROPDOWN (editable) or CBS_DROPDOWNLIST
    ComboBoxEx,      // extended combo box with images and indent
    ListBox,         // LBS_* styles
    ListView,        // report view
    TreeView,        // TVS_* styles
    DateTimePicker,  // DTS_* styles
    MonthCalendar,
    UpDown,    // UDS_* styles
    TrackBar,  // TBS_* styles
    TabControl,
    ScrollBar,  // SBS_HORZ / SBS_VERT
    Progress,
    Toolbar,  // TBSTYLE_* styles; buttons by command id
    ToolTip,  // a tooltip window (tracking or shown over its tools)
};

struct ControlSpec {
    int id = 0;
    ControlKind kind = ControlKind::Static;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::u16string text;
    DWORD style = 0;
    DWORD ex_style = 0;
    bool hidden = false;
    bool disabled = false;
};

// One row of a control table.
inline ControlSpec control(int id, ControlKind kind, int x, int y, int cx, int cy, std::u16string text = {},
                           DWORD style = 0, DWORD ex_style = 0)
{
    ControlSpec s;
    s.id = id;
    s.kind = kind;
    s.x = x;
    s.y = y;
    s.cx = cx;
    s.cy = cy;
    s.text = std::move(text);
    s.style = style;
    s.ex_style = ex_style;
    return s;
}

// Dialog base units of a font: x is the average width of the Latin letters, y the line height.
struct DialogUnits {
    int base_x = 6;
    int base_y = 12;
    static DialogUnits of(const QFont& font);
    int x(int dlu) const;
    int y(int dlu) const;
    RECT rect(int x, int y, int cx, int cy) const;
};

// The text of a list box or combo box item, of any length (LB_GETTEXT and CB_GETLBTEXT write
// into a caller buffer without knowing its size; these read the length first). Empty for an
// index out of range.
std::u16string list_box_text(HWND list, int index);
std::u16string combo_box_text(HWND combo, int index);

// Creates one control as a child of `parent` (rectangle converted with `units`).
HWND create_control(HWND parent, const ControlSpec& spec, const DialogUnits& units);
// The same with a pixel rectangle.
HWND create_control_px(HWND parent, ControlKind kind, int id, const RECT& rect, DWORD style,
                       std::u16string_view text = {}, DWORD ex_style = 0);

// Shows or hides one of a window's own scroll bars (SB_HORZ, SB_VERT); a shown bar spans `extent`
// pixels of content, `seen` of them at a time, scrolled to `pos`.
void show_window_scroll_bar(HWND window, int bar, bool shown, int extent, int seen, int pos);

}  // namespace platform::ui

// Creates a control by its window class name ("Edit", "Button", "ComboBox", "ListBox",
// "Static", "ScrollBar", "ComboBoxEx32", "SysListView32", "SysTreeView32",
// "SysDateTimePick32", "SysMonthCal32", "msctls_updown32", "msctls_trackbar32",
// "msctls_progress32", "SysTabControl32", "ToolbarWindow32", "tooltips_class32"), compared without case. An unknown
// class answers null.
HWND CreateWindowEx(DWORD ex_style, LPCWSTR class_name, LPCWSTR text, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU id_or_menu, const void* instance = nullptr, void* param = nullptr);

// Scroll information of a scroll bar control (SB_CTL) or of a window's own bars (SB_HORZ,
// SB_VERT), which appear along the window's right and bottom edges and send WM_HSCROLL and
// WM_VSCROLL (lParam 0) to the window.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
