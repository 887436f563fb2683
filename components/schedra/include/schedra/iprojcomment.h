/*
 * Sets out how callers reach one comment box: its look, text, span, heading and frame rectangle.
 * It holds no data and no code, only pure virtual methods, so a class built on it has to supply
 * them all before it can be created. The same methods serve direct callers, who go by declaration
 * order, and late-bound callers, who go through IDispatch by number. The box's place can be read
 * or set as columns or as dates, through separate properties, while InitFromID takes layer,
 * columns and heading in one call.
 */
#pragma once
// IProjComment: a framed text box on a layer's network sheet. It stands on its own row and spans
// the time-scale columns StartID up to (not including) EndID, with the dates of those columns.
// The trailing comments give the dispatch identifiers (a property's get and put share one).
#include <platform/com/dispatch.h>
#include <platform/storage/font.h>

// QueryInterface hands out this method table under the GUID given here, and the caller trusts its
// layout without further checks. A changed signature or order under the same GUID would make
// callers built earlier run the wrong method.
PLATFORM_INTERFACE(IProjComment, IDispatch, "5131892D-562E-11D4-A947-00104B115836")
{
    // IUnknown and IDispatch fill table slots 0 to 6, so this getter sits in slot 7 and its put in
    // slot 8, though both answer to dispatch identifier 1. A method inserted between them would
    // shift each later slot.
    virtual HRESULT STDMETHODCALLTYPE get_IsFrame(LONG * pVal) = 0;              // 1
    virtual HRESULT STDMETHODCALLTYPE put_IsFrame(LONG newVal) = 0;              // 1
    // An OLE_COLOR keeps red in its lowest byte: 0x000000FF is red and 0x00FF0000 is blue. With
    // the top bit set it names a system colour instead and must be translated before its bytes are
    // used.
    virtual HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR * pVal) = 0;       // 2
    virtual HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR newVal) = 0;       // 2
    // The line object travels as a bare IUnknown, so a caller has to query it for a useful
    // interface and release the reference the getter gave.
    virtual HRESULT STDMETHODCALLTYPE get_FrameLine(IUnknown * *pVal) = 0;       // 3
    virtual HRESULT STDMETHODCALLTYPE put_FrameLine(IUnknown * newVal) = 0;      // 3
    virtual HRESULT STDMETHODCALLTYPE get_TextColor(OLE_COLOR * pVal) = 0;       // 4
    virtual HRESULT STDMETHODCALLTYPE put_TextColor(OLE_COLOR newVal) = 0;       // 4
    virtual HRESULT STDMETHODCALLTYPE get_IsVert(LONG * pVal) = 0;               // 5
    virtual HRESULT STDMETHODCALLTYPE put_IsVert(LONG newVal) = 0;               // 5
    virtual HRESULT STDMETHODCALLTYPE get_IsTransparent(LONG * pVal) = 0;        // 6
    virtual HRESULT STDMETHODCALLTYPE put_IsTransparent(LONG newVal) = 0;        // 6
    virtual HRESULT STDMETHODCALLTYPE get_LeftLimit(SHORT * pVal) = 0;           // 7
    virtual HRESULT STDMETHODCALLTYPE put_LeftLimit(SHORT newVal) = 0;           // 7
    virtual HRESULT STDMETHODCALLTYPE get_RightLimit(SHORT * pVal) = 0;          // 8
    virtual HRESULT STDMETHODCALLTYPE put_RightLimit(SHORT newVal) = 0;          // 8
    virtual HRESULT STDMETHODCALLTYPE get_Layer(IUnknown * *pVal) = 0;           // 9
    virtual HRESULT STDMETHODCALLTYPE put_Layer(IUnknown * newVal) = 0;          // 9
    // By the COM string rules the caller frees the text a getter returns, and still owns the text
    // it passes to a put. An implementation that keeps the text needs its own copy.
    virtual HRESULT STDMETHODCALLTYPE get_Text(BSTR * pVal) = 0;                 // 10
    virtual HRESULT STDMETHODCALLTYPE put_Text(BSTR newVal) = 0;                 // 10
    // A DATE is a double whose whole part counts days and whose fraction is the time of day, so
    // 2.25 and 2.75 are 06:00 and 18:00 of the same day. Comparing days needs the fraction removed
    // first.
    virtual HRESULT STDMETHODCALLTYPE get_StartDate(DATE * pVal) = 0;            // 11
    virtual HRESULT STDMETHODCALLTYPE put_StartDate(DATE newVal) = 0;            // 11
    // The end column lies outside the span: StartID 12 with EndID 15 covers columns 12, 13 and 14,
    // a width of 15 - 12 = 3. A second box may start at 15 without sharing a column.
    virtual HRESULT STDMETHODCALLTYPE get_StartID(LONG * pVal) = 0;              // 12
    virtual HRESULT STDMETHODCALLTYPE put_StartID(LONG newVal) = 0;              // 12
    virtual HRESULT STDMETHODCALLTYPE get_EndDate(DATE * pVal) = 0;              // 13
    virtual HRESULT STDMETHODCALLTYPE put_EndDate(DATE newVal) = 0;              // 13
    virtual HRESULT STDMETHODCALLTYPE get_EndID(LONG * pVal) = 0;                // 14
    virtual HRESULT STDMETHODCALLTYPE put_EndID(LONG newVal) = 0;                // 14
    virtual HRESULT STDMETHODCALLTYPE get_TextFont(IFontDisp * *pVal) = 0;       // 15
    virtual HRESULT STDMETHODCALLTYPE put_TextFont(IFontDisp * newVal) = 0;      // 15
    // A window handle is as wide as a pointer, which LONG_PTR follows; a LONG would cut it on a
    // 64-bit build.
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(LONG_PTR hWndParent) = 0;     // 16
    virtual HRESULT STDMETHODCALLTYPE get_Align(SHORT * pVal) = 0;               // 17
    virtual HRESULT STDMETHODCALLTYPE put_Align(SHORT newVal) = 0;               // 17
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppUnk) = 0;              // 18
    virtual HRESULT STDMETHODCALLTYPE get_Heading(BSTR * pVal) = 0;              // 19
    virtual HRESULT STDMETHODCALLTYPE put_Heading(BSTR newVal) = 0;              // 19
    virtual HRESULT STDMETHODCALLTYPE get_HeadingObject(IUnknown * *pVal) = 0;   // 20
    virtual HRESULT STDMETHODCALLTYPE put_HeadingObject(IUnknown * newVal) = 0;  // 20
    virtual HRESULT STDMETHODCALLTYPE get_HeadingPosition(SHORT * pVal) = 0;     // 21
    virtual HRESULT STDMETHODCALLTYPE put_HeadingPosition(SHORT newVal) = 0;     // 21
    // The flag comes first and the four results follow as left, top, right, bottom. All four are
    // LONG pointers, so the compiler won't notice two that are swapped.
    virtual HRESULT STDMETHODCALLTYPE GetFrameRect(LONG bPrint, LONG * pLeft, LONG * pTop, LONG * pRight,
                                                   LONG * pBottom) = 0;  // 22
    virtual HRESULT STDMETHODCALLTYPE RecalcDays() = 0;                  // 23
    virtual HRESULT STDMETHODCALLTYPE InitFromID(IUnknown * pLayer, LONG nStartID, LONG nEndID,
                                                 SHORT nHeading) = 0;             // 24
    // With no out parameter, the answer can come back only in the HRESULT. S_FALSE counts as
    // success, so SUCCEEDED cannot tell it from S_OK; compare the value itself.
    virtual HRESULT STDMETHODCALLTYPE IsCommentOverlap(IUnknown * pOther) = 0;    // 25
    virtual HRESULT STDMETHODCALLTYPE get_FrameColor(OLE_COLOR * pVal) = 0;       // 26
    virtual HRESULT STDMETHODCALLTYPE put_FrameColor(OLE_COLOR newVal) = 0;       // 26
    virtual HRESULT STDMETHODCALLTYPE OnUpdatePositionFromTime() = 0;             // 27
    virtual HRESULT STDMETHODCALLTYPE get_URL(BSTR * pVal) = 0;                   // 28
    virtual HRESULT STDMETHODCALLTYPE put_URL(BSTR newVal) = 0;                   // 28
    virtual HRESULT STDMETHODCALLTYPE get_BrowserUnknown(IUnknown * *pVal) = 0;   // 29
    virtual HRESULT STDMETHODCALLTYPE put_BrowserUnknown(IUnknown * newVal) = 0;  // 29
    virtual HRESULT STDMETHODCALLTYPE SetFormatID(SHORT nRevision) = 0;           // 30
    virtual HRESULT STDMETHODCALLTYPE Invalidate(LONG_PTR hWnd) = 0;              // 31
};

// The event interface the type library names for the comment; it has no members.
PLATFORM_INTERFACE(_IProjCommentEvents, IDispatch, "5131892F-562E-11D4-A947-00104B115836"){};
