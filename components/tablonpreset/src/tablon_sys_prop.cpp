/*
 * Runs the property page on which a user edits the form-editor defaults held by an ITablonSystem.
 * Opening the page finds that object among those handed to it, matches its paper size to one of
 * the service's papers and fills the controls. Switches and sizes then live in the controls until
 * OnApply writes them back, while a guide line is edited directly in the system's own line object.
 * The tree, the size edits and the handlers share the current and the user-defined paper index,
 * and a building flag keeps the page's own filling apart from user input.
 */
#include "tablon_sys_prop.h"

#include <common/paper_list_image.h>
#include <platform/com/color.h>
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/ui/ime.h>
#include <platform/ui/service.h>

#include <algorithm>
#include <cstdint>
#include <penline/ids.h>
#include <penline/iqline.h>
#include <utility>
#include <vector>

#include "tablonpreset_strings.h"

namespace tablonpreset {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;
using Page = CTablonSysProp;

// Positions and sizes are dialog units, not pixels. Controls the page has to address carry ids
// from CTablonSysProp, which the handlers switch on; plain labels share -1.
platform::ui::DialogTemplate page_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    auto text = [](std::u16string_view s) { return std::u16string(s); };
    auto check = [&](int id, int y, std::u16string_view label) {
        return control(id, ControlKind::Button, 152, y, 60, 10, text(label), BS_AUTOCHECKBOX | WS_TABSTOP);
    };
    t.controls = {
        control(-1, ControlKind::Static, 6, 4, 272, 26, text(strings::kPageHelp)),
        control(Page::kPapers, ControlKind::TreeView, 5, 34, 132, 125, {}, TVS_SHOWSELALWAYS | WS_TABSTOP,
                WS_EX_CLIENTEDGE),
        control(-1, ControlKind::Static, 6, 167, 15, 8, text(strings::kWidthLabel)),
        control(Page::kWidth, ControlKind::Edit, 22, 164, 29, 14, {}, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE),
        control(-1, ControlKind::Static, 53, 167, 18, 8, text(strings::kMillimetres)),
        control(-1, ControlKind::Static, 73, 167, 15, 8, text(strings::kHeightLabel)),
        control(Page::kHeight, ControlKind::Edit, 89, 164, 29, 14, {}, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE),
        control(-1, ControlKind::Static, 120, 167, 18, 8, text(strings::kMillimetres)),
        control(-1, ControlKind::GroupBox, 143, 34, 75, 143, text(strings::kDisplayGroup)),
        check(Page::kWhole, 50, strings::kWholePage),
        check(Page::kGrid, 71, strings::kGrid),
        check(Page::kMargins, 92, strings::kMarginLines),
        check(Page::kCentre, 113, strings::kCentreLines),
        check(Page::kMouse, 134, strings::kMousePosition),
        check(Page::kSplit, 155, strings::kSplitPrinting),
        control(Page::kLines, ControlKind::ListBox, 224, 34, 54, 143, {},
                LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP, WS_EX_CLIENTEDGE),
    };
    return t;
}

// Failure gives an empty pointer instead of an error code, so callers test the pointer before use.
template <typename I> platform::ComPtr<I> create_inproc(REFCLSID clsid)
{
    platform::ComPtr<I> made;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<I>(), made.put_void()))) return {};
    return made;
}

// The system's guide line at that place; lent by the system, so no reference is released for it.
platform::ComPtr<IQLine> guide_line(ITablonSystem* system, int index)
{
    IUnknown* lent = nullptr;
    platform::ComPtr<IQLine> line;
    // The query takes a reference of its own, which the returned pointer releases. Without a
    // system, or for an index it refuses, the result is empty.
    if (system && SUCCEEDED(system->get_QLines(static_cast<SHORT>(index), &lent)) && lent)
        lent->QueryInterface(IID_IQLine, line.put_void());
    return line;
}

