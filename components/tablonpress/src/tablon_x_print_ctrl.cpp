/*
 * Puts a dialog with a print button, a copy count and a printer list inside an ActiveX control
 * window, and prints the attached form through the view it is given. The dialog hands its messages
 * straight to the control, which holds the state: document, view, printer name and ports.
 * Document, view and dialog may come in a different order, because the updating steps do nothing
 * while the dialog is absent and the printing steps do nothing while the view is. A host activates
 * the control with DoVerb, which creates the dialog, and calls Attach and SetTablonView before
 * printing can work.
 */
#include "tablon_x_print_ctrl.h"

#include <platform/com/connection.h>
#include <platform/com/memory.h>
#include <platform/gdi/api.h>
#include <platform/print/print.h>
#include <platform/ui/monitor.h>
#include <platform/ui/service.h>

#include <algorithm>
#include <presetta/ispooleryservice.h>

#include "tablonpress_strings.h"

namespace tablonpress {

namespace {

// The panel's dialog: the print group (button, copies with their up-down) over the printer
// group (list, properties).
platform::ui::DialogTemplate panel_template()
{
    using platform::ui::control;
    using platform::ui::ControlKind;
    using D = PrintPanelDialog;
    namespace s = strings;
    platform::ui::DialogTemplate t;
    // As narrow as the print pane at its first width (200 pixels): the copies' box and the
    // printer list show whole without scrolling.
    t.cx = 118;
    t.cy = 96;
    // Positions and sizes here are dialog units, which scale with this font, so the size in pixels
    // is known only once the dialog exists; DoVerb measures it then.
    t.font_face = u"ＭＳ Ｐゴシック";
    t.font_points = 9;
    t.style = WS_CHILD;
    t.controls = {
        control(-1, ControlKind::GroupBox, 3, 2, 112, 36, std::u16string(s::kPrintGroup)),
        control(D::kPrint, ControlKind::Button, 8, 14, 36, 16, std::u16string(s::kPrint), WS_TABSTOP),
        control(-1, ControlKind::Static, 49, 18, 18, 10, std::u16string(s::kCopies)),
        control(D::kCopies, ControlKind::Edit, 68, 16, 30, 12, {}, ES_NUMBER | WS_BORDER | WS_TABSTOP),
        // The up-down leaves the edit alone: the panel sets the copy count itself.
        control(D::kCopiesSpin, ControlKind::UpDown, 98, 16, 10, 12, {}, UDS_ARROWKEYS),
        control(-1, ControlKind::GroupBox, 3, 42, 112, 50, std::u16string(s::kPrinterGroup)),
        control(D::kPrinters, ControlKind::ComboBox, 8, 54, 102, 100, {}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        control(D::kProperties, ControlKind::Button, 8, 72, 102, 14, std::u16string(s::kPrinterProperties),
                WS_TABSTOP),
    };
    return t;
}

// The printer service of a form view control.
platform::ComPtr<ISpooleryService> service_of(ITablonView* view)
{
    platform::ComPtr<ISpooleryService> service;
    platform::ComPtr<IUnknown> unknown;
    // Gives back null when there is no view, when the view has no print service, or when that
    // service lacks ISpooleryService; callers test for it.
    if (view && SUCCEEDED(view->get_PrintService(unknown.put())) && unknown)
        unknown->QueryInterface(IID_ISpooleryService, service.put_void());
    return service;
}

}  // namespace

// ---- the dialog --------------------------------------------------------------------------------

PrintPanelDialog::PrintPanelDialog(CTablonXPrintCtrl& owner) : Dialog(panel_template()), owner_(owner) {}

BOOL PrintPanelDialog::OnInitDialog()
{
    // Runs inside Create, so the owner must already hold the dialog in dialog_ at this point, or
    // its has_dialog() tests would skip the filling.
    owner_.dialog_ready();
    return FALSE;
}

bool PrintPanelDialog::OnCommand(WORD id, WORD code, HWND)
{
    owner_.command(id, code);
    return true;
}

bool PrintPanelDialog::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (id != kCopiesSpin || !nm || nm->code != UDN_DELTAPOS) return false;
    // A result of 1 refuses the up-down's step and 0 lets it pass; in both cases the edit changes
    // only if copies_change wrote to it.
    result = owner_.copies_change(reinterpret_cast<NMUPDOWN*>(nm)->iDelta) ? 1 : 0;
    return true;
}

// ---- the control -------------------------------------------------------------------------------

CTablonXPrintCtrl::CTablonXPrintCtrl() = default;
CTablonXPrintCtrl::~CTablonXPrintCtrl() = default;

std::span<const platform::DispMember> CTablonXPrintCtrl::dispatch_table(const ITablonXPrintCtrl*)
{
    using C = CTablonXPrintCtrl;
    using namespace platform;
    // Static because the returned span only points at the table. The numbers are the DISPIDs that
    // callers may have bound to, so they must stay as they are.
    static const DispMember table[] = {
        disp_method<&C::Attach>(1, u"Attach"),
        disp_method<&C::Detach>(2, u"Detach"),
        disp_method<&C::SetTablonView>(3, u"SetTablonView"),
        disp_method<&C::Refresh>(4, u"Refresh"),
    };
    return table;
}

HRESULT CTablonXPrintCtrl::DoVerb(LONG verb, MSG* msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT pos)
{
    // The base class handles the verb first, and the control window is asked for only afterwards.
    // The dialog is made once per window: further verbs find dialog_ set and leave it alone.
    const HRESULT hr = platform::ui::OleObjectFace<CTablonXPrintCtrl>::DoVerb(verb, msg, site, index, parent, pos);
    HWND window = control_window();
    if (SUCCEEDED(hr) && IsWindow(window) && !dialog_) {
        dialog_ = std::make_unique<PrintPanelDialog>(*this);
        if (!dialog_->Create(window, true)) {
            // Dropped again so that a later verb can retry instead of finding a dialog without a
            // window.
            dialog_.reset();
            return E_FAIL;
        }
        // Measured before place_dialog runs, since that may stretch the dialog to fill the pane.
        // dialog_size_ has to remain the natural size, because the scroll bars are worked out from
        // it.
        RECT own{};
        GetClientRect(dialog_->hwnd(), &own);
        dialog_size_ = SIZE{own.right - own.left, own.bottom - own.top};
        place_dialog();
    }
    return hr;
}

HRESULT CTablonXPrintCtrl::OnDraw(platform::ui::ATL_DRAWINFO& di)
{
    if (!di.hdcDraw || !di.prcBounds) return E_INVALIDARG;
    const RECT r{di.prcBounds->left, di.prcBounds->top, di.prcBounds->right, di.prcBounds->bottom};
    FillRect(di.hdcDraw, &r, GetSysColorBrush(COLOR_BTNFACE));
    return S_OK;
}

bool CTablonXPrintCtrl::on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM, LRESULT&)
{
    if (msg == WM_SIZE && has_dialog()) place_dialog();
    if ((msg == WM_HSCROLL || msg == WM_VSCROLL) && hwnd == control_window() && has_dialog()) {
        scroll(msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wp), HIWORD(wp));
        return true;
    }
    // The parent gets WM_DESTROY before its children are destroyed, so the dialog's window still
    // exists here and is taken down before its object goes. A later DoVerb can then build a new
    // one.
    if (msg == WM_DESTROY && hwnd == control_window() && dialog_) {
        dialog_->DestroyWindow();
        dialog_.reset();
    }
    return false;
}

