/*
 * Runs a property page that picks a paper form, its size, its display options and its guide lines.
 * OnInitDialog takes the first system object of the page, copies its settings into members and
 * controls, and fills the paper tree. The handlers then change the members and controls, and
 * OnApply writes them back to the same object through its two interfaces. The members
 * custom_form_, current_paper_ and last_paper_ together decide which controls are enabled. While
 * building_ is set, selection changes caused by the page itself are not taken for the user's
 * choice.
 */
#include "tablon_new.h"

#include <common/paper_list_image.h>
#include <platform/com/color.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/ui/service.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <penline/ids.h>
#include <penline/iqline.h>
#include <spanset/iprojtemplate.h>
#include <vector>

#include "dialog_controls.h"
#include "presetta_strings.h"
#include "velta_sys_new.h"

namespace presetta {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;
using FormPage = CTablonNew;

platform::ui::DialogTemplate tablon_new_template()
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
        control(FormPage::kSystemForms, ControlKind::Button, 6, 8, 86, 10, text(strings::kSystemForms),
                BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP),
        control(FormPage::kCustomForms, ControlKind::Button, 6, 22, 60, 10, text(strings::kCustomForms),
                BS_AUTORADIOBUTTON),
        control(FormPage::kCustomButton, ControlKind::Button, 122, 18, 16, 16, u"*", WS_TABSTOP),
        control(FormPage::kPapers, ControlKind::TreeView, 5, 38, 132, 121, {}, TVS_SHOWSELALWAYS | WS_TABSTOP,
                WS_EX_CLIENTEDGE),
        control(-1, ControlKind::Static, 6, 167, 15, 8, text(strings::kWidthLabel)),
        control(FormPage::kWidth, ControlKind::Edit, 22, 164, 29, 14, {}, ES_AUTOHSCROLL | WS_TABSTOP,
                WS_EX_CLIENTEDGE),
        control(-1, ControlKind::Static, 53, 167, 18, 8, text(strings::kMillimetres)),
        control(-1, ControlKind::Static, 73, 167, 15, 8, text(strings::kHeightLabel)),
        control(FormPage::kHeight, ControlKind::Edit, 89, 164, 29, 14, {}, ES_AUTOHSCROLL | WS_TABSTOP,
                WS_EX_CLIENTEDGE),
        control(-1, ControlKind::Static, 120, 167, 18, 8, text(strings::kMillimetres)),
        control(-1, ControlKind::GroupBox, 143, 34, 75, 143, text(strings::kDisplayGroup)),
        check(FormPage::kWhole, 53, strings::kWholePage),
        check(FormPage::kGrid, 74, strings::kGrid),
        check(FormPage::kMargins, 95, strings::kMarginLines),
        check(FormPage::kCentre, 116, strings::kCentreLines),
        check(FormPage::kMouse, 137, strings::kMousePosition),
        check(FormPage::kSplit, 158, strings::kSplitPrinting),
        control(FormPage::kLineKinds, ControlKind::ListBox, 224, 7, 54, 170, {},
                LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE),
    };
    // The custom forms and their button are kept for forms of the user's own, which the page
    // does not offer yet.
    t.controls[1].hidden = true;
    // The indexes 1 and 2 follow the order of the list above; a control inserted before the custom
    // forms button would shift the hiding to the wrong ones.
    t.controls[2].hidden = true;
    return t;
}

// A class that cannot be created gives an empty pointer, not an error. The page still opens then,
// which is why uses of spooler_ and helper_ are preceded by a test.
template <typename I> platform::ComPtr<I> create_inproc(REFCLSID clsid)
{
    platform::ComPtr<I> made;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<I>(), made.put_void()))) return {};
    return made;
}

HTREEITEM next_form_item(HWND tree, UINT code, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

// Returns the paper number stored by fill_papers, or -1 when there is no item or the tree does not
// answer. Stored numbers start at 0, so -1 is no paper.
LPARAM item_data(HWND tree, HTREEITEM item)
{
    TVITEMW tv{};
    tv.mask = TVIF_PARAM | TVIF_HANDLE;
    tv.hItem = item;
    if (!item || !SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv))) return -1;
    return tv.lParam;
}

