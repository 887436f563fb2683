#pragma once
// The faces through which a container hosts a component's control window: the client and
// in-place sites, the in-place frame, the object's in-place and active faces, the control faces,
// the view face that draws into any device context, and the document faces of a view control.
//
// Window, menu, accelerator and device-context handles are the UI and drawing layers' opaque
// pointers; they are only named here, so this header needs neither layer.
#include <platform/com/hresult.h>
#include <platform/com/ole.h>
#include <platform/com/types.h>
#include <platform/com/unknown.h>

#include <string_view>

namespace platform::ui {
class Window;
class Menu;
class AcceleratorTable;
}  // namespace platform::ui
namespace platform::gdi {
struct DeviceContextHandle;
}
using HWND = platform::ui::Window*;
using HMENU = platform::ui::Menu*;
using HACCEL = platform::ui::AcceleratorTable*;
using HDC = platform::gdi::DeviceContextHandle*;
struct MSG;
struct LOGPALETTE;
struct IMoniker;
struct IDataObject;
struct IAdviseSink;
struct IEnumOLEVERB;
struct IEnumSTATDATA;
struct IOleContainer;
struct IStream;

struct SIZEL {
    LONG cx;
    LONG cy;
};
using LPSIZEL = SIZEL*;
struct RECTL {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECTL = RECTL*;
using LPCRECTL = const RECTL*;
struct POINTL {
    LONG x;
    LONG y;
};

// A target device record; the suite's controls draw for the screen only and never read one.
struct DVTARGETDEVICE {
    DWORD tdSize;
    WORD tdDriverNameOffset;
    WORD tdDeviceNameOffset;
    WORD tdPortNameOffset;
    WORD tdExtDevmodeOffset;
    BYTE tdData[1];
};

// ---- aspects, verbs, status flags ----
inline constexpr DWORD DVASPECT_CONTENT = 1;
inline constexpr DWORD DVASPECT_THUMBNAIL = 2;
inline constexpr DWORD DVASPECT_ICON = 4;
inline constexpr DWORD DVASPECT_DOCPRINT = 8;

inline constexpr LONG OLEIVERB_PRIMARY = 0;
inline constexpr LONG OLEIVERB_SHOW = -1;
inline constexpr LONG OLEIVERB_OPEN = -2;
inline constexpr LONG OLEIVERB_HIDE = -3;
inline constexpr LONG OLEIVERB_UIACTIVATE = -4;
inline constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
inline constexpr LONG OLEIVERB_DISCARDUNDOSTATE = -6;
inline constexpr LONG OLEIVERB_PROPERTIES = -7;

inline constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
inline constexpr DWORD OLECLOSE_NOSAVE = 1;
inline constexpr DWORD OLECLOSE_PROMPTSAVE = 2;

inline constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
inline constexpr DWORD OLEMISC_ONLYICONIC = 0x2;
inline constexpr DWORD OLEMISC_INSERTNOTREPLACE = 0x4;
inline constexpr DWORD OLEMISC_STATIC = 0x8;
inline constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
inline constexpr DWORD OLEMISC_CANLINKBYOLE1 = 0x20;
inline constexpr DWORD OLEMISC_ISLINKOBJECT = 0x40;
inline constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
inline constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
inline constexpr DWORD OLEMISC_RENDERINGISDEVICEINDEPENDENT = 0x200;
inline constexpr DWORD OLEMISC_INVISIBLEATRUNTIME = 0x400;
inline constexpr DWORD OLEMISC_ALWAYSRUN = 0x800;
inline constexpr DWORD OLEMISC_ACTSLIKEBUTTON = 0x1000;
inline constexpr DWORD OLEMISC_ACTSLIKELABEL = 0x2000;
inline constexpr DWORD OLEMISC_NOUIACTIVATE = 0x4000;
inline constexpr DWORD OLEMISC_ALIGNABLE = 0x8000;
inline constexpr DWORD OLEMISC_SIMPLEFRAME = 0x10000;
inline constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;

inline constexpr DWORD CTRLINFO_EATS_RETURN = 1;
inline constexpr DWORD CTRLINFO_EATS_ESCAPE = 2;

inline constexpr DWORD VIEWSTATUS_OPAQUE = 1;
inline constexpr DWORD VIEWSTATUS_SOLIDBKGND = 2;
inline constexpr DWORD HITRESULT_OUTSIDE = 0;
inline constexpr DWORD HITRESULT_TRANSPARENT = 1;
inline constexpr DWORD HITRESULT_CLOSE = 2;
inline constexpr DWORD HITRESULT_HIT = 3;

inline constexpr DWORD XFORMCOORDS_POSITION = 0x1;
inline constexpr DWORD XFORMCOORDS_SIZE = 0x2;
inline constexpr DWORD XFORMCOORDS_HIMETRICTOCONTAINER = 0x4;
inline constexpr DWORD XFORMCOORDS_CONTAINERTOHIMETRIC = 0x8;

inline constexpr HRESULT OLEOBJ_E_NOVERBS = hr_from(0x80040180);
inline constexpr HRESULT OLEOBJ_E_INVALIDVERB = hr_from(0x80040181);
inline constexpr HRESULT OLEOBJ_S_INVALIDVERB = hr_from(0x00040180);
inline constexpr HRESULT OLE_E_NOT_INPLACEACTIVE = hr_from(0x80040010);
inline constexpr HRESULT INPLACE_E_NOTOOLSPACE = hr_from(0x800401A1);
inline constexpr HRESULT DV_E_DVASPECT = hr_from(0x8004006B);
inline constexpr HRESULT DV_E_LINDEX = hr_from(0x80040068);
inline constexpr HRESULT VIEW_E_DRAW = hr_from(0x80040140);

// A container's in-place frame, as GetWindowContext answers it: 32 bytes on a 64-bit system.
struct OLEINPLACEFRAMEINFO {
    UINT cb;
    BOOL fMDIApp;
    HWND hwndFrame;
    HACCEL haccel;
    UINT cAccelEntries;
};
using LPOLEINPLACEFRAMEINFO = OLEINPLACEFRAMEINFO*;
static_assert(sizeof(OLEINPLACEFRAMEINFO) == 32);

// A control's keyboard behaviour, as GetControlInfo answers it: 24 bytes on a 64-bit system.
struct CONTROLINFO {
    ULONG cb;
    HACCEL hAccel;
    USHORT cAccel;
    DWORD dwFlags;
};
using LPCONTROLINFO = CONTROLINFO*;
static_assert(sizeof(CONTROLINFO) == 24);

struct OLEMENUGROUPWIDTHS {
    LONG width[6];
};
using LPOLEMENUGROUPWIDTHS = OLEMENUGROUPWIDTHS*;
using HOLEMENU = void*;
using BORDERWIDTHS = RECT;
using LPBORDERWIDTHS = RECT*;
using LPCBORDERWIDTHS = const RECT*;

struct OLEVERB {
    LONG lVerb;
    LPOLESTR lpszVerbName;
    DWORD fuFlags;
    DWORD grfAttribs;
};

struct ExtentInfo {
    ULONG cb;
    DWORD dwExtentMode;
    SIZEL sizelProposed;
};
using DVEXTENTINFO = ExtentInfo;

// ---- faces ----

PLATFORM_INTERFACE(IOleWindow, IUnknown, "00000114-0000-0000-C000-000000000046")
{
    virtual HRESULT GetWindow(HWND * phwnd) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL fEnterMode) = 0;
};