void CTablonXPrintCtrl::place_dialog()
{
    HWND window = control_window();
    RECT client{};
    GetClientRect(window, &client);
    // A pane narrower or lower than the panel would cut its controls off: the window scrolls
    // the panel instead. One bar takes room from the other side, so a second pass settles both.
    int width = client.right - client.left, height = client.bottom - client.top;
    bool across = false, down = false;
    // Example: a 206 by 158 panel, a 206 by 150 client area and 17-pixel bars. The first pass
    // finds only the height short; the second sees 206 > 189 and adds the horizontal bar as well,
    // leaving 189 by 133 visible.
    for (int pass = 0; pass < 2; ++pass) {
        across = dialog_size_.cx > width - (down ? GetSystemMetrics(SM_CXVSCROLL) : 0);
        down = dialog_size_.cy > height - (across ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    }
    // At least 1, so a tiny pane never gives a zero or negative page. A bar is shown only when the
    // panel exceeds the visible part, which keeps the upper bounds of the clamps below from going
    // negative.
    const int seen_x = std::max(width - (down ? GetSystemMetrics(SM_CXVSCROLL) : 0), 1);
    const int seen_y = std::max(height - (across ? GetSystemMetrics(SM_CYHSCROLL) : 0), 1);
    // Pulls the offset back when the pane grows: a 200-pixel panel scrolled by 80 in a 120-pixel
    // view moves to 20 when the view widens to 180. A direction without a bar returns to 0.
    scrolled_.x = across ? std::clamp<LONG>(scrolled_.x, 0, dialog_size_.cx - seen_x) : 0;
    scrolled_.y = down ? std::clamp<LONG>(scrolled_.y, 0, dialog_size_.cy - seen_y) : 0;
    const struct {
        int bar;
        bool shown;
        int extent, seen, pos;
    } bars[] = {{SB_HORZ, across, dialog_size_.cx, seen_x, scrolled_.x},
                {SB_VERT, down, dialog_size_.cy, seen_y, scrolled_.y}};
    for (const auto& b : bars)
        platform::ui::show_window_scroll_bar(window, b.bar, b.shown, b.extent, b.seen, b.pos);
    // Scrolling is done by moving the dialog to a negative position. It is never smaller than its
    // natural size, and it fills a larger pane.
    MoveWindow(dialog_->hwnd(), -scrolled_.x, -scrolled_.y, std::max<int>(seen_x, dialog_size_.cx),
               std::max<int>(seen_y, dialog_size_.cy), TRUE);
}

void CTablonXPrintCtrl::scroll(int bar, WORD code, int track)
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(control_window(), bar, &si)) return;
    // A reference into scrolled_, so the steps below change the stored offset directly. It may
    // leave the valid range for a moment; place_dialog clamps it and updates the bars.
    LONG& pos = bar == SB_HORZ ? scrolled_.x : scrolled_.y;
    constexpr int kLine = 10;
    const int page = static_cast<int>(si.nPage);
    switch (code) {
    case SB_LINEUP:
        pos -= kLine;
        break;
    case SB_LINEDOWN:
        pos += kLine;
        break;
    case SB_PAGEUP:
        pos -= page;
        break;
    case SB_PAGEDOWN:
        pos += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        pos = track;
        break;
    case SB_TOP:
        pos = 0;
        break;
    case SB_BOTTOM:
        // nMax lies beyond the last useful offset; the clamp in place_dialog brings it back.
        pos = si.nMax;
        break;
    default:
        return;
    }
    place_dialog();
}

