// The printer service: the current printer, the paper tables loaded from its driver, the layout
// of drawings over sheets, target devices, the page range and the abort procedure.
#include "spoolery_service.h"

#include "current_printer.h"
#include "dialogs.h"
#include "spoolery_strings.h"

#include <platform/com/memory.h>
#include <platform/gdi/api.h>
#include <platform/ui/service.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace spoolery {
namespace {

using platform::print::Names;

// Connects the process's current printer, held as global DEVNAMES and DEVMODE blocks, with the
// paper tables and the COM callers. Driver data flows from LoadPhysPapers into tables_, and the
// logical table is built right after, both at construction and in RebuildPaperTables. For
// printing, Prepare picks paper, orientation and grid for a drawing size; DoPreparePrinting writes
// them into a target device, ApplyPaperToCurrentDevMode into the current DEVMODE. The page range
// and the abort procedure's device context are separate state that the tables do not depend on.
constexpr DWORD kPaperFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;  // 0x0F
// Used when the drawing goes on the one sheet the target device already has; unlike kPaperFields
// it does not mark the length as set.
constexpr DWORD kOnePageFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERWIDTH;                 // 0x0B
// Where CreateTargetDevice puts the first string, past the structure's fixed fields; the offsets
// stored there count from the start of the block.
constexpr std::size_t kTargetHeader = 16;

// A copy of the current DEVMODE (its public part), or none.
std::optional<DEVMODEW> current_devmode()
{
    HGLOBAL h = current_printer().devmode;
    // A block smaller than the public structure counts as no DEVMODE, so the copy below cannot
    // read past its end.
    if (!h || GlobalSize(h) < sizeof(DEVMODEW)) return std::nullopt;
    DEVMODEW dm;
    std::memcpy(&dm, GlobalLock(h), sizeof dm);
    GlobalUnlock(h);
    return dm;
}

// A device context on the current printer (null without one).
HDC current_printer_dc()
{
    // The caller owns the context and has to release it with DeleteDC. Without a usable DEVMODE it
    // is opened with null in its place.
    const std::optional<Names> names = current_names();
    if (!names) return nullptr;
    const std::optional<DEVMODEW> dm = current_devmode();
    return CreateDCW(u"WINSPOOL", names->device.c_str(), names->port.c_str(), dm ? &*dm : nullptr);
}

// Converts through 254 tenths of a millimetre per inch, rounding to the nearest: 4960 units at 600
// dpi give 1260140 / 600 = 2100. A resolution of zero or less gives 0 instead of a division by
// zero.
LONG device_to_tenth_mm(int device_units, int dpi)
{
    return dpi > 0 ? static_cast<LONG>((static_cast<long long>(device_units) * 254 + dpi / 2) / dpi) : 0;
}

// The DEVMODE inside a target device, read and written through copies (it need not be aligned).
bool read_target_devmode(const DVTARGETDEVICE* td, DEVMODEW& dm)
{
    // The whole public structure must lie within tdSize; an offset of 0 means the target device
    // carries no DEVMODE.
    if (!td || td->tdExtDevmodeOffset == 0 || td->tdExtDevmodeOffset + sizeof(DEVMODEW) > td->tdSize) return false;
    std::memcpy(&dm, reinterpret_cast<const BYTE*>(td) + td->tdExtDevmodeOffset, sizeof dm);
    return true;
}

// Checks nothing itself, so call it only after read_target_devmode has answered true for the same
// block.
void write_target_devmode(DVTARGETDEVICE* td, const DEVMODEW& dm)
{
    std::memcpy(reinterpret_cast<BYTE*>(td) + td->tdExtDevmodeOffset, &dm, sizeof dm);
}

// The string is newly allocated and passes to the caller, who frees it with SysFreeString.
BSTR alloc(std::u16string_view s)
{
    return SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
}

// The abort procedure: keeps the program's window messages flowing while a page is spooled;
// a program that is closing down abandons the job.
BOOL PrinterAbortProc(HDC, int)
{
    // Event handlers can run inside this call, in the middle of printing.
    QCoreApplication::processEvents();
    return QCoreApplication::closingDown() ? FALSE : TRUE;
}

}  // namespace

// points_ holds the address of the notify_ member, so the list is tied to this very object.
CSpooleryService::CSpooleryService()
    : notify_(static_cast<IConnectionPointContainer*>(this), IID_IPropertyNotifySink), points_{&notify_}
{
}