// Selects a pen for one scope and deletes it at the end. The old pen goes back first, because GDI
// does not delete a pen properly while it is selected. If the pen could not be created, nothing is
// selected and lines are drawn with the pen the device context already has.
struct ScopedPen {
    HDC dc;
    HPEN pen;
    HGDIOBJ old;
    ScopedPen(HDC d, HPEN p) : dc(d), pen(p), old(p ? SelectObject(d, p) : nullptr) {}
    ~ScopedPen()
    {
        if (old) SelectObject(dc, old);
        if (pen) DeleteObject(pen);
    }
    ScopedPen(const ScopedPen&) = delete;
    ScopedPen& operator=(const ScopedPen&) = delete;
};

// LineTo leaves out the end point, so a line from l to r covers r - l pixels and stays inside a
// rectangle whose right edge is exclusive.
void line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

void shrink(RECT& rc, int by)
{
    rc.left += by;
    rc.top += by;
    rc.right -= by;
    rc.bottom -= by;
}

}  // namespace

CTablonNew::CTablonNew()
    : PropertyPageImpl(tablon_new_template(), std::u16string(strings::kFormTitle), std::u16string(strings::kFormTitle)),
      spooler_(create_inproc<ISpooleryService>(kSpooleryServiceClass)),
      helper_(create_inproc<IVeltaDrawHelper>(CLSID_VeltaDrawHelper))
{}

