#pragma once
// Test support: reading and driving the stock property frame offscreen: its controls by id, its
// tabs, and the entries of its colour page with what each draws. Tests that include it link
// Qt Widgets.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/ui.h>

#include <QDialog>
#include <QWidget>

#include <string>
#include <vector>

namespace common::testing {

// The frame's tab control and its colour page's list of colour properties.
inline constexpr int kFrameTab = 221;
inline constexpr int kFrameColourList = 202;

// The control with the id among the widget's children; null without one.
inline HWND frame_item(const QWidget* parent, int id)
{
    auto* w = parent->findChild<QWidget*>(QString::number(id));
    return w ? platform::ui::window_from_widget(w) : nullptr;
}

// The titles of the frame's tabs, in order.
inline std::vector<std::u16string> frame_tab_titles(QDialog* frame)
{
    HWND tab = frame_item(frame, kFrameTab);
    std::vector<std::u16string> out;
    const auto n = SendMessage(tab, TCM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        char16_t buf[100] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = buf;
        item.cchTextMax = 100;
        SendMessage(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        out.emplace_back(buf);
    }
    return out;
}

// Moves the frame to another tab as a click on it would.
inline void frame_select_tab(QDialog* frame, int index)
{
    HWND tab = frame_item(frame, kFrameTab);
    SendMessage(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    NMHDR nm{tab, static_cast<UINT_PTR>(kFrameTab), TCN_SELCHANGE};
    SendMessage(GetParent(tab), WM_NOTIFY, kFrameTab, reinterpret_cast<LPARAM>(&nm));
}

// One entry of the colour page (the page must be the current tab): the property's name, and
// the calls its owner-drawn row makes on a recording context (its label among them).
struct ColourEntry {
    std::u16string name;
    std::string drawing;
};
inline std::vector<ColourEntry> colour_page_entries(QDialog* frame)
{
    HWND colours = frame_item(frame, kFrameColourList);
    std::vector<ColourEntry> out;
    for (int i = 0, n = static_cast<int>(SendMessage(colours, LB_GETCOUNT, 0, 0)); i < n; ++i) {
        HDC dc = platform::CreateRecordingDC(300, 40);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTBOX;
        dis.CtlID = kFrameColourList;
        dis.itemID = static_cast<UINT>(i);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.hwndItem = colours;
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, 300, 28};
        SendMessage(GetParent(colours), WM_DRAWITEM, kFrameColourList, reinterpret_cast<LPARAM>(&dis));
        out.push_back({platform::ui::list_box_text(colours, i), platform::GetRecordedCalls(dc)});
        DeleteDC(dc);
    }
    return out;
}

}  // namespace common::testing
