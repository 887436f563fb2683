#pragma once
// Printing an object's pages: IPrint, the page set a print call names, and IContinueCallback,
// through which a caller may be asked whether to go on. An object that prints itself (a form
// view, a project view) answers IPrint; a host hands it a target device (ole_control.h) and the
// pages to print.
#include <platform/com/hresult.h>
#include <platform/com/ole_control.h>
#include <platform/com/types.h>
#include <platform/com/unknown.h>

struct STGMEDIUM;

// One run of pages, both ends included.
struct PAGERANGE {
    LONG nFromPage;
    LONG nToPage;
};

// The pages of a print call: which parities and the ranges. One range makes the block 24 bytes;
// more ranges follow the first in the same allocation (cbStruct counts them all).
struct PAGESET {
    ULONG cbStruct;
    BOOL fOddPages;
    BOOL fEvenPages;
    ULONG cPageRange;
    PAGERANGE rgPages[1];
};
static_assert(sizeof(PAGESET) == 24);

// The last page of a document, for a range that runs to the end.
inline constexpr LONG PAGESET_TOLASTPAGE = 0x7FFFFFFF;

// Print flags.
inline constexpr DWORD PRINTFLAG_MAYBOTHERUSER = 1;
inline constexpr DWORD PRINTFLAG_PROMPTUSER = 2;
inline constexpr DWORD PRINTFLAG_USERMAYCHANGEPRINTER = 4;
inline constexpr DWORD PRINTFLAG_RECOMPOSETODEVICE = 8;
inline constexpr DWORD PRINTFLAG_DONTACTUALLYPRINT = 16;
inline constexpr DWORD PRINTFLAG_FORCEPROPERTIES = 32;
inline constexpr DWORD PRINTFLAG_PRINTTOFILE = 64;

PLATFORM_INTERFACE(IContinueCallback, IUnknown, "B722BCCA-4E68-101B-A2BC-00AA00404770")
{
    virtual HRESULT STDMETHODCALLTYPE FContinue() = 0;
    virtual HRESULT STDMETHODCALLTYPE FContinuePrinting(LONG nCntPrinted, LONG nCurPage, WCHAR * pwszPrintStatus) = 0;
};

PLATFORM_INTERFACE(IPrint, IUnknown, "B722BCC9-4E68-101B-A2BC-00AA00404770")
{
    virtual HRESULT STDMETHODCALLTYPE SetInitialPageNum(LONG nFirstPage) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPageInfo(LONG * pnFirstPage, LONG * pcPages) = 0;
    virtual HRESULT STDMETHODCALLTYPE Print(DWORD grfFlags, DVTARGETDEVICE * *pptd, PAGESET * *ppPageSet,
                                            STGMEDIUM * pstgmOptions, IContinueCallback * pcallback, LONG nFirstPage,
                                            LONG * pcPagesPrinted, LONG * pnLastPage) = 0;
};