// The verbs an object offers, as IOleObject::EnumVerbs hands them out (the caller frees each
// lpszVerbName with CoTaskMemFree).
PLATFORM_INTERFACE(IEnumOLEVERB, IUnknown, "00000104-0000-0000-C000-000000000046")
{
    virtual HRESULT Next(ULONG celt, OLEVERB * rgelt, ULONG * pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumOLEVERB * *ppenum) = 0;
};
using LPENUMOLEVERB = IEnumOLEVERB*;

PLATFORM_INTERFACE(IOleClientSite, IUnknown, "00000118-0000-0000-C000-000000000046")
{
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker * *ppmk) = 0;
    virtual HRESULT GetContainer(IOleContainer * *ppContainer) = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(BOOL fShow) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;
};

PLATFORM_INTERFACE(IOleObject, IUnknown, "00000112-0000-0000-C000-000000000046")
{
    virtual HRESULT SetClientSite(IOleClientSite * pClientSite) = 0;
    virtual HRESULT GetClientSite(IOleClientSite * *ppClientSite) = 0;
    virtual HRESULT SetHostNames(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) = 0;
    virtual HRESULT Close(DWORD dwSaveOption) = 0;
    virtual HRESULT SetMoniker(DWORD dwWhichMoniker, IMoniker * pmk) = 0;
    virtual HRESULT GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker * *ppmk) = 0;
    virtual HRESULT InitFromData(IDataObject * pDataObject, BOOL fCreation, DWORD dwReserved) = 0;
    virtual HRESULT GetClipboardData(DWORD dwReserved, IDataObject * *ppDataObject) = 0;
    virtual HRESULT DoVerb(LONG iVerb, MSG * lpmsg, IOleClientSite * pActiveSite, LONG lindex, HWND hwndParent,
                           LPCRECT lprcPosRect) = 0;
    virtual HRESULT EnumVerbs(IEnumOLEVERB * *ppEnumOleVerb) = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT IsUpToDate() = 0;
    virtual HRESULT GetUserClassID(CLSID * pClsid) = 0;
    virtual HRESULT GetUserType(DWORD dwFormOfType, LPOLESTR * pszUserType) = 0;
    virtual HRESULT SetExtent(DWORD dwDrawAspect, SIZEL * psizel) = 0;
    virtual HRESULT GetExtent(DWORD dwDrawAspect, SIZEL * psizel) = 0;
    virtual HRESULT Advise(IAdviseSink * pAdvSink, DWORD * pdwConnection) = 0;
    virtual HRESULT Unadvise(DWORD dwConnection) = 0;
    virtual HRESULT EnumAdvise(IEnumSTATDATA * *ppenumAdvise) = 0;
    virtual HRESULT GetMiscStatus(DWORD dwAspect, DWORD * pdwStatus) = 0;
    virtual HRESULT SetColorScheme(LOGPALETTE * pLogpal) = 0;
};

