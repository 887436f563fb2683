// Printing the form: DoPrint and DoPrintEx run one print job per copy through the control's own
// IPrint, which lays the form over the printer sheets the printer service reports, draws each
// sheet as the window paints the form (without guides or selection marks), and tells the form's
// host the page being printed. A modeless progress dialog shows the sheet; its キャンセル ends
// the job at the next sheet and no further copy starts.
#include <platform/com/memory.h>
#include <platform/gdi/api.h>
#include <platform/print/print.h>
#include <platform/ui/monitor.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <string>
#include <sysquote/iqsysobj.h>

#include "tablon_view.h"
#include "tablonpane_strings.h"

namespace tablonpane {

namespace {

PrinterDcFactory& dc_factory()
{
    static PrinterDcFactory factory;
    return factory;
}

HDC create_printer_dc(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devmode)
{
    if (const PrinterDcFactory& f = dc_factory()) return f(driver, device, port, devmode);
    return CreateDCW(driver, device, port, devmode);
}

std::u16string text_of(BSTR b)
{
    return b ? std::u16string(b, SysStringLen(b)) : std::u16string();
}

std::u16string number(long long n)
{
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// The print flag DoPrint and DoPrintEx hand IPrint::Print: lay the pages out for the device.
constexpr DWORD kPrintFlags = PRINTFLAG_RECOMPOSETODEVICE;
// The print dialog's options: no print to file, copies and collation by the driver, no page
// numbers, no selection.
constexpr DWORD kPrintDialogFlags = 0x14000C;

// The progress dialog of the job being handed to the printer, read by the printer context's abort
// procedure. Jobs run one at a time on the user-interface thread.
const CTablonPrintingDlg* g_ending_job = nullptr;

// Keeps the progress dialog answering while a document is handed to the printer, and drops the
// document once the dialog was cancelled.
BOOL job_abort_proc(HDC, int)
{
    platform::ui::pump_messages();
    return g_ending_job && g_ending_job->cancelled() ? FALSE : TRUE;
}

// A target device's name at `offset` (none when the offset is 0 or outside the record).
const char16_t* target_name(const DVTARGETDEVICE* td, WORD offset)
{
    if (!td || offset == 0 || offset >= td->tdSize) return nullptr;
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(td) + offset);
}

}  // namespace

void set_printer_dc_factory(PrinterDcFactory factory)
{
    dc_factory() = std::move(factory);
}

// ---- the progress dialog ---------------------------------------------------------------------

namespace {

platform::ui::DialogTemplate printing_template()
{
    using platform::ui::control;
    using platform::ui::ControlKind;
    namespace s = strings;
    platform::ui::DialogTemplate t;
    t.cx = 200;
    t.cy = 104;
    t.style = WS_CAPTION;
    t.controls = {
        control(-1, ControlKind::Static, 10, 8, 180, 10, std::u16string(s::kPrintingBanner)),
        control(-1, ControlKind::Static, 10, 18, 180, 10, std::u16string(s::kPrintingNow)),
        control(CTablonPrintingDlg::kDocument, ControlKind::Static, 10, 32, 180, 10),
        control(-1, ControlKind::Static, 10, 44, 12, 10, std::u16string(s::kPrintingOn)),
        control(CTablonPrintingDlg::kPrinter, ControlKind::Static, 24, 44, 166, 10),
        control(CTablonPrintingDlg::kPort, ControlKind::Static, 24, 56, 166, 10),
        control(CTablonPrintingDlg::kPage, ControlKind::Static, 10, 70, 180, 10),
        control(IDCANCEL, ControlKind::Button, 75, 84, 50, 14, std::u16string(s::kCancel), WS_TABSTOP),
    };
    return t;
}

}  // namespace

CTablonPrintingDlg::CTablonPrintingDlg() : Dialog(printing_template()) {}

bool CTablonPrintingDlg::open()
{
    if (!Create(nullptr)) return false;
    ShowWindow(hwnd(), SW_SHOW);
    UpdateWindow(hwnd());
    return true;
}

BOOL CTablonPrintingDlg::OnInitDialog()
{
    SetWindowText(hwnd(), (app_name + std::u16string(strings::kPrintingCaptionSuffix)).c_str());
    exchange();
    centre_on_cursor_monitor(hwnd());
    return TRUE;
}

void CTablonPrintingDlg::exchange()
{
    SetDlgItemText(kDocument, document_name);
    SetDlgItemText(kPage, page_text);
    SetDlgItemText(kPort, port_text);
    SetDlgItemText(kPrinter, printer_name);
}

void CTablonPrintingDlg::set_page_text(std::u16string text)
{
    page_text = std::move(text);
    SetDlgItemText(kPage, page_text);
}

void CTablonPrintingDlg::OnCancel()
{
    cancelled_ = true;
    EnableDlgItem(IDCANCEL, false);
}

void centre_on_cursor_monitor(HWND window)
{
    if (!window) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    HMONITOR monitor = MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST);
    if (!monitor) return;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfo(monitor, &info)) return;
    RECT r{};
    GetWindowRect(window, &r);
    const RECT& work = info.rcWork;
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    LONG x = (work.left + work.right) / 2 - w / 2, y = (work.top + work.bottom) / 2 - h / 2;
    if (x + w > work.right) x = work.right - w;
    if (y + h > work.bottom) y = work.bottom - h;
    x = std::max(x, work.left);
    y = std::max(y, work.top);
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- DoPrint and DoPrintEx -------------------------------------------------------------------