BOOL CTablonNew::OnInitDialog()
{
    system_ = first_system(objects());
    // The pointer stays empty when there is no system object or it lacks ITablonSystem; the size,
    // the checks and the guide lines are then passed over.
    tablon_.reset();
    if (system_) {
        platform::Bstr source, name;
        system_->get_CustomForm(&custom_form_);
        system_->get_FormDataSource(source.put());
        system_->get_FormMasterName(name.put());
        form_data_source_ = source.str();
        form_master_name_ = name.str();
        tablon_ = system_.query<ITablonSystem>();
        // The term page may show an untouched new term: it counts as unchanged.
        if (auto term = system_.query<IProjTemplate>()) {
            LONG is_new = 0;
            if (SUCCEEDED(term->get_IsNew(&is_new)) && is_new) term->put_IsDirty(0);
        }
    }

    // A tree view does not take ownership of its image list, so images_ has to keep it for as long
    // as the tree uses it.
    images_.reset(common::MakePaperListImage());
    SendMessage(papers(), TVM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_.get()));
    SendMessage(papers(), TVM_SETITEMHEIGHT, common::kPaperItemHeight, 0);

    if (tablon_ && spooler_) {
        LONG width = 0, height = 0, paper = -1;
        tablon_->get_PaperWidth(&width);
        tablon_->get_PaperHeight(&height);
        // The form stores a size and no paper number, so the number is looked up from the size. If
        // that fails, current_paper_ keeps its value.
        if (SUCCEEDED(spooler_->GetLogPaperID(width, height, &paper))) current_paper_ = static_cast<SHORT>(paper);
        // The object holds tenths of a millimetre and the edits show whole ones: 2970 appears as
        // 297. OnApply multiplies by ten again.
        SetDlgItemInt(kWidth, width / 10, true);
        SetDlgItemInt(kHeight, height / 10, true);
        // Each check box is paired with its getter. OnApply has the matching table of setters, so
        // a new option needs an entry in both.
        const std::pair<int, HRESULT (STDMETHODCALLTYPE ITablonSystem::*)(LONG*)> flags[] = {
            {kWhole, &ITablonSystem::get_Full},
            {kGrid, &ITablonSystem::get_Grid},
            {kMargins, &ITablonSystem::get_PrinterOffset},
            {kCentre, &ITablonSystem::get_CenterLine},
            {kMouse, &ITablonSystem::get_CursorPosition},
            {kSplit, &ITablonSystem::get_MultiPaper},
        };
        for (const auto& [id, get] : flags) {
            // A getter that fails leaves 0 here, and the box is shown unchecked.
            LONG on = 0;
            (tablon_.get()->*get)(&on);
            CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
        }
    }

    SendDlgItemMessage(kLineKinds, LB_RESETCONTENT);
    RECT client{};
    GetClientRect(GetDlgItem(kLineKinds), &client);
    for (const auto name : strings::kGuideLineNames) {
        const std::u16string text(name);
        SendDlgItemMessage(kLineKinds, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The rows share the height of the list evenly: 332 pixels and four names give 83 each. The
    // lower bound of 1 keeps the height from being zero when the list has no room.
    SendDlgItemMessage(
        kLineKinds, LB_SETITEMHEIGHT, 0,
        std::max<LPARAM>(1, (client.bottom - client.top) / static_cast<LONG>(strings::kGuideLineNames.size())));

    if (custom_form_ == 0) {
        fill_papers();
        select_current_paper();
    } else {
        empty_papers();
    }
    update_controls();
    // This has to come last. Filling the tree and setting the edits mark the page as changed,
    // although the user has done nothing yet.
    if (IsDirty()) SetDirty(false);
    return TRUE;
}

void CTablonNew::OnDestroy()
{
    system_.reset();
    tablon_.reset();
    PropertyPageImpl::OnDestroy();
    // The image list goes after the base class has handled the destruction, not while the page is
    // still being taken down.
    images_.reset();
}

void CTablonNew::empty_papers()
{
    // Deleting items can move the selection and raise TVN_SELCHANGED; the flag makes OnNotify
    // ignore it, so current_paper_ survives the emptying.
    building_ = true;
    SendMessage(papers(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    building_ = false;
}

void CTablonNew::fill_papers()
{
    // In these cases the tree is left as it is, and last_paper_ keeps its earlier value.
    if (!spooler_ || custom_form_ != 0) return;
    empty_papers();
    spooler_->put_PhysPaperOnly(0);
    LONG count = 0;
    spooler_->GetLogPaperCount(&count);
    // Paper numbers are SHORTs. At the upper limit of 32767 the last index is 32766, and the final
    // increment of i still fits.
    count = std::clamp<LONG>(count, 0, 0x7FFF);
    // The last paper of the list is the one whose size the user may type. An empty list gives -1,
    // which update_controls does not accept as a choice.
    last_paper_ = static_cast<SHORT>(count - 1);
    // The flag is set anew because empty_papers has just cleared it.
    building_ = true;
    for (SHORT i = 0; i < count; ++i) {
        platform::Bstr name;
        spooler_->GetLogPaperName(i, name.put());
        std::u16string text = name.str();
        // An entry without a name still gets a visible text; its number in lParam identifies it.
        if (text.empty()) text = strings::kUnnamedPaper;
        TVINSERTSTRUCTW ins{};
        ins.hParent = TVI_ROOT;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        // The tree copies the text during the insert, so the string may end with this pass of the
        // loop.
        ins.item.pszText = text.data();
        ins.item.lParam = i;
        ins.item.iImage = ins.item.iSelectedImage = 0;
        SendMessage(papers(), TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins));
    }
    building_ = false;
    SetDirty(true);
}

void CTablonNew::select_current_paper()
{
    HWND tree = papers();
    HTREEITEM first = next_form_item(tree, TVGN_ROOT, nullptr);
    // The first entry is highlighted when no entry carries the current number. An empty tree
    // leaves this null and ends the method below.
    HTREEITEM chosen = first;
    for (HTREEITEM item = first; item; item = next_form_item(tree, TVGN_NEXT, item))
        if (item_data(tree, item) == current_paper_) {
            chosen = item;
            break;
        }
    if (!chosen) return;
    // With the flag set, this selection does not reach paper_chosen, so the edits keep the size
    // read from the form and current_paper_ is not replaced.
    building_ = true;
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(chosen));
    SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(chosen));
    // Selecting an item scrolls it into view, so the return to the top of the list has to follow
    // the selection.
    SendMessage(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(first));
    building_ = false;
}

