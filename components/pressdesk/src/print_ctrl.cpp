/*
 * Runs the print panel as a child dialog of an ActiveX control, between a project, which holds the
 * page settings, and a view, which does the printing. Attach subscribes to the project's change
 * notices, and OnChanged reloads the panel from the project when they arrive. In the other
 * direction panel_command passes user input to handlers that write to the project or the view and
 * mostly ask for a notice afterwards. Both directions share refreshing_: while it is set, commands
 * are ignored, so the panel's own writes are not taken for input. Printing needs the document, the
 * view and the panel.
 */
#include "print_ctrl.h"

#include <platform/com/memory.h>
#include <platform/gdi/api.h>
#include <platform/print/print.h>
#include <platform/text/number.h>
#include <platform/ui.h>

#include <algorithm>
#include <chronoruler/iqtimescale.h>
#include <presetta/ispooleryservice.h>
#include <revertix/revertix.h>
#include <schedra/iprintrange.h>
#include <schedra/iprintranges.h>
#include <schedra/iqsheetdc.h>
#include <sysquote/iqsysobj.h>
#include <tablonstore/iqdrawobj.h>
#include <tablonstore/itablondocument.h>

#include "page_division.h"
#include "pressdesk_strings.h"

namespace pressdesk {

using platform::Bstr;
using platform::ComPtr;
using namespace platform::ui;

namespace {

// Change notices of the project.
constexpr DISPID kNoticeAll = -1;
// Ends the subscription: OnChanged answers this notice with Detach and does not repaint.
constexpr DISPID kNoticeClosing = -2;
// Selection and focus changes do not touch the panel; OnChanged answers both with S_FALSE.
constexpr DISPID kNoticeSelection = -3;
constexpr DISPID kNoticeFocus = -4;
// Layer and sheet notices are handled like kNoticeAll, with a full reload.
constexpr DISPID kNoticeLayers = -10;
constexpr DISPID kNoticeSheet = -12;
// Reloads the controls and the page division only; the range list and 分割印刷 stay as they are.
constexpr DISPID kNoticePages = 2;
// What the view is told when its printer changed.
constexpr DISPID kNoticePrinter = -5;
// The project's settings page of its print ranges.
constexpr SHORT kPrintRangePage = 5;

// UDS_AUTOBUDDY pairs a spin with the control created just before it, and UDS_SETBUDDYINT writes
// the spin's position into that control. A spin therefore has to follow its edit directly in
// panel_template().
constexpr DWORD kSpinStyle = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
// ES_NUMBER holds back typed letters, but the field can still be empty or get other text by
// pasting, so the readers check whether the number could be read.
constexpr DWORD kNumberEdit = ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP;

// WS_GROUP on the first button starts a new radio group. Automatic radio buttons clear only their
// own group, so without it the page range and the page mode would switch each other off.
ControlSpec radio(int id, int x, int y, int cx, std::u16string text, bool first)
{
    return control(id, ControlKind::Button, x, y, cx, 10, std::move(text),
                   BS_AUTORADIOBUTTON | WS_TABSTOP | (first ? WS_GROUP : 0));
}

// Labels share the id -1 because no code addresses them after the panel is built.
ControlSpec label(int x, int y, int cx, std::u16string text)
{
    return control(-1, ControlKind::Static, x, y, cx, 8, std::move(text));
}

// The form's schedule, its system object 0; the form lends it without a reference of its own.
IUnknown* schedule_object(ITablonDocument* form)
{
    // An answer other than S_OK counts as no schedule, even if it is another success code.
    IUnknown* sys = nullptr;
    return form->FindSysObject(0, &sys) == S_OK ? sys : nullptr;
}

// Lets adapt_paper_to_fit() leave the schedule alone when its place has not changed.
bool same_rect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Works on a copy of the spec, so it can be wrapped around a control() call in the template.
ControlSpec hidden(ControlSpec s)
{
    s.hidden = true;
    return s;
}

}  // namespace

// ---- the panel's dialog ------------------------------------------------------------------------

PanelDialog::PanelDialog(Owner& owner) : Dialog(CVeltaXPrintCtrl::panel_template()), owner_(owner) {}

// Runs while Create() is still under way. panel_ready() reaches the controls through panel_, so
// the owner must have set panel_ before it calls Create(). FALSE tells the dialog manager not to
// set the keyboard focus itself.
BOOL PanelDialog::OnInitDialog()
{
    owner_.panel_ready();
    return FALSE;
}

// Reports each command as handled, including those that panel_command() ignores.
bool PanelDialog::OnCommand(WORD id, WORD code, HWND)
{
    owner_.panel_command(id, code);
    return true;
}

// Positions are in dialog units. The order of the controls carries meaning: it sets the tab order,
// pairs spins with edits and bounds the radio groups, so a control inserted in the middle can
// change how its neighbours work.
DialogTemplate CVeltaXPrintCtrl::panel_template()
{
    namespace t = text;
    DialogTemplate d;
    d.cx = 150;
    d.cy = 272;
    d.style = WS_CHILD;
    auto& c = d.controls;
    c.push_back(control(-1, ControlKind::GroupBox, 4, 2, 142, 30, t::kGroupPrint));
    c.push_back(control(kPrintButton, ControlKind::Button, 10, 12, 44, 14, t::kPrint, BS_PUSHBUTTON | WS_TABSTOP));
    c.push_back(label(64, 15, 20, t::kCopies));
    c.push_back(control(kCopiesEdit, ControlKind::Edit, 86, 12, 40, 13, {}, kNumberEdit));
    c.push_back(control(kCopiesSpin, ControlKind::UpDown, 126, 12, 10, 13, {}, kSpinStyle));

    c.push_back(control(-1, ControlKind::GroupBox, 4, 36, 142, 50, t::kGroupPrinter));
    // The height of 100 includes the dropped-down list, not only the closed box.
    c.push_back(control(kPrinterCombo, ControlKind::ComboBox, 10, 46, 130, 100, {},
                        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP));
    c.push_back(
        control(kMultiPaperCheck, ControlKind::Button, 10, 67, 50, 10, t::kMultiPaper, BS_AUTOCHECKBOX | WS_TABSTOP));
    c.push_back(control(kPrinterProperties, ControlKind::Button, 62, 64, 78, 14, t::kPrinterProperties,
                        BS_PUSHBUTTON | WS_TABSTOP));

    c.push_back(control(-1, ControlKind::GroupBox, 4, 90, 142, 134, t::kGroupPages));
    // Starts the group of the three page range buttons. Their ids must be consecutive and in this
    // order, because range_mode_ is the distance from kAllPagesRadio: 0 all, 1 current page, 2
    // from and to.
    c.push_back(radio(kAllPagesRadio, 10, 100, 60, t::kAllPages, true));
    c.push_back(radio(kCurrentPageRadio, 10, 113, 60, t::kCurrentPage, false));
    c.push_back(radio(kPageRangeRadio, 10, 127, 50, t::kPageRange, false));
    c.push_back(control(kPrevPageButton, ControlKind::Button, 74, 111, 14, 13, t::kPrevPage, BS_PUSHBUTTON));
    c.push_back(control(kCurrentPageText, ControlKind::Static, 90, 114, 24, 8, t::kNoPage, SS_CENTER));
    c.push_back(control(kNextPageButton, ControlKind::Button, 116, 111, 14, 13, t::kNextPage, BS_PUSHBUTTON));
    c.push_back(control(kFromPageEdit, ControlKind::Edit, 62, 125, 22, 13, {}, kNumberEdit));
    c.push_back(label(86, 128, 8, t::kRangeDash));
    c.push_back(control(kToPageEdit, ControlKind::Edit, 94, 125, 22, 13, {}, kNumberEdit));
    c.push_back(label(118, 128, 24, t::kPageUnit));
    c.push_back(label(10, 144, 50, t::kUnitCountLabel));
    c.push_back(control(kUnitCountText, ControlKind::Static, 60, 144, 84, 8));
    // Starts the second radio group. These ids follow the order of PageMode, so kByWidthRadio +
    // page_mode_ is the button to check.
    c.push_back(radio(kByWidthRadio, 10, 158, 24, t::kByWidth, true));
    c.push_back(control(kUnitWidthEdit, ControlKind::Edit, 36, 156, 44, 13, {}, kNumberEdit));
    c.push_back(control(kUnitWidthSpin, ControlKind::UpDown, 80, 156, 10, 13, {}, kSpinStyle));
    c.push_back(label(94, 158, 40, t::kWidthUnit));
    c.push_back(radio(kByCountRadio, 10, 173, 24, t::kByCount, false));
    c.push_back(control(kUnitsPerPageEdit, ControlKind::Edit, 36, 171, 44, 13, {}, kNumberEdit));
    c.push_back(control(kUnitsPerPageSpin, ControlKind::UpDown, 80, 171, 10, 13, {}, kSpinStyle));
    c.push_back(label(94, 173, 40, t::kCountUnit));
    c.push_back(radio(kByFontSizeRadio, 10, 188, 130, t::kByFontSize, false));
    c.push_back(radio(kOnePageRadio, 10, 201, 100, t::kOnePage, false));
    c.push_back(
        hidden(control(kAdaptPaperButton, ControlKind::Button, 96, 208, 44, 13, t::kAdaptPaper, BS_PUSHBUTTON)));

    c.push_back(control(-1, ControlKind::GroupBox, 4, 228, 142, 40, t::kGroupRange));
    c.push_back(
        control(kRangeCombo, ControlKind::ComboBox, 10, 238, 130, 100, {}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP));
    c.push_back(
        control(kRangeSettings, ControlKind::Button, 10, 252, 80, 13, t::kRangeSettings, BS_PUSHBUTTON | WS_TABSTOP));

    // The form group begins at y 272, the height of the template, so it lies below the other
    // controls besides being hidden; update_multi_paper() hides it again on each run.
    c.push_back(hidden(control(kFormGroup, ControlKind::GroupBox, 4, 272, 142, 40, t::kGroupForm)));
    c.push_back(hidden(control(kFormCombo, ControlKind::ComboBox, 10, 282, 130, 100, {}, CBS_DROPDOWNLIST)));
    c.push_back(hidden(control(kFormLibrary, ControlKind::Button, 10, 296, 80, 13, t::kFormLibrary)));
    return d;
}

// ---- the control -------------------------------------------------------------------------------

std::span<const platform::DispMember> CVeltaXPrintCtrl::dispatch_table(const IVeltaXPrintCtrl*)
{
    using C = CVeltaXPrintCtrl;
    using namespace platform;
    // Late-bound callers reach the methods by these numbers and names, so both are part of the
    // interface. The table is static because the returned span only points at it.
    static const DispMember table[] = {
        disp_method<&C::Attach>(1, u"Attach"),
        disp_method<&C::Detach>(2, u"Detach"),
        disp_method<&C::SetTablonView>(3, u"SetTablonView"),
        disp_method<&C::DoPrint>(4, u"DoPrint"),
        disp_method<&C::Reflesh>(5, u"Reflesh"),
    };
    return table;
}

CVeltaXPrintCtrl::CVeltaXPrintCtrl() = default;

// Ends the subscription before the members go away. panel_ is still set here only if no WM_DESTROY
// of the control window has released it.
CVeltaXPrintCtrl::~CVeltaXPrintCtrl()
{
    Detach();
    if (panel_) panel_->DestroyWindow();
}

// Lets the base class carry out the verb first, since that can create the control window the panel
// needs. The first successful verb with a window builds the panel; later ones find panel_ set and
// leave it alone.
HRESULT CVeltaXPrintCtrl::DoVerb(LONG verb, MSG* msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT pos)
{
    const HRESULT hr = OleObjectFace<CVeltaXPrintCtrl>::DoVerb(verb, msg, site, index, parent, pos);
    HWND window = control_window();
    if (SUCCEEDED(hr) && IsWindow(window) && !panel_) {
        PanelDialog::Owner& owner = *this;
        // Assigned before Create(), because the dialog's initialisation already fills the controls
        // through panel_.
        panel_ = std::make_unique<PanelDialog>(owner);
        if (!panel_->Create(window, true)) {
            // Dropping the failed panel lets a later verb try again. The caller gets E_FAIL even
            // though the verb itself succeeded.
            panel_.reset();
            return E_FAIL;
        }
        // The control window may have had its WM_SIZE before the panel existed, so the panel gets
        // its first size here.
        RECT r{};
        GetClientRect(window, &r);
        MoveWindow(panel_->hwnd(), 0, 0, r.right - r.left, r.bottom - r.top, TRUE);
        ShowWindow(panel_->hwnd(), SW_SHOW);
    }
    return hr;
}

// Paints only the background, in the dialog colour; the controls belong to the panel's own window.
HRESULT CVeltaXPrintCtrl::OnDraw(ATL_DRAWINFO& di)
{
    if (!di.hdcDraw || !di.prcBounds) return E_INVALIDARG;
    const RECT r{di.prcBounds->left, di.prcBounds->top, di.prcBounds->right, di.prcBounds->bottom};
    FillRect(di.hdcDraw, &r, GetSysColorBrush(COLOR_BTNFACE));
    return S_OK;
}

// Returns false in each case, so the message also gets its normal handling after the panel has
// followed it.
bool CVeltaXPrintCtrl::on_message(HWND hwnd, UINT msg, WPARAM, LPARAM lp, LRESULT&)
{
    if (msg == WM_SIZE && panel_ && IsWindow(panel_->hwnd()))
        MoveWindow(panel_->hwnd(), 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
    // Releasing the panel with the control window lets DoVerb() build a new one when the control
    // is activated again.
    if (msg == WM_DESTROY && hwnd == control_window() && panel_) {
        panel_->DestroyWindow();
        panel_.reset();
    }
    return false;
}

// Fills a newly created panel. This is the only caller of fill_printer_list(), so a printer
// installed later shows up when the panel is next created, not at a refresh. refreshing_ is set
// throughout because writing to the edits sends EN_CHANGE.
void CVeltaXPrintCtrl::panel_ready()
{
    refreshing_ = true;
    update_controls();
    fill_printer_list();
    load_page_settings();
    fill_print_ranges();
    update_multi_paper();
    refreshing_ = false;
}

void CVeltaXPrintCtrl::repaint()
{
    HWND window = control_window();
    if (!IsWindow(window)) return;
    InvalidateRect(window, nullptr, TRUE);
    if (panel_ && IsWindow(panel_->hwnd())) InvalidateRect(panel_->hwnd(), nullptr, TRUE);
}

// Queried anew on each call, since document_ holds only the plain IUnknown. The result is empty
// without a document or if the interface is missing, so callers test it.
ComPtr<IPlanwork> CVeltaXPrintCtrl::plan() const
{
    return document_ ? document_.query<IPlanwork>() : ComPtr<IPlanwork>();
}

// The handlers here pass a null sender; apply_units_per_page() makes the call itself and names
// this control.
void CVeltaXPrintCtrl::request_notify(IUnknown* sender)
{
    if (auto p = plan()) p->RequestNotify(sender, kNoticeAll);
}

// Answers at least 1: a missing document or interface, a failed call and a count of 0 all read as
// one page, so page limits built on it are never empty.
int CVeltaXPrintCtrl::page_count() const
{
    SHORT count = 1;
    if (auto fields = document_ ? document_.query<IQSysObj>() : ComPtr<IQSysObj>())
        if (FAILED(fields->GetPageCount(&count))) count = 1;
    return std::max<int>(count, 1);
}

// SetDlgItemInt sends EN_CHANGE before it returns, so the flag has to be set around the call. The
// former value is put back rather than false, because this also runs inside a larger refresh that
// must stay guarded.
void CVeltaXPrintCtrl::write_number(int id, int value)
{
    if (!panel_) return;
    const bool was = refreshing_;
    refreshing_ = true;
    panel_->SetDlgItemInt(id, value);
    refreshing_ = was;
}

// ---- the interface -----------------------------------------------------------------------------

HRESULT CVeltaXPrintCtrl::Attach(IUnknown* pUnk)
{
    // The old project goes first, so a failed attach leaves the control without a document instead
    // of with the previous one. The panel is refreshed on each way out to show that.
    Detach();
    if (!pUnk) {
        refresh_panel();
        return S_FALSE;
    }
    ComPtr<IPlanwork> project;
    if (FAILED(pUnk->QueryInterface(uuidof<IPlanwork>(), project.put_void())) || !project) {
        refresh_panel();
        return E_NOINTERFACE;
    }
    // Keeps the object's identity pointer; the other interfaces are asked for where they are
    // needed.
    pUnk->QueryInterface(IID_IUnknown, document_.put_void());
    ComPtr<IConnectionPointContainer> container;
    ComPtr<IConnectionPoint> point;
    HRESULT hr = document_->QueryInterface(IID_IConnectionPointContainer, container.put_void());
    if (SUCCEEDED(hr) && container) hr = container->FindConnectionPoint(IID_IPropertyNotifySink, point.put());
    if (SUCCEEDED(hr) && point) hr = point->Advise(static_cast<IPropertyNotifySink*>(this), &cookie_);
    // Without notices the panel would go on showing old values, so a failed subscription undoes
    // the whole attach.
    if (FAILED(hr)) {
        cookie_ = 0;
        document_.reset();
        refresh_panel();
        return hr;
    }
    refresh_panel();
    return S_OK;
}

// A cookie other than 0 marks a live subscription. Both members are cleared afterwards, so
// Attach(), the closing notice and the destructor can call this in any order, and a repeated call
// does nothing. The panel is not refreshed here; Attach() does that itself.
HRESULT CVeltaXPrintCtrl::Detach()
{
    if (document_ && cookie_) {
        ComPtr<IConnectionPointContainer> container;
        ComPtr<IConnectionPoint> point;
        if (SUCCEEDED(document_->QueryInterface(IID_IConnectionPointContainer, container.put_void())) && container &&
            SUCCEEDED(container->FindConnectionPoint(IID_IPropertyNotifySink, point.put())) && point)
            point->Unadvise(cookie_);
        cookie_ = 0;
        document_.reset();
    }
    return S_OK;
}

HRESULT CVeltaXPrintCtrl::SetTablonView(IUnknown* pUnk)
{
    // Dropped before the query, so a failure leaves no view rather than the former one.
    view_.reset();
    if (!pUnk) return S_FALSE;
    const HRESULT hr = pUnk->QueryInterface(uuidof<ITablonView>(), view_.put_void());
    // The view may come after the document: 分割印刷 then shows the view's own setting, which
    // the print takes, rather than staying as it was drawn without a view.
    if (SUCCEEDED(hr) && panel_ && document_) {
        const bool was = refreshing_;
        refreshing_ = true;
        update_multi_paper();
        refreshing_ = was;
    }
    return hr;
}

// S_FALSE means that there was no document or that print_now() answered 0, as for a bad page
// range. A failure of the job itself is passed on, and its other success codes become S_OK.
HRESULT CVeltaXPrintCtrl::DoPrint()
{
    if (!document_) return S_FALSE;
    HRESULT printed = S_OK;
    if (!print_now(printed)) return S_FALSE;
    return FAILED(printed) ? printed : S_OK;
}

// Without a document the panel is left untouched.
HRESULT CVeltaXPrintCtrl::Reflesh()
{
    if (!document_) return S_FALSE;
    refresh_panel();
    repaint();
    return S_OK;
}

HRESULT CVeltaXPrintCtrl::OnChanged(DISPID dispID)
{
    switch (dispID) {
    case kNoticeAll:
    case kNoticeLayers:
    case kNoticeSheet:
        refresh_panel();
        break;
    case kNoticePages:
        // Both flags are set before the first write and cleared after the last. loading_
        // additionally makes load_page_settings() rewrite the edit that belongs to the active
        // mode.
        refreshing_ = loading_ = true;
        update_controls();
        load_page_settings();
        refreshing_ = loading_ = false;
        break;
    case kNoticeClosing:
        return Detach();
    case kNoticeSelection:
    case kNoticeFocus:
        return S_FALSE;
    // Unknown notices change no values and only lead to the repaint below.
    default:
        break;
    }
    repaint();
    return S_OK;
}

// ---- filling the panel ---------------------------------------------------------------------------

void CVeltaXPrintCtrl::refresh_panel()
{
    // update_controls() goes first and still uses the page mode of the last load.
    // load_page_settings() then reads the project's mode and sets the dependent edits again, so
    // its result is the one that stays.
    refreshing_ = loading_ = true;
    update_controls();
    load_page_settings();
    fill_print_ranges();
    update_multi_paper();
    refreshing_ = loading_ = false;
}

// Enables and disables controls to match the document, range_mode_ and page_mode_. Without a
// document the settings are greyed and emptied.
void CVeltaXPrintCtrl::update_controls()
{
    if (!panel_) return;
    PanelDialog& d = *panel_;
    if (!document_) {
        // The printer list and its properties button are not in this list: a printer can be chosen
        // before a project is attached.
        for (int id : {kPrintButton, kCopiesEdit, kCopiesSpin, kAllPagesRadio, kCurrentPageRadio, kPrevPageButton,
                       kNextPageButton, kPageRangeRadio, kFromPageEdit, kToPageEdit, kByWidthRadio, kByCountRadio,
                       kByFontSizeRadio, kOnePageRadio, kUnitWidthEdit, kUnitsPerPageEdit, kAdaptPaperButton,
                       kRangeCombo, kRangeSettings})
            d.EnableDlgItem(id, false);
        for (int id = kAllPagesRadio; id <= kPageRangeRadio; ++id)
            d.CheckDlgButton(id, BST_UNCHECKED);
        for (int id = kByWidthRadio; id <= kOnePageRadio; ++id)
            d.CheckDlgButton(id, BST_UNCHECKED);
        // Emptying the edits sends EN_CHANGE, which must not reach the handlers.
        const bool was = refreshing_;
        refreshing_ = true;
        for (int id : {kCopiesEdit, kFromPageEdit, kToPageEdit, kUnitWidthEdit, kUnitsPerPageEdit, kUnitCountText})
            d.SetDlgItemText(id, u"");
        d.SetDlgItemText(kCurrentPageText, text::kNoPage);
        refreshing_ = was;
        return;
    }
    for (int id : {kPrintButton, kCopiesEdit, kCopiesSpin, kAllPagesRadio, kCurrentPageRadio, kPageRangeRadio})
        d.EnableDlgItem(id, true);
    // Page numbers can be typed only in range mode 2, from and to.
    d.EnableDlgItem(kFromPageEdit, range_mode_ == 2);
    d.EnableDlgItem(kToPageEdit, range_mode_ == 2);
    for (int id = kByWidthRadio; id <= kOnePageRadio; ++id)
        d.EnableDlgItem(id, true);
    d.EnableDlgItem(kUnitWidthEdit, page_mode_ == kByWidth);
    d.EnableDlgItem(kUnitsPerPageEdit, page_mode_ == kByCount);
    d.EnableDlgItem(kAdaptPaperButton, page_mode_ == kOnePage && adapt_paper_);
    // Stays 0 if any step on the way to the list fails, which leaves the range combo disabled.
    SHORT ranges = 0;
    if (auto p = plan()) {
        ComPtr<IUnknown> unk;
        ComPtr<IPrintRanges> list;
        if (SUCCEEDED(p->get_PrintRanges(unk.put())) && unk) list = unk.query<IPrintRanges>();
        if (list && FAILED(list->get_Count(&ranges))) ranges = 0;
    }
    d.EnableDlgItem(kRangeCombo, ranges > 0);
    page_count_ = page_count();
    const bool was = refreshing_;
    refreshing_ = true;
    SHORT current = 0;
    auto sheet = document_.query<IQSheetDC>();
    if (sheet && SUCCEEDED(sheet->get_CurrentPage(&current))) {
        d.SetDlgItemInt(kCurrentPageText, current);
        // The arrows work only in range mode 1 and stop at the ends: on page 1 of 3 only the
        // forward arrow is enabled, and with a single page neither is.
        d.EnableDlgItem(kPrevPageButton, range_mode_ == 1 && current > 1);
        d.EnableDlgItem(kNextPageButton, range_mode_ == 1 && current < page_count_);
    } else {
        d.SetDlgItemText(kCurrentPageText, text::kNoPage);
        d.EnableDlgItem(kPrevPageButton, false);
        d.EnableDlgItem(kNextPageButton, false);
    }
    refreshing_ = was;
    d.EnableDlgItem(kRangeSettings, true);
}

// Reads the project's form, sheet and mode into the members and shows them if there is a panel.
// The order matters: the schedule's area gives the available width, that gives the unit width, and
// update_unit_count() works from both at the end.
void CVeltaXPrintCtrl::load_page_settings()
{
    if (!document_) return;
    auto p = plan();
    if (!p) return;
    const bool was = refreshing_;
    refreshing_ = true;
    if (panel_) {
        // Each load sets the copies back to 1, and the page numbers below back to the full range,
        // so values typed there last only until the next reload.
        panel_->SetDlgItemInt(kCopiesEdit, 1);
        panel_->CheckRadioButton(kAllPagesRadio, kPageRangeRadio, kAllPagesRadio + range_mode_);
    }
    page_count_ = page_count();
    if (panel_) {
        panel_->SetDlgItemInt(kFromPageEdit, 1);
        panel_->SetDlgItemInt(kToPageEdit, page_count_);
        // The page edits stay usable while pages are asked for by number.
        panel_->EnableDlgItem(kFromPageEdit, range_mode_ == 2);
        panel_->EnableDlgItem(kToPageEdit, range_mode_ == 2);
    }

    // The print form's paper and the place of its schedule.
    ComPtr<IUnknown> form_unk;
    ComPtr<ITablonDocument> form;
    if (SUCCEEDED(p->get_Form(form_unk.put())) && form_unk) form = form_unk.query<ITablonDocument>();
    // Cleared first, so a form without a schedule leaves no width for units instead of the width
    // of an earlier form.
    schedule_area_ = RECT{};
    if (form) {
        LONG w = 0, h = 0;
        if (SUCCEEDED(form->get_PaperWidth(&w))) paper_width_ = w;
        if (SUCCEEDED(form->get_PaperHeight(&h))) paper_height_ = h;
        if (IUnknown* sys = schedule_object(form.get()))
            if (auto obj = ComPtr<IUnknown>(sys).query<IQDrawObj>()) obj->GetPosition(&schedule_area_);
    }
    // Remembers what the form has now. adapt_paper_to_fit() compares with these values and writes
    // to the form only what differs.
    applied_paper_width_ = paper_width_;
    applied_paper_height_ = paper_height_;
    applied_area_ = schedule_area_;

    // The sheet's division.
    auto sheet = document_.query<IQSheetDC>();
    // The zeros stand if there is no sheet or a call fails; the code below allows for them.
    LONG per_page = 0, field = 0, min_width = 0, screen_columns = 0, print_columns = 0;
    if (sheet) {
        sheet->get_UnitPerPage(&per_page);
        sheet->get_rawItemFieldWidth(&field);
        sheet->get_MinColumnUnitWidth(TRUE, &min_width);
        sheet->get_Columns(FALSE, &screen_columns);
        sheet->get_Columns(TRUE, &print_columns);
    }
    units_per_page_ = per_page;
    item_field_width_ = field;
    min_unit_width_ = min_width;
    // What the schedule leaves for time units beside the item column: 2700 wide with an item
    // column of 700 leaves 2000. It is kept from going below 0 when the column is wider than the
    // schedule.
    available_width_ = std::max(0, static_cast<int>(schedule_area_.right - schedule_area_.left) - item_field_width_);
    // Whole units only: 2000 over 30 units gives 66, and the remaining 20 stay unused. Fewer than
    // one unit per page would divide by zero, so the smallest width is taken then.
    unit_width_ = units_per_page_ < 1 ? min_unit_width_ : available_width_ / units_per_page_;

    // A failed read counts as one page.
    SHORT mode = 3;
    if (FAILED(p->get_PageSetMode(&mode))) mode = 3;
    // The project stores one page with paper adaptation as mode 4. The panel splits this into
    // kOnePage and adapt_paper_, so 3, 4 and unknown values all show the one-page button.
    adapt_paper_ = mode == 4;
    page_mode_ = mode == 0 ? kByWidth : mode == 1 ? kByCount : mode == 2 ? kByFontSize : kOnePage;
    if (panel_) {
        const int radio = kByWidthRadio + page_mode_;
        panel_->CheckRadioButton(kByWidthRadio, kOnePageRadio, radio);
        panel_->EnableDlgItem(kUnitWidthEdit, page_mode_ == kByWidth);
        panel_->EnableDlgItem(kUnitsPerPageEdit, page_mode_ == kByCount);
        panel_->EnableDlgItem(kAdaptPaperButton, page_mode_ == kOnePage && adapt_paper_);
    }

    total_columns_ = screen_columns;
    total_units_ = print_columns;
    // A current print range replaces the column count taken above.
    ComPtr<IUnknown> current;
    if (SUCCEEDED(p->get_CurrentRange(current.put())) && current)
        if (auto range = current.query<IPrintRange>()) {
            LONG start = 0, end = 0;
            range->get_StartID(&start);
            range->get_EndID(&end);
            // Both ends belong to the range: ids 10 to 40 are 31 units.
            total_units_ = end - start + 1;
        }

    if (panel_) {
        // UDM_SETRANGE takes the upper limit in the low word and the lower limit in the high word,
        // each 16 bits wide.
        panel_->SendDlgItemMessage(kCopiesSpin, UDM_SETRANGE, 0, MAKELPARAM(100, 1));
        panel_->SendDlgItemMessage(kUnitWidthSpin, UDM_SETRANGE, 0, MAKELPARAM(available_width_, min_unit_width_));
        // The upper limit is at least 1, so the range stays valid when there are no units.
        panel_->SendDlgItemMessage(kUnitsPerPageSpin, UDM_SETRANGE, 0, MAKELPARAM(std::max(total_units_, 1), 1));
        // Only a reload may write the edit of the active mode. update_unit_count() skips that
        // edit, since it may be the one the user is typing in.
        if (loading_ && page_mode_ == kByWidth) panel_->SetDlgItemInt(kUnitWidthEdit, unit_width_);
        if (loading_ && page_mode_ == kByCount) panel_->SetDlgItemInt(kUnitsPerPageEdit, units_per_page_);
    }
    refreshing_ = was;
    update_unit_count();
}

void CVeltaXPrintCtrl::update_unit_count()
{
    const UnitCount c =
        unit_count(page_mode_, available_width_, unit_width_, units_per_page_, total_units_, min_unit_width_);
    // unit_count() returns both values; the one the mode does not fix follows from the other
    // inputs, and from here on the members agree with each other.
    unit_width_ = c.width;
    units_per_page_ = c.per_page;
    // One page over no units yields 0 units per page. The edits then keep their former numbers.
    const bool one_page_without_units = page_mode_ == kOnePage && total_units_ < 1;
    // Unknown modes become kByFontSize, which is how unit_count() has just treated them.
    if (page_mode_ != kByWidth && page_mode_ != kByCount && page_mode_ != kOnePage) page_mode_ = kByFontSize;
    if (!one_page_without_units) {
        // The edit that leads in the current mode is left alone, because rewriting it at each
        // keystroke would disturb the typing.
        if (page_mode_ != kByWidth) write_number(kUnitWidthEdit, unit_width_);
        if (page_mode_ != kByCount) write_number(kUnitsPerPageEdit, units_per_page_);
    }
    // These defaults stand when the project offers no time scale.
    SHORT time_unit = -1, scale = 1;
    if (auto ts = document_ ? document_.query<IQTimeScale>() : ComPtr<IQTimeScale>()) {
        ts->get_TimeUnit(&time_unit);
        ts->get_TimeScale(&scale);
    }
    if (panel_) {
        const bool was = refreshing_;
        refreshing_ = true;
        panel_->SetDlgItemText(kUnitCountText,
                               unit_count_text(units_per_page_, total_units_, unit_name(time_unit, scale)));
        refreshing_ = was;
    }
}

// Rebuilds the combo so that an entry's position equals its index in the project's range list.
// choose_range() relies on that.
void CVeltaXPrintCtrl::fill_print_ranges()
{
    if (!panel_) return;
    PanelDialog& d = *panel_;
    d.SendDlgItemMessage(kRangeCombo, CB_RESETCONTENT);
    auto p = plan();
    ComPtr<IPrintRanges> list;
    SHORT count = 0;
    if (p) {
        ComPtr<IUnknown> unk;
        if (SUCCEEDED(p->get_PrintRanges(unk.put())) && unk) list = unk.query<IPrintRanges>();
        if (list && FAILED(list->get_Count(&count))) count = 0;
    }
    // Also covers a missing list, whose count stays 0, so the list is only used below when it
    // exists.
    if (count < 1) {
        d.EnableDlgItem(kRangeCombo, false);
        return;
    }
    d.EnableDlgItem(kRangeCombo, true);
    ComPtr<IUnknown> current;
    p->get_CurrentRange(current.put());
    // Stays -1 if the current range is not in the list; CB_SETCURSEL then clears the selection.
    int selected = -1;
    for (SHORT i = 0; i < count; ++i) {
        ComPtr<IDispatch> item;
        Bstr name;
        if (SUCCEEDED(list->Item(i, item.put())) && item) {
            if (auto range = item.query<IPrintRange>()) range->get_Name(name.put());
            // Compares object identity, since the two pointers may be different interfaces of the
            // same range.
            if (current && platform::same_object(item.get(), current.get())) selected = i;
        }
        // A range that cannot be read still gets an entry, as leaving it out would shift the
        // indexes behind it.
        const std::u16string text(platform::bstr_view(name.get()));
        d.SendDlgItemMessage(kRangeCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    d.SendDlgItemMessage(kRangeCombo, CB_SETCURSEL, static_cast<WPARAM>(selected));
}

void CVeltaXPrintCtrl::fill_printer_list()
{
    if (!panel_) return;
    PanelDialog& d = *panel_;
    d.EnableDlgItem(kPrinterCombo, true);
    d.SendDlgItemMessage(kPrinterCombo, CB_RESETCONTENT);
    // The ports and ids are emptied together with the combo, so after a failed listing no old port
    // can be matched with a selection.
    printer_ports_.clear();
    printer_ids_.clear();
    std::vector<platform::print::Printer> printers;
    try {
        printers = platform::print::printers();
    } catch (...) {
        d.EnableDlgItem(kPrinterCombo, false);
        return;
    }
    int chosen = -1;
    for (const platform::print::Printer& printer : printers) {
        d.SendDlgItemMessage(kPrinterCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(printer.name.c_str()));
        // Runs parallel to the combo's entries, which keep their order because the combo has no
        // CBS_SORT. choose_printer() and print_now() look up the port by the selected index.
        printer_ports_.push_back(printer.port);
        // The printer's name is what identifies it to the print system.
        printer_ids_.push_back(printer.name);
        if (printer.is_default) {
            // The default printer becomes the job's device until another one is chosen. Without a
            // default nothing is selected and printer_name_ keeps its value.
            printer_name_ = printer.name;
            chosen = static_cast<int>(printer_ports_.size()) - 1;
        }
    }
    last_printer_ = static_cast<int>(printers.size()) - 1;
    d.SendDlgItemMessage(kPrinterCombo, CB_SETCURSEL, static_cast<WPARAM>(chosen));
}

// Shows the view's 分割印刷 setting. The check box is visible only with a document, and its state is
// read only when a view is there too.
void CVeltaXPrintCtrl::update_multi_paper()
{
    if (!panel_) return;
    PanelDialog& d = *panel_;
    d.ShowDlgItem(kMultiPaperCheck, document_ != nullptr);
    for (int id : {kFormCombo, kFormLibrary, kFormGroup})
        d.ShowDlgItem(id, false);
    if (!document_ || !view_) return;
    LONG multi = 0;
    if (FAILED(view_->get_MultiPaper(&multi))) multi = 0;
    multi_paper_ = multi;
    d.CheckDlgButton(kMultiPaperCheck, multi ? BST_CHECKED : BST_UNCHECKED);
    // The printer's properties can be opened only while 分割印刷 is off.
    d.EnableDlgItem(kPrinterProperties, !multi);
    // With the setting on, the view's print service is prepared with the view's paper size, so
    // this refresh does more than update the panel.
    if (!multi) return;
    ComPtr<IUnknown> unk;
    if (FAILED(view_->get_PrintService(unk.put())) || !unk) return;
    if (auto service = unk.query<ISpooleryService>()) {
        LONG w = 0, h = 0;
        view_->get_PaperWidth(&w);
        view_->get_PaperHeight(&h);
        service->DoPreparePrintingSimple(w, h, 1);
    }
}

// ---- the panel's controls ----------------------------------------------------------------------------

void CVeltaXPrintCtrl::panel_command(WORD id, WORD code)
{
    // Stops commands that come from the panel's own writes. Without this check a reload would be
    // applied to the project again as if the user had typed the values.
    if (refreshing_) return;
    switch (id) {
    case kPrintButton:
        if (code == BN_CLICKED) {
            HRESULT printed = S_OK;
            print_now(printed);
        }
        break;
    case kPrinterCombo:
        if (code == CBN_SELCHANGE) choose_printer();
        break;
    case kPrinterProperties:
        if (code == BN_CLICKED) printer_properties();
        break;
    case kMultiPaperCheck:
        if (code == BN_CLICKED) multi_paper_clicked();
        break;
    case kAllPagesRadio:
    case kCurrentPageRadio:
    case kPageRangeRadio:
        if (code == BN_CLICKED) {
            // Set before update_controls(), which enables the page edits and arrows according to
            // it.
            range_mode_ = id - kAllPagesRadio;
            update_controls();
            panel_->CheckRadioButton(kAllPagesRadio, kPageRangeRadio, id);
        }
        break;
    case kByWidthRadio:
    case kByCountRadio:
    case kByFontSizeRadio:
    case kOnePageRadio:
        if (code == BN_CLICKED) set_page_mode(id);
        break;
    case kUnitWidthEdit:
        // EN_CHANGE comes with each keystroke. With limits of 50 to 2000, typing 120 passes 1 and
        // 12, which are not applied, and only the full number reaches the sheet.
        if (code == EN_CHANGE) unit_width_changed();
        break;
    case kUnitsPerPageEdit:
        if (code == EN_CHANGE) units_per_page_changed();
        break;
    case kPrevPageButton:
        if (code == BN_CLICKED) step_page(-1);
        break;
    case kNextPageButton:
        if (code == BN_CLICKED) step_page(+1);
        break;
    case kAdaptPaperButton:
        if (code == BN_CLICKED) adapt_paper_to_fit();
        break;
    case kRangeCombo:
        if (code == CBN_SELCHANGE) choose_range();
        break;
    case kRangeSettings:
        if (code == BN_CLICKED)
            if (auto p = plan()) p->ShowProperty(control_window(), kPrintRangePage);
        break;
    default:
        break;
    }
}

// Turns the typed width into a number of units per page, which is the only value the sheet is
// given; the width itself is not stored in the project.
void CVeltaXPrintCtrl::unit_width_changed()
{
    BOOL ok = FALSE;
    const int w = panel_->GetDlgItemInt(kUnitWidthEdit, &ok);
    // An empty field is normal while the user is retyping, so it changes nothing.
    if (!ok) return;
    // An out-of-range width is corrected here and left unapplied.
    if (w < min_unit_width_) {
        unit_width_ = min_unit_width_;
        return;
    }
    if (w > available_width_) {
        unit_width_ = available_width_;
        return;
    }
    unit_width_ = w;
    update_unit_count();
    apply_units_per_page(units_per_page_);
}

// Accepts 1 to total_units_. Beyond that the limit is kept in the member without touching the
// sheet or the edit: with 31 units, typing 40 holds 31.
void CVeltaXPrintCtrl::units_per_page_changed()
{
    BOOL ok = FALSE;
    const int n = panel_->GetDlgItemInt(kUnitsPerPageEdit, &ok);
    if (!ok) return;
    if (n <= 0) {
        units_per_page_ = 1;
        return;
    }
    if (n > total_units_) {
        units_per_page_ = total_units_;
        return;
    }
    units_per_page_ = n;
    update_unit_count();
    apply_units_per_page(units_per_page_);
}

// Writes the count to the sheet and announces it. Without the command interface the count is still
// written, but outside an undo step.
void CVeltaXPrintCtrl::apply_units_per_page(int n)
{
    auto p = plan();
    auto sheet = document_ ? document_.query<IQSheetDC>() : ComPtr<IQSheetDC>();
    if (!p || !sheet) return;
    // View mode 0 is the editing view. If the mode cannot be read, 0 stands and the change is
    // bracketed as well.
    SHORT view_mode = 0;
    p->get_ViewMode(&view_mode);
    auto engine = view_mode == 0 ? document_.query<IQCmdProc>() : ComPtr<IQCmdProc>();
    // In the editing view the change is one undoable step.
    if (engine) engine->SetSemapho(1);
    sheet->put_UnitPerPage(n);
    if (engine) {
        engine->SetSemapho(0);
        engine->Commit();
    }
    p->RequestNotify(static_cast<IVeltaXPrintCtrl*>(this), kNoticeAll);
}

// The button's distance from kByWidthRadio is the PageMode, and the project takes the same numbers
// from 0 to 3.
void CVeltaXPrintCtrl::set_page_mode(int radio)
{
    auto p = plan();
    if (!p) return;
    auto sheet = document_.query<IQSheetDC>();
    page_mode_ = radio - kByWidthRadio;
    p->put_PageSetMode(static_cast<SHORT>(page_mode_));
    // Only by width and by count does the user fix the division, so only then is the held count
    // written to the sheet.
    if ((page_mode_ == kByWidth || page_mode_ == kByCount) && sheet) sheet->put_UnitPerPage(units_per_page_);
    request_notify(nullptr);
    if (page_mode_ == kOnePage && adapt_paper_) {
        p->put_PageSetMode(4);
        request_notify(nullptr);
    }
}

// Moves the sheet's current page within 1 and page_count(). The number in the panel is not written
// here; it follows when a refresh reads the sheet again.
void CVeltaXPrintCtrl::step_page(int delta)
{
    auto sheet = document_ ? document_.query<IQSheetDC>() : ComPtr<IQSheetDC>();
    if (!sheet) return;
    SHORT page = 0;
    if (FAILED(sheet->get_CurrentPage(&page))) return;
    if (delta < 0 && page > 1) --page;
    if (delta > 0 && page < page_count()) ++page;
    sheet->put_CurrentPage(page);
    request_notify(nullptr);
}

// Uses the selected position as the index in the project's range list, as fill_print_ranges() laid
// it out. The list is fetched again, and an entry that has gone in the meantime leaves the current
// range as it is.
void CVeltaXPrintCtrl::choose_range()
{
    const LRESULT at = panel_->SendDlgItemMessage(kRangeCombo, CB_GETCURSEL);
    auto p = plan();
    if (at == CB_ERR || !p) return;
    ComPtr<IUnknown> unk;
    ComPtr<IPrintRanges> list;
    if (SUCCEEDED(p->get_PrintRanges(unk.put())) && unk) list = unk.query<IPrintRanges>();
    ComPtr<IDispatch> item;
    if (!list || FAILED(list->Item(static_cast<SHORT>(at), item.put())) || !item) return;
    p->put_CurrentRange(item.get());
    request_notify(nullptr);
}

void CVeltaXPrintCtrl::choose_printer()
{
    const LRESULT at = panel_->SendDlgItemMessage(kPrinterCombo, CB_GETCURSEL);
    if (at == CB_ERR || static_cast<std::size_t>(at) >= printer_ports_.size()) return;
    // Kept even without a view, because print_now() passes this name as the device.
    printer_name_ = panel_->GetDlgItemText(kPrinterCombo);
    const std::u16string port = printer_ports_[static_cast<std::size_t>(at)];
    if (!view_) return;
    ComPtr<IUnknown> unk;
    if (FAILED(view_->get_PrintService(unk.put())) || !unk) return;
    auto service = unk.query<ISpooleryService>();
    if (!service) return;
    // Only the service's current printer changes; the system's default printer stays.
    Bstr driver(u"winspool"), device(printer_name_), out(port);
    service->SelectPrinter(driver.get(), device.get(), out.get());
    // The view does not hear of the new printer through the project, so it is told directly if it
    // takes notices.
    if (auto sink = view_.query<IPropertyNotifySink>()) sink->OnChanged(kNoticePrinter);
}

// The view holds the setting, and update_multi_paper() reads it back from there at the next
// reload. Without a view only the member changes.
void CVeltaXPrintCtrl::multi_paper_clicked()
{
    multi_paper_ = panel_->IsDlgButtonChecked(kMultiPaperCheck) == BST_CHECKED ? 1 : 0;
    if (view_) view_->put_MultiPaper(multi_paper_);
    request_notify(nullptr);
}

// The print service and the paper size come from the view, so without one there is only a message.
// A size that cannot be read is passed as 0.
void CVeltaXPrintCtrl::printer_properties()
{
    if (!view_) {
        AfxMessageBox(text::kNoView, MB_OK | MB_ICONERROR);
        return;
    }
    ComPtr<IUnknown> unk;
    if (FAILED(view_->get_PrintService(unk.put())) || !unk) return;
    if (auto service = unk.query<ISpooleryService>()) {
        LONG w = 0, h = 0;
        view_->get_PaperWidth(&w);
        view_->get_PaperHeight(&h);
        service->DoAdvancedPrintSetup(control_window(), multi_paper_, SIZE{w, h});
    }
}

// Enlarges the paper until all units fit on one page, scales the schedule's area with it, and then
// writes to the form whatever has changed.
void CVeltaXPrintCtrl::adapt_paper_to_fit()
{
    // Only a one-page print that adapts its paper, and only over units to fit.
    if (page_mode_ != kOnePage || !adapt_paper_ || total_units_ < 1) return;
    const UnitCount c =
        unit_count(kOnePage, available_width_, unit_width_, units_per_page_, total_units_, min_unit_width_);
    const AdaptedPaper a =
        adapt_paper(c.per_page, c.width, item_field_width_, available_width_, paper_width_, paper_height_);
    // Taken before the members are overwritten, as the scaling below needs the ratio of new to
    // old.
    const int old_width = paper_width_, old_height = paper_height_;
    paper_width_ = a.width;
    paper_height_ = a.height;
    if (a.cut) AfxMessageBox(text::kPaperCut, MB_OK | MB_ICONINFORMATION);
    unit_width_ = a.unit_width;
    units_per_page_ = c.per_page;
    write_number(kUnitWidthEdit, unit_width_);
    write_number(kUnitsPerPageEdit, units_per_page_);
    // MulDiv answers -1 for a divisor of 0, so the area is not scaled while the old size is
    // unknown.
    if (!refreshing_ && old_width > 0 && old_height > 0) {
        RECT& r = schedule_area_;
        // Each edge grows with its own side: if the width goes from 2970 to 3267, a left edge of
        // 200 moves to 220 and a right edge of 2700 to 2970. MulDiv rounds and uses a 64-bit
        // product.
        r = RECT{MulDiv(r.left, paper_width_, old_width), MulDiv(r.top, paper_height_, old_height),
                 MulDiv(r.right, paper_width_, old_width), MulDiv(r.bottom, paper_height_, old_height)};
        // The area has grown but the item column has not, so the width for units is worked out
        // again.
        available_width_ = std::max(0, static_cast<int>(r.right - r.left) - item_field_width_);
    }
    auto p = plan();
    ComPtr<IUnknown> form_unk;
    ComPtr<ITablonDocument> form;
    if (p && SUCCEEDED(p->get_Form(form_unk.put())) && form_unk) form = form_unk.query<ITablonDocument>();
    if (!form) return;
    // The question about the fonts appears only when the paper really changes; a second click with
    // the same result asks nothing.
    if (paper_width_ != applied_paper_width_ || paper_height_ != applied_paper_height_) {
        const bool fonts = AfxMessageBox(text::kResizeText, MB_YESNO) == IDYES;
        form->SetAspect(paper_width_, paper_height_, fonts ? 1 : 0);
        applied_paper_width_ = paper_width_;
        applied_paper_height_ = paper_height_;
    }
    if (!same_rect(schedule_area_, applied_area_)) {
        if (IUnknown* sys = schedule_object(form.get()))
            if (auto obj = ComPtr<IUnknown>(sys).query<IQDrawObj>()) obj->SetPosition(&schedule_area_);
        // Updated together with the write, so the next comparison starts from what was last sent
        // to the form.
        applied_area_ = schedule_area_;
    }
}

// Returns 0 if the project cannot be reached or the pages are refused, otherwise 1. That includes
// the cases where no job starts because the document, the view, the panel or a chosen printer is
// lacking. The result of the job itself goes to `printed`.
int CVeltaXPrintCtrl::print_now(HRESULT& printed)
{
    printed = S_OK;
    if (!document_) return 1;
    auto p = plan();
    if (!p) return 0;
    if (!view_ || !panel_) return 1;
    Bstr name;
    p->get_Name(name.put());
    BOOL ok = FALSE;
    const int copies = panel_->GetDlgItemInt(kCopiesEdit, &ok);
    // All pages unless a range mode below narrows it.
    int from = 1, to = page_count();
    if (range_mode_ == 1) {
        // Takes the page from the panel's text. While that shows ## no number can be read, and the
        // print is refused with a message.
        from = to = panel_->GetDlgItemInt(kCurrentPageText, &ok);
        if (!ok) {
            AfxMessageBox(text::kNoCurrentPage, MB_OK);
            return 0;
        }
    } else if (range_mode_ == 2) {
        BOOL ok_from = FALSE, ok_to = FALSE;
        from = panel_->GetDlgItemInt(kFromPageEdit, &ok_from);
        to = panel_->GetDlgItemInt(kToPageEdit, &ok_to);
        const int pages = page_count();
        // Both ends must be readable, in order and within the document: with 3 pages, 2 to 3
        // passes, while 3 to 2 and 2 to 5 are refused.
        if (!ok_from || !ok_to || to < from || from > pages || to > pages || from < 1) {
            AfxMessageBox(text::kBadPages, MB_OK);
            return 0;
        }
    }
    const LRESULT chosen = panel_->SendDlgItemMessage(kPrinterCombo, CB_GETCURSEL);
    // The selected index must have a port; after a failed printer listing there is none.
    if (chosen == CB_ERR || static_cast<std::size_t>(chosen) >= printer_ports_.size()) return 1;
    // The job lets window messages through between sheets: a quit arriving then closes the
    // window and lets go of this control and its form view, which stay alive until it has ended.
    const ComPtr<IVeltaXPrintCtrl> self(static_cast<IVeltaXPrintCtrl*>(this));
    const ComPtr<ITablonView> view = view_;
    // The view's former drawing state is remembered and put back after the job, rather than simply
    // switched off.
    LONG drawing = 0;
    view->get_IsDraw(&drawing);
    view->put_IsDraw(1);
    // Copies of the name and port are made before the job, so a change of printer while messages
    // are let through does not affect it.
    Bstr title(text::kPrintingTitle), device(printer_name_), port(printer_ports_[static_cast<std::size_t>(chosen)]);
    printed = view->DoPrintEx(title.get(), name.get(), device.get(), port.get(), static_cast<SHORT>(from),
                              static_cast<SHORT>(to), static_cast<SHORT>(ok ? copies : 1));
    // Goes through the local pointer, since view_ may have been let go during the job.
    view->put_IsDraw(drawing);
    return 1;
}

}  // namespace pressdesk