CSpooleryService::~CSpooleryService()
{
    if (abort_dc_) DeleteDC(abort_dc_);
}

// Physical papers have to be loaded before the logical table is built, because building maps each
// logical paper onto them. A missing printer is reported but does not fail the construction.
HRESULT CSpooleryService::final_construct()
{
    if (GetCurrentPrinterDefaults()) {
        LoadPhysPapers();
    } else {
        // Without any printer the standard papers are still offered.
        ShowDriverError();
    }
    tables_.BuildLogPaperTable();
    return S_OK;
}

void CSpooleryService::ShowDriverError()
{
    AfxMessageBox(kDriverError, MB_OK | MB_ICONERROR);
}

// Frees the old papers first, so the early returns leave an empty list and can_print off. The
// logical table still points at the freed papers afterwards; both callers follow up with
// BuildLogPaperTable.
void CSpooleryService::LoadPhysPapers()
{
    tables_.FreePhysPapers();
    const std::optional<Names> names = current_names();
    if (!names) {
        ShowDriverError();
        return;
    }
    const std::optional<DEVMODEW> dm = current_devmode();
    // Reset and measured before the papers are handed over, because the tables use the offset to
    // filter papers and as the default overlap.
    tables_.offset = {0, 0};
    tables_.phys_page = {0, 0};
    if (HDC dc = CreateDCW(u"WINSPOOL", names->device.c_str(), names->port.c_str(), dm ? &*dm : nullptr)) {
        const int dpi_x = GetDeviceCaps(dc, LOGPIXELSX), dpi_y = GetDeviceCaps(dc, LOGPIXELSY);
        POINT pt{};
        // The driver answers in device units, so each axis is converted with its own resolution.
        if (Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &pt) > 0)
            tables_.offset = {std::abs(device_to_tenth_mm(pt.x, dpi_x)), std::abs(device_to_tenth_mm(pt.y, dpi_y))};
        if (Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &pt) > 0)
            tables_.phys_page = {device_to_tenth_mm(pt.x, dpi_x), device_to_tenth_mm(pt.y, dpi_y)};
        DeleteDC(dc);
    }
    // Without a DEVMODE the capabilities are not asked for and the physical list stays empty.
    if (!dm) return;
    const DEVMODEW* mode = &*dm;
    const char16_t* device = names->device.c_str();
    const char16_t* port = names->port.c_str();
    // A null buffer asks for the number of papers alone; the lists are then sized from it and
    // filled by a second call.
    const int n = DeviceCapabilitiesW(device, port, DC_PAPERNAMES, nullptr, mode);
    if (n < 0) {
        ShowDriverError();
        return;
    }
    // The extra element keeps the buffers non-empty, and data() usable, when the driver reports no
    // papers.
    std::vector<WCHAR> paper_names(static_cast<std::size_t>(n) * kPaperNameChars + 1);
    std::vector<WORD> ids(static_cast<std::size_t>(n) + 1);
    std::vector<POINT> sizes(static_cast<std::size_t>(n) + 1);
    const int got_names = DeviceCapabilitiesW(device, port, DC_PAPERNAMES, paper_names.data(), mode);
    // DeviceCapabilities has one output parameter typed as a string; for DC_PAPERS it receives
    // WORDs and for DC_PAPERSIZE POINTs, hence the casts.
    const int got_ids = DeviceCapabilitiesW(device, port, DC_PAPERS, reinterpret_cast<LPWSTR>(ids.data()), mode);
    const int got_sizes = DeviceCapabilitiesW(device, port, DC_PAPERSIZE, reinterpret_cast<LPWSTR>(sizes.data()), mode);
    const int min_extent = DeviceCapabilitiesW(device, port, DC_MINEXTENT, nullptr, mode);
    const int max_extent = DeviceCapabilitiesW(device, port, DC_MAXEXTENT, nullptr, mode);
    // Names, identifiers and sizes are paired by index, so the three counts have to agree. The
    // extents are two packed words and may look negative when the height word is large, so only -1
    // is taken as failure.
    if (got_names != n || got_ids != n || got_sizes != n || min_extent == -1 || max_extent == -1) {
        ShowDriverError();
        return;
    }
    std::vector<DriverPaper> papers;
    for (int i = 0; i < std::min(n, kMaxDriverPapers); ++i) {
        const WCHAR* name = paper_names.data() + static_cast<std::size_t>(i) * kPaperNameChars;
        // A name that fills its whole slot has no terminator, so the search is bounded by the
        // slot's length.
        const std::size_t len = std::find(name, name + kPaperNameChars, u'\0') - name;
        papers.push_back({std::u16string(name, len), static_cast<SHORT>(ids[static_cast<std::size_t>(i)]),
                          {sizes[static_cast<std::size_t>(i)].x, sizes[static_cast<std::size_t>(i)].y}});
    }
    // Made unsigned so that shifting out the high word does not carry a sign into the height.
    tables_.LoadPhysPapers(papers, static_cast<std::uint32_t>(min_extent), static_cast<std::uint32_t>(max_extent));
}