bool CTablonXPrintCtrl::has_dialog() const
{
    return dialog_ && IsWindow(dialog_->hwnd());
}

void CTablonXPrintCtrl::dialog_ready()
{
    // While this is set, command() does not take a selection change in the list for a choice by
    // the user.
    refreshing_ = true;
    set_copies(1);
    UpdateControls();
    FillPrinterList();
    refreshing_ = false;
}

// ---- ITablonXPrintCtrl ---------------------------------------------------------------------------

HRESULT CTablonXPrintCtrl::Attach(IUnknown* pUnk)
{
    // The old document goes even when the new one is null.
    Detach();
    if (!pUnk) return S_FALSE;
    document_.reset();
    pUnk->QueryInterface(IID_IUnknown, document_.put_void());
    refreshing_ = loading_ = true;
    // Without a dialog this and the filling do nothing; dialog_ready does both once the dialog is
    // created, so Attach may come before activation.
    UpdateControls();
    FillPrinterList();
    refreshing_ = loading_ = false;
    return S_OK;
}

HRESULT CTablonXPrintCtrl::Detach()
{
    // The controls keep their state here; Refresh brings them in line with the empty document_.
    document_.reset();
    return S_OK;
}

HRESULT CTablonXPrintCtrl::SetTablonView(IUnknown* pUnk)
{
    // The old view is released first, so after null or a failed query there is no view, and
    // choosing properties or printing does nothing. Null leaves the copy count as it was.
    view_.reset();
    if (!pUnk) return S_FALSE;
    const HRESULT hr = pUnk->QueryInterface(IID_ITablonView, view_.put_void());
    set_copies(1);
    return hr;
}

HRESULT CTablonXPrintCtrl::Refresh()
{
    UpdateControls();
    return S_OK;
}

// ---- the controls ------------------------------------------------------------------------------

void CTablonXPrintCtrl::set_copies(int copies)
{
    if (has_dialog()) dialog_->SetDlgItemInt(PrintPanelDialog::kCopies, copies);
}

void CTablonXPrintCtrl::UpdateControls()
{
    if (!has_dialog()) return;
    const bool attached = static_cast<bool>(document_);
    for (int id : {PrintPanelDialog::kPrint, PrintPanelDialog::kCopies, PrintPanelDialog::kCopiesSpin})
        dialog_->EnableDlgItem(id, attached);
}

void CTablonXPrintCtrl::FillPrinterList()
{
    // Filled once: list_pending_ is cleared at the end, so another Attach keeps the user's choice
    // of printer.
    if (!list_pending_ || !has_dialog()) return;
    const std::vector<platform::print::Printer> printers = platform::print::printers();
    dialog_->SendDlgItemMessage(PrintPanelDialog::kPrinters, CB_RESETCONTENT);
    ports_.clear();
    device_ids_.clear();
    for (const platform::print::Printer& p : printers) {
        const LRESULT at = dialog_->SendDlgItemMessage(PrintPanelDialog::kPrinters, CB_ADDSTRING, 0,
                                                       reinterpret_cast<LPARAM>(p.name.c_str()));
        // The list box has no sorting style, so its row n and ports_[n] are the same printer.
        // Sorting the list alone would pair a printer with another one's port.
        ports_.push_back(p.port);
        // The printer's name identifies its device.
        device_ids_.push_back(p.name);
        if (p.is_default) {
            dialog_->SendDlgItemMessage(PrintPanelDialog::kPrinters, CB_SETCURSEL, static_cast<WPARAM>(at));
            // Set by hand because CB_SETCURSEL sends no CBN_SELCHANGE. Without a default printer
            // nothing is selected, and OnPrint returns until the user picks one.
            printer_name_ = p.name;
        }
    }
    last_printer_ = static_cast<int>(printers.size()) - 1;
    list_pending_ = false;
}