HRESULT CTablonView::DoPrint(BSTR bstrAppName, BSTR bstrDocName)
{
    if (!service_ || job_run_) return E_FAIL;
    const HRESULT chosen =
        service_->DoPrepareDialog(control_window(), paper_width_, paper_height_, multi_paper_, kPrintDialogFlags);
    if (FAILED(chosen)) return S_FALSE;
    multi_paper_ = chosen == S_OK ? 1 : 0;
    if (settings_) settings_->put_MultiPaper(multi_paper_);
    SHORT from = 1, to = 1, copies = 1;
    service_->get_FromPage(&from);
    service_->get_ToPage(&to);
    service_->get_Copies(&copies);
    BSTR device = nullptr, port = nullptr;
    service_->get_DeviceName(&device);
    service_->get_PortName(&port);
    const std::u16string device_name = text_of(device), port_name = text_of(port);
    SysFreeString(device);
    SysFreeString(port);
    return run_print_job(bstrAppName, bstrDocName, device_name, port_name, from, to, copies);
}

HRESULT CTablonView::DoPrintEx(BSTR bstrAppName, BSTR bstrDocName, BSTR bstrDevName, BSTR bstrPName, SHORT nFromPage,
                               SHORT nToPage, SHORT nCopies)
{
    if (!service_) return E_FAIL;
    return run_print_job(bstrAppName, bstrDocName, text_of(bstrDevName), text_of(bstrPName), nFromPage, nToPage,
                         nCopies);
}

HRESULT CTablonView::run_print_job(BSTR app, BSTR doc, std::u16string_view device, std::u16string_view port, SHORT from,
                                   SHORT to, SHORT copies)
{
    // The job lets window messages through between sheets: a print asked for meanwhile (another
    // click on a panel's 印刷) is refused rather than run inside this one.
    if (job_run_) return E_FAIL;
    // A quit arriving between sheets closes the window and lets go of the view and its print
    // service: both stay alive until the job has ended.
    const platform::ComPtr<ITablonView> self(static_cast<ITablonView*>(this));
    const platform::ComPtr<ISpooleryService> service = service_;
    // The service's procedure belongs to its own context; the job's context gets the dialog's.
    service->SetAbortProc();
    app_name_ = text_of(app);
    doc_name_ = text_of(doc);
    printing_dlg_ = std::make_unique<CTablonPrintingDlg>();
    printing_dlg_->app_name = app_name_;
    printing_dlg_->document_name = doc_name_;
    printing_dlg_->printer_name = std::u16string(device);
    printing_dlg_->port_text = std::u16string(port) + std::u16string(strings::kPortSuffix);
    printing_dlg_->open();
    job_run_ = true;
    job_failure_shown_ = false;

    HRESULT result = S_OK;
    DVTARGETDEVICE* td = nullptr;
    service->CreateTargetDevice(&td);
    if (td) {
        auto* pages = static_cast<PAGESET*>(CoTaskMemAlloc(sizeof(PAGESET)));
        if (pages) {
            *pages = PAGESET{sizeof(PAGESET), TRUE, TRUE, 1, {{from, to}}};
            // A printer that writes a file takes all copies in one document: one file, named once.
            const auto printer = platform::print::find_printer(target_name(td, td->tdDeviceNameOffset));
            copies_in_document_ = printer && printer->pdf && copies > 1 ? copies : 1;
            const SHORT documents = copies_in_document_ > 1 ? 1 : copies;
            for (SHORT copy = 0; copy < documents; ++copy) {
                const LONG can_edit = can_edit_;
                can_edit_ = 0;
                LONG printed = 0, last = 0;
                const HRESULT hr = Print(kPrintFlags, &td, &pages, nullptr, nullptr, 1, &printed, &last);
                can_edit_ = can_edit;
                if (FAILED(hr) && SUCCEEDED(result)) result = hr;
                // A cancelled job starts no further copy.
                if (hr == E_ABORT) break;
            }
            copies_in_document_ = 1;
            CoTaskMemFree(pages);
        } else {
            result = E_OUTOFMEMORY;
        }
        service->DeleteTargetDevice(td);
    }

    job_run_ = false;
    if (printing_dlg_->hwnd()) ShowWindow(printing_dlg_->hwnd(), SW_HIDE);
    printing_dlg_->DestroyWindow();
    printing_dlg_.reset();
    service->ResetAbortProc();
    return result;
}