// LineTo leaves out the end pixel, so passing a rectangle's exclusive right or bottom edge stays
// inside it.
void segment(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// Takes the amount off each side: a width of 54 shrunk by 2 becomes 50.
void shrink(RECT& rc, int by)
{
    rc.left += by;
    rc.top += by;
    rc.right -= by;
    rc.bottom -= by;
}

using SwitchGet = HRESULT (STDMETHODCALLTYPE ITablonSystem::*)(LONG*);
using SwitchPut = HRESULT (STDMETHODCALLTYPE ITablonSystem::*)(LONG);
// Ties a check box to the getter and putter of its setting, so that loading and applying run over
// the same table and a new switch needs one row.
struct Switch {
    int id;
    SwitchGet get;
    SwitchPut put;
};
// In the order Apply writes them.
constexpr Switch kSwitches[] = {
    {Page::kWhole, &ITablonSystem::get_Full, &ITablonSystem::put_Full},
    {Page::kGrid, &ITablonSystem::get_Grid, &ITablonSystem::put_Grid},
    {Page::kMargins, &ITablonSystem::get_PrinterOffset, &ITablonSystem::put_PrinterOffset},
    {Page::kCentre, &ITablonSystem::get_CenterLine, &ITablonSystem::put_CenterLine},
    {Page::kMouse, &ITablonSystem::get_CursorPosition, &ITablonSystem::put_CursorPosition},
    {Page::kSplit, &ITablonSystem::get_MultiPaper, &ITablonSystem::put_MultiPaper},
};

// Rows of the list, and the range of indexes asked of get_QLines; the row height, the line names
// and the sample drawing all depend on it.
constexpr int kLineCount = 4;

}  // namespace

CTablonSysProp::CTablonSysProp()
    : PropertyPageImpl(page_template(), std::u16string(strings::kPageTitle), std::u16string(strings::kPageTitle)),
      service_(create_inproc<ISpooleryService>(presetta::kSpooleryServiceClass)), images_(common::MakePaperListImage())
{
    // The helper is made only along with the service, and OnDrawItem paints no samples without it.
    if (service_) helper_ = create_inproc<IVeltaDrawHelper>(CLSID_VeltaDrawHelper);
}

// The order matters: the current paper must be known before the tree is filled, since fill_papers
// looks for its item, and the edits are enabled only after the filling has settled which index is
// the user-defined paper.
BOOL CTablonSysProp::OnInitDialog()
{
    system_.reset();
    // The first object that offers ITablonSystem is the one edited; the rest are ignored.
    for (const auto& object : objects())
        if (object && SUCCEEDED(object->QueryInterface(IID_ITablonSystem, system_.put_void())) && system_) break;

    if (system_ && service_) {
        LONG width = 0, height = 0, paper = -1;
        system_->get_PaperWidth(&width);
        system_->get_PaperHeight(&height);
        // When the lookup fails, the index keeps its earlier value, -1 on a new page, and the tree
        // falls back to its first item.
        if (SUCCEEDED(service_->GetLogPaperID(width, height, &paper))) current_paper_ = static_cast<SHORT>(paper);
        // The system keeps tenths of a millimetre and the edits show whole ones: 2100 appears as
        // 210, and 2105 does too.
        SetDlgItemInt(kWidth, width / 10, true);
        SetDlgItemInt(kHeight, height / 10, true);
        for (const auto& s : kSwitches) {
            LONG on = 0;
            (system_.get()->*s.get)(&on);
            CheckDlgButton(s.id, on ? BST_CHECKED : BST_UNCHECKED);
        }
    }

    HWND tree = papers();
    SendMessage(tree, TVM_SETIMAGELIST, 0 /* normal images */, reinterpret_cast<LPARAM>(images_.get()));
    SendMessage(tree, TVM_SETITEMHEIGHT, common::kPaperItemHeight, 0);
    if (HTREEITEM item = fill_papers()) {
        // Selecting an item sends TVN_SELCHANGED, which OnNotify must not take for a choice by the
        // user.
        building_ = true;
        SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(item));
        SendMessage(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(item));
        building_ = false;
    }

    SendDlgItemMessage(kLines, LB_RESETCONTENT);
    // The entries just create the rows; OnDrawItem paints each by its index.
    for (int i = 0; i < kLineCount; ++i)
        SendDlgItemMessage(kLines, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));

    update_size_edits();
    // Writing the sizes above raises EN_CHANGE while the edits may still be enabled, which marks
    // the page dirty. Nothing has been edited yet, so that mark is taken back.
    if (IsDirty()) SetDirty(false);
    return TRUE;
}

