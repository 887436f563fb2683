#pragma once
// The faces of the resource library: the resource document (IRDOM), its list control
// (IRDOMCtl), and the wrappers that show one resource element (IRDOMItem) or one progress entry
// (IProgressItem) as an item. Every member answers an HRESULT.
//
// A resource document is XML: a comment, then the element pm:dataRoot holding pm:Resource
// elements (attributes resID, name, price, volume, unit, baseUnit, term, dailyFlag, others)
// and pm:Progress elements (progID, pos, ratio). Both the document and the control hand out
// their XML document when asked for IXMLDOMDocument.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>

#include <glossar/ids.h>

// clang-format off
PLATFORM_INTERFACE(IRDOM, IDispatch, "199DF34B-76F8-11D3-A7CC-00104B115836")
{
    // Page hooks of a scripting host; there is no such host on this system.
    virtual HRESULT STDMETHODCALLTYPE OnStartPage(IUnknown * pUnk) = 0;           // 1
    virtual HRESULT STDMETHODCALLTYPE OnEndPage() = 0;                             // 2
    virtual HRESULT STDMETHODCALLTYPE get_XMLDOMUnknown(IUnknown * *pVal) = 0;     // 3
    virtual HRESULT STDMETHODCALLTYPE put_XMLDOMUnknown(IUnknown * newVal) = 0;    // 3
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd) = 0;                 // 4
    virtual HRESULT STDMETHODCALLTYPE AddProgressItem(LONG nID, SHORT nRatio) = 0; // 5
};

PLATFORM_INTERFACE(IRDOMCtl, IDispatch, "199DF34F-76F8-11D3-A7CC-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_XMLDOMUnknown(IUnknown * *pVal) = 0;           // 1
    virtual HRESULT STDMETHODCALLTYPE put_XMLDOMUnknown(IUnknown * newVal) = 0;          // 1
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd) = 0;                       // 2
    // Rebuilds the item list from the document and tells the container.
    virtual HRESULT STDMETHODCALLTYPE UpdateRapper() = 0;                                // 3
    // Sets the ratio of the entry at a position (0..32000), making it when there is none.
    virtual HRESULT STDMETHODCALLTYPE AddProgressItem(LONG nPos, SHORT nRatio) = 0;      // 4
    // The ratio of the entry at a position; -1 when there is none.
    virtual HRESULT STDMETHODCALLTYPE GetProgressRatio(LONG nPos, SHORT * pRatio) = 0;   // 5
    // Sets buffer[pos] to 1 for every entry whose position indexes the count bytes.
    virtual HRESULT STDMETHODCALLTYPE SetProgressSegment(BYTE * pBuffer, LONG nCount) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE get_xml(BSTR * pVal) = 0;                          // 7
    virtual HRESULT STDMETHODCALLTYPE put_xml(BSTR newVal) = 0;                          // 7
};

PLATFORM_INTERFACE(IRDOMItem, IDispatch, "199DF352-76F8-11D3-A7CC-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_r_id(SHORT * pVal) = 0;            // 1
    virtual HRESULT STDMETHODCALLTYPE put_r_id(SHORT newVal) = 0;            // 1
    virtual HRESULT STDMETHODCALLTYPE get_r_name(BSTR * pVal) = 0;           // 2
    virtual HRESULT STDMETHODCALLTYPE put_r_name(BSTR newVal) = 0;           // 2
    virtual HRESULT STDMETHODCALLTYPE get_r_price(double* pVal) = 0;         // 3
    virtual HRESULT STDMETHODCALLTYPE put_r_price(double newVal) = 0;        // 3
    virtual HRESULT STDMETHODCALLTYPE get_r_volume(double* pVal) = 0;        // 4
    virtual HRESULT STDMETHODCALLTYPE put_r_volume(double newVal) = 0;       // 4
    virtual HRESULT STDMETHODCALLTYPE get_r_unit(BSTR * pVal) = 0;           // 5
    virtual HRESULT STDMETHODCALLTYPE put_r_unit(BSTR newVal) = 0;           // 5
    virtual HRESULT STDMETHODCALLTYPE get_r_baseunit(BSTR * pVal) = 0;       // 6
    virtual HRESULT STDMETHODCALLTYPE put_r_baseunit(BSTR newVal) = 0;       // 6
    virtual HRESULT STDMETHODCALLTYPE get_r_money(double* pVal) = 0;         // 7
    virtual HRESULT STDMETHODCALLTYPE put_r_money(double newVal) = 0;        // 7
    virtual HRESULT STDMETHODCALLTYPE get_r_term(SHORT * pVal) = 0;          // 8
    virtual HRESULT STDMETHODCALLTYPE put_r_term(SHORT newVal) = 0;          // 8
    virtual HRESULT STDMETHODCALLTYPE get_r_flag(LONG * pVal) = 0;           // 9
    virtual HRESULT STDMETHODCALLTYPE put_r_flag(LONG newVal) = 0;           // 9
    virtual HRESULT STDMETHODCALLTYPE get_r_comment(BSTR * pVal) = 0;        // 10
    virtual HRESULT STDMETHODCALLTYPE put_r_comment(BSTR newVal) = 0;        // 10
    virtual HRESULT STDMETHODCALLTYPE get_DOMNode(IUnknown * *pVal) = 0;     // 11
    virtual HRESULT STDMETHODCALLTYPE put_DOMNode(IUnknown * newVal) = 0;    // 11
    virtual HRESULT STDMETHODCALLTYPE get_Root(IUnknown * *pVal) = 0;        // 12
    virtual HRESULT STDMETHODCALLTYPE put_Root(IUnknown * newVal) = 0;       // 12
};

PLATFORM_INTERFACE(IProgressItem, IDispatch, "199DF355-76F8-11D3-A7CC-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_DOMNode(IUnknown * *pVal) = 0;     // 1
    virtual HRESULT STDMETHODCALLTYPE put_DOMNode(IUnknown * newVal) = 0;    // 1
    virtual HRESULT STDMETHODCALLTYPE get_Root(IUnknown * *pVal) = 0;        // 2
    virtual HRESULT STDMETHODCALLTYPE put_Root(IUnknown * newVal) = 0;       // 2
    virtual HRESULT STDMETHODCALLTYPE get_p_id(SHORT * pVal) = 0;            // 3
    virtual HRESULT STDMETHODCALLTYPE put_p_id(SHORT newVal) = 0;            // 3
    virtual HRESULT STDMETHODCALLTYPE get_x_id(LONG * pVal) = 0;             // 4
    virtual HRESULT STDMETHODCALLTYPE put_x_id(LONG newVal) = 0;             // 4
};
// clang-format on
