/*
 * Declares the COM contract between a container and the graph controls: two dispatch interfaces
 * and the numbers some of their properties take. The graph gets its document through Init or
 * Attach, and its look is then read and set through get_ and put_ members. Such a pair shares one
 * dispatch identifier, and the kind of call tells reading from writing. Compiled callers depend on
 * the order of the members and late-bound callers on the identifiers, so neither may change for a
 * published interface. Every result comes back through a pointer, since the return value is taken
 * by the HRESULT.
 */
#pragma once
// The faces of the graph library: the resource graph control (IQGraph) and its companion
// (IQMappedGraph). Every member answers an HRESULT; dispatch identifiers as trailing comments.
//
// The graph shows, for one resource name of an attached project, the quantity or the amount
// used per time slot as a cumulative line, a histogram or a table.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>
#include <platform/storage/font.h>

#include <graphel/ids.h>

// clang-format off
PLATFORM_INTERFACE(IQGraph, IDispatch, "1FDCAB96-1170-11D3-A50E-00104B115836")
{
    // Asks the container for the project document and attaches to it.
    virtual HRESULT STDMETHODCALLTYPE Init() = 0;                                              // 1
    // By COM's rules the caller frees a string it receives here, while a string passed to the put_
    // member stays the caller's; an implementation that keeps it must copy it.
    virtual HRESULT STDMETHODCALLTYPE get_ResName(BSTR * pVal) = 0;                            // 2
    virtual HRESULT STDMETHODCALLTYPE put_ResName(BSTR newVal) = 0;                            // 2
    // Both sizes are signed 16-bit numbers, so 32767 is the largest extent that can be passed in
    // either direction.
    virtual HRESULT STDMETHODCALLTYPE SetExtent(SHORT nWidth, SHORT nHeight) = 0;              // 3
    // This flag and the others below travel as LONG, not as VARIANT_BOOL. The declaration does not
    // fix which nonzero number means true, so a test against zero is the one that holds for 1 and
    // for -1 alike.
    virtual HRESULT STDMETHODCALLTYPE get_IsReferenceProj(LONG * pVal) = 0;                    // 4
    virtual HRESULT STDMETHODCALLTYPE put_IsReferenceProj(LONG newVal) = 0;                    // 4
    virtual HRESULT STDMETHODCALLTYPE get_CurveGage(SHORT * pVal) = 0;                         // 5
    virtual HRESULT STDMETHODCALLTYPE put_CurveGage(SHORT newVal) = 0;                         // 5
    virtual HRESULT STDMETHODCALLTYPE get_CurveGageAlign(SHORT * pVal) = 0;                    // 6
    virtual HRESULT STDMETHODCALLTYPE put_CurveGageAlign(SHORT newVal) = 0;                    // 6
    virtual HRESULT STDMETHODCALLTYPE get_CurveID(SHORT * pVal) = 0;                           // 7
    virtual HRESULT STDMETHODCALLTYPE put_CurveID(SHORT newVal) = 0;                           // 7
    // An OLE_COLOR can hold a system colour index instead of a plain RGB value. It has to be
    // translated before GDI can use it, as translate in graph_draw.cpp does.
    virtual HRESULT STDMETHODCALLTYPE get_Color(OLE_COLOR * pVal) = 0;                         // 8
    virtual HRESULT STDMETHODCALLTYPE put_Color(OLE_COLOR newVal) = 0;                         // 8
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd) = 0;                             // 9
    // Despite its name this is a colour, as the type shows; the number that belongs to the lower
    // limit is LowerLimitValue, identifier 12. The upper limit is split in the same way between 11
    // and 13.
    virtual HRESULT STDMETHODCALLTYPE get_LowerLimit(OLE_COLOR * pVal) = 0;                    // 10
    virtual HRESULT STDMETHODCALLTYPE put_LowerLimit(OLE_COLOR newVal) = 0;                    // 10
    virtual HRESULT STDMETHODCALLTYPE get_UpperLimit(OLE_COLOR * pVal) = 0;                    // 11
    virtual HRESULT STDMETHODCALLTYPE put_UpperLimit(OLE_COLOR newVal) = 0;                    // 11
    // Limits are whole numbers even where the values they are compared with have fractions.
    virtual HRESULT STDMETHODCALLTYPE get_LowerLimitValue(LONG * pVal) = 0;                    // 12
    virtual HRESULT STDMETHODCALLTYPE put_LowerLimitValue(LONG newVal) = 0;                    // 12
    virtual HRESULT STDMETHODCALLTYPE get_UpperLimitValue(LONG * pVal) = 0;                    // 13
    virtual HRESULT STDMETHODCALLTYPE put_UpperLimitValue(LONG newVal) = 0;                    // 13
    // Read-only: there is no put_ member. The count is a SHORT, like the index of get_ResNames, so
    // at most 32767 names can be reached.
    virtual HRESULT STDMETHODCALLTYPE get_ResCount(SHORT * pVal) = 0;                          // 14
    // A property with an argument: a late-bound caller passes the index along with the property
    // get. The string returned is the caller's to free.
    virtual HRESULT STDMETHODCALLTYPE get_ResNames(SHORT nIndex, BSTR * pVal) = 0;             // 15
    virtual HRESULT STDMETHODCALLTYPE get_IsPrinting(LONG * pVal) = 0;                         // 16
    virtual HRESULT STDMETHODCALLTYPE put_IsPrinting(LONG newVal) = 0;                         // 16
    // Hands out a counted reference that the caller releases. In the put_ direction the pointer is
    // only lent for the call, so an implementation that keeps the font must add its own reference.
    virtual HRESULT STDMETHODCALLTYPE get_TitleFont(IFontDisp * *pVal) = 0;                    // 17
    virtual HRESULT STDMETHODCALLTYPE put_TitleFont(IFontDisp * newVal) = 0;                   // 17
    virtual HRESULT STDMETHODCALLTYPE get_GageFont(IFontDisp * *pVal) = 0;                     // 18
    virtual HRESULT STDMETHODCALLTYPE put_GageFont(IFontDisp * newVal) = 0;                    // 18
    virtual HRESULT STDMETHODCALLTYPE get_LineColor(OLE_COLOR * pVal) = 0;                     // 19
    virtual HRESULT STDMETHODCALLTYPE put_LineColor(OLE_COLOR newVal) = 0;                     // 19
    virtual HRESULT STDMETHODCALLTYPE get_IsMapped(LONG * pVal) = 0;                           // 20
    virtual HRESULT STDMETHODCALLTYPE put_IsMapped(LONG newVal) = 0;                           // 20
    virtual HRESULT STDMETHODCALLTYPE get_Background(LONG * pVal) = 0;                         // 21
    virtual HRESULT STDMETHODCALLTYPE put_Background(LONG newVal) = 0;                         // 21
    virtual HRESULT STDMETHODCALLTYPE get_DateLine(SHORT * pVal) = 0;                          // 22
    virtual HRESULT STDMETHODCALLTYPE put_DateLine(SHORT newVal) = 0;                          // 22
    virtual HRESULT STDMETHODCALLTYPE get_SumUnit(SHORT * pVal) = 0;                           // 23
    virtual HRESULT STDMETHODCALLTYPE put_SumUnit(SHORT newVal) = 0;                           // 23
    virtual HRESULT STDMETHODCALLTYPE get_FrameColor(OLE_COLOR * pVal) = 0;                    // 24
    virtual HRESULT STDMETHODCALLTYPE put_FrameColor(OLE_COLOR newVal) = 0;                    // 24
    virtual HRESULT STDMETHODCALLTYPE get_IsLinkVelta(LONG * pVal) = 0;                        // 25
    virtual HRESULT STDMETHODCALLTYPE put_IsLinkVelta(LONG newVal) = 0;                        // 25
    virtual HRESULT STDMETHODCALLTYPE get_IsLinkDateLine(LONG * pVal) = 0;                     // 26
    virtual HRESULT STDMETHODCALLTYPE put_IsLinkDateLine(LONG newVal) = 0;                     // 26
    // Takes the document straight from the caller, where Init asks the container for it. The
    // parameter is a bare IUnknown, so an implementation has to query it for the interface it
    // needs, and an unsuitable object is found out only at run time.
    virtual HRESULT STDMETHODCALLTYPE Attach(IUnknown * pDocUnk) = 0;                          // 27
    virtual HRESULT STDMETHODCALLTYPE Detach() = 0;                                            // 28
    virtual HRESULT STDMETHODCALLTYPE get_DocVersion(SHORT * pVal) = 0;                        // 29
    virtual HRESULT STDMETHODCALLTYPE put_DocVersion(SHORT newVal) = 0;                        // 29
    // Unlike DocVersion just above, this one can only be read.
    virtual HRESULT STDMETHODCALLTYPE get_DOMVersion(SHORT * pVal) = 0;                        // 30
    virtual HRESULT STDMETHODCALLTYPE get_IsCalOffset(LONG * pVal) = 0;                        // 31
    virtual HRESULT STDMETHODCALLTYPE put_IsCalOffset(LONG newVal) = 0;                        // 31
    virtual HRESULT STDMETHODCALLTYPE get_IsLayerSep(LONG * pVal) = 0;                         // 32
    virtual HRESULT STDMETHODCALLTYPE put_IsLayerSep(LONG newVal) = 0;                         // 32
    virtual HRESULT STDMETHODCALLTYPE get_IsSumLate(LONG * pVal) = 0;                          // 33
    virtual HRESULT STDMETHODCALLTYPE put_IsSumLate(LONG newVal) = 0;                          // 33
    virtual HRESULT STDMETHODCALLTYPE UpdateResourceList() = 0;                                // 34
    virtual HRESULT STDMETHODCALLTYPE get_IsShowValue(LONG * pVal) = 0;                        // 35
    virtual HRESULT STDMETHODCALLTYPE put_IsShowValue(LONG newVal) = 0;                        // 35
    virtual HRESULT STDMETHODCALLTYPE get_IsShowDateLine(LONG * pVal) = 0;                     // 36
    virtual HRESULT STDMETHODCALLTYPE put_IsShowDateLine(LONG newVal) = 0;                     // 36
    // The switch is separate from the colour in 11 and the number in 13, so hiding the upper limit
    // does not require giving up either of them. The lower limit has the same three parts: 10, 12
    // and 38.
    virtual HRESULT STDMETHODCALLTYPE get_IsShowUpperLimit(LONG * pVal) = 0;                   // 37
    virtual HRESULT STDMETHODCALLTYPE put_IsShowUpperLimit(LONG newVal) = 0;                   // 37
    virtual HRESULT STDMETHODCALLTYPE get_IsShowLowerLimit(LONG * pVal) = 0;                   // 38
    virtual HRESULT STDMETHODCALLTYPE put_IsShowLowerLimit(LONG newVal) = 0;                   // 38
    // Takes one of the display styles defined at the end, 0 to 2. The type is a plain SHORT, so
    // the compiler does not stop other numbers.
    virtual HRESULT STDMETHODCALLTYPE get_DisplayStyle(SHORT * pVal) = 0;                      // 39
    virtual HRESULT STDMETHODCALLTYPE put_DisplayStyle(SHORT newVal) = 0;                      // 39
    // Takes kGraphQuantity or kGraphAmount. It is independent of the display style: either content
    // can be combined with each of the three styles.
    virtual HRESULT STDMETHODCALLTYPE get_ContentType(SHORT * pVal) = 0;                       // 40
    virtual HRESULT STDMETHODCALLTYPE put_ContentType(SHORT newVal) = 0;                       // 40
    virtual HRESULT STDMETHODCALLTYPE get_IsShowCurveGage(LONG * pVal) = 0;                    // 41
    virtual HRESULT STDMETHODCALLTYPE put_IsShowCurveGage(LONG newVal) = 0;                    // 41
    virtual HRESULT STDMETHODCALLTYPE get_IsShowDataGage(LONG * pVal) = 0;                     // 42
    virtual HRESULT STDMETHODCALLTYPE put_IsShowDataGage(LONG newVal) = 0;                     // 42
    virtual HRESULT STDMETHODCALLTYPE get_DataGage(SHORT * pVal) = 0;                          // 43
    virtual HRESULT STDMETHODCALLTYPE put_DataGage(SHORT newVal) = 0;                          // 43
    virtual HRESULT STDMETHODCALLTYPE get_DataGageAlign(SHORT * pVal) = 0;                     // 44
    virtual HRESULT STDMETHODCALLTYPE put_DataGageAlign(SHORT newVal) = 0;                     // 44
    virtual HRESULT STDMETHODCALLTYPE get_VeltaDateLine(SHORT * pVal) = 0;                     // 45
    virtual HRESULT STDMETHODCALLTYPE put_VeltaDateLine(SHORT newVal) = 0;                     // 45
    // The caller receives a counted reference and releases it. There is no put_ member; another
    // document is set through Attach.
    virtual HRESULT STDMETHODCALLTYPE get_Document(IUnknown * *pVal) = 0;                      // 46
    virtual HRESULT STDMETHODCALLTYPE get_MaxLayer(SHORT * pVal) = 0;                          // 47
    // A method rather than a property because it gives two results in one call. The name is a
    // string the caller frees.
    virtual HRESULT STDMETHODCALLTYPE GetLayerInfo(SHORT nIndex, BSTR * pbstrName, LONG * pbShow) = 0;  // 48
    virtual HRESULT STDMETHODCALLTYPE get_IsShowLayer(SHORT nIndex, LONG * pVal) = 0;          // 49
    // In an indexed put the new value comes last, after the index; late-bound callers mark it as
    // the property's value.
    virtual HRESULT STDMETHODCALLTYPE put_IsShowLayer(SHORT nIndex, LONG newVal) = 0;          // 49
    virtual HRESULT STDMETHODCALLTYPE get_IsProgress(LONG * pVal) = 0;                         // 50
    virtual HRESULT STDMETHODCALLTYPE put_IsProgress(LONG newVal) = 0;                         // 50
    virtual HRESULT STDMETHODCALLTYPE get_CanVisualizeProgress(LONG * pVal) = 0;               // 51
    virtual HRESULT STDMETHODCALLTYPE get_BaseOffset(SHORT * pVal) = 0;                        // 52
    virtual HRESULT STDMETHODCALLTYPE put_BaseOffset(SHORT newVal) = 0;                        // 52
    virtual HRESULT STDMETHODCALLTYPE get_Semapho(LONG * pVal) = 0;                            // 53
    // The last slot of the vtable. A member added above it would shift the slots of those after it
    // and break callers compiled against the old order, even if the identifiers stayed the same.
    virtual HRESULT STDMETHODCALLTYPE put_Semapho(LONG newVal) = 0;                            // 53
};

// An interface of its own, not derived from IQGraph. Dispatch identifiers count per interface, so
// Init having 1 in both causes no clash.
PLATFORM_INTERFACE(IQMappedGraph, IDispatch, "1FDCAB9A-1170-11D3-A50E-00104B115836")
{
    // S_OK when the control has its window; it creates nothing.
    virtual HRESULT STDMETHODCALLTYPE Init() = 0;                                              // 1
};
// clang-format on

// The graph's display styles, content types and curve identifiers.
inline constexpr SHORT kGraphCumulative = 0;
// The styles and the content types both count from 0, so this value equals kGraphAmount. As all of
// them are SHORT, a mix-up compiles without complaint.
inline constexpr SHORT kGraphHistogram = 1;
inline constexpr SHORT kGraphTable = 2;
inline constexpr SHORT kGraphQuantity = 0;
inline constexpr SHORT kGraphAmount = 1;
