#include "master_views.h"

#include <platform/gdi/api.h>
#include <platform/ui.h>

#include <string>

#include "calrest_strings.h"

namespace calrest {

using namespace platform::ui;

namespace {

constexpr int kViewLabel = -1;
// The yearly grid's month labels, January first: each is set beside its row once the row
// height is known.
constexpr int kMonthLabel = 2000;
// Style bits of the grids that only describe the look of a desktop control.
constexpr DWORD kDisableNoScroll = 0x1000;  // LBS_DISABLENOSCROLL

// The cell picture both grids share: the left and top edges in the button shadow, a white
// square inside them drawn with the context's pen.
void draw_cell_frame(HDC dc, const RECT& r)
{
    {
        platform::GdiOwner<HPEN> shadow(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
        platform::GdiSelection pen(dc, shadow.get());
        MoveToEx(dc, r.left, r.bottom - 1, nullptr);
        LineTo(dc, r.left, r.top);
        LineTo(dc, r.right - 1, r.top);
    }
    platform::GdiSelection white(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
}

// A red disc filling the rectangle.
void draw_disc(HDC dc, const RECT& r)
{
    platform::GdiOwner<HBRUSH> red(CreateSolidBrush(RGB(255, 0, 0)));
    platform::GdiOwner<HPEN> outline(CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
    platform::GdiSelection brush(dc, red.get());
    platform::GdiSelection pen(dc, outline.get());
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
}

RECT shrunk(const RECT& r, int by)
{
    return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

}  // namespace

// ---- layout -----------------------------------------------------------------------------------

BOOL ViewLayout::OnInitDialog()
{
    owner_.layout_ready(*this);
    return FALSE;
}

bool ViewLayout::OnCommand(WORD id, WORD code, HWND)
{
    owner_.layout_command(id, code);
    return true;
}

bool ViewLayout::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    return dis && owner_.layout_draw(id, dis);
}

bool ViewLayout::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    return mis && owner_.layout_measure(id, mis);
}

bool ViewLayout::OnMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result)
{
    if (msg != WM_CTLCOLORSTATIC) return false;
    SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
    result = reinterpret_cast<LRESULT>(owner_.layout_brush());
    return true;
}

// ---- the shared control -------------------------------------------------------------------------

template <typename Derived, typename... Faces>
ViewControl<Derived, Faces...>::ViewControl() : back_(GetSysColor(COLOR_BTNFACE))
{
    set_brush(back_);
}

template <typename Derived, typename... Faces> ViewControl<Derived, Faces...>::~ViewControl() = default;

template <typename Derived, typename... Faces>
HRESULT ViewControl<Derived, Faces...>::DoVerb(LONG verb, MSG* msg, IOleClientSite* site, LONG index, HWND parent,
                                               LPCRECT pos)
{
    const HRESULT hr = platform::ui::OleObjectFace<Derived>::DoVerb(verb, msg, site, index, parent, pos);
    HWND window = this->control_window();
    if (SUCCEEDED(hr) && IsWindow(window) && !layout_) {
        ViewLayout::Owner& owner = *this;
        layout_ = std::make_unique<ViewLayout>(Derived::layout_template(), owner);
        if (!layout_->Create(window, true)) {
            layout_.reset();
            return E_FAIL;
        }
        RECT r{};
        GetClientRect(window, &r);
        MoveWindow(layout_->hwnd(), 0, 0, r.right - r.left, r.bottom - r.top, TRUE);
    }
    return hr;
}

template <typename Derived, typename... Faces>
HRESULT ViewControl<Derived, Faces...>::OnDraw(platform::ui::ATL_DRAWINFO& di)
{
    if (!di.hdcDraw || !di.prcBounds) return E_INVALIDARG;
    const RECT r{di.prcBounds->left, di.prcBounds->top, di.prcBounds->right, di.prcBounds->bottom};
    FillRect(di.hdcDraw, &r, brush_.get());
    return S_OK;
}

template <typename Derived, typename... Faces>
bool ViewControl<Derived, Faces...>::on_message(HWND hwnd, UINT msg, WPARAM, LPARAM lp, LRESULT&)
{
    if (msg == WM_SIZE && layout_ && IsWindow(layout_->hwnd()))
        MoveWindow(layout_->hwnd(), 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
    if (msg == WM_DESTROY && hwnd == this->control_window() && layout_) {
        layout_->DestroyWindow();
        layout_.reset();
    }
    return false;
}

template <typename Derived, typename... Faces>
HRESULT ViewControl<Derived, Faces...>::OnAmbientBackColor(OLE_COLOR color)
{
    COLORREF translated = 0;
    if (FAILED(OleTranslateColor(color, nullptr, &translated))) return E_INVALIDARG;
    back_ = translated;
    set_brush(back_);
    repaint();
    return S_OK;
}

template <typename Derived, typename... Faces> void ViewControl<Derived, Faces...>::set_brush(COLORREF color)
{
    brush_.reset(CreateSolidBrush(color));
}

template <typename Derived, typename... Faces> void ViewControl<Derived, Faces...>::repaint()
{
    HWND window = this->control_window();
    if (!IsWindow(window)) return;
    UpdateWindow(window);
    InvalidateRect(window, nullptr, TRUE);
    if (layout_ && IsWindow(layout_->hwnd())) InvalidateRect(layout_->hwnd(), nullptr, TRUE);
}

// ---- the master controls --------------------------------------------------------------------------

template <typename Derived, typename K>
std::span<const platform::DispMember> MasterView<Derived, K>::dispatch_table(const Interface*)
{
    using C = MasterView<Derived, K>;
    using namespace platform;
    static const DispMember table[] = {
        disp_method<&C::Attach>(1, u"Attach"),
        disp_method<&C::Detach>(2, u"Detach"),
        disp_method<&C::disp_SetNotify>(3, u"SetNotify"),
    };
    return table;
}

template <typename Derived, typename K> HRESULT MasterView<Derived, K>::Attach(IUnknown* pUnk)
{
    master_.reset();
    if (pUnk) {
        platform::ComPtr<MasterFace> face;
        if (FAILED(pUnk->QueryInterface(uuidof<MasterFace>(), face.put_void())) || !face) return E_INVALIDARG;
        master_ = std::move(face);
    }
    this->repaint();
    return S_OK;
}

template <typename Derived, typename K> HRESULT MasterView<Derived, K>::Detach()
{
    master_.reset();
    this->repaint();
    return S_OK;
}

template <typename Derived, typename K> HRESULT MasterView<Derived, K>::SetNotify(HWND hWnd)
{
    notify_ = hWnd;
    return S_OK;
}

template <typename Derived, typename K> HRESULT MasterView<Derived, K>::disp_SetNotify(LONGLONG hWnd)
{
    return SetNotify(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)));
}

// Sent, not posted: the header lives on this stack until the receiver has read it.
template <typename Derived, typename K> void MasterView<Derived, K>::send_notify(int id)
{
    if (!IsWindow(notify_)) return;
    NMHDR header{this->control_window(), static_cast<UINT_PTR>(id), NM_CLICK};
    const WPARAM wp = 0xFFFE0000u + static_cast<WORD>(id);
    SendMessage(notify_, WM_NOTIFY, wp, reinterpret_cast<LPARAM>(&header));
}

// ---- YMstView -------------------------------------------------------------------------------------

DialogTemplate CYMstView::layout_template()
{
    DialogTemplate t;
    t.cx = 187;
    t.cy = 184;
    t.controls.push_back(control(kGrid, ControlKind::ListBox, 16, 0, 170, 182, {},
                                 LBS_MULTICOLUMN | LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                                     kDisableNoScroll | WS_BORDER | WS_HSCROLL | WS_TABSTOP));
    // One label per row of the grid, from January at the top; `layout_ready` centres each on its
    // row.
    for (int m = 0; m < 12; ++m)
        t.controls.push_back(control(kMonthLabel + m, ControlKind::Static, 0, 4 + m * 182 / 12, 16, 9,
                                     std::u16string(strings::kMonthLabels[m])));
    return t;
}

DWORD CYMstView::cell_data(int index)
{
    const int day = index / 12 + 1;
    const int month = index % 12 + 1;
    const bool exists =
        !(month == 2 && day >= 30) && !(day == 31 && (month == 4 || month == 6 || month == 9 || month == 11));
    return static_cast<DWORD>(month) << 16 | static_cast<DWORD>(exists ? day : kBlankDay);
}

// The grid's client height is what lies inside its border and above its horizontal scroll bar,
// which is always shown.
int CYMstView::cell_size() const
{
    RECT r{};
    if (!layout() || !GetWindowRect(layout()->GetDlgItem(kGrid), &r)) return 1;
    const int client = (r.bottom - r.top) - 2 * GetSystemMetrics(SM_CYBORDER) - GetSystemMetrics(SM_CYHSCROLL);
    return std::max(1, client / 12);
}

void CYMstView::layout_ready(ViewLayout& layout)
{
    const int cell = cell_size();
    layout.SendDlgItemMessage(kGrid, LB_SETITEMHEIGHT, 0, cell);
    layout.SendDlgItemMessage(kGrid, LB_SETCOLUMNWIDTH, static_cast<WPARAM>(cell));
    for (int i = 0; i < kCells; ++i)
        layout.SendDlgItemMessage(kGrid, LB_ADDSTRING, 0, static_cast<LPARAM>(cell_data(i)));
    // The rows fill the grid's client height above its scroll bar, not the whole control: each
    // month's label goes beside its own row.
    RECT grid{};
    if (!GetWindowRect(layout.GetDlgItem(kGrid), &grid)) return;
    POINT top{grid.left, grid.top};
    ScreenToClient(layout.hwnd(), &top);
    const int rows_top = top.y + GetSystemMetrics(SM_CYBORDER);
    for (int m = 0; m < 12; ++m) {
        HWND label = layout.GetDlgItem(kMonthLabel + m);
        RECT r{};
        if (!GetWindowRect(label, &r)) continue;
        POINT at{r.left, r.top};
        ScreenToClient(layout.hwnd(), &at);
        const int height = r.bottom - r.top;
        MoveWindow(label, at.x, rows_top + m * cell + (cell - height) / 2, r.right - r.left, height, TRUE);
    }
}

bool CYMstView::layout_measure(int id, MEASUREITEMSTRUCT* mis)
{
    if (id != kGrid) return false;
    mis->itemHeight = static_cast<UINT>(cell_size());
    return true;
}

bool CYMstView::layout_draw(int id, DRAWITEMSTRUCT* dis)
{
    if (id != kGrid || !dis->hDC) return false;
    HDC dc = dis->hDC;
    const RECT& r = dis->rcItem;
    const int day = LOWORD(dis->itemData);
    const int month = HIWORD(dis->itemData);
    if (day < 1 || day >= 32) {
        platform::GdiOwner<HBRUSH> face(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
        FillRect(dc, &r, face.get());
        return true;
    }
    LONG flag = 0;
    if (master_ && FAILED(master_->get_IsHoliday(static_cast<SHORT>(day), static_cast<SHORT>(month), &flag))) flag = 0;
    draw_cell_frame(dc, r);
    RECT inner = shrunk(r, 2);
    if (flag) draw_disc(dc, inner);
    const COLORREF old_color = SetTextColor(dc, GetSysColor(flag ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    const std::string digits = std::to_string(day);
    const std::u16string text(digits.begin(), digits.end());
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetBkMode(dc, old_mode);
    SetTextColor(dc, old_color);
    return true;
}

// A change of the grid's selection, by the mouse or the keyboard, toggles the selected cell.
void CYMstView::layout_command(WORD id, WORD code)
{
    if (id != kGrid || code != LBN_SELCHANGE || !layout()) return;
    HWND grid = layout()->GetDlgItem(kGrid);
    const LRESULT index = SendMessage(grid, LB_GETCURSEL);
    if (index == LB_ERR) return;
    const LRESULT data = SendMessage(grid, LB_GETITEMDATA, static_cast<WPARAM>(index));
    if (data == LB_ERR || !master_) return;
    const auto day = static_cast<SHORT>(LOWORD(data));
    const auto month = static_cast<SHORT>(HIWORD(data));
    LONG flag = 0;
    if (FAILED(master_->get_IsHoliday(day, month, &flag))) flag = 0;
    master_->put_IsHoliday(day, month, flag ? 0 : 1);  // refused for a blank cell
    RECT r{};
    if (SendMessage(grid, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)) != LB_ERR)
        InvalidateRect(grid, &r, TRUE);
    send_notify(static_cast<int>(index));
}

// ---- WMstView -------------------------------------------------------------------------------------

DialogTemplate CWMstView::layout_template()
{
    static constexpr int kColumns[7] = {12, 29, 46, 63, 80, 97, 114};
    static constexpr int kRows[5] = {17, 36, 56, 76, 96};
    DialogTemplate t;
    t.cx = 130;
    t.cy = 115;
    for (int d = 0; d < 7; ++d)
        t.controls.push_back(control(kViewLabel, ControlKind::Static, kColumns[d], 7, 16, 9,
                                     std::u16string(strings::kWeekdayHeaders[d]), SS_CENTER));
    for (int w = 0; w < 5; ++w) {
        t.controls.push_back(
            control(kViewLabel, ControlKind::Static, 2, kRows[w] + 5, 10, 9, std::u16string(strings::kWeekLabels[w])));
        for (int d = 0; d < 7; ++d)
            t.controls.push_back(
                control(kFirstCell + w * 7 + d, ControlKind::Button, kColumns[d], kRows[w], 16, 19, {}, BS_OWNERDRAW));
    }
    return t;
}

bool CWMstView::layout_draw(int id, DRAWITEMSTRUCT* dis)
{
    if (id < kFirstCell || id > kLastCell || !dis->hDC) return false;
    const auto weekday = static_cast<SHORT>((id - kFirstCell) % 7);
    const auto week = static_cast<SHORT>((id - kFirstCell) / 7);
    LONG flag = 0;
    if (master_ && FAILED(master_->get_IsHoliday(weekday, week, &flag))) flag = 0;
    draw_cell_frame(dis->hDC, dis->rcItem);
    if (flag) draw_disc(dis->hDC, shrunk(dis->rcItem, 3));
    return true;
}

void CWMstView::layout_command(WORD id, WORD code)
{
    if (id < kFirstCell || id > kLastCell || code != BN_CLICKED || !master_ || !layout()) return;
    const auto weekday = static_cast<SHORT>((id - kFirstCell) % 7);
    const auto week = static_cast<SHORT>((id - kFirstCell) / 7);
    LONG flag = 0;
    if (FAILED(master_->get_IsHoliday(weekday, week, &flag))) flag = 0;
    master_->put_IsHoliday(weekday, week, flag ? 0 : 1);
    HWND button = layout()->GetDlgItem(id);
    UpdateWindow(button);
    InvalidateRect(button, nullptr, TRUE);
    send_notify(id);
}

// ---- DMstView -------------------------------------------------------------------------------------

DialogTemplate CDMstView::layout_template()
{
    DialogTemplate t;
    t.cx = 202;
    t.cy = 153;
    t.controls.push_back(control(202, ControlKind::Progress, 7, 132, 188, 14, std::u16string(strings::kProgress)));
    return t;
}

template class ViewControl<CYMstView, platform::DispatchImpl<CYMstView, IYMstView>,
                           platform::SupportErrorInfoImpl<uuidof<IYMstView>()>>;
template class ViewControl<CWMstView, platform::DispatchImpl<CWMstView, IWMstView>,
                           platform::SupportErrorInfoImpl<uuidof<IWMstView>()>>;
template class ViewControl<CDMstView, platform::DispatchImpl<CDMstView, IDMstView>>;
template class MasterView<CYMstView, YearViewKind>;
template class MasterView<CWMstView, WeekViewKind>;

}  // namespace calrest