// ---- IPrint ----------------------------------------------------------------------------------

HRESULT CTablonView::SetInitialPageNum(LONG nFirstPage)
{
    first_page_ = nFirstPage;
    return S_OK;
}

HRESULT CTablonView::GetPageInfo(LONG* pnFirstPage, LONG* pcPages)
{
    if (pnFirstPage) *pnFirstPage = first_page_;
    LONG pages = last_page_ - first_page_ + 1;
    if (pages == 0) pages = 1;
    if (multi_paper_) pages *= std::max<LONG>(layout_.columns, 1) * std::max<LONG>(layout_.rows, 1);
    if (pcPages) *pcPages = pages;
    last_page_ = first_page_ + pages - 1;
    return S_OK;
}

HRESULT CTablonView::Print(DWORD, DVTARGETDEVICE** pptd, PAGESET** ppPageSet, STGMEDIUM*, IContinueCallback*, LONG,
                           LONG* pcPagesPrinted, LONG*)
{
    if (!ppPageSet || !*ppPageSet || (*ppPageSet)->cPageRange < 1) return E_POINTER;
    first_page_ = (*ppPageSet)->rgPages[0].nFromPage;
    last_page_ = std::max<LONG>((*ppPageSet)->rgPages[0].nToPage, 1);
    // A range that ends before it starts has no sheet: no document is started, so no empty
    // file is handed out as printed.
    if (last_page_ < first_page_) {
        if (pcPagesPrinted) *pcPagesPrinted = 0;
        return E_INVALIDARG;
    }

    // The sheet layout of the paper on the current printer, written into the target device.
    if (service_) {
        LONG columns = 1, rows = 1;
        SHORT orientation = 1, paper = 0;
        SIZE phys{}, overlap{};
        if (SUCCEEDED(service_->DoPreparePrinting(paper_width_, paper_height_, multi_paper_, pptd, &columns, &rows,
                                                  &orientation, &paper, &phys, &overlap))) {
            layout_.columns = std::max<LONG>(columns, 1);
            layout_.rows = std::max<LONG>(rows, 1);
            layout_.orientation = orientation;
            if (phys.cx > 0 && phys.cy > 0) {
                layout_.sheet_width = phys.cx;
                layout_.sheet_height = phys.cy;
            }
            layout_.overlap_width = overlap.cx;
            layout_.overlap_height = overlap.cy;
        }
    }

    // The printer context of the target device; a null device prints to the screen's driver,
    // whose context cannot start a document.
    HDC dc = nullptr;
    if (pptd) {
        const DVTARGETDEVICE* td = *pptd;
        if (td) {
            const auto* devmode =
                td->tdExtDevmodeOffset && td->tdExtDevmodeOffset < td->tdSize
                    ? reinterpret_cast<const DEVMODEW*>(reinterpret_cast<const BYTE*>(td) + td->tdExtDevmodeOffset)
                    : nullptr;
            dc = create_printer_dc(target_name(td, td->tdDriverNameOffset), target_name(td, td->tdDeviceNameOffset),
                                   target_name(td, td->tdPortNameOffset), devmode);
        } else {
            dc = create_printer_dc(u"DISPLAY", nullptr, nullptr, nullptr);
        }
    }

    const std::u16string title = app_name_ + std::u16string(strings::kTitleDocument) + doc_name_ +
                                 std::u16string(strings::kTitlePages) + number(first_page_) + u"-" +
                                 number(last_page_) + std::u16string(strings::kTitleEnd);
    HWND window = control_window();
    if (window) EnableWindow(window, FALSE);
    const DOCINFOW info{sizeof(DOCINFOW), title.c_str(), nullptr, nullptr, 0};
    if (!dc || StartDocW(dc, &info) <= 0) {
        if (window) EnableWindow(window, TRUE);
        AfxMessageBox(strings::kStartDocFailed, MB_OK);
        if (dc) DeleteDC(dc);
        if (pcPagesPrinted) *pcPagesPrinted = 0;
        return E_FAIL;
    }
    // The dialog's キャンセル also drops a document that is being handed to the printer.
    SetAbortProc(dc, &job_abort_proc);

    printing_ = true;
    LONG printed = 0;
    platform::ComPtr<IQSysObj> host;
    SHORT saved_page = 1;
    if (document_tablon_) {
        IUnknown* unknown = nullptr;  // borrowed from the form
        if (SUCCEEDED(document_tablon_->GetQSysUnknown(&unknown)) && unknown)
            unknown->QueryInterface(IID_IQSysObj, host.put_void());
        if (host) host->GetPage(&saved_page);
    }

    const LONG per_page = std::max<LONG>(layout_.columns, 1) * std::max<LONG>(layout_.rows, 1);
    const LONG copies = std::max<LONG>(copies_in_document_, 1);
    const LONG sheets = (last_page_ - first_page_ + 1) * per_page;
    const LONG total = sheets * copies;
    HRESULT result = S_OK;
    LONG n = 1;
    // Each copy's sheets in turn (collated) when the document holds several copies.
    for (LONG k = 0; k < total; ++k, ++n) {
        const LONG i = first_page_ * per_page + k % sheets;
        if (StartPage(dc) <= 0) {
            result = E_FAIL;
            break;
        }
        sheet_index_ = i;
        page_ = i / per_page;
        if (printing_dlg_ && printing_dlg_->hwnd())
            printing_dlg_->set_page_text(std::u16string(strings::kPagePrefix) + number(n) + u"/" + number(total) +
                                         std::u16string(strings::kPageSuffix));
        if (host) host->SetPage(static_cast<SHORT>(page_));
        const LONG can_edit = can_edit_;
        can_edit_ = 0;
        draw_sheet(dc, i);
        can_edit_ = can_edit;
        ++printed;
        if (EndPage(dc) <= 0) {
            result = E_FAIL;
            break;
        }
        // Lets the progress dialog take a click on キャンセル between sheets.
        if (printing_dlg_) {
            platform::ui::pump_messages();
            if (printing_dlg_->cancelled()) {
                result = E_ABORT;
                break;
            }
        }
    }

    printing_ = false;
    if (host) host->SetPage(saved_page);
    g_ending_job = printing_dlg_.get();
    if (FAILED(result)) {
        AbortDoc(dc);
    } else if (EndDoc(dc) <= 0) {
        result = E_FAIL;
    } else if (printing_dlg_ && printing_dlg_->cancelled()) {
        // Cancelled while the document went to the printer: the abort procedure dropped it.
        result = E_ABORT;
    }
    g_ending_job = nullptr;
    if (window) EnableWindow(window, TRUE);
    DeleteDC(dc);
    if (pcPagesPrinted) *pcPagesPrinted = printed;

    if (FAILED(result) && result != E_ABORT && !(job_run_ && job_failure_shown_)) {
        AfxMessageBox(strings::kPrintFailed, MB_OK);
        job_failure_shown_ = true;
    }
    return result;
}

void CTablonView::draw_sheet(HDC dc, LONG sheet)
{
    // Drawing switched off by the host leaves the sheet blank, as it leaves the window.
    if (!is_draw_) return;
    PaintRequest request;
    request.document = document_tablon_.get();
    request.view = paper_view();
    request.view.printing = true;
    request.view.sheet = static_cast<int>(sheet);
    request.view.scroll = {0, 0};
    request.guides.paper_width = request.view.paper_width;
    request.guides.paper_height = request.view.paper_height;
    request.guides.layout = layout_;
    request.can_edit = false;
    request.outside = true;
    const RECT bounds{0, 0, request.view.paper_width, request.view.paper_height};
    request.bounds = &bounds;
    renderer_.set_target(dc);
    paint_form(renderer_, dc, bounds, request);
}

}  // namespace tablonpane