// With no current printer the physical list stays empty and the logical table is built without it.
// The last step must not be skipped, since the old logical entries point at papers freed here.
void CSpooleryService::RebuildPaperTables()
{
    tables_.FreePhysPapers();
    if (!current_printer().empty()) LoadPhysPapers();
    tables_.BuildLogPaperTable();
}

HRESULT CSpooleryService::BroadcastChange()
{
    // DISPID_UNKNOWN tells the sinks that properties changed without naming one, so they should
    // read again whatever they show.
    platform::fire_on_changed(notify_, DISPID_UNKNOWN);
    return S_OK;
}

// Edits the shared global block in place, so whoever reads the current DEVMODE next sees the new
// paper. Fields other than the paper, its orientation and form name are kept; without a large
// enough block nothing happens.
void CSpooleryService::ApplyPaperToCurrentDevMode(SHORT orientation, SHORT paper, SIZE phys)
{
    HGLOBAL h = current_printer().devmode;
    if (!h || GlobalSize(h) < sizeof(DEVMODEW)) return;
    auto* dm = static_cast<DEVMODEW*>(GlobalLock(h));
    dm->dmFields |= kPaperFields;
    dm->dmOrientation = orientation;
    dm->dmPaperSize = paper;
    // The DEVMODE sides are SHORTs, so longer ones are held at 32767, about 3.28 m, instead of
    // wrapping to a negative length.
    dm->dmPaperWidth = static_cast<SHORT>(std::clamp<LONG>(phys.cx, 0, 0x7FFF));
    dm->dmPaperLength = static_cast<SHORT>(std::clamp<LONG>(phys.cy, 0, 0x7FFF));
    // The form name follows the paper, as a driver keeps it.
    if (const auto names = current_names())
        if (const auto printer = platform::print::find_printer(names->device))
            for (const auto& p : printer->papers)
                if (p.id == paper) {
                    // Leaves room for the terminator: a longer name is cut to CCHFORMNAME - 1
                    // characters. When the printer has no paper with this identifier, the earlier
                    // form name stays.
                    const std::size_t n = std::min<std::size_t>(p.name.size(), CCHFORMNAME - 1);
                    std::fill(std::begin(dm->dmFormName), std::end(dm->dmFormName), u'\0');
                    std::copy_n(p.name.data(), n, dm->dmFormName);
                    dm->dmFields |= DM_FORMNAME;
                    break;
                }
    GlobalUnlock(h);
}

// ---- paper tables ----

HRESULT CSpooleryService::GetDefaultPaperSize(LONG* pcx, LONG* pcy)
{
    if (!pcx || !pcy) return E_POINTER;
    *pcx = 2100;
    *pcy = 2970;
    // The A4 size set above stands when no device context can be opened.
    if (HDC dc = current_printer_dc()) {
        *pcx = device_to_tenth_mm(GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, LOGPIXELSX));
        *pcy = device_to_tenth_mm(GetDeviceCaps(dc, PHYSICALHEIGHT), GetDeviceCaps(dc, LOGPIXELSY));
        DeleteDC(dc);
    }
    return S_OK;
}

