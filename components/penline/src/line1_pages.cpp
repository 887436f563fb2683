// The older line and box attribute pages.
#include "line1_pages.h"

#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/ui.h>

#include "penline_strings.h"

namespace penline {

using platform::GdiOwner;
using platform::GdiSelection;
using platform::ui::control;
using platform::ui::ControlKind;
using platform::ui::DialogTemplate;

namespace {

constexpr DWORD kListStyle = LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN | LBS_NOTIFY | WS_TABSTOP;

DialogTemplate line_template()
{
    DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.controls = {
        control(-1, ControlKind::Static, 3, 5, 107, 32, strings::kPenListPrompt),
        control(QLineProp::kList, ControlKind::ListBox, 115, 5, 166, 177, {}, kListStyle),
    };
    return t;
}

DialogTemplate rect_template()
{
    DialogTemplate t;
    t.cx = 271;
    t.cy = 150;
    t.controls = {
        control(-1, ControlKind::Static, 3, 5, 107, 27, strings::kPenListPrompt),
        control(QRectProp::kFill, ControlKind::Button, 5, 37, 35, 10, strings::kHatchCheck,
                BS_AUTOCHECKBOX | WS_TABSTOP),
        control(QRectProp::kList, ControlKind::ListBox, 115, 5, 150, 140, {}, kListStyle),
    };
    return t;
}

}  // namespace

HPEN sample_pen_of_code(int code, COLORREF colour)
{
    static constexpr int kSolidWidths[] = {1, 2, 3, 5, 10};
    if (code >= 0 && code <= 4) return CreatePen(PS_SOLID, kSolidWidths[code], colour);
    switch (code) {
    case 5:
        return CreatePen(PS_DOT, 1, colour);
    case 6:
        return CreatePen(PS_DASH, 1, colour);
    case 7:
        return CreatePen(PS_DASHDOT, 1, colour);
    case 8:
        return CreatePen(PS_DASHDOTDOT, 1, colour);
    case 9:
        return CreatePen(PS_NULL, 1, colour);
    default:
        return nullptr;
    }
}

template <typename Derived, typename Attribute> BOOL PenListPage<Derived, Attribute>::OnInitDialog()
{
    for (const auto& object : this->objects()) {
        if (object && SUCCEEDED(object->QueryInterface(uuidof<Attribute>(), attribute_.put_void()))) break;
    }
    SHORT style = 0;
    LONG hatch = 0;
    if (attribute_) {
        attribute_->get_Style(&style);
        if constexpr (std::is_same_v<Attribute, IQRect>) attribute_->get_Hatch(&hatch);
    }
    this->SetDirty(false);
    RECT client{};
    GetClientRect(this->GetDlgItem(kList), &client);
    this->SendDlgItemMessage(kList, LB_SETCOLUMNWIDTH, static_cast<WPARAM>((client.right - client.left) / 2));
    for (int i = 0; i < 10; ++i) {
        const auto index = this->SendDlgItemMessage(kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
        this->SendDlgItemMessage(kList, LB_SETITEMDATA, static_cast<WPARAM>(index), i);
    }
    this->SendDlgItemMessage(kList, LB_SETCURSEL, static_cast<WPARAM>(style));
    if constexpr (std::is_same_v<Attribute, IQRect>)
        this->CheckDlgButton(QRectProp::kFill, hatch ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

template <typename Derived, typename Attribute>
bool PenListPage<Derived, Attribute>::OnCommand(WORD id, WORD code, HWND)
{
    if (id == kList && code == LBN_SELCHANGE) {
        this->SetDirty(true);
        return true;
    }
    return false;
}

template <typename Derived, typename Attribute>
bool PenListPage<Derived, Attribute>::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    if (id != kList || !mis) return false;
    RECT client{};
    GetClientRect(this->GetDlgItem(kList), &client);
    mis->itemHeight = static_cast<UINT>(std::max<LONG>((client.bottom - client.top) / 5, 1));
    return true;
}

template <typename Derived, typename Attribute>
bool PenListPage<Derived, Attribute>::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    if (id != kList || !dis) return false;
    const int code = static_cast<int>(dis->itemID);
    if (dis->itemAction & ODA_SELECT) current_ = (dis->itemState & ODS_SELECTED) ? code : -1;
    const bool is_current = code == current_ || (dis->itemState & ODS_SELECTED);
    RECT r{dis->rcItem.left + 1, dis->rcItem.top + 1, dis->rcItem.right - 1, dis->rcItem.bottom - 1};
    {
        GdiOwner<HBRUSH> brush(CreateSolidBrush(GetSysColor(is_current ? COLOR_HIGHLIGHT : COLOR_WINDOW)));
        GdiSelection sel(dis->hDC, brush.get());
        Rectangle(dis->hDC, r.left, r.top, r.right, r.bottom);
    }
    if (dis->itemState & ODS_FOCUS) {
        const RECT focus{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        DrawFocusRect(dis->hDC, &focus);
    }
    COLORREF colour = 0;
    if (is_current)
        colour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    else if (attribute_ && FAILED(OleTranslateColor(Derived::line_colour(attribute_.get()), nullptr, &colour)))
        colour = 0;
    GdiOwner<HPEN> pen(sample_pen_of_code(code, colour));
    if (!pen) return true;
    LOGPEN lp{};
    GetObjectW(pen.get(), sizeof lp, &lp);
    const int w = lp.lopnWidth.x;
    GdiSelection sel(dis->hDC, pen.get());
    SetBkMode(dis->hDC, TRANSPARENT);
    const LONG y = (dis->rcItem.top + dis->rcItem.bottom) / 2;
    MoveToEx(dis->hDC, dis->rcItem.left + w + 1, y, nullptr);
    LineTo(dis->hDC, dis->rcItem.right - w - 1, y);
    return true;
}

template <typename Derived, typename Attribute> HRESULT PenListPage<Derived, Attribute>::OnApply()
{
    if (!attribute_) return S_OK;
    attribute_->put_Style(static_cast<SHORT>(this->SendDlgItemMessage(kList, LB_GETCURSEL)));
    if constexpr (std::is_same_v<Attribute, IQRect>)
        attribute_->put_Hatch(this->IsDlgButtonChecked(QRectProp::kFill) == BST_CHECKED ? 1 : 0);
    return S_OK;
}

QLineProp::QLineProp() : PenListPage(line_template(), strings::kPenListTitle, strings::kPenListTitle) {}

OLE_COLOR QLineProp::line_colour(IQLine* line)
{
    OLE_COLOR c = 0;
    line->get_Color(&c);
    return c;
}

QRectProp::QRectProp() : PenListPage(rect_template(), strings::kRectTitle, strings::kRectTitle) {}

OLE_COLOR QRectProp::line_colour(IQRect* box)
{
    OLE_COLOR c = 0;
    box->get_FrameColor(&c);
    return c;
}

template class PenListPage<QLineProp, IQLine>;
template class PenListPage<QRectProp, IQRect>;

}  // namespace penline
