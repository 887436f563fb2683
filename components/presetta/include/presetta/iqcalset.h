/*
 * Declares the abstract contract for one calendar header. Rows are appended with Add or placed
 * with Insert, then read and changed through indexed get and put pairs, while the two date lines
 * live beside the rows and do not take up row indexes. A set can be filled row by row, by
 * CreateSystemDefault for a display mode, or by loading from a key or an XML document. The two
 * constants at the end let the BaseMode and BaseDate members serve rows and date lines alike.
 */
#pragma once
// IQCalSet: a calendar header definition, the ordered rows (kind, display pattern, date-line
// option, counting base) drawn above a time scale, and its two date lines. Row indexes are
// 0-based; index -1 and -2 address date line 1 and 2 in BaseMode and BaseDate.
#include <platform/com/dispatch.h>
#include <platform/com/types.h>

PLATFORM_INTERFACE(IQCalSet, IDispatch, "30637E28-AE95-11D3-A83A-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_Count(SHORT * pVal) = 0;                      // 1
    virtual HRESULT STDMETHODCALLTYPE put_Count(SHORT newVal) = 0;                      // 1
    virtual HRESULT STDMETHODCALLTYPE get_Name(SHORT nIndex, BSTR * pVal) = 0;          // 2
    virtual HRESULT STDMETHODCALLTYPE put_Name(SHORT nIndex, BSTR newVal) = 0;          // 2
    virtual HRESULT STDMETHODCALLTYPE get_Format(SHORT nIndex, BSTR * pVal) = 0;        // 3
    virtual HRESULT STDMETHODCALLTYPE put_Format(SHORT nIndex, BSTR newVal) = 0;        // 3
    virtual HRESULT STDMETHODCALLTYPE get_IsLine(SHORT nIndex, LONG * pVal) = 0;        // 4
    virtual HRESULT STDMETHODCALLTYPE put_IsLine(SHORT nIndex, LONG newVal) = 0;        // 4
    virtual HRESULT STDMETHODCALLTYPE Add(SHORT nID, BSTR bstrFormat, LONG bLine) = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE Remove(SHORT nIndex) = 0;                         // 6
    // Placing a row moves the ones behind it. With rows 0, 1 and 2, a new row put after row 1 gets
    // index 2 and the old row 2 becomes 3, so indexes a caller kept from before must be worked out
    // again.
    virtual HRESULT STDMETHODCALLTYPE Insert(SHORT nIndex, LONG bAfter, SHORT nID, BSTR bstrFormat,
                                             LONG bLine) = 0;                             // 7
    virtual HRESULT STDMETHODCALLTYPE RemoveAll() = 0;                                    // 8
    virtual HRESULT STDMETHODCALLTYPE RegLoad(BSTR bstrKey) = 0;                          // 9
    virtual HRESULT STDMETHODCALLTYPE RegSave(BSTR bstrKey) = 0;                          // 10
    virtual HRESULT STDMETHODCALLTYPE get_ID(SHORT nIndex, SHORT * pVal) = 0;             // 11
    virtual HRESULT STDMETHODCALLTYPE put_ID(SHORT nIndex, SHORT newVal) = 0;             // 11
    virtual HRESULT STDMETHODCALLTYPE CreateSystemDefault(SHORT nDisplayMode) = 0;        // 12
    virtual HRESULT STDMETHODCALLTYPE get_DateLine1(SHORT * pVal) = 0;                    // 13
    virtual HRESULT STDMETHODCALLTYPE put_DateLine1(SHORT newVal) = 0;                    // 13
    virtual HRESULT STDMETHODCALLTYPE get_DateLine2(SHORT * pVal) = 0;                    // 14
    virtual HRESULT STDMETHODCALLTYPE put_DateLine2(SHORT newVal) = 0;                    // 14
    virtual HRESULT STDMETHODCALLTYPE get_DisplayMode(LONG * pVal) = 0;                   // 15
    virtual HRESULT STDMETHODCALLTYPE put_DisplayMode(LONG newVal) = 0;                   // 15
    virtual HRESULT STDMETHODCALLTYPE MoveCalSetItem(SHORT nIndex, SHORT nNewIndex) = 0;  // 16
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppUnk) = 0;                       // 17
    // The colour has its own property because DateLine1 here is a SHORT. Passing an OLE_COLOR to
    // put_DateLine1 would keep only the low 16 bits, turning 0x00FF0000 into 0.
    virtual HRESULT STDMETHODCALLTYPE get_DateLine1_Color(OLE_COLOR * pVal) = 0;          // 18
    virtual HRESULT STDMETHODCALLTYPE put_DateLine1_Color(OLE_COLOR newVal) = 0;          // 18
    virtual HRESULT STDMETHODCALLTYPE get_DateLine2_Color(OLE_COLOR * pVal) = 0;          // 19
    virtual HRESULT STDMETHODCALLTYPE put_DateLine2_Color(OLE_COLOR newVal) = 0;          // 19
    // One document argument can serve several sets, so nSetID has to say which one is meant;
    // RegLoad needs no such number because its key is a string.
    virtual HRESULT STDMETHODCALLTYPE RegLoadXml(IUnknown * pXmlDoc, SHORT nSetID) = 0;   // 20
    virtual HRESULT STDMETHODCALLTYPE RegSaveXml(IUnknown * pXmlDoc, SHORT nSetID) = 0;   // 21
    virtual HRESULT STDMETHODCALLTYPE get_Title(BSTR * pVal) = 0;                         // 22
    virtual HRESULT STDMETHODCALLTYPE put_Title(BSTR newVal) = 0;                         // 22
    virtual HRESULT STDMETHODCALLTYPE get_Line1(IUnknown * *pVal) = 0;                    // 23
    virtual HRESULT STDMETHODCALLTYPE get_Line2(IUnknown * *pVal) = 0;                    // 24
    virtual HRESULT STDMETHODCALLTYPE get_DocVersion(SHORT * pVal) = 0;                   // 25
    virtual HRESULT STDMETHODCALLTYPE put_DocVersion(SHORT newVal) = 0;                   // 25
    // The index range is wider than for Name or Format. With three rows it runs from -2 to 2,
    // where those members take 0 to 2, so a check that rejects negative indexes would cut off the
    // date lines.
    virtual HRESULT STDMETHODCALLTYPE get_BaseMode(SHORT nIndex, SHORT * pVal) = 0;       // 26
    virtual HRESULT STDMETHODCALLTYPE put_BaseMode(SHORT nIndex, SHORT newVal) = 0;       // 26
    // DATE is a double: the whole part counts days and the fraction is the time of day, so a
    // fraction of 0.25 means six in the morning.
    virtual HRESULT STDMETHODCALLTYPE get_BaseDate(SHORT nIndex, DATE * pVal) = 0;        // 27
    virtual HRESULT STDMETHODCALLTYPE put_BaseDate(SHORT nIndex, DATE newVal) = 0;        // 27
    virtual HRESULT STDMETHODCALLTYPE UpdateCache() = 0;                                  // 28
};

// Addresses of the two date lines in BaseMode and BaseDate.
inline constexpr SHORT QCALSET_LINE1 = -1;
// Negative values cannot collide with a row index, which starts at 0.
inline constexpr SHORT QCALSET_LINE2 = -2;