// Left and top come from the offset stored when the papers were loaded; right and bottom are what
// remains of the sheet. Without a device context all four are 0 and the call still succeeds.
HRESULT CSpooleryService::GetPrinterOffset(LONG* pleft, LONG* ptop, LONG* pright, LONG* pbottom)
{
    if (!pleft || !ptop || !pright || !pbottom) return E_POINTER;
    *pleft = *ptop = *pright = *pbottom = 0;
    HDC dc = current_printer_dc();
    if (!dc) return S_OK;
    // HORZSIZE and VERTSIZE are whole millimetres, hence the factor 10 below. A sheet 2100 wide
    // with 200 mm printable and a left margin of 50 leaves 2100 - 2000 - 50 = 50 on the right.
    const LONG width = device_to_tenth_mm(GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, LOGPIXELSX));
    const LONG height = device_to_tenth_mm(GetDeviceCaps(dc, PHYSICALHEIGHT), GetDeviceCaps(dc, LOGPIXELSY));
    *pleft = tables_.offset.cx;
    *ptop = tables_.offset.cy;
    *pright = width - 10 * GetDeviceCaps(dc, HORZSIZE) - *pleft;
    *pbottom = height - 10 * GetDeviceCaps(dc, VERTSIZE) - *ptop;
    DeleteDC(dc);
    return S_OK;
}

// The custom entry is counted, except in a table of driver papers only, which keeps it outside the
// list.
HRESULT CSpooleryService::GetLogPaperCount(LONG* pCount)
{
    if (!pCount) return E_POINTER;
    *pCount = static_cast<LONG>(tables_.log_count());
    return S_OK;
}

HRESULT CSpooleryService::GetPhysPaperCount(LONG* pCount)
{
    if (!pCount) return E_POINTER;
    *pCount = static_cast<LONG>(tables_.phys_count());
    return S_OK;
}

HRESULT CSpooleryService::GetLogPaperName(SHORT nLogID, BSTR* bstrName)
{
    if (!bstrName) return E_POINTER;
    // Valid numbers run from 0 to the count less one; with an empty table every number fails.
    if (nLogID < 0 || static_cast<std::size_t>(nLogID) >= tables_.log_count()) return E_FAIL;
    *bstrName = alloc(tables_.log(static_cast<std::size_t>(nLogID)).name);
    return S_OK;
}

// For the custom entry this opens a modal question instead of answering from the table, so the
// caller's values must be initialized. The dialog's answer is not passed on: S_OK comes back after
// a cancel too.
HRESULT CSpooleryService::GetLogPaperSize(SHORT nLogID, LONG* pcx, LONG* pcy)
{
    if (!pcx || !pcy) return E_POINTER;
    if (nLogID < 0 || static_cast<std::size_t>(nLogID) >= tables_.log_count()) return E_FAIL;
    const LogPaper& paper = tables_.log(static_cast<std::size_t>(nLogID));
    if (paper.custom) {
        // The custom paper's size is asked of the user, starting from the caller's values.
        RunPaperSizeDialog(nullptr, *pcx, *pcy);
        return S_OK;
    }
    *pcx = paper.size.cx;
    *pcy = paper.size.cy;
    return S_OK;
}

// Looking up an unlisted size also sets the custom entry to it. That entry's index is returned, or
// -1 in a table of driver papers only, where it is not listed.
HRESULT CSpooleryService::GetLogPaperID(LONG cx, LONG cy, LONG* nIndex)
{
    if (!nIndex) return E_POINTER;
    const LogPaper* paper = tables_.FindLogPaper({cx, cy});
    // Reached for 0 x 0, which gets the last entry's index, and for an empty table, where the
    // result is -1.
    if (!paper) {
        *nIndex = static_cast<LONG>(tables_.log_count()) - 1;
        return S_OK;
    }
    *nIndex = tables_.index_of(paper);
    return S_OK;
}

// Picks paper, orientation and grid for a drawing size. A listed paper answers from what was
// worked out when the table was built, a custom one is laid out afresh. out.paper points into the
// table, so it must not be kept across a rebuild or, for a custom size, another lookup.
HRESULT CSpooleryService::Prepare(SIZE size, Prepared& out)
{
    LogPaper* paper = tables_.FindLogPaper(size);
    if (!paper) return E_FAIL;
    out.paper = paper;
    if (paper->custom) {
        SheetLayout layout;
        // A custom size that no paper takes fails here, whereas a listed paper without a physical
        // one falls back on A4 below.
        if (!tables_.MapSizeToPhysPaper(size, layout)) return E_FAIL;
        out.orientation = layout.orientation;
        out.paper_id = layout.paper_id;
        out.phys = layout.phys;
        out.columns = layout.columns;
        out.rows = layout.rows;
        out.overlap = layout.overlap;
        return S_OK;
    }
    out.orientation = paper->orientation;
    out.columns = paper->columns;
    out.rows = paper->rows;
    out.overlap = paper->overlap;
    // Null when no physical paper was found, for instance a standard paper while no printer is
    // loaded.
    if (paper->phys) {
        out.paper_id = paper->phys->id;
        out.phys = paper->phys->size;
    } else {
        out.paper_id = DMPAPER_A4;
        out.phys = {2100, 2970};
    }
    return S_OK;
}

