#pragma once
// OLE data transfer over QClipboard, QMimeData and QDrag-style mouse tracking: data objects and
// their format enumerators, the OLE clipboard, and drag and drop between registered windows.
//
// A format travels under the private MIME type of its clipboard format (clipboard_mime_type),
// as bytes: an HGLOBAL as its block, a stream as its content, a storage as the image of a
// compound file and an enhanced metafile as its records (offered to other programs as a PNG
// image too). A data object read back from the clipboard answers each format in the medium
// asked for: a storage when TYMED_ISTORAGE is asked and the bytes are a compound file, else a
// block or a stream. So the suite's programs exchange their formats with each other; other
// programs see only the plain text of CF_UNICODETEXT.
//
// Drag and drop runs inside the process: DoDragDrop follows the mouse and the keyboard until
// the drop source ends the drag, and talks to the drop targets registered for the windows under
// the mouse, handing them the source's own data object.
#include <platform/com/com_ptr.h>
#include <platform/com/global.h>
#include <platform/com/ole_control.h>
#include <platform/ui/clipboard.h>
#include <platform/ui/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct IStream;
struct IStorage;
struct IEnumSTATDATA;

inline constexpr DWORD TYMED_NULL = 0;
inline constexpr DWORD TYMED_HGLOBAL = 1;
inline constexpr DWORD TYMED_FILE = 2;
inline constexpr DWORD TYMED_ISTREAM = 4;
inline constexpr DWORD TYMED_ISTORAGE = 8;
inline constexpr DWORD TYMED_GDI = 16;
inline constexpr DWORD TYMED_MFPICT = 32;
inline constexpr DWORD TYMED_ENHMF = 64;

inline constexpr DWORD DATADIR_GET = 1;
inline constexpr DWORD DATADIR_SET = 2;

inline constexpr DWORD DROPEFFECT_NONE = 0;
inline constexpr DWORD DROPEFFECT_COPY = 1;
inline constexpr DWORD DROPEFFECT_MOVE = 2;
inline constexpr DWORD DROPEFFECT_LINK = 4;

inline constexpr DWORD MK_ALT = 0x20;

// Forms of IOleObject::GetUserType.
inline constexpr DWORD USERCLASSTYPE_FULL = 1;
inline constexpr DWORD USERCLASSTYPE_SHORT = 2;
inline constexpr DWORD USERCLASSTYPE_APPNAME = 3;

inline constexpr HRESULT DRAGDROP_S_DROP = hr_from(0x00040100);
inline constexpr HRESULT DRAGDROP_S_CANCEL = hr_from(0x00040101);
inline constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = hr_from(0x00040102);
inline constexpr HRESULT DRAGDROP_E_NOTREGISTERED = hr_from(0x80040100);
inline constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = hr_from(0x80040101);
inline constexpr HRESULT DRAGDROP_E_INVALIDHWND = hr_from(0x80040102);
inline constexpr HRESULT CLIPBRD_E_CANT_OPEN = hr_from(0x800401D0);
inline constexpr HRESULT CLIPBRD_E_CANT_SET = hr_from(0x800401D2);
inline constexpr HRESULT CLIPBRD_E_BAD_DATA = hr_from(0x800401D3);

struct FORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;  // CoTaskMemAlloc'ed when set
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};
using LPFORMATETC = FORMATETC*;

struct STGMEDIUM {
    DWORD tymed;
    union {
        void* hGdi;  // TYMED_ENHMF: an HENHMETAFILE; TYMED_GDI, TYMED_MFPICT: not carried by this layer
        HGLOBAL hGlobal;
        LPOLESTR lpszFileName;
        IStream* pstm;
        IStorage* pstg;
    };
    IUnknown* pUnkForRelease;
};
using LPSTGMEDIUM = STGMEDIUM*;

// The object descriptor: this 52-byte header, then the full user type name and the source of
// copy as NUL-terminated UTF-16 texts at the offsets it names.
struct OBJECTDESCRIPTOR {
    ULONG cbSize;
    CLSID clsid;
    DWORD dwDrawAspect;
    SIZEL sizel;
    POINTL pointl;
    DWORD dwStatus;
    DWORD dwFullUserTypeName;
    DWORD dwSrcOfCopy;
};
static_assert(sizeof(OBJECTDESCRIPTOR) == 52);

PLATFORM_INTERFACE(IEnumFORMATETC, IUnknown, "00000103-0000-0000-C000-000000000046")
{
    virtual HRESULT Next(ULONG celt, FORMATETC * rgelt, ULONG * pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC * *ppenum) = 0;
};

PLATFORM_INTERFACE(IDataObject, IUnknown, "0000010E-0000-0000-C000-000000000046")
{
    virtual HRESULT GetData(FORMATETC * pformatetcIn, STGMEDIUM * pmedium) = 0;
    virtual HRESULT GetDataHere(FORMATETC * pformatetc, STGMEDIUM * pmedium) = 0;
    virtual HRESULT QueryGetData(FORMATETC * pformatetc) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC * pformatectIn, FORMATETC * pformatetcOut) = 0;
    virtual HRESULT SetData(FORMATETC * pformatetc, STGMEDIUM * pmedium, BOOL fRelease) = 0;
    virtual HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC * *ppenumFormatEtc) = 0;
    virtual HRESULT DAdvise(FORMATETC * pformatetc, DWORD advf, IAdviseSink * pAdvSink, DWORD * pdwConnection) = 0;
    virtual HRESULT DUnadvise(DWORD dwConnection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA * *ppenumAdvise) = 0;
};

