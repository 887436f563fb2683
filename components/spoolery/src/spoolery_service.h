/*
 * Declares the COM object through which clients query papers, choose a printer and set up a print
 * job. A requested size goes through Prepare, whose Prepared result stays apart from the printer's
 * DEVMODE until it is applied. The dialogs work on the same object through tables() and pages(),
 * so what they change there is what later calls on it see. Papers are held per object but the
 * printer per process, so a change of printer has to be followed by a rebuild of the tables.
 */
#pragma once
// SpooleryService: the printer service. Every object shares the process's current printer and
// keeps its own paper tables, page range and copies, and an IPropertyNotifySink connection point
// on which printer and paper changes are announced.
#include "paper_tables.h"

#include <platform/com/connection.h>
#include <platform/com/dispatch.h>
#include <platform/com/object.h>
#include <platform/gdi/types.h>
#include <platform/print/print.h>
#include <presetta/ispooleryservice.h>

#include <array>

namespace spoolery {

inline constexpr GUID LIBID_SPOOLERYLib = make_guid("7598CB77-E00C-11D2-80C2-00104B115836");

class CSpooleryService
    : public platform::ComObject<CSpooleryService, ISpooleryService,
                                 platform::ConnectionPointContainerImpl<CSpooleryService>,
                                 platform::SupportErrorInfoImpl<IID_ISpooleryService>> {
public:
    CSpooleryService();
    ~CSpooleryService() override;

    HRESULT final_construct() override;
    // The span borrows points_, so it must not outlive this object.
    std::span<platform::ConnectionPoint* const> connection_points() { return points_; }

    HRESULT STDMETHODCALLTYPE GetDefaultPaperSize(LONG* pcx, LONG* pcy) override;
    HRESULT STDMETHODCALLTYPE GetPrinterOffset(LONG* pleft, LONG* ptop, LONG* pright, LONG* pbottom) override;
    HRESULT STDMETHODCALLTYPE GetLogPaperCount(LONG* pCount) override;
    HRESULT STDMETHODCALLTYPE GetPhysPaperCount(LONG* pCount) override;
    HRESULT STDMETHODCALLTYPE GetLogPaperName(SHORT nLogID, BSTR* bstrName) override;
    HRESULT STDMETHODCALLTYPE GetLogPaperSize(SHORT nLogID, LONG* pcx, LONG* pcy) override;
    HRESULT STDMETHODCALLTYPE GetLogPaperID(LONG cx, LONG cy, LONG* nIndex) override;
    HRESULT STDMETHODCALLTYPE DoPreparePrinting(LONG cx, LONG cy, LONG bMulti, DVTARGETDEVICE** pptd, LONG* pCol,
                                                LONG* pRow, SHORT* pdmOri, SHORT* pdmPaper, SIZE* pszPhys,
                                                SIZE* pszOverlap) override;
    HRESULT STDMETHODCALLTYPE GetPhysPaperName(LONG cx, LONG cy, BSTR* pbstrName) override;
    HRESULT STDMETHODCALLTYPE get_PhysPaperOnly(LONG* pVal) override;
    // In this mode the tables list only driver papers, each both ways, without the standard and
    // custom entries. A driver paper within 1.4 mm of an earlier one adds nothing: A4, 2110 x 2980
    // and a square paper give four entries, not six.
    HRESULT STDMETHODCALLTYPE put_PhysPaperOnly(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE PaperSizeDialog(HWND hParent, LONG* pHorz, LONG* pVert, SHORT* pRet) override;
    HRESULT STDMETHODCALLTYPE get_CanPrint(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE GetPhysPaperInfo(LONG cx, LONG cy, SHORT* pdmPaper, SHORT* pdmOri) override;
    HRESULT STDMETHODCALLTYPE get_IsCustomSizePaper(SHORT nID, LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE DoPrintSetup(LONG cx, LONG cy, LONG bMulti) override;
    // The value stored through pdwAdvise is the cookie UnadviseNotifySink takes, so the client
    // keeps it while it listens.
    HRESULT STDMETHODCALLTYPE AdviseNotifySink(IUnknown* pSinkUnk, DWORD* pdwAdvise) override;
    HRESULT STDMETHODCALLTYPE UnadviseNotifySink(DWORD dwAdvise) override;
    HRESULT STDMETHODCALLTYPE CreateTargetDevice(DVTARGETDEVICE** pptd) override;
    HRESULT STDMETHODCALLTYPE DeleteTargetDevice(DVTARGETDEVICE* ptd) override;
    HRESULT STDMETHODCALLTYPE DoPrepareDialog(HWND hWnd, LONG x, LONG y, LONG bMulti, DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE get_FromPage(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_FromPage(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_ToPage(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_ToPage(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_Copies(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Copies(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_MaxPage(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_MaxPage(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE get_MinPage(SHORT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_MinPage(SHORT newVal) override;
    HRESULT STDMETHODCALLTYPE SetAbortProc() override;
    HRESULT STDMETHODCALLTYPE ResetAbortProc() override;
    HRESULT STDMETHODCALLTYPE get_DeviceName(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_DeviceName(BSTR newVal) override;
    HRESULT STDMETHODCALLTYPE get_PortName(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_PortName(BSTR newVal) override;
    HRESULT STDMETHODCALLTYPE DoAdvancedPrintSetup(HWND hWnd, LONG bMulti, SIZE szPaper) override;
    HRESULT STDMETHODCALLTYPE SelectPrinter(BSTR bstrDriver, BSTR bstrDevice, BSTR bstrPort) override;
    // Takes the same request as DoPreparePrinting but has no out parameters, so the caller learns
    // only success or failure.
    HRESULT STDMETHODCALLTYPE DoPreparePrintingSimple(LONG cx, LONG cy, LONG bMulti) override;

    // What the print dialog reads and writes (the dialogs live beside the service).
    PaperTables& tables() { return tables_; }
    // Entries are replaced here, so LogPaper pointers taken earlier must not be used afterwards.
    void RebuildPaperTables();
    HRESULT BroadcastChange();
    // Writes a paper into the current printer's DEVMODE (fields gain orientation, paper, length
    // and width).
    static void ApplyPaperToCurrentDevMode(SHORT orientation, SHORT paper, SIZE phys);
    // The defaults describe a one-page document printed once and satisfy min <= from <= to <= max.
    struct PageValues {
        SHORT min = 1, max = 1, from = 1, to = 1, copies = 1;
    };
    PageValues& pages() { return pages_; }

private:
    // One helper serves both names; port selects the port instead of the device. The BSTR passes
    // to the caller, who frees it.
    HRESULT printer_name(BSTR* pVal, bool port);
    // The values of a layout before it is written anywhere.
    struct Prepared {
        const LogPaper* paper = nullptr;
        SHORT orientation = 1, paper_id = 0;
        SIZE phys{0, 0};
        // Sheets across and down. A3 upright on an A4 printer with offset 50 takes turned A4, 1
        // column by 3 rows, overlapping 50 across and (3 x 2100 - 4200) / 2 = 1050 down, in tenths
        // of a millimetre.
        SHORT columns = 1, rows = 1;
        SIZE overlap{0, 0};
    };
    HRESULT Prepare(SIZE size, Prepared& out);
    void LoadPhysPapers();
    void ShowDriverError();

    platform::ConnectionPoint notify_;
    std::array<platform::ConnectionPoint*, 1> points_;
    // A lookup can modify the tables: a size matching no entry, such as 1000 x 800, overwrites the
    // size in the custom entry.
    PaperTables tables_;
    PageValues pages_;
    // Kept between calls because SetAbortProc and ResetAbortProc take no device context; null
    // means none is held.
    HDC abort_dc_ = nullptr;
};

}  // namespace spoolery