// Fills the results and, if the target device holds a DEVMODE, updates that as well. Both pptd and
// the pointer behind it may be null; the layout is then only reported. A1 upright tiled on turned
// A3 gives 2 x 3 sheets with bMulti set, and a single upright sheet without it.
HRESULT CSpooleryService::DoPreparePrinting(LONG cx, LONG cy, LONG bMulti, DVTARGETDEVICE** pptd, LONG* pCol,
                                            LONG* pRow, SHORT* pdmOri, SHORT* pdmPaper, SIZE* pszPhys,
                                            SIZE* pszOverlap)
{
    if (!pCol || !pRow || !pdmOri || !pdmPaper || !pszPhys || !pszOverlap) return E_POINTER;
    *pCol = *pRow = 1;
    DVTARGETDEVICE* td = pptd ? *pptd : nullptr;
    Prepared p;
    if (const HRESULT hr = Prepare({cx, cy}, p); FAILED(hr)) return hr;
    DEVMODEW dm{};
    const bool has_devmode = read_target_devmode(td, dm);
    // A paper that fits on one sheet takes this path whatever bMulti says.
    if (bMulti || p.paper->fits) {
        if (has_devmode) {
            dm.dmPaperWidth = static_cast<SHORT>(std::clamp<LONG>(p.phys.cx, 0, 0x7FFF));
            dm.dmPaperLength = static_cast<SHORT>(std::clamp<LONG>(p.phys.cy, 0, 0x7FFF));
            dm.dmPaperSize = p.paper_id;
            dm.dmOrientation = p.orientation;
            // Assigned, not added: in the target device the paper fields become the only ones
            // marked as set.
            dm.dmFields = kPaperFields;
            write_target_devmode(td, dm);
        }
    } else {
        // One page wanted of a paper that needs several sheets: the drawing goes on one sheet of
        // the paper the target device already has, turned to the drawing's shape.
        p.columns = p.rows = 1;
        // Without a DEVMODE to read, the paper chosen by Prepare stays.
        if (has_devmode) {
            p.paper_id = dm.dmPaperSize;
            p.phys = {dm.dmPaperWidth, dm.dmPaperLength};
        }
        // A tiling may have turned the sheets against the drawing, so the orientation is taken
        // from the drawing again: wide gives 2, upright or square gives 1.
        if (p.paper->size.cx > p.paper->size.cy) {
            if (p.orientation == 1) p.orientation = 2;
        } else if (p.orientation == 2) {
            p.orientation = 1;
        }
        p.overlap = {0, 0};
        if (has_devmode) {
            dm.dmOrientation = p.orientation;
            dm.dmFields = kOnePageFields;
            write_target_devmode(td, dm);
        }
    }
    *pCol = p.columns;
    *pRow = p.rows;
    *pdmOri = p.orientation;
    *pdmPaper = p.paper_id;
    *pszPhys = p.phys;
    *pszOverlap = p.overlap;
    return S_OK;
}

// Runs DoPreparePrinting on a temporary target device made from the current printer and then
// stores the result in the current DEVMODE. Sides below 10 mm are refused.
HRESULT CSpooleryService::DoPreparePrintingSimple(LONG cx, LONG cy, LONG bMulti)
{
    if (cx < 100 || cy < 100) return E_INVALIDARG;
    DVTARGETDEVICE* td = nullptr;
    // May leave td null, for example without a printer; the calls below accept that.
    CreateTargetDevice(&td);
    LONG col = 1, row = 1;
    SHORT ori = 1, paper = 0;
    SIZE phys{}, overlap{};
    const HRESULT hr = DoPreparePrinting(cx, cy, bMulti, &td, &col, &row, &ori, &paper, &phys, &overlap);
    if (SUCCEEDED(hr)) ApplyPaperToCurrentDevMode(ori, paper, phys);
    DeleteTargetDevice(td);
    return FAILED(hr) ? hr : S_OK;
}

