// Media, format enumerators and the data cache of data objects.
#include <platform/com/memory.h>
#include <platform/com/object.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/storage.h>
#include <platform/gdi/api.h>
#include <platform/ui/data_transfer.h>

#include <QFile>

#include <cstring>
#include <limits>

#include "qt_text.h"

namespace platform::ui {

namespace {

// The most a medium may carry as bytes; larger ones are refused rather than copied.
constexpr ULONGLONG kMaxMediumBytes = 256ull << 20;

// Hands out formats from its own copy of the list, so later changes to the source list do not
// reach an enumeration under way. cursor_ is the index of the next format to give and stays
// between 0 and the list's size.
class FormatEnumerator final : public ComObject<FormatEnumerator, IEnumFORMATETC> {
public:
    // Each format goes through copy_format, so a target device is a separate block here, and the
    // destructor has to free it.
    explicit FormatEnumerator(const std::vector<FORMATETC>& formats)
    {
        formats_.reserve(formats.size());
        for (const FORMATETC& f : formats)
            formats_.push_back(copy_format(f));
    }
    ~FormatEnumerator() override
    {
        for (FORMATETC& f : formats_)
            free_format(f);
    }

    HRESULT Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) override
    {
        // The count may be null only for a request of one element, where the return value alone
        // tells whether it came.
        if (!rgelt || (celt != 1 && !pceltFetched)) return E_POINTER;
        if (formats_.empty()) return E_FAIL;
        // This cannot wrap, since Next and Skip both stop the cursor at the size. With 5 formats,
        // the cursor at 3 and celt 4, left is 2: two are copied, the cursor becomes 5 and the
        // answer is S_FALSE.
        const std::size_t left = formats_.size() - cursor_;
        const std::size_t n = std::min<std::size_t>(celt, left);
        // The target device is shared with the enumerator, as the cache lends it.
        for (std::size_t i = 0; i < n; ++i)
            rgelt[i] = formats_[cursor_ + i];
        cursor_ += n;
        if (pceltFetched) *pceltFetched = static_cast<ULONG>(n);
        return n < celt ? S_FALSE : S_OK;
    }
    HRESULT Skip(ULONG celt) override
    {
        // Clamped so that the subtraction in Next holds: with 5 formats, skipping 10 from position
        // 3 leaves the cursor at 5.
        cursor_ = std::min<std::size_t>(formats_.size(), cursor_ + celt);
        return S_OK;
    }
    HRESULT Reset() override
    {
        cursor_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumFORMATETC** ppenum) override { return create_format_enumerator(formats_, ppenum); }

private:
    std::vector<FORMATETC> formats_;
    std::size_t cursor_ = 0;
};

// Reads a whole stream from its start, wherever its seek pointer stood, and leaves that pointer
// after the bytes read. Stat gives the size first, so the cap applies before any memory is taken.
HRESULT stream_bytes(IStream* stm, std::vector<std::uint8_t>& out)
{
    STATSTG st{};
    HRESULT hr = stm->Stat(&st, STATFLAG_NONAME);
    if (FAILED(hr)) return hr;
    if (st.cbSize.QuadPart > kMaxMediumBytes) return E_OUTOFMEMORY;
    LARGE_INTEGER zero{};
    if (FAILED(hr = stm->Seek(zero, STREAM_SEEK_SET, nullptr))) return hr;
    out.resize(static_cast<std::size_t>(st.cbSize.QuadPart));
    ULONG got = 0;
    if (!out.empty() && FAILED(hr = stm->Read(out.data(), static_cast<ULONG>(out.size()), &got))) return hr;
    // A short read leaves got below the size asked for, so the unread tail is cut off. An empty
    // stream skips the read and ends as an empty vector.
    out.resize(got);
    return S_OK;
}

// Flattens a storage to the bytes of a compound file: its contents are copied into a new docfile
// over memory lock bytes, which are then read as one block.
HRESULT storage_bytes(IStorage* stg, std::vector<std::uint8_t>& out)
{
    ComPtr<ILockBytes> bytes;
    // TRUE ties the global memory to the lock bytes, so it is freed with their last release on
    // every return path.
    HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put());
    if (FAILED(hr)) return hr;
    ComPtr<IStorage> image;
    if (FAILED(hr = StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                                                 image.put())))
        return hr;
    if (FAILED(hr = stg->CopyTo(0, nullptr, nullptr, image.get()))) return hr;
    STATSTG st{};
    if (SUCCEEDED(stg->Stat(&st, STATFLAG_NONAME))) image->SetClass(st.clsid);
    // The lock bytes are measured only after the commit and the release of image, so that what the
    // docfile still held back has reached them.
    if (FAILED(hr = image->Commit(STGC_DEFAULT))) return hr;
    image.reset();
    if (FAILED(hr = bytes->Stat(&st, STATFLAG_NONAME))) return hr;
    // The cap is checked against the flattened image. It also keeps the size within the ULONG that
    // ReadAt takes.
    if (st.cbSize.QuadPart > kMaxMediumBytes) return E_OUTOFMEMORY;
    out.resize(static_cast<std::size_t>(st.cbSize.QuadPart));
    ULONG got = 0;
    ULARGE_INTEGER at{};
    if (!out.empty() && FAILED(hr = bytes->ReadAt(at, out.data(), static_cast<ULONG>(out.size()), &got))) return hr;
    out.resize(got);
    return S_OK;
}