PLATFORM_INTERFACE(IOleInPlaceUIWindow, IOleWindow, "00000115-0000-0000-C000-000000000046")
{
    virtual HRESULT GetBorder(LPRECT lprectBorder) = 0;
    virtual HRESULT RequestBorderSpace(LPCBORDERWIDTHS pborderwidths) = 0;
    virtual HRESULT SetBorderSpace(LPCBORDERWIDTHS pborderwidths) = 0;
    virtual HRESULT SetActiveObject(struct IOleInPlaceActiveObject * pActiveObject, LPCOLESTR pszObjName) = 0;
};

PLATFORM_INTERFACE(IOleInPlaceActiveObject, IOleWindow, "00000117-0000-0000-C000-000000000046")
{
    virtual HRESULT TranslateAccelerator(MSG * lpmsg) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL fActivate) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL fActivate) = 0;
    virtual HRESULT ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow * pUIWindow, BOOL fFrameWindow) = 0;
    virtual HRESULT EnableModeless(BOOL fEnable) = 0;
};

PLATFORM_INTERFACE(IOleInPlaceFrame, IOleInPlaceUIWindow, "00000116-0000-0000-C000-000000000046")
{
    virtual HRESULT InsertMenus(HMENU hmenuShared, LPOLEMENUGROUPWIDTHS lpMenuWidths) = 0;
    virtual HRESULT SetMenu(HMENU hmenuShared, HOLEMENU holemenu, HWND hwndActiveObject) = 0;
    virtual HRESULT RemoveMenus(HMENU hmenuShared) = 0;
    virtual HRESULT SetStatusText(LPCOLESTR pszStatusText) = 0;
    virtual HRESULT EnableModeless(BOOL fEnable) = 0;
    virtual HRESULT TranslateAccelerator(MSG * lpmsg, WORD wID) = 0;
};

PLATFORM_INTERFACE(IOleInPlaceObject, IOleWindow, "00000113-0000-0000-C000-000000000046")
{
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    virtual HRESULT SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;
};

PLATFORM_INTERFACE(IOleInPlaceObjectWindowless, IOleInPlaceObject, "1C2056CC-5EF4-101B-8BC8-00AA003E3B29")
{
    virtual HRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT * plResult) = 0;
    virtual HRESULT GetDropTarget(IUnknown * *ppDropTarget) = 0;
};