// The system is let go before the base tears the page down; OnInitDialog looks it up afresh.
void CTablonSysProp::OnDestroy()
{
    system_.reset();
    PropertyPageImpl::OnDestroy();
}

// Rebuilds the tree from the service. Without a service it returns null, and OnInitDialog then
// selects nothing.
HTREEITEM CTablonSysProp::fill_papers()
{
    if (!service_) return nullptr;
    HWND tree = papers();
    building_ = true;
    SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    service_->put_PhysPaperOnly(0);
    LONG count = 0;
    if (FAILED(service_->GetLogPaperCount(&count))) count = 0;
    // Paper indexes are SHORT. With at most 32767 papers the loop counter can reach the count and
    // stop without overflowing.
    count = std::clamp<LONG>(count, 0, 0x7FFF);
    // The last paper is the user-defined one: 12 papers give index 11, and an empty list gives -1.
    custom_paper_ = static_cast<SHORT>(count - 1);
    HTREEITEM first = nullptr, current = nullptr;
    for (SHORT i = 0; i < count; ++i) {
        platform::Bstr name;
        service_->GetLogPaperName(i, name.put());
        std::u16string label = name.str();
        if (label.empty()) label = strings::kUnnamedPaper;
        TVINSERTSTRUCTW ins{};
        ins.hParent = TVI_ROOT;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        ins.item.pszText = label.data();
        // The item carries its paper index, which a later selection hands to paper_chosen.
        ins.item.lParam = i;
        ins.item.iImage = ins.item.iSelectedImage = 0;
        auto item = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
        if (!first) first = item;
        if (i == current_paper_) current = item;
    }
    building_ = false;
    return current ? current : first;
}

void CTablonSysProp::update_size_edits()
{
    // The test for -1 is needed because an empty list makes both indexes -1, which would otherwise
    // count as a match and open the edits.
    const bool typed = current_paper_ != -1 && current_paper_ == custom_paper_;
    EnableDlgItem(kWidth, typed);
    EnableDlgItem(kHeight, typed);
}

// A listed paper brings its own size into the edits; the user-defined paper leaves the numbers
// there as a starting point for typing. Indexes that do not fit a SHORT are ignored.
void CTablonSysProp::paper_chosen(LPARAM index, LRESULT& result)
{
    if (index < 0 || index > 0x7FFF) return;
    current_paper_ = static_cast<SHORT>(index);
    if (current_paper_ != custom_paper_) {
        LONG width = 0, height = 0;
        // Without a size for the paper the handler answers -1 and returns before the page is
        // marked dirty.
        if (!service_ || FAILED(service_->GetLogPaperSize(current_paper_, &width, &height))) {
            result = -1;
            return;
        }
        SetDlgItemInt(kWidth, width / 10, true);
        SetDlgItemInt(kHeight, height / 10, true);
    }
    update_size_edits();
    SetDirty(true);
}

bool CTablonSysProp::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (id == kPapers && nm && nm->code == TVN_SELCHANGED) {
        // Only the user's own choice counts: the page's filling and selecting do not.
        const auto* tv = reinterpret_cast<const NMTREEVIEW*>(nm);
        // A selection made by code arrives with neither action, so this test backs up the building
        // flag.
        if (!building_ && (tv->action == TVC_BYMOUSE || tv->action == TVC_BYKEYBOARD))
            paper_chosen(tv->itemNew.lParam, result);
        return true;
    }
    return PropertyPageImpl::OnNotify(id, nm, result);
}