// Returns a movable block holding a copy of the bytes, owned by the caller, or null when the
// allocation or the lock fails.
HGLOBAL block_of_bytes(const std::uint8_t* data, std::size_t size)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, size);
    if (!h) return nullptr;
    if (size) {
        void* p = GlobalLock(h);
        if (!p) {
            GlobalFree(h);
            return nullptr;
        }
        std::memcpy(p, data, size);
        GlobalUnlock(h);
    }
    return h;
}

// Uses task memory because ReleaseStgMedium frees file names with CoTaskMemFree. The terminator is
// copied too: a name of two characters takes three units, 6 bytes. Null comes back for a null name
// and for a failed allocation.
LPOLESTR copy_name(LPCOLESTR name)
{
    if (!name) return nullptr;
    const std::size_t n = std::char_traits<char16_t>::length(name) + 1;
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc(n * sizeof(OLECHAR)));
    if (out) std::memcpy(out, name, n * sizeof(OLECHAR));
    return out;
}

}  // namespace

FORMATETC copy_format(const FORMATETC& format)
{
    FORMATETC out = format;
    out.ptd = nullptr;
    // tdSize is the device structure's own length and decides how much is copied; one too short to
    // hold even that field is dropped. If the allocation fails ptd stays null, so the result never
    // points at the caller's device.
    if (format.ptd && format.ptd->tdSize >= sizeof(DWORD)) {
        out.ptd = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(format.ptd->tdSize));
        if (out.ptd) std::memcpy(out.ptd, format.ptd, format.ptd->tdSize);
    }
    return out;
}

// Counterpart of copy_format. CoTaskMemFree accepts null, and clearing the pointer makes a second
// call harmless.
void free_format(FORMATETC& format)
{
    CoTaskMemFree(format.ptd);
    format.ptd = nullptr;
}

// The enumerator copies the formats while it is constructed, so the caller's list may go as soon
// as this returns. detach passes the one reference to the caller.
HRESULT create_format_enumerator(const std::vector<FORMATETC>& formats, IEnumFORMATETC** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    *out = static_cast<IEnumFORMATETC*>(FormatEnumerator::make(formats).detach());
    return S_OK;
}

// With no target, makes a block that the caller then owns; otherwise fills the given one, which
// must be at least as large as the source. A 100-byte source is refused by a 64-byte target, and
// in a 128-byte target it leaves the last 28 bytes as they were.
HGLOBAL CopyGlobalMemory(HGLOBAL target, HGLOBAL source)
{
    if (!source) return nullptr;
    const SIZE_T size = GlobalSize(source);
    bool made = false;
    if (!target) {
        target = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, size);
        if (!target) return nullptr;
        made = true;
    } else if (GlobalSize(target) < size) {
        return nullptr;
    }
    const void* from = GlobalLock(source);
    void* to = GlobalLock(target);
    // A failed lock matters only when there are bytes to copy. The cleanup undoes just the locks
    // that succeeded and frees the target only if it was allocated here, not when the caller
    // passed it in.
    if ((!from || !to) && size) {
        if (from) GlobalUnlock(source);
        if (to) GlobalUnlock(target);
        if (made) GlobalFree(target);
        return nullptr;
    }
    if (size) std::memcpy(to, from, size);
    GlobalUnlock(source);
    GlobalUnlock(target);
    return target;
}