PLATFORM_INTERFACE(IOleInPlaceSite, IOleWindow, "00000119-0000-0000-C000-000000000046")
{
    virtual HRESULT CanInPlaceActivate() = 0;
    virtual HRESULT OnInPlaceActivate() = 0;
    virtual HRESULT OnUIActivate() = 0;
    virtual HRESULT GetWindowContext(IOleInPlaceFrame * *ppFrame, IOleInPlaceUIWindow * *ppDoc, LPRECT lprcPosRect,
                                     LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo) = 0;
    virtual HRESULT Scroll(SIZE scrollExtant) = 0;
    virtual HRESULT OnUIDeactivate(BOOL fUndoable) = 0;
    virtual HRESULT OnInPlaceDeactivate() = 0;
    virtual HRESULT DiscardUndoState() = 0;
    virtual HRESULT DeactivateAndUndo() = 0;
    virtual HRESULT OnPosRectChange(LPCRECT lprcPosRect) = 0;
};

PLATFORM_INTERFACE(IOleControl, IUnknown, "B196B288-BAB4-101A-B69C-00AA00341D07")
{
    virtual HRESULT GetControlInfo(CONTROLINFO * pCI) = 0;
    virtual HRESULT OnMnemonic(MSG * pMsg) = 0;
    virtual HRESULT OnAmbientPropertyChange(DISPID dispID) = 0;
    virtual HRESULT FreezeEvents(BOOL bFreeze) = 0;
};

PLATFORM_INTERFACE(IOleControlSite, IUnknown, "B196B289-BAB4-101A-B69C-00AA00341D07")
{
    virtual HRESULT OnControlInfoChanged() = 0;
    virtual HRESULT LockInPlaceActive(BOOL fLock) = 0;
    virtual HRESULT GetExtendedControl(IDispatch * *ppDisp) = 0;
    virtual HRESULT TransformCoords(POINTL * pPtlHimetric, POINT * pPtfContainer, DWORD dwFlags) = 0;
    virtual HRESULT TranslateAccelerator(MSG * pMsg, DWORD grfModifiers) = 0;
    virtual HRESULT OnFocus(BOOL fGotFocus) = 0;
    virtual HRESULT ShowPropertyFrame() = 0;
};

// The drawing-progress callback of IViewObject::Draw; answering FALSE stops the drawing.
using ContinueDrawProc = BOOL (*)(ULONG_PTR dwContinue);

PLATFORM_INTERFACE(IViewObject, IUnknown, "0000010D-0000-0000-C000-000000000046")
{
    virtual HRESULT Draw(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcTargetDev,
                         HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL lprcWBounds, ContinueDrawProc pfnContinue,
                         ULONG_PTR dwContinue) = 0;
    virtual HRESULT GetColorSet(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
                                HDC hicTargetDev, LOGPALETTE** ppColorSet) = 0;
    virtual HRESULT Freeze(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DWORD* pdwFreeze) = 0;
    virtual HRESULT Unfreeze(DWORD dwFreeze) = 0;
    virtual HRESULT SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) = 0;
    virtual HRESULT GetAdvise(DWORD * pAspects, DWORD * pAdvf, IAdviseSink * *ppAdvSink) = 0;
};

PLATFORM_INTERFACE(IViewObject2, IViewObject, "00000127-0000-0000-C000-000000000046")
{
    virtual HRESULT GetExtent(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE * ptd, LPSIZEL lpsizel) = 0;
};

PLATFORM_INTERFACE(IViewObjectEx, IViewObject2, "3AF24292-0C96-11CE-A0CF-00AA00600AB8")
{
    virtual HRESULT GetRect(DWORD dwAspect, LPRECTL pRect) = 0;
    virtual HRESULT GetViewStatus(DWORD * pdwStatus) = 0;
    virtual HRESULT QueryHitPoint(DWORD dwAspect, LPCRECT pRectBounds, POINT ptlLoc, LONG lCloseHint,
                                  DWORD * pHitResult) = 0;
    virtual HRESULT QueryHitRect(DWORD dwAspect, LPCRECT pRectBounds, LPCRECT pRectLoc, LONG lCloseHint,
                                 DWORD * pHitResult) = 0;
    virtual HRESULT GetNaturalExtent(DWORD dwAspect, LONG lindex, DVTARGETDEVICE * ptd, HDC hicTargetDev,
                                     DVEXTENTINFO * pExtentInfo, LPSIZEL pSizel) = 0;
};

struct IOleDocumentView;
struct IEnumOleDocumentViews;

