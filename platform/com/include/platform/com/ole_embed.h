#pragma once
// What a container needs to keep an embedded object of an in-process server: the advise sink
// through which the object reports changes, the running state (IRunnableObject, OleRun,
// OleIsRunning, OleSetContainedObject) and the item and composite monikers through which
// a container names the objects it holds.
//
// IOleObject, IOleClientSite and the view faces are in ole_control.h. Data transfer formats
// are only named here: the sinks of the suite's containers never read them.
#include <platform/com/hresult.h>
#include <platform/com/ole.h>
#include <platform/com/ole_control.h>
#include <platform/com/types.h>
#include <platform/com/unknown.h>

struct FORMATETC;
struct STGMEDIUM;
struct IBindCtx;
struct IEnumMoniker;

inline constexpr DWORD ADVF_NODATA = 1;
inline constexpr DWORD ADVF_PRIMEFIRST = 2;
inline constexpr DWORD ADVF_ONLYONCE = 4;
inline constexpr DWORD ADVF_DATAONSTOP = 64;

// Which moniker a container is asked for, and whether it must make one.
inline constexpr DWORD OLEGETMONIKER_ONLYIFTHERE = 1;
inline constexpr DWORD OLEGETMONIKER_FORCEASSIGN = 2;
inline constexpr DWORD OLEGETMONIKER_UNASSIGN = 3;
inline constexpr DWORD OLEGETMONIKER_TEMPFORUSER = 4;
inline constexpr DWORD OLEWHICHMK_CONTAINER = 1;
inline constexpr DWORD OLEWHICHMK_OBJREL = 2;
inline constexpr DWORD OLEWHICHMK_OBJFULL = 3;

// Kinds IMoniker::IsSystemMoniker reports.
inline constexpr DWORD MKSYS_NONE = 0;
inline constexpr DWORD MKSYS_GENERICCOMPOSITE = 1;
inline constexpr DWORD MKSYS_ITEMMONIKER = 4;

inline constexpr HRESULT MK_E_UNAVAILABLE = hr_from(0x800401E3);
inline constexpr HRESULT MK_E_NOINVERSE = hr_from(0x800401EC);
inline constexpr HRESULT MK_E_NOPREFIX = hr_from(0x800401EE);
inline constexpr HRESULT MK_E_NOTBINDABLE = hr_from(0x800401E8);
inline constexpr HRESULT MK_S_REDUCED_TO_SELF = hr_from(0x000401E2);

PLATFORM_INTERFACE(IAdviseSink, IUnknown, "0000010F-0000-0000-C000-000000000046")
{
    virtual void OnDataChange(FORMATETC * pFormatetc, STGMEDIUM * pStgmed) = 0;
    virtual void OnViewChange(DWORD dwAspect, LONG lindex) = 0;
    virtual void OnRename(struct IMoniker * pmk) = 0;
    virtual void OnSave() = 0;
    virtual void OnClose() = 0;
};

PLATFORM_INTERFACE(IRunnableObject, IUnknown, "00000126-0000-0000-C000-000000000046")
{
    virtual HRESULT GetRunningClass(CLSID * lpClsid) = 0;
    virtual HRESULT Run(IBindCtx * pbc) = 0;
    virtual BOOL IsRunning() = 0;
    virtual HRESULT LockRunning(BOOL fLock, BOOL fLastUnlockCloses) = 0;
    virtual HRESULT SetContainedObject(BOOL fContained) = 0;
};

PLATFORM_INTERFACE(IMoniker, IPersistStream, "0000000F-0000-0000-C000-000000000046")
{
    virtual HRESULT BindToObject(IBindCtx * pbc, IMoniker * pmkToLeft, REFIID riidResult, void** ppvResult) = 0;
    virtual HRESULT BindToStorage(IBindCtx * pbc, IMoniker * pmkToLeft, REFIID riid, void** ppvObj) = 0;
    virtual HRESULT Reduce(IBindCtx * pbc, DWORD dwReduceHowFar, IMoniker * *ppmkToLeft, IMoniker * *ppmkReduced) = 0;
    virtual HRESULT ComposeWith(IMoniker * pmkRight, BOOL fOnlyIfNotGeneric, IMoniker * *ppmkComposite) = 0;
    virtual HRESULT Enum(BOOL fForward, IEnumMoniker * *ppenumMoniker) = 0;
    virtual HRESULT IsEqual(IMoniker * pmkOtherMoniker) = 0;
    virtual HRESULT Hash(DWORD * pdwHash) = 0;
    virtual HRESULT IsRunning(IBindCtx * pbc, IMoniker * pmkToLeft, IMoniker * pmkNewlyRunning) = 0;
    virtual HRESULT GetTimeOfLastChange(IBindCtx * pbc, IMoniker * pmkToLeft, FILETIME * pFileTime) = 0;
    virtual HRESULT Inverse(IMoniker * *ppmk) = 0;
    virtual HRESULT CommonPrefixWith(IMoniker * pmkOther, IMoniker * *ppmkPrefix) = 0;
    virtual HRESULT RelativePathTo(IMoniker * pmkOther, IMoniker * *ppmkRelPath) = 0;
    // The display name, allocated with CoTaskMemAlloc.
    virtual HRESULT GetDisplayName(IBindCtx * pbc, IMoniker * pmkToLeft, LPOLESTR * ppszDisplayName) = 0;
    virtual HRESULT ParseDisplayName(IBindCtx * pbc, IMoniker * pmkToLeft, LPOLESTR pszDisplayName, ULONG * pchEaten,
                                     IMoniker * *ppmkOut) = 0;
    virtual HRESULT IsSystemMoniker(DWORD * pdwMksys) = 0;
};

// Puts an object into the running state: IRunnableObject::Run when it has that face; an object
// without it is always running (S_OK).
HRESULT OleRun(IUnknown* pUnknown);
// Whether the object runs: IRunnableObject::IsRunning, TRUE for an object without that face,
// FALSE for null.
BOOL OleIsRunning(IOleObject* pObject);
// Tells an object whether it lives embedded in a container (IRunnableObject::SetContainedObject);
// S_OK for an object without that face, E_INVALIDARG for null.
HRESULT OleSetContainedObject(IUnknown* pUnknown, BOOL fContained);

// An item moniker: a name within its container, with the delimiter that separates it from the
// moniker to its left. Its display name is the delimiter followed by the item. Two item
// monikers are equal when their items are equal ignoring case.
HRESULT CreateItemMoniker(LPCOLESTR lpszDelim, LPCOLESTR lpszItem, IMoniker** ppmk);
// The composite of two monikers, left then right; with one of them null, the other one itself.
// Its display name is the left's display name followed by the right's.
HRESULT CreateGenericComposite(IMoniker* pmkFirst, IMoniker* pmkRest, IMoniker** ppmkComposite);