// Works in two ways. A target of TYMED_NULL receives a new medium of the source's kind, which the
// caller must release; a target that already has a kind must match the source, and the contents
// are copied into the medium it holds.
HRESULT copy_stg_medium(const FORMATETC&, STGMEDIUM& target, const STGMEDIUM& source)
{
    if (target.tymed == TYMED_NULL) {
        switch (source.tymed) {
        case TYMED_HGLOBAL:
            target.hGlobal = nullptr;  // made by the copy below
            break;
        case TYMED_FILE:
            // Only the name is duplicated here. The two names are then equal, so the file case
            // below returns without touching the file.
            target.lpszFileName = copy_name(source.lpszFileName);
            if (!target.lpszFileName) return E_OUTOFMEMORY;
            break;
        case TYMED_ISTREAM:
        case TYMED_ISTORAGE:
            // Streams and storages are shared, not duplicated: both media hold a reference to one
            // object, so a stream's seek pointer is common to both.
            target.tymed = source.tymed;
            target.pstm = source.pstm;  // the union shares the pointer slot
            if (target.pstm) target.pstm->AddRef();
            target.pUnkForRelease = nullptr;
            return S_OK;
        case TYMED_ENHMF: {
            if (!source.hGdi) return E_INVALIDARG;
            // A metafile handle has no reference count, so each medium needs its own copy for
            // ReleaseStgMedium to delete.
            HENHMETAFILE copy = CopyEnhMetaFileW(static_cast<HENHMETAFILE>(source.hGdi), nullptr);
            if (!copy) return E_OUTOFMEMORY;
            target.tymed = TYMED_ENHMF;
            target.hGdi = copy;
            target.pUnkForRelease = nullptr;
            return S_OK;
        }
        default:
            return DV_E_TYMED;
        }
        // Only blocks and files get here. The kind is set before the contents are copied, so that
        // the second switch accepts the target; a block that then fails to copy leaves a null
        // handle, which ReleaseStgMedium skips.
        target.tymed = source.tymed;
        target.pUnkForRelease = nullptr;
    }
    if (target.tymed != source.tymed) return DV_E_TYMED;
    switch (source.tymed) {
    case TYMED_HGLOBAL: {
        HGLOBAL h = CopyGlobalMemory(target.hGlobal, source.hGlobal);
        if (!h) return E_INVALIDARG;
        target.hGlobal = h;
        return S_OK;
    }
    case TYMED_FILE: {
        if (!source.lpszFileName || !target.lpszFileName) return E_INVALIDARG;
        const QString from = qstr(source.lpszFileName), to = qstr(target.lpszFileName);
        // Must come before the removal, which would otherwise delete the source itself.
        if (from == to) return S_OK;
        // QFile::copy does not overwrite, so an existing destination has to go first.
        QFile::remove(to);
        return QFile::copy(from, to) ? S_OK : STG_E_ACCESSDENIED;
    }
    case TYMED_ISTREAM: {
        if (!source.pstm || !target.pstm) return E_INVALIDARG;
        STATSTG st{};
        HRESULT hr = source.pstm->Stat(&st, STATFLAG_NONAME);
        if (FAILED(hr)) return hr;
        LARGE_INTEGER zero{};
        // Rewound so that the cbSize bytes are counted from the beginning. The target is written
        // from wherever its own pointer stands.
        source.pstm->Seek(zero, STREAM_SEEK_SET, nullptr);
        return source.pstm->CopyTo(target.pstm, st.cbSize, nullptr, nullptr);
    }
    case TYMED_ISTORAGE:
        if (!source.pstg || !target.pstg) return E_INVALIDARG;
        return source.pstg->CopyTo(0, nullptr, nullptr, target.pstg);
    default:
        return DV_E_TYMED;
    }
}