inline constexpr DWORD DOCMISC_CANCREATEMULTIPLEVIEWS = 1;
inline constexpr DWORD DOCMISC_SUPPORTCOMPLEXRECTANGLES = 2;
inline constexpr DWORD DOCMISC_CANTOPENEDIT = 4;
inline constexpr DWORD DOCMISC_NOFILESUPPORT = 8;

PLATFORM_INTERFACE(IOleDocument, IUnknown, "B722BCC5-4E68-101B-A2BC-00AA00404770")
{
    virtual HRESULT CreateView(IOleInPlaceSite * pIPSite, IStream * pstm, DWORD dwReserved,
                               IOleDocumentView * *ppView) = 0;
    virtual HRESULT GetDocMiscStatus(DWORD * pdwStatus) = 0;
    virtual HRESULT EnumViews(IEnumOleDocumentViews * *ppEnum, IOleDocumentView * *ppView) = 0;
};

PLATFORM_INTERFACE(IOleDocumentView, IUnknown, "B722BCC6-4E68-101B-A2BC-00AA00404770")
{
    virtual HRESULT SetInPlaceSite(IOleInPlaceSite * pIPSite) = 0;
    virtual HRESULT GetInPlaceSite(IOleInPlaceSite * *ppIPSite) = 0;
    virtual HRESULT GetDocument(IUnknown * *ppunk) = 0;
    virtual HRESULT SetRect(LPRECT prcView) = 0;
    virtual HRESULT GetRect(LPRECT prcView) = 0;
    virtual HRESULT SetRectComplex(LPRECT prcView, LPRECT prcHScroll, LPRECT prcVScroll, LPRECT prcSizeBox) = 0;
    virtual HRESULT Show(BOOL fShow) = 0;
    virtual HRESULT UIActivate(BOOL fUIActivate) = 0;
    virtual HRESULT Open() = 0;
    virtual HRESULT CloseView(DWORD dwReserved) = 0;
    virtual HRESULT SaveViewState(IStream * pstm) = 0;
    virtual HRESULT ApplyViewState(IStream * pstm) = 0;
    virtual HRESULT Clone(IOleInPlaceSite * pIPSiteNew, IOleDocumentView * *ppViewNew) = 0;
};

// Quick activation is a speed-up a container may offer; the suite's containers do not, and the
// controls answer E_NOTIMPL so that containers take the ordinary path.
struct QACONTAINER;
struct QACONTROL;
PLATFORM_INTERFACE(IQuickActivate, IUnknown, "CF51ED10-62FE-11CF-BF86-00A0C9034836")
{
    virtual HRESULT QuickActivate(QACONTAINER * pQaContainer, QACONTROL * pQaControl) = 0;
    virtual HRESULT SetContentExtent(LPSIZEL pSizel) = 0;
    virtual HRESULT GetContentExtent(LPSIZEL pSizel) = 0;
};

// HIMETRIC (0.01 mm) and screen pixels at the layer's 96 dots per inch.
constexpr LONG himetric_from_pixels(LONG px) { return static_cast<LONG>((static_cast<long long>(px) * 2540 + 48) / 96); }
constexpr LONG pixels_from_himetric(LONG hm) { return static_cast<LONG>((static_cast<long long>(hm) * 96 + 1270) / 2540); }

// The class's MiscStatus flags from its registration: CLSID\{clsid}\MiscStatus\<aspect>, else
// CLSID\{clsid}\MiscStatus (a decimal number). REGDB_E_CLASSNOTREG for an unknown class; S_OK
// with 0 when the class is registered without flags.
HRESULT OleRegGetMiscStatus(REFCLSID clsid, DWORD dwAspect, DWORD* pdwStatus);

// The verbs the class registers: CLSID\{clsid}\Verb\<number> = "name,menu flags,attributes"
// (numbers -16 to 15, handed out in increasing order; a value that does not parse is left out).
// REGDB_E_CLASSNOTREG for an unknown class, OLEOBJ_E_NOVERBS when it registers none.
HRESULT OleRegEnumVerbs(REFCLSID clsid, IEnumOLEVERB** ppenum);

namespace platform {
// Registers one verb of a class for OleRegEnumVerbs: `entry` is "name,menu flags,attributes".
HRESULT register_class_verb(REFCLSID clsid, LONG number, std::u16string_view entry);
}  // namespace platform
