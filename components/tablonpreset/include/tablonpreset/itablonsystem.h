#pragma once
// ITablonSystem: the user's defaults for print forms and the form view: six display switches,
// the default paper size (0.1 mm), the form font and four guide-line attributes (QLines 0 grid,
// 1 margin, 2 centre line, 3 sheet division), kept in the XML defaults file, under a registry key
// and as JSON text.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND
#include <platform/storage/font.h>

PLATFORM_INTERFACE(ITablonSystem, IDispatch, "00D64C15-A914-11D3-A82D-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd, BSTR bstrTitle) = 0;  // 1
    virtual HRESULT STDMETHODCALLTYPE get_Full(LONG * pVal) = 0;                    // 2
    virtual HRESULT STDMETHODCALLTYPE put_Full(LONG newVal) = 0;                    // 2
    virtual HRESULT STDMETHODCALLTYPE get_Grid(LONG * pVal) = 0;                    // 3
    virtual HRESULT STDMETHODCALLTYPE put_Grid(LONG newVal) = 0;                    // 3
    virtual HRESULT STDMETHODCALLTYPE get_PrinterOffset(LONG * pVal) = 0;           // 4
    virtual HRESULT STDMETHODCALLTYPE put_PrinterOffset(LONG newVal) = 0;           // 4
    virtual HRESULT STDMETHODCALLTYPE get_CenterLine(LONG * pVal) = 0;              // 5
    virtual HRESULT STDMETHODCALLTYPE put_CenterLine(LONG newVal) = 0;              // 5
    virtual HRESULT STDMETHODCALLTYPE get_MultiPaper(LONG * pVal) = 0;              // 6
    virtual HRESULT STDMETHODCALLTYPE put_MultiPaper(LONG newVal) = 0;              // 6
    // 100 to 32000, else E_INVALIDARG and no change.
    virtual HRESULT STDMETHODCALLTYPE get_PaperWidth(LONG * pVal) = 0;       // 7
    virtual HRESULT STDMETHODCALLTYPE put_PaperWidth(LONG newVal) = 0;       // 7
    virtual HRESULT STDMETHODCALLTYPE get_PaperHeight(LONG * pVal) = 0;      // 8
    virtual HRESULT STDMETHODCALLTYPE put_PaperHeight(LONG newVal) = 0;      // 8
    virtual HRESULT STDMETHODCALLTYPE get_FormFont(IFontDisp * *pVal) = 0;   // 9
    virtual HRESULT STDMETHODCALLTYPE put_FormFont(IFontDisp * newVal) = 0;  // 9 (keeps a clone)
    // The line at that place, handed out without a reference; E_INVALIDARG when there is none.
    virtual HRESULT STDMETHODCALLTYPE get_QLines(SHORT nIndex, IUnknown * *pVal) = 0;   // 10
    virtual HRESULT STDMETHODCALLTYPE put_QLines(SHORT nIndex, IUnknown * newVal) = 0;  // 10 (E_NOTIMPL)
    // The XML defaults file named under Software\QUELLARCorp\Velta-X\Default; the key is not used.
    virtual HRESULT STDMETHODCALLTYPE LoadDefault(BSTR bstrKey) = 0;        // 11
    virtual HRESULT STDMETHODCALLTYPE SaveDefault(BSTR bstrKey) = 0;        // 12
    virtual HRESULT STDMETHODCALLTYPE get_CursorPosition(LONG * pVal) = 0;  // 13
    virtual HRESULT STDMETHODCALLTYPE put_CursorPosition(LONG newVal) = 0;  // 13
    virtual HRESULT STDMETHODCALLTYPE get_FormDataSource(BSTR * pVal) = 0;  // 14
    virtual HRESULT STDMETHODCALLTYPE put_FormDataSource(BSTR newVal) = 0;  // 14
    virtual HRESULT STDMETHODCALLTYPE get_FormMasterName(BSTR * pVal) = 0;  // 15
    virtual HRESULT STDMETHODCALLTYPE put_FormMasterName(BSTR newVal) = 0;  // 15
    virtual HRESULT STDMETHODCALLTYPE get_MasterType(SHORT * pVal) = 0;     // 16
    virtual HRESULT STDMETHODCALLTYPE put_MasterType(SHORT newVal) = 0;     // 16
    // Does nothing (the record is not read).
    virtual HRESULT STDMETHODCALLTYPE SetFilter(SHORT nCount, void* pFilter) = 0;  // 17
    // The six switches from or into a view's settings object (ITablonImpl).
    virtual HRESULT STDMETHODCALLTYPE SetFormImpl(IUnknown * pUnk) = 0;            // 18
    virtual HRESULT STDMETHODCALLTYPE GetFormImpl(IUnknown * pUnk) = 0;            // 19
    virtual HRESULT STDMETHODCALLTYPE LoadDefaultFromKey(LONG_PTR hKey) = 0;       // 20
    virtual HRESULT STDMETHODCALLTYPE SaveDefaultFromKey(LONG_PTR hKey) = 0;       // 21
    virtual HRESULT STDMETHODCALLTYPE LoadDefaultFromXml(IUnknown * pXmlUnk) = 0;  // 22
    virtual HRESULT STDMETHODCALLTYPE SaveDefaultFromXml(IUnknown * pXmlUnk) = 0;  // 23
    // A new object with this one's form font (the stream form carries nothing else).
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppCloneUnk) = 0;  // 24
};

// The event source of TablonSystem; it declares no members.
PLATFORM_INTERFACE(_ITablonSystemEvents, IDispatch, "00D64C17-A914-11D3-A82D-00104B115836"){};