// Turns a medium into plain bytes, the reverse of medium_of_bytes. out is cleared first, so an
// unsupported kind leaves it empty rather than holding old data.
HRESULT bytes_of_medium(const STGMEDIUM& medium, std::vector<std::uint8_t>& out)
{
    out.clear();
    switch (medium.tymed) {
    case TYMED_HGLOBAL: {
        if (!medium.hGlobal) return E_INVALIDARG;
        const SIZE_T size = GlobalSize(medium.hGlobal);
        if (size > kMaxMediumBytes) return E_OUTOFMEMORY;
        const void* p = GlobalLock(medium.hGlobal);
        if (!p && size) return E_OUTOFMEMORY;
        out.assign(static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + size);
        GlobalUnlock(medium.hGlobal);
        return S_OK;
    }
    case TYMED_ISTREAM:
        return medium.pstm ? stream_bytes(medium.pstm, out) : E_INVALIDARG;
    case TYMED_ISTORAGE:
        return medium.pstg ? storage_bytes(medium.pstg, out) : E_INVALIDARG;
    case TYMED_ENHMF: {
        // An enhanced metafile travels as its record bytes.
        auto* emf = static_cast<HENHMETAFILE>(medium.hGdi);
        // Called without a buffer, the function returns the size needed; 0 stands for a missing
        // handle as well as for a failure.
        const UINT size = emf ? GetEnhMetaFileBits(emf, 0, nullptr) : 0;
        if (!size) return E_INVALIDARG;
        if (size > kMaxMediumBytes) return E_OUTOFMEMORY;
        out.resize(size);
        if (GetEnhMetaFileBits(emf, size, out.data()) != size) return E_FAIL;
        return S_OK;
    }
    default:
        return DV_E_TYMED;
    }
}

// Builds one medium out of the kinds allowed in the tymed mask, trying storage, metafile, block
// and stream in that order. TYMED_HGLOBAL | TYMED_ISTREAM therefore yields a block. On failure out
// stays TYMED_NULL, so releasing it does nothing.
HRESULT medium_of_bytes(const std::uint8_t* data, std::size_t size, DWORD tymed, STGMEDIUM& out)
{
    out = STGMEDIUM{};
    out.tymed = TYMED_NULL;
    if (size > kMaxMediumBytes) return E_OUTOFMEMORY;
    if (tymed & TYMED_ISTORAGE) {
        ComPtr<ILockBytes> bytes;
        HRESULT hr = create_memory_lock_bytes(data, size, bytes.put());
        ComPtr<IStorage> stg;
        if (SUCCEEDED(hr) && StgIsStorageILockBytes(bytes.get()) == S_OK &&
            SUCCEEDED(StgOpenStorageOnILockBytes(bytes.get(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                                 nullptr, 0, stg.put()))) {
            out.tymed = TYMED_ISTORAGE;
            out.pstg = stg.detach();
            return S_OK;
        }
        // Bytes that do not open as a storage go on to the later kinds only if the caller also
        // allowed a block or a stream, which can carry any bytes.
        if (!(tymed & (TYMED_HGLOBAL | TYMED_ISTREAM))) return DV_E_FORMATETC;
    }
    if (tymed & TYMED_ENHMF) {
        // Bytes that are no well-formed metafile are not offered as one.
        if (HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(size), data)) {
            out.tymed = TYMED_ENHMF;
            out.hGdi = emf;
            return S_OK;
        }
        if (!(tymed & (TYMED_HGLOBAL | TYMED_ISTREAM))) return DV_E_FORMATETC;
    }
    if (tymed & TYMED_HGLOBAL) {
        HGLOBAL h = block_of_bytes(data, size);
        if (!h) return E_OUTOFMEMORY;
        out.tymed = TYMED_HGLOBAL;
        out.hGlobal = h;
        return S_OK;
    }
    if (tymed & TYMED_ISTREAM) {
        ComPtr<IStream> stm;
        HRESULT hr = create_memory_stream(data, size, stm.put());
        if (FAILED(hr)) return hr;
        out.tymed = TYMED_ISTREAM;
        out.pstm = stm.detach();
        return S_OK;
    }
    return DV_E_TYMED;
}

// ---- the data cache ----

void DataCache::cache_data(CLIPFORMAT format, const STGMEDIUM& medium)
{
    // Entries are matched by clipboard format alone, so there is one for each format. The medium
    // is taken over by plain copy: from here the cache owns its handle and releases it when it is
    // replaced or emptied, so the caller must not.
    for (Entry& e : entries_) {
        if (e.format.cfFormat != format) continue;
        ReleaseStgMedium(&e.medium);
        e.medium = medium;
        e.format.tymed = medium.tymed;
        return;
    }
    Entry e{};
    e.format = FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, medium.tymed};
    e.medium = medium;
    e.direction = DATADIR_GET;
    entries_.push_back(e);
}

