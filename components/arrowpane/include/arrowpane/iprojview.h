/*
 * Gives a host one COM table through which it hands objects to a view, reads and changes its
 * modes, runs its clipboard and selection commands, and restyles the selected items. Nothing is
 * implemented here: every member is pure virtual and returns an HRESULT, so results travel back
 * through pointers and a caller has to test the HRESULT before it uses them. Much of the styling
 * comes in families, where ChangeSelected... writes, GetSelected... reads the selection and
 * GetDefault... reads the defaults. Argument lists within a family differ in order and in flags,
 * so each call has to be checked against its own declaration.
 */
#pragma once
// IProjView: the dual interface of the network view control, in the order of its type library
// (the dispatch number of each member as a trailing comment). Properties give their getter
// before their setter.
#include <platform/com/dispatch.h>
#include <platform/com/types.h>
#include <platform/storage/font.h>

// Declaration order is binary contract. With the three IUnknown and four IDispatch entries in
// front, Attach takes zero-based slot 7. A property uses two slots but one dispatch number, so
// slots and numbers drift apart: get_IsActivatePropertyPage is number 4 in slot 10, its setter
// slot 11, and AttachShellmate number 5 in slot 12. Inserting, removing or reordering a member
// makes hosts built against this table call the wrong function.
PLATFORM_INTERFACE(IProjView, IDispatch, "7CD20BB3-3999-4420-8F62-1F9F842ABD65")
{
    // The argument is a bare IUnknown, so the compiler accepts any COM object here; whether it has
    // the interfaces the view needs shows only at run time, in the HRESULT.
    virtual HRESULT STDMETHODCALLTYPE Attach(IUnknown * pUnk) = 0;                                             // 1
    // Takes no argument, so a caller cannot name which object is to be let go.
    virtual HRESULT STDMETHODCALLTYPE Detach() = 0;                                                            // 2
    // The spelling is part of the contract: late-bound callers find the member by this text
    // through GetIDsOfNames, so a respelled name would fail for them even though the slot stayed
    // the same.
    virtual HRESULT STDMETHODCALLTYPE Reflesh() = 0;                                                           // 3
    // Getter and setter share number 4; IDispatch::Invoke tells them apart by its property-get and
    // property-put flags. The value is a four-byte LONG, so the address of a two-byte VARIANT_BOOL
    // must not be passed: the write would run past it.
    virtual HRESULT STDMETHODCALLTYPE get_IsActivatePropertyPage(LONG * pVal) = 0;                             // 4
    virtual HRESULT STDMETHODCALLTYPE put_IsActivatePropertyPage(LONG newVal) = 0;                             // 4
    virtual HRESULT STDMETHODCALLTYPE AttachShellmate(IUnknown * pUnk) = 0;                                    // 5
    virtual HRESULT STDMETHODCALLTYPE DetachShellmate() = 0;                                                   // 6
    // The mode properties are SHORT while the yes/no ones are LONG; the pointer types have to
    // match exactly, since the callee writes through them.
    virtual HRESULT STDMETHODCALLTYPE get_InputMode(SHORT * pVal) = 0;                                         // 7
    virtual HRESULT STDMETHODCALLTYPE put_InputMode(SHORT newVal) = 0;                                         // 7
    virtual HRESULT STDMETHODCALLTYPE get_LineStyle(SHORT * pVal) = 0;                                         // 8
    virtual HRESULT STDMETHODCALLTYPE put_LineStyle(SHORT newVal) = 0;                                         // 8
    virtual HRESULT STDMETHODCALLTYPE get_LineShape(SHORT * pVal) = 0;                                         // 9
    virtual HRESULT STDMETHODCALLTYPE put_LineShape(SHORT newVal) = 0;                                         // 9
    virtual HRESULT STDMETHODCALLTYPE SetSystemUnknown(IUnknown * pSystemUnk) = 0;                             // 10
    virtual HRESULT STDMETHODCALLTYPE Init() = 0;                                                              // 11
    // CanCut, CanCopy, CanPaste, IsExistSelection and LimitDate have a getter only: a host can
    // read them but has no setter to force them.
    virtual HRESULT STDMETHODCALLTYPE get_CanCut(LONG * pVal) = 0;                                             // 12
    virtual HRESULT STDMETHODCALLTYPE get_CanCopy(LONG * pVal) = 0;                                            // 13
    virtual HRESULT STDMETHODCALLTYPE get_CanPaste(LONG * pVal) = 0;                                           // 14
    virtual HRESULT STDMETHODCALLTYPE DoCut() = 0;                                                             // 15
    virtual HRESULT STDMETHODCALLTYPE DoCopy() = 0;                                                            // 16
    virtual HRESULT STDMETHODCALLTYPE DoPaste() = 0;                                                           // 17
    // An interface pointer handed out carries a reference under COM rules, so the caller releases
    // the font when done with it.
    virtual HRESULT STDMETHODCALLTYPE get_SelectedFont(IFontDisp * *pVal) = 0;                                 // 18
    virtual HRESULT STDMETHODCALLTYPE put_SelectedFont(IFontDisp * newVal) = 0;                                // 18
    virtual HRESULT STDMETHODCALLTYPE ResetSelection() = 0;                                                    // 19
    // Has no parameters, so unlike ChangeSelectedFontFace and ChangeSelectedFontSize it cannot be
    // told the wanted font by its caller.
    virtual HRESULT STDMETHODCALLTYPE ChangeSelectedFont() = 0;                                                // 20
    virtual HRESULT STDMETHODCALLTYPE ChangeSelectedActivityStyle() = 0;                                       // 21
    // The object comes back as IUnknown: the caller needs QueryInterface to reach a useful
    // interface and then has both references to release.
    virtual HRESULT STDMETHODCALLTYPE get_NetDrawAttribute(IUnknown * *pVal) = 0;                              // 22
    virtual HRESULT STDMETHODCALLTYPE put_NetDrawAttribute(IUnknown * newVal) = 0;                             // 22
    virtual HRESULT STDMETHODCALLTYPE get_BarDrawAttribute(IUnknown * *pVal) = 0;                              // 23
    virtual HRESULT STDMETHODCALLTYPE put_BarDrawAttribute(IUnknown * newVal) = 0;                             // 23
    // The text in pbstr belongs to the caller after success and is freed with SysFreeString. Note
    // the mixed widths: pnSize points to a SHORT, pbEnable to a LONG.
    virtual HRESULT STDMETHODCALLTYPE GetSelectedFontAttr(BSTR * pbstr, SHORT * pnSize, LONG * pbEnable) = 0;  // 24
    // An OLE_COLOR holds plain colours as 0x00BBGGRR, so pure red is 0x000000FF and pure blue
    // 0x00FF0000. There is no enable flag here, unlike in the selected form.
    virtual HRESULT STDMETHODCALLTYPE GetDefaultNetAttr(SHORT * pnShape, SHORT * pnStyle, SHORT * pnWidth,
                                                        OLE_COLOR * pcrLine) = 0;  // 25
    virtual HRESULT STDMETHODCALLTYPE GetSelectedNetAttr(SHORT * pnShape, SHORT * pnStyle, SHORT * pnWidth,
                                                         OLE_COLOR * pcrLine, LONG * pbEnable) = 0;  // 26
    // The flag bColor stands before its colour, while GetSelectedNetAttr returns the colour first
    // and the flag after it. Both are integers here, so swapped arguments compile without an
    // error.
    virtual HRESULT STDMETHODCALLTYPE ChangeSelectedNetAttr(SHORT nShape, SHORT nStyle, SHORT nWidth, LONG bColor,
                                                            OLE_COLOR crLine, LONG bUpdate) = 0;  // 27
    virtual HRESULT STDMETHODCALLTYPE GetDefaultBarAttr(SHORT * pnFill, SHORT * pnPattern, OLE_COLOR * pcrLine,
                                                        OLE_COLOR * pcrBack) = 0;  // 28
    // Two flags for two colours, each placed after its own colour: pbEnable follows pcrLine and
    // pbBack follows pcrBack. ChangeSelectedBarAttr takes each flag before its colour instead.
    virtual HRESULT STDMETHODCALLTYPE GetSelectedBarAttr(SHORT * pnFill, SHORT * pnPattern, OLE_COLOR * pcrLine,
                                                         LONG * pbEnable, OLE_COLOR * pcrBack,
                                                         LONG * pbBack) = 0;  // 29
    virtual HRESULT STDMETHODCALLTYPE ChangeSelectedBarAttr(SHORT nFill, SHORT nPattern, LONG bColor, OLE_COLOR crLine,
                                                            LONG bBkColor, OLE_COLOR crBack, LONG bUpdate) = 0;  // 30
    virtual HRESULT STDMETHODCALLTYPE SelectColor(OLE_COLOR * pcrLine, LONG * pbEnable) = 0;                     // 31
    // A BSTR carries its length in front of the text, so the argument has to come from
    // SysAllocString or a wrapper such as platform::Bstr, not from a plain string literal. As an
    // input it stays the caller's to free.
    virtual HRESULT STDMETHODCALLTYPE ChangeSelectedFontFace(BSTR bstrFace, LONG bUpdate) = 0;                   // 32
    virtual HRESULT STDMETHODCALLTYPE ChangeSelectedFontSize(SHORT nSize, LONG bUpdate) = 0;                     // 33
    virtual HRESULT STDMETHODCALLTYPE ChangeSelectedActColor(OLE_COLOR crLine, LONG bUpdate) = 0;                // 34
    virtual HRESULT STDMETHODCALLTYPE get_IsWorkDays(LONG * pVal) = 0;                                           // 35
    virtual HRESULT STDMETHODCALLTYPE put_IsWorkDays(LONG newVal) = 0;                                           // 35
    virtual HRESULT STDMETHODCALLTYPE DoSelectedCut() = 0;                                                       // 36
    virtual HRESULT STDMETHODCALLTYPE DoSelectedCopy() = 0;                                                      // 37
    virtual HRESULT STDMETHODCALLTYPE get_IsExistSelection(LONG * pVal) = 0;                                     // 38
    virtual HRESULT STDMETHODCALLTYPE DoSelectedDelete() = 0;                                                    // 39
    virtual HRESULT STDMETHODCALLTYPE DoSelectAll() = 0;                                                         // 40
    // Takes no colour; the caller that already has one uses _changeSelectedFontColor. Automation
    // compares names without regard to case, so the leading underscore is all that keeps the two
    // apart.
    virtual HRESULT STDMETHODCALLTYPE ChangeSelectedFontColor(LONG bUpdate) = 0;                                 // 41
    virtual HRESULT STDMETHODCALLTYPE GetSelectedFontColor(OLE_COLOR * pcrFont, LONG * pbEnable) = 0;            // 42
    // A DATE is a double counting days from 30 December 1899, with the time as the fraction: 1.5
    // is noon on 31 December 1899.
    virtual HRESULT STDMETHODCALLTYPE get_LimitDate(DATE * pVal) = 0;                                            // 43
    virtual HRESULT STDMETHODCALLTYPE get_AreaZoom(LONG * pVal) = 0;                                             // 44
    virtual HRESULT STDMETHODCALLTYPE put_AreaZoom(LONG newVal) = 0;                                             // 44
    virtual HRESULT STDMETHODCALLTYPE get_IsItemExpand(LONG * pVal) = 0;                                         // 45
    virtual HRESULT STDMETHODCALLTYPE put_IsItemExpand(LONG newVal) = 0;                                         // 45
    virtual HRESULT STDMETHODCALLTYPE _changeSelectedFontColor(OLE_COLOR crFont, LONG bUpdate) = 0;              // 46
    virtual HRESULT STDMETHODCALLTYPE get_IsSelectedFontBold(LONG * pVal) = 0;                                   // 47
    virtual HRESULT STDMETHODCALLTYPE put_IsSelectedFontBold(LONG newVal) = 0;                                   // 47
    virtual HRESULT STDMETHODCALLTYPE get_IsSelectedFontItalic(LONG * pVal) = 0;                                 // 48
    virtual HRESULT STDMETHODCALLTYPE put_IsSelectedFontItalic(LONG newVal) = 0;                                 // 48
    virtual HRESULT STDMETHODCALLTYPE get_IsSelectedFontUnderline(LONG * pVal) = 0;                              // 49
    virtual HRESULT STDMETHODCALLTYPE put_IsSelectedFontUnderline(LONG newVal) = 0;                              // 49
    virtual HRESULT STDMETHODCALLTYPE get_IsSelectedFontStrikethrough(LONG * pVal) = 0;                          // 50
    virtual HRESULT STDMETHODCALLTYPE put_IsSelectedFontStrikethrough(LONG newVal) = 0;                          // 50
    // bUpdate is the last argument wherever a ChangeSelected... method takes it;
    // ChangeSelectedFont, ChangeSelectedActivityStyle and ChangeSelectedURL do not have it.
    virtual HRESULT STDMETHODCALLTYPE ChangeSelectedBarStyle(SHORT nLeft, SHORT nRight, SHORT nHeight,
                                                             LONG bUpdate) = 0;  // 51
    virtual HRESULT STDMETHODCALLTYPE GetSelectedBarStyle(SHORT * pnLeft, SHORT * pnRight, SHORT * pnHeight,
                                                          LONG * pbEnable) = 0;                                   // 52
    virtual HRESULT STDMETHODCALLTYPE GetDefaultBarStyle(SHORT * pnLeft, SHORT * pnRight, SHORT * pnHeight) = 0;  // 53
    // nDate 0 without a text (null bstrFormat) turns only the nodes that show their date to an empty text.
    virtual HRESULT STDMETHODCALLTYPE ChangeSelectedNodeStyle(SHORT nShape, SHORT nAlign, SHORT nVert, SHORT nEvent,
                                                              SHORT nFix, SHORT nDate, BSTR bstrFormat,
                                                              LONG bUpdate) = 0;  // 54
    virtual HRESULT STDMETHODCALLTYPE GetSelectedNodeStyle(SHORT * pnShape, SHORT * pnAlign, SHORT * pnVert,
                                                           SHORT * pnEvent, SHORT * pnFix, SHORT * pnDate,
                                                           BSTR * pbstrFormat) = 0;  // 55
    // Returns five values where GetSelectedNodeStyle returns seven: the date setting and its
    // format text have no default to read here.
    virtual HRESULT STDMETHODCALLTYPE GetDefaultNodeStyle(SHORT * pnShape, SHORT * pnAlign, SHORT * pnVert,
                                                          SHORT * pnEvent, SHORT * pnFix) = 0;  // 56
    virtual HRESULT STDMETHODCALLTYPE ChangeSelectedCmtStyle(SHORT nLeft, SHORT nRight, SHORT nAlign, SHORT nTrans,
                                                             LONG bColor, OLE_COLOR crFill, LONG bUpdate) = 0;  // 57
    virtual HRESULT STDMETHODCALLTYPE GetSelectedCmtStyle(SHORT * pnLeft, SHORT * pnRight, SHORT * pnAlign,
                                                          SHORT * pnTrans, LONG * pbColor,
                                                          OLE_COLOR * pcrFill) = 0;  // 58
    // Keeps the colour flag that the bar and net defaults leave out, so pbColor has to be read
    // together with pcrFill.
    virtual HRESULT STDMETHODCALLTYPE GetDefaultCmtStyle(SHORT * pnLeft, SHORT * pnRight, SHORT * pnAlign,
                                                         SHORT * pnTrans, LONG * pbColor,
                                                         OLE_COLOR * pcrFill) = 0;  // 59
    virtual HRESULT STDMETHODCALLTYPE ChangeSelectedCmtFrame(SHORT nWidth, SHORT nStyle, LONG bcrFrame,
                                                             OLE_COLOR crFrame, LONG bUpdate) = 0;  // 60
    virtual HRESULT STDMETHODCALLTYPE GetSelectedCmtFrame(SHORT * pnWidth, SHORT * pStyle, LONG * pbcrFrame,
                                                          OLE_COLOR * pcrFrame) = 0;  // 61
    virtual HRESULT STDMETHODCALLTYPE GetDefaultCmtFrame(SHORT * pnWidth, SHORT * pnStyle, LONG * pbcrFrame,
                                                         OLE_COLOR * pcrFrame) = 0;  // 62
    virtual HRESULT STDMETHODCALLTYPE _getSelectionCountEx(SHORT * pnSelAct, SHORT * pnSelNode,
                                                           SHORT * pnSelCmt) = 0;  // 63
    // Same signature as _getSelectionCountEx but its own slot and number, so the two are separate
    // entry points and one cannot stand in for the other in an implementation.
    virtual HRESULT STDMETHODCALLTYPE GetSelectionCountEx(SHORT * pnSelAct, SHORT * pnSelNode,
                                                          SHORT * pnSelCmt) = 0;              // 64
    virtual HRESULT STDMETHODCALLTYPE GetTypedSelection(SHORT nType, IUnknown * *ppUnk) = 0;  // 65
    // The view looks for IID_IProjViewBrowser on this object, which the IUnknown parameter type
    // cannot enforce at compile time.
    virtual HRESULT STDMETHODCALLTYPE AttachBrowser(IUnknown * pUnk) = 0;                     // 66
    virtual HRESULT STDMETHODCALLTYPE DetachBrowser() = 0;                                    // 67
    virtual HRESULT STDMETHODCALLTYPE ChangeSelectedActStyle(SHORT nVert, SHORT nFix, SHORT nHoliday, SHORT nSync,
                                                             LONG bUpdate) = 0;  // 68
    virtual HRESULT STDMETHODCALLTYPE GetSelectedActStyle(SHORT * pnVert, SHORT * pnFix, SHORT * pnHoliday,
                                                          SHORT * pnSync) = 0;  // 69
    virtual HRESULT STDMETHODCALLTYPE GetDefaultActStyle(SHORT * pnVert, SHORT * pnFix, SHORT * pnHoliday,
                                                         SHORT * pnSync) = 0;  // 70
    // Each flag comes directly before the value it belongs to: bOffX, nOffX, then bOffY, nOffY,
    // then bCol, clrShadow. GetDefaultBarShadow drops all three flags, so its list cannot be
    // copied from here.
    virtual HRESULT STDMETHODCALLTYPE ChangeSelectedBarShadow(SHORT nShadow, LONG bOffX, SHORT nOffX, LONG bOffY,
                                                              SHORT nOffY, LONG bCol, OLE_COLOR clrShadow,
                                                              LONG bUpdate) = 0;  // 71
    virtual HRESULT STDMETHODCALLTYPE GetSelectedBarShadow(SHORT * pnShadow, LONG * pbOffX, SHORT * pnOffX,
                                                           LONG * pbOffY, SHORT * pnOffY, LONG * pbCol,
                                                           OLE_COLOR * pclrShadow) = 0;  // 72
    virtual HRESULT STDMETHODCALLTYPE GetDefaultBarShadow(SHORT * pnShadow, SHORT * pnOffX, SHORT * pnOffY,
                                                          OLE_COLOR * pclrShadow) = 0;      // 73
    virtual HRESULT STDMETHODCALLTYPE ChangeSelectedURL(BSTR bstrURL) = 0;                  // 74
    virtual HRESULT STDMETHODCALLTYPE GetSelectedURL(BSTR * pbstrURL) = 0;                  // 75
    virtual HRESULT STDMETHODCALLTYPE get_IsItemCombo(LONG * pVal) = 0;                     // 76
    virtual HRESULT STDMETHODCALLTYPE put_IsItemCombo(LONG newVal) = 0;                     // 76
    virtual HRESULT STDMETHODCALLTYPE ChangeSelectedActNeed(LONG nNeed, LONG bUpdate) = 0;  // 77
    // Last entry, number 78. Fifteen properties have a setter as well, which makes 93 slots after
    // the seven inherited ones and puts this one in zero-based slot 99.
    virtual HRESULT STDMETHODCALLTYPE GetSelectedActNeed(LONG * pnNeed) = 0;                // 78
};