void CTablonNew::update_controls()
{
    CheckRadioButton(kSystemForms, kCustomForms, custom_form_ ? kCustomForms : kSystemForms);
    EnableDlgItem(kPapers, true);
    EnableDlgItem(kCustomButton, custom_form_ != 0);
    // A size can be typed only for the last paper of the system forms. With 42 papers last_paper_
    // is 41, and only number 41 opens the two edits.
    const bool typed = custom_form_ == 0 && current_paper_ != -1 && current_paper_ == last_paper_;
    EnableDlgItem(kWidth, typed);
    EnableDlgItem(kHeight, typed);
}

void CTablonNew::paper_chosen(LPARAM number, LRESULT& result)
{
    if (custom_form_ != 0 || number < 0) return;
    current_paper_ = static_cast<SHORT>(number);
    // The last paper has no size looked up: the numbers already in the edits stay as the starting
    // point for typing.
    if (spooler_ && current_paper_ != last_paper_) {
        LONG width = 0, height = 0;
        if (FAILED(spooler_->GetLogPaperSize(current_paper_, &width, &height))) {
            result = -1;
            return;
        }
        SetDlgItemInt(kWidth, width / 10, true);
        SetDlgItemInt(kHeight, height / 10, true);
    }
    update_controls();
    SetDirty(true);
}

bool CTablonNew::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (id == kPapers && nm && nm->code == TVN_SELCHANGED) {
        // The notification counts as handled even while the page is building, so the base class
        // does not see it in either case.
        if (!building_) paper_chosen(reinterpret_cast<const NMTREEVIEW*>(nm)->itemNew.lParam, result);
        return true;
    }
    return PropertyPageImpl::OnNotify(id, nm, result);
}

bool CTablonNew::OnCommand(WORD id, WORD code, HWND control)
{
    // Notification codes a case does not deal with break out of the switch and go to the base
    // class; the size edits instead claim all of theirs.
    switch (id) {
    case kWhole:
    case kGrid:
    case kMargins:
    case kCentre:
    case kMouse:
    case kSplit:
        if (code != BN_CLICKED) break;
        SetDirty(true);
        return true;
    case kSystemForms:
        if (code != BN_CLICKED) break;
        // The order matters: fill_papers returns at once unless custom_form_ is 0, the selection
        // needs the filled tree, and update_controls needs the last_paper_ that the filling sets.
        custom_form_ = 0;
        fill_papers();
        select_current_paper();
        update_controls();
        SetDirty(true);
        return true;
    case kCustomForms:
        if (code != BN_CLICKED) break;
        custom_form_ = 1;
        // With the tree empty, OnApply finds no selected entry and writes back the form name it
        // already had.
        empty_papers();
        update_controls();
        SetDirty(true);
        return true;
    case kCustomButton:
        if (code != BN_CLICKED) break;
        empty_papers();
        SetDirty(true);
        return true;
    case kWidth:
    case kHeight:
        if (code == EN_SETFOCUS) controls::close_input_method(control);
        // A size typed for the user-defined paper is a change of its own: Apply must keep it.
        if (code == EN_CHANGE) SetDirty(true);
        return true;
    case kLineKinds:
        if (code != LBN_SELCHANGE) break;
        // Without a selection LB_GETCURSEL gives -1, which show_guide_line turns away.
        show_guide_line(static_cast<int>(SendDlgItemMessage(kLineKinds, LB_GETCURSEL)));
        return true;
    default:
        break;
    }
    return PropertyPageImpl::OnCommand(id, code, control);
}