// The result points into entries_. Do not keep it across empty_cache; cache_data for the same
// format replaces its medium in place.
const DataCache::Entry* DataCache::find(CLIPFORMAT format) const
{
    for (const Entry& e : entries_)
        if (e.format.cfFormat == format) return &e;
    return nullptr;
}

void DataCache::empty_cache()
{
    for (Entry& e : entries_) {
        free_format(e.format);
        ReleaseStgMedium(&e.medium);
    }
    entries_.clear();
}

HRESULT DataCache::enumerate(IEnumFORMATETC** out) const
{
    // Plain copies are enough here, because the enumerator duplicates the target devices for
    // itself.
    std::vector<FORMATETC> formats;
    formats.reserve(entries_.size());
    for (const Entry& e : entries_)
        formats.push_back(e.format);
    return create_format_enumerator(formats, out);
}

namespace {

// A data object that answers from its DataCache and renders nothing on demand. What SetData or the
// holder of the cache pointer has stored is what GetData can give.
class CachedDataObject final : public ComObject<CachedDataObject, IDataObject> {
public:
    DataCache cache;

    HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override
    {
        if (!pformatetcIn || !pmedium) return E_POINTER;
        const DataCache::Entry* e = cache.find(pformatetcIn->cfFormat);
        if (!e) return DV_E_FORMATETC;
        // tymed is a mask of acceptable kinds: a request for TYMED_HGLOBAL | TYMED_ISTREAM, 1 | 4
        // = 5, accepts a cached stream, 4, but not a storage, 8.
        if (!(pformatetcIn->tymed & e->medium.tymed)) return DV_E_TYMED;
        *pmedium = STGMEDIUM{};
        // The zeroed medium counts as TYMED_NULL, so the copy makes one that the caller releases
        // while the cached one stays in place.
        return copy_stg_medium(e->format, *pmedium, e->medium);
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* f) override
    {
        if (!f) return E_POINTER;
        return cache.find(f->cfFormat) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetData(FORMATETC* f, STGMEDIUM* m, BOOL fRelease) override
    {
        if (!f || !m) return E_POINTER;
        STGMEDIUM mine{};
        // With fRelease the object takes over the caller's medium as it is; without it the caller
        // keeps its own, and the cache needs a separate one.
        if (fRelease) {
            mine = *m;
        } else if (HRESULT hr = copy_stg_medium(*f, mine, *m); FAILED(hr)) {
            return hr;
        }
        cache.cache_data(f->cfFormat, mine);
        return S_OK;
    }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** out) override { return cache.enumerate(out); }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

}  // namespace

HRESULT create_data_object(IDataObject** out, DataCache** cache)
{
    if (!out) return E_POINTER;
    auto obj = CachedDataObject::make();
    // This pointer is borrowed: it lets the creator fill the cache directly and is valid only
    // while the object lives. The reference goes out through the other parameter.
    if (cache) *cache = &obj->cache;
    *out = obj.detach();
    return S_OK;
}

}  // namespace platform::ui

// Frees what a medium owns and resets it to zero, so a second call finds TYMED_NULL and does
// nothing.
void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (!medium) return;
    // With pUnkForRelease set, the contents belong to that object: releasing it replaces freeing
    // the handle, and doing both would free the data twice.
    if (medium->pUnkForRelease) {
        medium->pUnkForRelease->Release();
    } else {
        switch (medium->tymed) {
        case TYMED_HGLOBAL:
            if (medium->hGlobal) GlobalFree(medium->hGlobal);
            break;
        case TYMED_FILE:
            CoTaskMemFree(medium->lpszFileName);
            break;
        case TYMED_ISTREAM:
            if (medium->pstm) medium->pstm->Release();
            break;
        case TYMED_ISTORAGE:
            if (medium->pstg) medium->pstg->Release();
            break;
        case TYMED_ENHMF:
            if (medium->hGdi) DeleteEnhMetaFile(static_cast<HENHMETAFILE>(medium->hGdi));
            break;
        default:
            break;
        }
    }
    *medium = STGMEDIUM{};
}