void CTablonXPrintCtrl::command(WORD id, WORD code)
{
    switch (id) {
    case PrintPanelDialog::kPrinters:
        if (code == CBN_SELCHANGE && !refreshing_) OnPrinterSelected();
        break;
    case PrintPanelDialog::kProperties:
        if (code == BN_CLICKED) OnPrinterProperties();
        break;
    case PrintPanelDialog::kPrint:
        if (code == BN_CLICKED) OnPrint();
        break;
    default:
        break;
    }
}

bool CTablonXPrintCtrl::copies_change(int delta)
{
    BOOL read = FALSE;
    const int copies = dialog_->GetDlgItemInt(PrintPanelDialog::kCopies, &read);
    // The delta is subtracted: with 3 copies, -1 gives 4 and 1 gives 2. At 1 copy a delta of 1
    // would give 0, so the step is refused with a beep.
    if (copies - delta > 0) {
        dialog_->SetDlgItemInt(PrintPanelDialog::kCopies, copies - delta);
        return false;
    }
    MessageBeep(0);
    return true;
}

void CTablonXPrintCtrl::OnPrinterSelected()
{
    const LRESULT at = dialog_->SendDlgItemMessage(PrintPanelDialog::kPrinters, CB_GETCURSEL);
    if (at == CB_ERR || at < 0 || static_cast<std::size_t>(at) >= ports_.size()) return;
    // Stored before the view is checked, so a printer chosen while no view is set is still the one
    // OnPrint uses.
    printer_name_ = dialog_->GetDlgItemText(PrintPanelDialog::kPrinters);
    const std::u16string port = ports_[static_cast<std::size_t>(at)];
    if (!view_) return;
    platform::ComPtr<ISpooleryService> service = service_of(view_.get());
    if (!service) return;
    // The chosen printer becomes the service's current printer; the system's default stays.
    service->SelectPrinter(platform::Bstr(strings::kDriver).get(), platform::Bstr(printer_name_).get(),
                           platform::Bstr(port).get());
    platform::ComPtr<IPropertyNotifySink> sink;
    if (SUCCEEDED(view_->QueryInterface(IID_IPropertyNotifySink, sink.put_void())) && sink) sink->OnChanged(-5);
}

void CTablonXPrintCtrl::OnPrinterProperties()
{
    if (!view_) return;
    platform::ComPtr<ISpooleryService> service = service_of(view_.get());
    if (!service) return;
    // Zero is what the setup dialog receives for a dimension the view fails to report.
    LONG width = 0, height = 0;
    view_->get_PaperWidth(&width);
    view_->get_PaperHeight(&height);
    service->DoAdvancedPrintSetup(dialog_->hwnd(), 0, SIZE{width, height});
}

void CTablonXPrintCtrl::OnPrint()
{
    if (!view_) return;
    // Capped at 32767 in the call below, which takes a SHORT: 40000 would otherwise become -25536.
    const int copies = dialog_->GetDlgItemInt(PrintPanelDialog::kCopies);
    const LRESULT at = dialog_->SendDlgItemMessage(PrintPanelDialog::kPrinters, CB_GETCURSEL);
    if (at == CB_ERR || at < 0 || static_cast<std::size_t>(at) >= ports_.size()) return;
    // Preset to 1, so if the view cannot tell its state, 1 is what gets written back.
    LONG is_draw = 1;
    view_->get_IsDraw(&is_draw);
    view_->put_IsDraw(1);
    // The view reports a failed print itself.
    view_->DoPrintEx(platform::Bstr(strings::kJobApplication).get(), platform::Bstr(strings::kJobDocument).get(),
                     platform::Bstr(printer_name_).get(), platform::Bstr(ports_[static_cast<std::size_t>(at)]).get(), 1,
                     1, static_cast<SHORT>(std::min(copies, 0x7FFF)));
    // Puts back the view's own setting whatever the print returned; a return added between the two
    // put_IsDraw calls would leave it changed.
    view_->put_IsDraw(is_draw);
}

}  // namespace tablonpress