// Names the sheet the drawing is printed on, not the logical paper. Two blanks come back for 0 x 0
// or an empty table.
HRESULT CSpooleryService::GetPhysPaperName(LONG cx, LONG cy, BSTR* pbstrName)
{
    if (!pbstrName) return E_POINTER;
    const LogPaper* paper = tables_.FindLogPaper({cx, cy});
    if (!paper) {
        *pbstrName = alloc(u"  ");
        return S_OK;
    }
    std::u16string name(paper->phys ? std::u16string_view(paper->phys->name) : kNoPaperName);
    name += paper->orientation == 1 ? kPortraitSuffix : paper->orientation == 2 ? kLandscapeSuffix
                                                                                : kUnknownShapeSuffix;
    *pbstrName = alloc(name);
    return S_OK;
}

HRESULT CSpooleryService::get_PhysPaperOnly(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = tables_.phys_only() ? 1 : 0;
    return S_OK;
}

// Any non-zero value switches the mode on. Setting the mode it already has answers S_FALSE and
// neither rebuilds nor notifies.
HRESULT CSpooleryService::put_PhysPaperOnly(LONG newVal)
{
    if ((newVal != 0) == tables_.phys_only()) return S_FALSE;
    // The flag is set before the rebuild, which reads it to decide on the entries, and the sinks
    // hear of it once the new table stands.
    tables_.set_phys_only(newVal != 0);
    RebuildPaperTables();
    return BroadcastChange();
}

// The dialog's answer, including -1 when it could not be shown, travels in pRet; the call itself
// still returns S_OK.
HRESULT CSpooleryService::PaperSizeDialog(HWND hParent, LONG* pHorz, LONG* pVert, SHORT* pRet)
{
    if (!pHorz || !pVert || !pRet) return E_POINTER;
    *pRet = static_cast<SHORT>(RunPaperSizeDialog(hParent, *pHorz, *pVert));
    return S_OK;
}

HRESULT CSpooleryService::get_CanPrint(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = tables_.can_print() ? 1 : 0;
    return S_OK;
}

// Looks for a single sheet only: a size beyond the printer's largest paper fails here even if it
// could be tiled. A square counts as upright.
HRESULT CSpooleryService::GetPhysPaperInfo(LONG cx, LONG cy, SHORT* pdmPaper, SHORT* pdmOri)
{
    if (!pdmPaper || !pdmOri) return E_POINTER;
    SHORT ori = 1;
    const PhysPaper* p = (cx == 0 && cy == 0) ? nullptr : tables_.FindPhysPaper({cx, cy}, ori);
    if (!p) return E_FAIL;
    *pdmPaper = p->id;
    *pdmOri = cx <= cy ? 1 : 2;
    return S_OK;
}

HRESULT CSpooleryService::get_IsCustomSizePaper(SHORT nID, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    // The custom entry can only be the last one. An empty table and one of driver papers only
    // answer 0 for every number.
    const std::size_t n = tables_.log_count();
    *pVal = n > 0 && nID == static_cast<LONG>(n) - 1 && tables_.log(n - 1).custom ? 1 : 0;
    return S_OK;
}

// ---- dialogs ----

HRESULT CSpooleryService::DoPrintSetup(LONG cx, LONG cy, LONG bMulti)
{
    return RunPrintSetup(*this, cx, cy, bMulti);
}

// The window handle and the last argument are not used.
HRESULT CSpooleryService::DoPrepareDialog(HWND, LONG x, LONG y, LONG bMulti, DWORD)
{
    return RunPrepareDialog(*this, x, y, bMulti);
}

// Prepares the drawing's paper, stores it in the current DEVMODE and then opens the printer's
// properties on that same block, so the dialog starts from the prepared paper.
HRESULT CSpooleryService::DoAdvancedPrintSetup(HWND hWnd, LONG bMulti, SIZE szPaper)
{
    const std::optional<Names> names = current_names();
    if (!names || !platform::print::find_printer(names->device)) {
        platform::ui::service().message_box(hWnd, kPrinterAccessError, platform::ui::application_title(), MB_OK);
        return S_FALSE;
    }
    Prepared p;
    if (const HRESULT hr = Prepare(szPaper, p); FAILED(hr)) return hr;
    const std::optional<DEVMODEW> dm = current_devmode();
    // Same rule as the one-page branch of DoPreparePrinting, with the paper taken from the current
    // DEVMODE: keep the sheet and turn it to the drawing's shape.
    if (!bMulti && !p.paper->fits && dm) {
        p.paper_id = dm->dmPaperSize;
        p.phys = {dm->dmPaperWidth, dm->dmPaperLength};
        if (p.paper->size.cx > p.paper->size.cy) {
            if (p.orientation == 1) p.orientation = 2;
        } else if (p.orientation == 2) {
            p.orientation = 1;
        }
    }
    ApplyPaperToCurrentDevMode(p.orientation, p.paper_id, p.phys);
    return RunPrinterProperties(hWnd, names->device, current_printer().devmode) ? S_OK : S_FALSE;
}

