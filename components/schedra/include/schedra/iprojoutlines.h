/*
 * Sets out the COM contract for a project's list of outlines. An outline is added with its two end
 * nodes and its name, and is then reached by a SHORT index through the Item properties. Bar sizes,
 * colours, date format and text style take no index, so they are settings of the whole list and
 * not of a single outline. There is no enumerator among the members: a caller walks the list by
 * Count and index.
 */
#pragma once
// IProjOutlines: the outlines of a project, named spans of the network from a start node to an
// end node, with the bar attributes, date format and text style they are drawn with. The
// trailing comments give the dispatch identifiers.
#include <platform/com/dispatch.h>
#include <platform/com/types.h>

// The order of the methods fixes their vtable slots, so a change of order breaks callers already
// compiled against this identifier.
PLATFORM_INTERFACE(IProjOutlines, IDispatch, "4557FE30-ED97-47B9-8A4D-3A9FBEDB23BA")
{
    virtual HRESULT STDMETHODCALLTYPE NotifyChanged() = 0;                                  // 1
    virtual HRESULT STDMETHODCALLTYPE Init(SHORT nMode) = 0;                                // 2
    virtual HRESULT STDMETHODCALLTYPE get_Document(IUnknown * *pVal) = 0;                   // 3
    virtual HRESULT STDMETHODCALLTYPE put_Document(IUnknown * newVal) = 0;                  // 3
    virtual HRESULT STDMETHODCALLTYPE RemoveAll(LONG bRemove) = 0;                          // 4
    // Start and end have the same type, so swapping them compiles without a warning; the order of
    // the arguments alone gives the span its direction.
    virtual HRESULT STDMETHODCALLTYPE Add(IUnknown * pStart, IUnknown * pEnd, BSTR bstrName) = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE DeleteByName(BSTR bstrName) = 0;                      // 6
    // Look an index up again after a deletion, since the outlines behind the deleted one may have
    // moved; DeleteByName does not depend on positions.
    virtual HRESULT STDMETHODCALLTYPE DeleteByIndex(SHORT n) = 0;                           // 7
    virtual HRESULT STDMETHODCALLTYPE get_BarHeight1(SHORT * pVal) = 0;                     // 8
    virtual HRESULT STDMETHODCALLTYPE put_BarHeight1(SHORT newVal) = 0;                     // 8
    virtual HRESULT STDMETHODCALLTYPE get_BarHeight2(SHORT * pVal) = 0;                     // 9
    virtual HRESULT STDMETHODCALLTYPE put_BarHeight2(SHORT newVal) = 0;                     // 9
    virtual HRESULT STDMETHODCALLTYPE get_BarLeft(SHORT * pVal) = 0;                        // 10
    virtual HRESULT STDMETHODCALLTYPE put_BarLeft(SHORT newVal) = 0;                        // 10
    virtual HRESULT STDMETHODCALLTYPE get_BarRight(SHORT * pVal) = 0;                       // 11
    virtual HRESULT STDMETHODCALLTYPE put_BarRight(SHORT newVal) = 0;                       // 11
    virtual HRESULT STDMETHODCALLTYPE get_DrawAttribute(SHORT n, IUnknown * *pVal) = 0;     // 12
    virtual HRESULT STDMETHODCALLTYPE put_DrawAttribute(SHORT n, IUnknown * newVal) = 0;    // 12
    // An OLE_COLOR holds either a plain colour, red in the lowest byte (0x000000FF is pure red),
    // or a system colour marked by the top bit. OleTranslateColor turns both into a COLORREF that
    // GDI can use.
    virtual HRESULT STDMETHODCALLTYPE get_LineColor(OLE_COLOR * pVal) = 0;                  // 13
    virtual HRESULT STDMETHODCALLTYPE put_LineColor(OLE_COLOR newVal) = 0;                  // 13
    virtual HRESULT STDMETHODCALLTYPE get_BarFore(OLE_COLOR * pVal) = 0;                    // 14
    virtual HRESULT STDMETHODCALLTYPE put_BarFore(OLE_COLOR newVal) = 0;                    // 14
    virtual HRESULT STDMETHODCALLTYPE get_BarBack(OLE_COLOR * pVal) = 0;                    // 15
    virtual HRESULT STDMETHODCALLTYPE put_BarBack(OLE_COLOR newVal) = 0;                    // 15
    virtual HRESULT STDMETHODCALLTYPE get_BarShadow(OLE_COLOR * pVal) = 0;                  // 16
    virtual HRESULT STDMETHODCALLTYPE put_BarShadow(OLE_COLOR newVal) = 0;                  // 16
    // A number here, whereas IProjNode's DateFormat is a string, so the two cannot be passed to
    // one another.
    virtual HRESULT STDMETHODCALLTYPE get_DateFormat(SHORT * pVal) = 0;                     // 17
    virtual HRESULT STDMETHODCALLTYPE put_DateFormat(SHORT newVal) = 0;                     // 17
    virtual HRESULT STDMETHODCALLTYPE get_TextStyle(SHORT * pVal) = 0;                      // 18
    virtual HRESULT STDMETHODCALLTYPE put_TextStyle(SHORT newVal) = 0;                      // 18
    // The SHORT limits the count that can be reported to 32767.
    virtual HRESULT STDMETHODCALLTYPE get_Count(SHORT * pVal) = 0;                          // 19
    virtual HRESULT STDMETHODCALLTYPE get_ItemName(SHORT n, BSTR * pVal) = 0;               // 20
    virtual HRESULT STDMETHODCALLTYPE put_ItemName(SHORT n, BSTR newVal) = 0;               // 20
    // Handed out as IUnknown: the caller queries for IProjNode to work with the node, and releases
    // the pointer afterwards.
    virtual HRESULT STDMETHODCALLTYPE get_ItemStart(SHORT n, IUnknown * *pVal) = 0;         // 21
    virtual HRESULT STDMETHODCALLTYPE put_ItemStart(SHORT n, IUnknown * newVal) = 0;        // 21
    virtual HRESULT STDMETHODCALLTYPE get_ItemEnd(SHORT n, IUnknown * *pVal) = 0;           // 22
    virtual HRESULT STDMETHODCALLTYPE put_ItemEnd(SHORT n, IUnknown * newVal) = 0;          // 22
};

// The event interface the type library names for the outline list; it has no members.
PLATFORM_INTERFACE(_IProjOutlinesEvents, IDispatch, "B4E9AA02-5B62-4048-840A-27507B5850C2"){};