void CTablonNew::show_guide_line(int row)
{
    if (row < 0 || row >= static_cast<int>(strings::kGuideLineNames.size())) return;
    if (tablon_) {
        // The form defaults lend their guide line without a reference of its own.
        IUnknown* lent = nullptr;
        if (SUCCEEDED(tablon_->get_QLines(static_cast<SHORT>(row), &lent)) && lent) {
            // QueryInterface adds a reference of its own, and this pointer releases that one.
            // Holding the lent pointer in a ComPtr by plain attachment would release a reference
            // the page never received.
            platform::ComPtr<IQLine> guide;
            if (SUCCEEDED(lent->QueryInterface(IID_IQLine, guide.put_void())) && guide) {
                const platform::Bstr caption(strings::kGuideLineNames[static_cast<std::size_t>(row)]);
                guide->ShowProperty(hwnd(), caption.get());
            }
        }
    }
    // The samples are drawn from the guide line objects at each paint, so a repaint is enough to
    // show changed properties.
    InvalidateRect(GetDlgItem(kLineKinds), nullptr, TRUE);
    SetDirty(true);
}

bool CTablonNew::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    if (msg == WM_CTLCOLORLISTBOX && reinterpret_cast<HWND>(lp) == GetDlgItem(kLineKinds)) {
        // The brush is a stock object, so nobody has to delete it. Other list boxes go to the base
        // class.
        result = reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
        return true;
    }
    return PropertyPageImpl::OnMessage(msg, wp, lp, result);
}

bool CTablonNew::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    if (id != kLineKinds || !dis) return PropertyPageImpl::OnDrawItem(id, dis);
    const int row = static_cast<int>(dis->itemID);
    // An empty owner-drawn list asks for item -1, for instance to show the focus. Such a row is
    // treated as drawn, which keeps it from indexing the names.
    if (row < 0 || row >= static_cast<int>(strings::kGuideLineNames.size())) return true;
    if (dis->itemState & ODS_SELECTED) selected_line_ = row;
    if (helper_ && tablon_) draw_guide_line(dis->hDC, dis->rcItem, row);
    return true;
}

void CTablonNew::draw_guide_line(HDC dc, RECT rc, int row)
{
    // Needs helper_ and tablon_, which OnDrawItem checks. The three steps take 2 + 5 + 1 = 8
    // pixels from each side, so an item of 60 by 40 leaves 44 by 24 for the lines.
    shrink(rc, 2);
    helper_->DrawFrame(dc, &rc);
    shrink(rc, 5);
    helper_->DrawNullFormSample(dc, &rc);
    shrink(rc, 1);

    IUnknown* lent = nullptr;
    platform::ComPtr<IQLine> guide;
    // The frame and the blank sample are already drawn at this point; a guide line that cannot be
    // had leaves them without lines.
    if (FAILED(tablon_->get_QLines(static_cast<SHORT>(row), &lent)) || !lent ||
        FAILED(lent->QueryInterface(IID_IQLine, guide.put_void())) || !guide)
        return;
    // These values stand if GetProperty does not fill them in: a solid black line, one pixel wide.
    SHORT style = PS_SOLID, width = 1;
    OLE_COLOR colour = 0;
    guide->GetProperty(&style, &width, &colour);
    COLORREF rgb = 0;
    if (FAILED(OleTranslateColor(colour, nullptr, &rgb))) rgb = 0;

    const int saved = SaveDC(dc);
    // In transparent mode the gaps of a dashed or dotted pen show the sample beneath instead of
    // the background colour.
    SetBkMode(dc, TRANSPARENT);
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    {
        // The inner block ends the pen's life before RestoreDC, so the two restorations stay
        // nested. For pens wider than one pixel, CreatePen draws dashed and dotted styles as
        // solid.
        ScopedPen pen(dc, CreatePen(style, width, rgb));
        switch (row) {
        case 0:
            // Three lines each way divide the sample into quarters: from 0 to 80 they lie at 20,
            // 40 and 60. Multiplying before dividing keeps rounding from adding up.
            for (int k = 1; k <= 3; ++k) {
                line(dc, l + (r - l) * k / 4, t, l + (r - l) * k / 4, b);
                line(dc, l, t + (b - t) * k / 4, r, t + (b - t) * k / 4);
            }
            break;
        case 1:
            // The right and bottom edges are exclusive, so the last pixel is r - 1. Both l + 3 and
            // r - 4 are therefore three pixels in from their edge.
            line(dc, l + 3, t, l + 3, b);
            line(dc, r - 4, t, r - 4, b);
            line(dc, l, t + 3, r, t + 3);
            line(dc, l, b - 4, r, b - 4);
            break;
        case 2:
            line(dc, (l + r) / 2, t, (l + r) / 2, b);
            line(dc, l, (t + b) / 2, r, (t + b) / 2);
            break;
        default:
            // The lines lie two thirds of the way across and down: from 10 to 70, (10 + 140) / 3
            // gives 50.
            line(dc, (l + 2 * r) / 3, t, (l + 2 * r) / 3, b);
            line(dc, l, (t + 2 * b) / 3, r, (t + 2 * b) / 3);
            break;
        }
    }
    // Row 3 gets a second, dotted pair, three pixels to the left of and above the solid one. It
    // has a pen of its own, one pixel wide so that the dots appear.
    if (row == 3) {
        ScopedPen dotted(dc, CreatePen(PS_DOT, 1, rgb));
        line(dc, (l + 2 * r) / 3 - 3, t, (l + 2 * r) / 3 - 3, b);
        line(dc, l, (t + 2 * b) / 3 - 3, r, (t + 2 * b) / 3 - 3);
    }
    RestoreDC(dc, saved);
}

