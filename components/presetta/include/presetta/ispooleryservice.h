/*
 * Declares the binary contract for a printer service that is created through COM and called
 * through its vtable. A caller creates the object from the class identifier, asks for the
 * interface, looks up or chooses a paper, prepares printing and then reads back settings such as
 * the page range and copies. Paper is described in two ways, by an identifier and by a width and
 * height, and several members convert between them. Strings, target devices and advise cookies
 * handed out by the service must be given back or freed by the caller.
 */
#pragma once
// ISpooleryService: the printer service (printer choice, paper tables, page set-up, print range,
// abort procedure). The service lives in its own library, created by class identifier; its
// interface derives from IUnknown directly, so every slot is declared in order even where a
// caller uses only a few of them.
#include <platform/com/ole.h>  // HWND
#include <platform/com/ole_control.h>
#include <platform/com/types.h>
#include <platform/com/unknown.h>

namespace presetta {

// This names the class to create, while the identifier on the interface below names what to ask it
// for. The two differ only in the last digit of the first group, 7 against 6, so they are easily
// swapped.
inline constexpr CLSID kSpooleryServiceClass = make_guid("7598CB87-E00C-11D2-80C2-00104B115836");

}  // namespace presetta

// Each trailing number here stands for one slot, so a get and its put have different numbers.
// IUnknown fills slots 0 to 2, which puts number 1 in slot 3 and number 40 in slot 42. Dropping an
// unused line would make the later calls land on the wrong function.
PLATFORM_INTERFACE(ISpooleryService, IUnknown, "7598CB86-E00C-11D2-80C2-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE GetDefaultPaperSize(LONG * pcx, LONG * pcy) = 0;  // 1
    virtual HRESULT STDMETHODCALLTYPE GetPrinterOffset(LONG * pleft, LONG * ptop, LONG * pright,
                                                       LONG * pbottom) = 0;                       // 2
    virtual HRESULT STDMETHODCALLTYPE GetLogPaperCount(LONG * pCount) = 0;                        // 3
    virtual HRESULT STDMETHODCALLTYPE GetPhysPaperCount(LONG * pCount) = 0;                       // 4
    virtual HRESULT STDMETHODCALLTYPE GetLogPaperName(SHORT nLogID, BSTR * bstrName) = 0;         // 5
    virtual HRESULT STDMETHODCALLTYPE GetLogPaperSize(SHORT nLogID, LONG * pcx, LONG * pcy) = 0;  // 6
    // This goes the opposite way to GetLogPaperSize, from a width and height to an identifier. The
    // result is a LONG, while the members that take an identifier expect a SHORT, so it has to be
    // narrowed before it is passed on.
    virtual HRESULT STDMETHODCALLTYPE GetLogPaperID(LONG cx, LONG cy, LONG * nIndex) = 0;         // 7
    virtual HRESULT STDMETHODCALLTYPE DoPreparePrinting(LONG cx, LONG cy, LONG bMulti, DVTARGETDEVICE * *pptd,
                                                        LONG * pCol, LONG * pRow, SHORT * pdmOri, SHORT * pdmPaper,
                                                        SIZE * pszPhys, SIZE * pszOverlap) = 0;  // 8
    virtual HRESULT STDMETHODCALLTYPE GetPhysPaperName(LONG cx, LONG cy, BSTR * pbstrName) = 0;  // 9
    virtual HRESULT STDMETHODCALLTYPE get_PhysPaperOnly(LONG * pVal) = 0;                        // 10
    virtual HRESULT STDMETHODCALLTYPE put_PhysPaperOnly(LONG newVal) = 0;                        // 11
    virtual HRESULT STDMETHODCALLTYPE PaperSizeDialog(HWND hParent, LONG * pHorz, LONG * pVert,
                                                      SHORT * pRet) = 0;                                           // 12
    virtual HRESULT STDMETHODCALLTYPE get_CanPrint(LONG * pVal) = 0;                                               // 13
    virtual HRESULT STDMETHODCALLTYPE GetPhysPaperInfo(LONG cx, LONG cy, SHORT * pdmPaper, SHORT * pdmOri) = 0;    // 14
    virtual HRESULT STDMETHODCALLTYPE get_IsCustomSizePaper(SHORT nID, LONG * pVal) = 0;                           // 15
    virtual HRESULT STDMETHODCALLTYPE DoPrintSetup(LONG cx, LONG cy, LONG bMulti) = 0;                             // 16
    // Keep the value written to pdwAdvise: it is the sole argument of UnadviseNotifySink, and
    // without it the sink cannot be disconnected.
    virtual HRESULT STDMETHODCALLTYPE AdviseNotifySink(IUnknown * pSinkUnk, DWORD * pdwAdvise) = 0;                // 17
    virtual HRESULT STDMETHODCALLTYPE UnadviseNotifySink(DWORD dwAdvise) = 0;                                      // 18
    // A DVTARGETDEVICE is one block of variable length whose names are found through byte offsets
    // from its start. Copying sizeof bytes loses them; tdSize gives the full length. Hand the
    // block back through DeleteTargetDevice.
    virtual HRESULT STDMETHODCALLTYPE CreateTargetDevice(DVTARGETDEVICE * *pptd) = 0;                              // 19
    virtual HRESULT STDMETHODCALLTYPE DeleteTargetDevice(DVTARGETDEVICE * ptd) = 0;                                // 20
    virtual HRESULT STDMETHODCALLTYPE DoPrepareDialog(HWND hWnd, LONG x, LONG y, LONG bMulti, DWORD dwFlags) = 0;  // 21
    virtual HRESULT STDMETHODCALLTYPE get_FromPage(SHORT * pVal) = 0;                                              // 22
    virtual HRESULT STDMETHODCALLTYPE put_FromPage(SHORT newVal) = 0;                                              // 23
    virtual HRESULT STDMETHODCALLTYPE get_ToPage(SHORT * pVal) = 0;                                                // 24
    virtual HRESULT STDMETHODCALLTYPE put_ToPage(SHORT newVal) = 0;                                                // 25
    virtual HRESULT STDMETHODCALLTYPE get_Copies(SHORT * pVal) = 0;                                                // 26
    virtual HRESULT STDMETHODCALLTYPE put_Copies(SHORT newVal) = 0;                                                // 27
    virtual HRESULT STDMETHODCALLTYPE get_MaxPage(SHORT * pVal) = 0;                                               // 28
    virtual HRESULT STDMETHODCALLTYPE put_MaxPage(SHORT newVal) = 0;                                               // 29
    virtual HRESULT STDMETHODCALLTYPE get_MinPage(SHORT * pVal) = 0;                                               // 30
    virtual HRESULT STDMETHODCALLTYPE put_MinPage(SHORT newVal) = 0;                                               // 31
    // Unlike the GDI function of the same name, this takes neither a device context nor a
    // callback. In a class that implements it the member hides the GDI function, which must then
    // be called as ::SetAbortProc.
    virtual HRESULT STDMETHODCALLTYPE SetAbortProc() = 0;                                                          // 32
    virtual HRESULT STDMETHODCALLTYPE ResetAbortProc() = 0;                                                        // 33
    virtual HRESULT STDMETHODCALLTYPE get_DeviceName(BSTR * pVal) = 0;                                             // 34
    virtual HRESULT STDMETHODCALLTYPE put_DeviceName(BSTR newVal) = 0;                                             // 35
    virtual HRESULT STDMETHODCALLTYPE get_PortName(BSTR * pVal) = 0;                                               // 36
    virtual HRESULT STDMETHODCALLTYPE put_PortName(BSTR newVal) = 0;                                               // 37
    virtual HRESULT STDMETHODCALLTYPE DoAdvancedPrintSetup(HWND hWnd, LONG bMulti, SIZE szPaper) = 0;              // 38
    // The three strings share one type, so the compiler does not notice swapped arguments; the
    // order is driver, device, port.
    virtual HRESULT STDMETHODCALLTYPE SelectPrinter(BSTR bstrDriver, BSTR bstrDevice, BSTR bstrPort) = 0;          // 39
    // Takes the same three inputs as DoPreparePrinting but returns no target device, counts, paper
    // or sizes.
    virtual HRESULT STDMETHODCALLTYPE DoPreparePrintingSimple(LONG cx, LONG cy, LONG bMulti) = 0;                  // 40
};