// Breaking out of the switch passes the message on to the base; returning true ends its handling
// here.
bool CTablonSysProp::OnCommand(WORD id, WORD code, HWND control)
{
    switch (id) {
    case kWidth:
    case kHeight:
        // Sizes are typed in digits: the input method is switched off.
        if (code == EN_SETFOCUS) {
            // A context obtained from ImmGetContext has to be released again, and a control
            // without one is skipped.
            if (HIMC context = ImmGetContext(control)) {
                ImmSetOpenStatus(context, FALSE);
                ImmReleaseContext(control, context);
            }
        }
        // A size typed for the user-defined paper is a change: Apply must keep it.
        if (code == EN_CHANGE && !building_ && IsWindowEnabled(control)) SetDirty(true);
        return true;
    case kWhole:
    case kGrid:
    case kMargins:
    case kCentre:
    case kMouse:
    case kSplit:
        if (code != BN_CLICKED) break;
        SetDirty(true);
        return true;
    case kLines:
        if (code != LBN_SELCHANGE) break;
        line_chosen();
        return true;
    default:
        break;
    }
    return PropertyPageImpl::OnCommand(id, code, control);
}

// Opens the dialog of the selected line. As that dialog works on the system's own object, OnApply
// has nothing to write for lines. With no selection the index is negative and no dialog opens.
void CTablonSysProp::line_chosen()
{
    const int index = static_cast<int>(SendDlgItemMessage(kLines, LB_GETCURSEL));
    if (index >= 0 && index < kLineCount) {
        chosen_line_ = static_cast<SHORT>(index);
        // The line object is changed in place by its own dialog; the system holds it.
        if (auto line = guide_line(system_.get(), index)) {
            const platform::Bstr name(strings::kLineNames[index]);
            line->ShowProperty(hwnd(), name.get());
        }
    }
    // The line may have a new style, width or colour now, so the samples are painted again.
    InvalidateRect(GetDlgItem(kLines), nullptr, TRUE);
    SetDirty(true);
}

bool CTablonSysProp::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    if (msg == WM_CTLCOLORLISTBOX && reinterpret_cast<HWND>(lp) == GetDlgItem(kLines)) {
        // The returned brush paints the list's background. It is a stock object, so nobody has to
        // delete it.
        result = reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
        return true;
    }
    return PropertyPageImpl::OnMessage(msg, wp, lp, result);
}

bool CTablonSysProp::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    if (id != kLines || !mis) return PropertyPageImpl::OnMeasureItem(id, mis);
    RECT client{};
    GetClientRect(GetDlgItem(kLines), &client);
    // The rows share the height evenly: a client height of 230 gives 57 each. The lower bound of 1
    // keeps a very small list from asking for rows of no height.
    mis->itemHeight = static_cast<UINT>(std::max<LONG>(1, (client.bottom - client.top) / kLineCount));
    return true;
}

// An empty list reports item -1, which the range test below turns away. The chosen line follows
// selection changes only, not plain repaints.
bool CTablonSysProp::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    if (id != kLines || !dis) return PropertyPageImpl::OnDrawItem(id, dis);
    const int index = static_cast<int>(dis->itemID);
    if (dis->itemAction & ODA_SELECT) chosen_line_ = static_cast<SHORT>((dis->itemState & ODS_SELECTED) ? index : -1);
    if (index >= 0 && index < kLineCount && helper_ && system_) draw_line_sample(dis->hDC, dis->rcItem, index);
    return true;
}