int CTablonNew::checked_size(int id, std::u16string_view caption)
{
    // An empty or unreadable edit gives 0 and passes through the same limits as a number. The
    // result is in whole millimetres, between kLeastSize and kMostSize.
    int size = GetDlgItemInt(id, nullptr, true);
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
        // The corrected number also goes into the edit, so the page shows what is being stored.
        SetDlgItemInt(id, size, true);
    }
    return size;
}

HRESULT CTablonNew::OnApply()
{
    HWND tree = papers();
    // The name comes from the highlighted entry. With nothing selected, the one read in
    // OnInitDialog is kept.
    if (HTREEITEM selected = next_form_item(tree, TVGN_CARET, nullptr)) {
        char16_t buffer[261] = {};
        TVITEMW tv{};
        tv.mask = TVIF_TEXT | TVIF_HANDLE;
        tv.hItem = selected;
        tv.pszText = buffer;
        // One character fewer than the buffer holds, so a terminating zero remains; longer names
        // are cut.
        tv.cchTextMax = 260;
        if (SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv))) form_master_name_ = buffer;
    }
    if (system_) {
        system_->put_CustomForm(custom_form_);
        // The temporary Bstr lives until the end of the statement, long enough for the call.
        system_->put_FormDataSource(platform::Bstr(form_data_source_).get());
        system_->put_FormMasterName(platform::Bstr(form_master_name_).get());
    }
    if (tablon_) {
        const std::pair<int, HRESULT (STDMETHODCALLTYPE ITablonSystem::*)(LONG)> flags[] = {
            {kWhole, &ITablonSystem::put_Full},
            {kGrid, &ITablonSystem::put_Grid},
            {kMargins, &ITablonSystem::put_PrinterOffset},
            {kCentre, &ITablonSystem::put_CenterLine},
            {kMouse, &ITablonSystem::put_CursorPosition},
            {kSplit, &ITablonSystem::put_MultiPaper},
        };
        for (const auto& [id, put] : flags)
            (tablon_.get()->*put)(IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0);
        // Without a printer service the size edits never showed the form's size: nothing typed
        // there replaces it.
        if (custom_form_ == 0 && spooler_) {
            // Both sizes are written for any system paper, not only a typed one, since the edits
            // also carry the size of a chosen paper. The paper number is not stored; the next
            // OnInitDialog finds it again from the size. For example, 210 is stored as 2100.
            tablon_->put_PaperWidth(checked_size(kWidth, strings::kFormWidthCaption) * 10);
            tablon_->put_PaperHeight(checked_size(kHeight, strings::kFormHeightCaption) * 10);
        }
    }
    return S_OK;
}

}  // namespace presetta