PLATFORM_INTERFACE(IDropSource, IUnknown, "00000121-0000-0000-C000-000000000046")
{
    virtual HRESULT QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) = 0;
    virtual HRESULT GiveFeedback(DWORD dwEffect) = 0;
};

PLATFORM_INTERFACE(IDropTarget, IUnknown, "00000122-0000-0000-C000-000000000046")
{
    virtual HRESULT DragEnter(IDataObject * pDataObj, DWORD grfKeyState, POINTL pt, DWORD * pdwEffect) = 0;
    virtual HRESULT DragOver(DWORD grfKeyState, POINTL pt, DWORD * pdwEffect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject * pDataObj, DWORD grfKeyState, POINTL pt, DWORD * pdwEffect) = 0;
};

// Frees what the medium holds (or releases pUnkForRelease instead when it is set) and empties it.
void ReleaseStgMedium(STGMEDIUM* medium);

// ---- the OLE clipboard ----
// Puts the data object on the clipboard (null empties the clipboard when this process owns it).
// Its formats are rendered when a reader asks for them; the clipboard holds a reference until
// OleFlushClipboard, another OleSetClipboard, or another owner takes the clipboard.
HRESULT OleSetClipboard(IDataObject* pDataObj);
// A data object over what the clipboard holds now, whoever put it there.
HRESULT OleGetClipboard(IDataObject** ppDataObj);
// Renders every format of the data object that is on the clipboard into the clipboard and lets
// the object go; the data stays on the clipboard. S_OK also when nothing is to be flushed.
HRESULT OleFlushClipboard();
// S_OK while `pDataObj` is the object on the clipboard, else S_FALSE.
HRESULT OleIsCurrentClipboard(IDataObject* pDataObj);

// ---- drag and drop ----
// The target gets DragEnter, DragOver, DragLeave and Drop for drags over the window (and the
// windows below it that have no target of their own). The registration holds a reference and
// ends with RevokeDragDrop or with the window.
HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* pDropTarget);
HRESULT RevokeDragDrop(HWND hwnd);
// Runs a drag until the source answers DRAGDROP_S_DROP or DRAGDROP_S_CANCEL from
// QueryContinueDrag, which is asked at the start and on every mouse and key event. *pdwEffect is
// what the target's Drop left, masked by dwOKEffects (DROPEFFECT_NONE when cancelled).
HRESULT DoDragDrop(IDataObject* pDataObj, IDropSource* pDropSource, DWORD dwOKEffects, DWORD* pdwEffect);

namespace platform::ui {

// Copies the bytes of one block into another; with no target a new movable block of the
// source's size is made. A target smaller than the source is refused. Answers the target, null
// on failure.
HGLOBAL CopyGlobalMemory(HGLOBAL target, HGLOBAL source);

// Copies `source` into `target`. An empty target (TYMED_NULL) takes the source's type: blocks
// and file names are duplicated, streams and storages shared with a reference (and then done).
// Into an existing target, blocks are copied byte for byte, streams and storages with CopyTo
// and files with a file copy. An enhanced metafile is copied into an empty target only. GDI and
// other media are refused (DV_E_TYMED).
HRESULT copy_stg_medium(const FORMATETC& format, STGMEDIUM& target, const STGMEDIUM& source);

// The bytes under which a medium travels (see the header comment); the medium stays the
// caller's.
HRESULT bytes_of_medium(const STGMEDIUM& medium, std::vector<std::uint8_t>& out);
// A medium made from travelled bytes, of a type among `tymed`.
HRESULT medium_of_bytes(const std::uint8_t* data, std::size_t size, DWORD tymed, STGMEDIUM& out);

// A FORMATETC enumerator over its own copy of the formats (target devices duplicated).
HRESULT create_format_enumerator(const std::vector<FORMATETC>& formats, IEnumFORMATETC** out);

// A copy of a FORMATETC with its own target device; free it with free_format.
FORMATETC copy_format(const FORMATETC& format);
void free_format(FORMATETC& format);

// The data cache of a data-offering object: one entry per clipboard format, in the order they
// were cached, each holding the format and the rendered medium.
class DataCache {
public:
    struct Entry {
        FORMATETC format;
        STGMEDIUM medium;
        DWORD direction;
    };
    DataCache() = default;
    ~DataCache() { free_cache(); }
    DataCache(const DataCache&) = delete;
    DataCache& operator=(const DataCache&) = delete;

    // Takes over the medium. An entry for the format gets the new medium (the old one released);
    // otherwise an entry is appended (no target device, content aspect, index -1, the medium's
    // type, DATADIR_GET).
    void cache_data(CLIPFORMAT format, const STGMEDIUM& medium);
    // The entry of a format, null when there is none.
    const Entry* find(CLIPFORMAT format) const;
    // Forgets every entry and releases the media it still holds.
    void empty_cache();
    void free_cache() { empty_cache(); }
    const std::vector<Entry>& entries() const noexcept { return entries_; }
    // A new enumerator over the formats of the entries.
    HRESULT enumerate(IEnumFORMATETC** out) const;

private:
    std::vector<Entry> entries_;
};

// A data object that owns a cache, for simple data sources (tests, small offers): GetData hands
// out copies of the cached media; SetData caches what it is given.
HRESULT create_data_object(IDataObject** out, DataCache** cache = nullptr);

}  // namespace platform::ui