// Paints one row: a frame, an empty form inside it, then the guide line in its own pen. The insets
// add up to 2 + 5 + 1 = 8 pixels a side. If the system has no line at this index, the bare form
// remains.
void CTablonSysProp::draw_line_sample(HDC dc, RECT rc, int index)
{
    shrink(rc, 2);
    helper_->DrawFrame(dc, &rc);
    shrink(rc, 5);
    helper_->DrawNullFormSample(dc, &rc);
    shrink(rc, 1);

    auto line = guide_line(system_.get(), index);
    if (!line) return;
    SHORT style = PS_SOLID, width = 0;
    OLE_COLOR colour = 0;
    line->GetProperty(&style, &width, &colour);
    COLORREF rgb = 0;
    // A colour that cannot be translated is drawn black.
    if (FAILED(OleTranslateColor(colour, nullptr, &rgb))) rgb = 0;

    HPEN pen = CreatePen(style, width, rgb);
    // Index 3 alone needs a second pen, and the caller lets no higher index through, so the
    // default branch below finds it made.
    HPEN dotted = index == 3 ? CreatePen(PS_DOT, 1, rgb) : nullptr;
    HGDIOBJ old_pen = SelectObject(dc, pen);
    // Transparent mode leaves the gaps of a dotted pen unpainted, so the form shows through.
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    switch (index) {
    case 0: {
        // Three lines each way cut the form into quarters: a width of 42 gives steps of 10, so
        // lines fall at 10, 20 and 30.
        const auto dx = static_cast<int16_t>((r - l) / 4), dy = static_cast<int16_t>((b - t) / 4);
        for (int k = 1; k <= 3; ++k) {
            segment(dc, l + k * dx, t, l + k * dx, b);
            segment(dc, l, t + k * dy, r, t + k * dy);
        }
        break;
    }
    case 1:
        segment(dc, l + 3, t, l + 3, b);
        // The right edge is exclusive, so r - 4 mirrors l + 3: in a width of 40 the lines at 3 and
        // 36 both leave three pixels outside.
        segment(dc, r - 4, t, r - 4, b);
        segment(dc, l, t + 3, r, t + 3);
        segment(dc, l, b - 4, r, b - 4);
        break;
    case 2:
        segment(dc, (l + r) / 2, t, (l + r) / 2, b);
        segment(dc, l, (t + b) / 2, r, (t + b) / 2);
        break;
    default: {
        // Two thirds of the way across and down: from 0 to 60 the solid line falls at 40 and its
        // dotted companion at 37.
        const int x = (l + 2 * r) / 3, y = (t + 2 * b) / 3;
        segment(dc, x, t, x, b);
        segment(dc, l, y, r, y);
        SelectObject(dc, dotted);
        segment(dc, x - 3, t, x - 3, b);
        segment(dc, l, y - 3, r, y - 3);
        break;
    }
    }
    SetBkMode(dc, old_mode);
    // The original pen goes back first, because a pen still selected into a device context must
    // not be deleted.
    SelectObject(dc, old_pen);
    DeleteObject(pen);
    if (dotted) DeleteObject(dotted);
}

int CTablonSysProp::checked_size(int id, std::u16string_view caption)
{
    // An empty or unreadable text comes back as 0 and so counts as too small. Reading signed sends
    // -5 the same way instead of turning it into a huge number.
    int size = static_cast<int>(GetDlgItemInt(id, nullptr, true));
    std::u16string_view text;
    if (size < kLeastSize) {
        size = kLeastSize;
        text = strings::kSizeBelowLimit;
    } else if (size > kMostSize) {
        size = kMostSize;
        text = strings::kSizeAboveLimit;
    }
    if (!text.empty()) {
        const std::u16string message(text), title(caption);
        MessageBox(hwnd(), message.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
        // The corrected size goes back into the edit, so the page shows what is about to be
        // stored: 5000 becomes 3200.
        SetDlgItemInt(id, size, true);
    }
    return size;
}

HRESULT CTablonSysProp::OnApply()
{
    // The base calls this only while the page is dirty, and makes it clean on S_OK.
    if (!system_) return S_OK;
    // The switches do not depend on the printer service, so they are written before its absence
    // ends the work.
    for (const auto& s : kSwitches)
        (system_.get()->*s.put)(IsDlgButtonChecked(s.id) == BST_CHECKED ? 1 : 0);
    // Without the printer service the edits never showed the system's size: their empty text is
    // no size to write.
    if (!service_) return S_OK;
    // Back to tenths of a millimetre: 210 is stored as 2100. The page's limits of 10 and 3200
    // become 100 and 32000, exactly the range CTablonSystem accepts.
    system_->put_PaperWidth(checked_size(kWidth, strings::kWidthCaption) * 10);
    system_->put_PaperHeight(checked_size(kHeight, strings::kHeightCaption) * 10);
    return S_OK;
}

}  // namespace tablonpreset