// ---- notification ----

HRESULT CSpooleryService::AdviseNotifySink(IUnknown* pSinkUnk, DWORD* pdwAdvise)
{
    if (!pSinkUnk) return E_INVALIDARG;
    platform::ComPtr<IConnectionPoint> point;
    if (const HRESULT hr = FindConnectionPoint(IID_IPropertyNotifySink, point.put()); FAILED(hr)) return hr;
    // The number stored in pdwAdvise is what UnadviseNotifySink needs later to end the connection.
    return point->Advise(pSinkUnk, pdwAdvise);
}

HRESULT CSpooleryService::UnadviseNotifySink(DWORD dwAdvise)
{
    platform::ComPtr<IConnectionPoint> point;
    if (const HRESULT hr = FindConnectionPoint(IID_IPropertyNotifySink, point.put()); FAILED(hr)) return hr;
    return point->Unadvise(dwAdvise);
}

// ---- target devices ----

HRESULT CSpooleryService::CreateTargetDevice(DVTARGETDEVICE** pptd)
{
    // Packs driver, device and port name and the DEVMODE into one block that the caller frees with
    // DeleteTargetDevice. When none can be made the answer is still S_OK with a null pointer, so
    // callers have to test the pointer, not the result.
    if (!pptd) return E_POINTER;
    *pptd = nullptr;
    const CurrentPrinter& cur = current_printer();
    const std::optional<Names> names = current_names();
    if (!names || !cur.devmode) return S_OK;
    const SIZE_T mode_bytes = GlobalSize(cur.devmode);
    if (mode_bytes < sizeof(DEVMODEW)) return S_OK;
    const auto* dm = static_cast<const DEVMODEW*>(GlobalLock(cur.devmode));
    // Takes the driver's private data along with the public part, but no more than the block
    // really holds, whatever sizes the DEVMODE states.
    const std::size_t dm_total = std::min<std::size_t>(static_cast<std::size_t>(dm->dmSize) + dm->dmDriverExtra,
                                                       mode_bytes);
    // Two bytes per character, with three more characters for the terminators.
    const std::size_t names_bytes = 2 * (names->driver.size() + names->device.size() + names->port.size() + 3);
    const std::size_t total = kTargetHeader + names_bytes + dm_total;
    // The offsets in the structure are WORDs, so a block beyond 0xFFFF bytes could not be
    // addressed. The lock taken above has to be released on this way out too.
    if (total > 0xFFFF || dm_total < sizeof(DEVMODEW)) {
        GlobalUnlock(cur.devmode);
        return S_OK;
    }
    auto* td = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(total));
    if (!td) {
        GlobalUnlock(cur.devmode);
        return S_OK;
    }
    // The zeroed bytes also serve as the terminators of the names, which put skips over without
    // writing.
    std::memset(td, 0, total);
    auto* bytes = reinterpret_cast<BYTE*>(td);
    std::size_t at = kTargetHeader;
    // Copies a name and returns where it starts. An 8-character driver name goes to 16 and moves
    // the position on by 2 * 9 = 18, so the device name starts at 34.
    auto put = [&](const std::u16string& s) {
        const WORD offset = static_cast<WORD>(at);
        std::memcpy(bytes + at, s.data(), 2 * s.size());
        at += 2 * (s.size() + 1);
        return offset;
    };
    td->tdSize = static_cast<DWORD>(total);
    td->tdDriverNameOffset = put(names->driver);
    td->tdDeviceNameOffset = put(names->device);
    td->tdPortNameOffset = put(names->port);
    // The position is even but need not be a multiple of four, which is why the DEVMODE is read
    // and written through copies elsewhere.
    td->tdExtDevmodeOffset = static_cast<WORD>(at);
    std::memcpy(bytes + at, dm, dm_total);
    GlobalUnlock(cur.devmode);
    *pptd = td;
    return S_OK;
}

HRESULT CSpooleryService::DeleteTargetDevice(DVTARGETDEVICE* ptd)
{
    CoTaskMemFree(ptd);
    return S_OK;
}

// ---- page range ----

#define SPOOLERY_PAGE_VALUE(Name, member)                   \
    HRESULT CSpooleryService::get_##Name(SHORT* pVal)       \
    {                                                       \
        if (!pVal) return E_POINTER;                        \
        *pVal = pages_.member;                              \
        return S_OK;                                        \
    }                                                       \
    HRESULT CSpooleryService::put_##Name(SHORT newVal)      \
    {                                                       \
        if (newVal <= 0) return E_INVALIDARG;               \
        pages_.member = newVal;                             \
        return S_OK;                                        \
    }
// These values start from 1: a setter refuses zero and negative numbers and leaves the old value.
// Each looks at its own value alone and does not compare, say, the first page with the last.
SPOOLERY_PAGE_VALUE(FromPage, from)
SPOOLERY_PAGE_VALUE(ToPage, to)
SPOOLERY_PAGE_VALUE(Copies, copies)
SPOOLERY_PAGE_VALUE(MaxPage, max)
SPOOLERY_PAGE_VALUE(MinPage, min)
#undef SPOOLERY_PAGE_VALUE

// ---- abort procedure ----

HRESULT CSpooleryService::SetAbortProc()
{
    // Releases the context of an earlier call, which would be lost when abort_dc_ is overwritten.
    ResetAbortProc();
    abort_dc_ = current_printer_dc();
    // The leading :: selects the GDI function; without it the name would mean this method. If it
    // fails, the context stays in abort_dc_ until the next reset or the destructor.
    if (!abort_dc_ || ::SetAbortProc(abort_dc_, &PrinterAbortProc) <= 0) return E_FAIL;
    return S_OK;
}

// Clearing the pointer keeps a second call, or the destructor, from deleting the same context
// again.
HRESULT CSpooleryService::ResetAbortProc()
{
    if (abort_dc_) DeleteDC(abort_dc_);
    abort_dc_ = nullptr;
    return S_OK;
}

// ---- printer ----

// The current printer's device or port name; the default printer's while none is current.
HRESULT CSpooleryService::printer_name(BSTR* pVal, bool port)
{
    if (!pVal) return E_POINTER;
    // The default printer is only named here; it does not become the current one.
    if (current_printer().empty()) {
        const auto def = platform::print::default_printer();
        *pVal = alloc(def ? std::u16string_view(port ? def->port : def->name) : port ? kUnknownPort : kUnknownDevice);
        return S_OK;
    }
    const std::optional<Names> names = current_names();
    if (!names) return E_FAIL;
    *pVal = alloc(port ? names->port : names->device);
    return S_OK;
}

HRESULT CSpooleryService::get_DeviceName(BSTR* pVal)
{
    return printer_name(pVal, false);
}

// Accepts the value without using it; the printer is changed through SelectPrinter.
HRESULT CSpooleryService::put_DeviceName(BSTR)
{
    return S_OK;
}

HRESULT CSpooleryService::get_PortName(BSTR* pVal)
{
    return printer_name(pVal, true);
}

HRESULT CSpooleryService::put_PortName(BSTR)
{
    return S_OK;
}

// Only the device name is used; the other two strings are ignored. While no printer is current
// nothing is selected and the answer is S_FALSE.
HRESULT CSpooleryService::SelectPrinter(BSTR, BSTR bstrDevice, BSTR)
{
    if (current_printer().empty()) return S_FALSE;
    // The choice holds for this process only: the user's default printer stays as it is.
    const std::u16string device = bstrDevice ? std::u16string(bstrDevice, SysStringLen(bstrDevice)) : u"";
    if (const auto printer = platform::print::find_printer(device)) {
        set_current_printer(platform::print::make_devnames(*printer, false), platform::print::make_devmode(*printer));
    } else {
        // For an unknown name the user is told and the defaults are fetched again; the call still
        // ends with S_OK.
        platform::ui::service().message_box(nullptr, kSelectPrinterError, platform::ui::application_title(), MB_OK);
        GetCurrentPrinterDefaults();
    }
    // Papers, offset and extents belong to the printer, so the tables are rebuilt on both paths.
    RebuildPaperTables();
    return S_OK;
}

}  // namespace spoolery
