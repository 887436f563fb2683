/*
 * Turns strings and COM objects into length-prefixed records on a stream and back, and copies
 * objects by saving and reloading them. An object record is the 16-byte class id, a u32 length and
 * the image of a compound file, so a reader can step over an object it cannot create. Class ids
 * read from a stream or storage lead to an object only through one process-wide allow list,
 * guarded by a mutex. The storage functions at the end do the same work for embedded OLE objects,
 * which save into a storage instead of a stream.
 */
#include "item_records.h"

#include <common/stream_io.h>
#include <platform/com/runtime.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/ole_persist.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <fileobject/ids.h>
#include <glossar/ids.h>
#include <rostelstore/ids.h>

namespace rostelstore {

namespace {

using platform::ComPtr;

// Reader and writer share this limit, and it includes the two-byte terminator: (0x100000 - 2) / 2
// = 524287 characters at most.
constexpr std::uint32_t kMaxStringBytes = 0x100000;

// A null creator means that the class is created through CoCreateInstance.
struct AllowedClass {
    CLSID clsid;
    ObjectCreator create;
};

// Built on first use, so a registration from another unit's static initialiser finds a complete
// list. Hold allowed_lock() for as long as the returned reference is used.
std::vector<AllowedClass>& allowed_classes()
{
    static std::vector<AllowedClass> classes = {
        {CLSID_Rostel, nullptr},
        {CLSID_RostelDocument, nullptr},
        {CLSID_QSysquote, nullptr},
        {CLSID_FileObject, nullptr},
        {CLSID_RDOM, nullptr},
        {CLSID_RDOMCtl, nullptr},
    };
    return classes;
}

std::mutex& allowed_lock()
{
    static std::mutex lock;
    return lock;
}

// A seek by zero from the current position moves nothing and only reports where the stream stands.
HRESULT position_of(IStream* stream, ULARGE_INTEGER& pos)
{
    LARGE_INTEGER zero{};
    return stream->Seek(zero, STREAM_SEEK_CUR, &pos);
}

void seek_to(IStream* stream, ULARGE_INTEGER pos)
{
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(pos.QuadPart);
    stream->Seek(to, STREAM_SEEK_SET, nullptr);
}

// Reads exactly n bytes after checking that the stream holds them.
HRESULT read_block(IStream* stream, std::uint32_t n, std::vector<std::uint8_t>& out)
{
    // Checked before the buffer is allocated, so a damaged length of 4 GB in a short stream fails
    // without claiming that memory.
    if (n > BytesLeft(stream)) return E_FAIL;
    try {
        out.resize(n);
    } catch (const std::bad_alloc&) {
        return E_FAIL;
    }
    return FAILED(common::read_exact(stream, out)) ? E_FAIL : S_OK;
}

// Leaves the stream wherever a failure occurred; ReadCountedString is the one that rewinds it.
HRESULT read_counted(IStream* stream, Text& text)
{
    std::uint32_t n = 0;
    if (FAILED(common::read_u32(stream, n))) return E_FAIL;
    // Count 0 means no text at all, while an empty text has count 2, the terminator alone. The two
    // stay distinct through a save and a load.
    if (n == 0) {
        text.reset();
        return S_OK;
    }
    // One byte cannot hold the terminator, and n - 2 below would wrap around.
    if (n == 1) return E_FAIL;
    if (n > kMaxStringBytes) return E_ACCESSDENIED;
    std::vector<std::uint8_t> bytes;
    if (FAILED(read_block(stream, n, bytes))) return E_FAIL;
    // An odd count leaves a stray byte before the terminator; the terminator is the last two.
    if (bytes[n - 1] != 0 || bytes[n - 2] != 0) return E_FAIL;
    // A count of 6 gives (6 - 2) / 2 = 2 characters. A count of 7 also gives 2, and the stray
    // fifth byte is ignored.
    std::u16string result((n - 2) / 2, u'\0');
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    text = std::move(result);
    return S_OK;
}

}  // namespace

// Answers 0 for a null stream, for a failed query and for a position beyond the end, where the
// subtraction would wrap to a huge number.
std::uint64_t BytesLeft(IStream* stream)
{
    ULARGE_INTEGER pos{};
    STATSTG st{};
    if (!stream || FAILED(position_of(stream, pos)) || FAILED(stream->Stat(&st, STATFLAG_NONAME))) return 0;
    return st.cbSize.QuadPart > pos.QuadPart ? st.cbSize.QuadPart - pos.QuadPart : 0;
}

// "A" becomes 04 00 00 00, 41 00, 00 00; no text becomes four zero bytes. When the text is too
// long, nothing is appended.
bool AppendCountedString(std::vector<std::uint8_t>& out, const Text& text)
{
    const std::size_t chars = text ? text->size() : 0;
    // Dividing the limit instead of doubling the length keeps the test free of overflow.
    if (chars > (kMaxStringBytes - 2) / 2) return false;
    const auto n = text ? static_cast<std::uint32_t>(chars * 2 + 2) : 0u;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    if (!text) return true;
    for (const char16_t c : *text) {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return true;
}

// The bytes are collected first, so a text over the limit is refused before anything reaches the
// stream.
HRESULT WriteCountedString(IStream* stream, const Text& text)
{
    std::vector<std::uint8_t> bytes;
    if (!AppendCountedString(bytes, text)) return E_INVALIDARG;
    return common::write_all(stream, bytes);
}

// On a failed read the stream is set back to the start of the record and the caller's text keeps
// its old value.
HRESULT ReadCountedString(IStream* stream, Text& text)
{
    if (!stream) return E_INVALIDARG;
    ULARGE_INTEGER start{};
    if (FAILED(position_of(stream, start))) return E_FAIL;
    Text read;
    const HRESULT hr = read_counted(stream, read);
    if (FAILED(hr)) {
        seek_to(stream, start);
        return hr;
    }
    text = std::move(read);
    return S_OK;
}

// Registering a listed class again replaces its creator; passing null returns it to
// CoCreateInstance.
void AllowObjectClass(REFCLSID clsid, ObjectCreator create)
{
    std::lock_guard<std::mutex> hold(allowed_lock());
    auto& classes = allowed_classes();
    auto it = std::find_if(classes.begin(), classes.end(), [&](const AllowedClass& c) { return c.clsid == clsid; });
    if (it != classes.end())
        it->create = create;
    else
        classes.push_back({clsid, create});
}

void DisallowObjectClass(REFCLSID clsid)
{
    std::lock_guard<std::mutex> hold(allowed_lock());
    auto& classes = allowed_classes();
    std::erase_if(classes, [&](const AllowedClass& c) { return c.clsid == clsid; });
}

// The answer can be out of date as soon as the lock is released, so CreateAllowedObject does its
// own lookup.
bool IsAllowedObjectClass(REFCLSID clsid)
{
    std::lock_guard<std::mutex> hold(allowed_lock());
    const auto& classes = allowed_classes();
    return std::any_of(classes.begin(), classes.end(), [&](const AllowedClass& c) { return c.clsid == clsid; });
}

HRESULT CreateAllowedObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The creator is copied out and called after the lock is released. The mutex is not recursive,
    // so a creator that came back to these functions under the lock would deadlock.
    ObjectCreator create = nullptr;
    {
        std::lock_guard<std::mutex> hold(allowed_lock());
        const auto& classes = allowed_classes();
        auto it = std::find_if(classes.begin(), classes.end(), [&](const AllowedClass& c) { return c.clsid == clsid; });
        if (it == classes.end()) return REGDB_E_CLASSNOTREG;
        create = it->create;
    }
    if (create) return create(riid, ppv);
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
}

// A null object, or one with neither stream interface, gives S_OK and writes no record. Whoever
// reads the stream must know from elsewhere whether a record follows.
HRESULT WriteObjectToStream(IStream* stream, IUnknown* object)
{
    if (!object) return S_OK;
    ComPtr<IPersistStream> ps;
    ComPtr<IPersistStreamInit> psi;
    object->QueryInterface(IID_IPersistStream, ps.put_void());
    // IPersistStreamInit does not derive from IPersistStream, hence two pointers.
    // ReadObjectFromStream tries them in the same order.
    if (!ps) object->QueryInterface(IID_IPersistStreamInit, psi.put_void());
    if (!ps && !psi) return S_OK;
    CLSID clsid{};
    HRESULT hr = ps ? ps->GetClassID(&clsid) : psi->GetClassID(&clsid);
    if (FAILED(hr)) return hr;
    // The image is made first, so a failed save writes nothing.
    MemoryStorage memory;
    if (FAILED(hr = CreateMemoryStorage(memory))) return hr;
    {
        // The inner scope releases the contents stream before the storage is committed and its
        // bytes are copied.
        ComPtr<IStream> contents;
        if (FAILED(hr = common::create_contents(memory.storage.get(), contents.put()))) return hr;
        hr = ps ? ps->Save(contents.get(), TRUE) : psi->Save(contents.get(), TRUE);
        if (FAILED(hr)) return hr;
    }
    if (FAILED(hr = memory.storage->Commit(STGC_DEFAULT))) return hr;
    std::vector<std::uint8_t> image;
    if (FAILED(hr = StorageImage(memory.bytes.get(), image))) return hr;
    if (FAILED(hr = common::write_all(stream, std::span(reinterpret_cast<const std::uint8_t*>(&clsid), sizeof clsid))))
        return hr;
    if (FAILED(hr = common::write_u32(stream, static_cast<std::uint32_t>(image.size())))) return hr;
    return common::write_all(stream, image);
}

// The damaged flag tells whether reading can go on. It starts as true and is cleared once the
// record has been read to its end; a later failure, such as an unlisted class, still leaves the
// stream at the next record.
HRESULT ReadObjectFromStream(IStream* stream, IUnknown** out, bool* damaged)
{
    if (damaged) *damaged = true;
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!stream) return E_INVALIDARG;
    CLSID clsid{};
    // A record cut short is damage (E_FAIL); what follows it cannot be found.
    HRESULT hr = common::read_exact(stream, std::span(reinterpret_cast<std::uint8_t*>(&clsid), sizeof clsid));
    if (FAILED(hr)) return E_FAIL;
    std::uint32_t length = 0;
    if (FAILED(common::read_u32(stream, length))) return E_FAIL;
    // A record without an image is valid: the result is S_OK with a null object, so callers have
    // to test the pointer too.
    if (length == 0) {
        if (damaged) *damaged = false;
        return S_OK;
    }
    std::vector<std::uint8_t> image;
    if (FAILED(hr = read_block(stream, length, image))) return hr;
    if (damaged) *damaged = false;
    // Tested before the image is opened, so the data of an unlisted class is not even parsed.
    if (!IsAllowedObjectClass(clsid)) return REGDB_E_CLASSNOTREG;

    MemoryStorage memory;
    if (FAILED(hr = OpenMemoryStorage(image, STGM_SHARE_EXCLUSIVE | STGM_READWRITE, memory))) return hr;
    ComPtr<IStream> contents;
    if (FAILED(hr = common::open_contents(memory.storage.get(), contents.put()))) return hr;
    ComPtr<IUnknown> object;
    if (FAILED(hr = CreateAllowedObject(clsid, IID_IUnknown, object.put_void()))) return hr;
    ComPtr<IPersistStream> ps;
    ComPtr<IPersistStreamInit> psi;
    object->QueryInterface(IID_IPersistStream, ps.put_void());
    if (!ps) object->QueryInterface(IID_IPersistStreamInit, psi.put_void());
    if (!ps && !psi) return E_NOINTERFACE;
    if (FAILED(hr = ps ? ps->Load(contents.get()) : psi->Load(contents.get()))) return hr;
    *out = object.detach();
    return S_OK;
}

// A null object gives S_FALSE and a null copy. The class must be on the allow list, because the
// copy is created by ReadObjectFromStream.
HRESULT CloneObjectByStream(IUnknown* object, IUnknown** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!object) return S_FALSE;
    ComPtr<IStream> stream;
    HRESULT hr = platform::create_memory_stream(nullptr, 0, stream.put());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = WriteObjectToStream(stream.get(), object))) return hr;
    // Writing leaves the position at the end, where the reader would find no bytes.
    LARGE_INTEGER zero{};
    if (FAILED(hr = stream->Seek(zero, STREAM_SEEK_SET, nullptr))) return hr;
    return ReadObjectFromStream(stream.get(), out);
}

// Each thread has its own count, so nesting on one does not add to another's.
thread_local int NestingGuard::depth_ = 0;

// The caller supplies the new object, so the allow list is not consulted; it has to understand the
// format that the source saves.
HRESULT CloneThroughStorage(IPersistStorage* source, IPersistStorage* fresh, IUnknown** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!source || !fresh) return E_INVALIDARG;
    MemoryStorage memory;
    HRESULT hr = CreateMemoryStorage(memory);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = OleSave(source, memory.storage.get(), FALSE))) return hr;
    source->SaveCompleted(memory.storage.get());
    if (FAILED(hr = memory.storage->Commit(STGC_DEFAULT))) return hr;
    // The storage is released before the same bytes are opened again with exclusive sharing;
    // memory.bytes keeps them alive.
    memory.storage.reset();
    ComPtr<IStorage> reopened;
    if (FAILED(hr = StgOpenStorageOnILockBytes(memory.bytes.get(), nullptr, STGM_SHARE_EXCLUSIVE | STGM_READWRITE,
                                               nullptr, 0, reopened.put())))
        return hr;
    if (FAILED(hr = fresh->Load(reopened.get()))) return hr;
    fresh->SaveCompleted(reopened.get());
    return fresh->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
}

// Gives the object's bare stream data, with no class id or length in front. FALSE in the Save call
// leaves the object's dirty flag alone, so looking at the bytes does not mark it as saved.
HRESULT SavedBytes(IUnknown* object, std::vector<std::uint8_t>& out)
{
    ComPtr<IPersistStreamInit> persist;
    if (!object || FAILED(object->QueryInterface(IID_IPersistStreamInit, persist.put_void()))) return E_NOINTERFACE;
    ComPtr<IStream> stream;
    HRESULT hr = platform::create_memory_stream(nullptr, 0, stream.put());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = persist->Save(stream.get(), FALSE))) return hr;
    STATSTG st{};
    if (FAILED(hr = stream->Stat(&st, STATFLAG_NONAME))) return hr;
    out.resize(static_cast<std::size_t>(st.cbSize.QuadPart));
    LARGE_INTEGER start{};
    if (FAILED(hr = stream->Seek(start, STREAM_SEEK_SET, nullptr))) return hr;
    return common::read_exact(stream.get(), out);
}

// The commit passes the changes one level up; if this storage lies in a transacted parent, that
// parent must be committed as well.
HRESULT SaveEmbedded(IPersistStorage* object, IStorage* storage)
{
    if (!object || !storage) return E_INVALIDARG;
    HRESULT hr = OleSave(object, storage, FALSE);
    if (FAILED(hr)) return hr;
    object->SaveCompleted(storage);
    return storage->Commit(STGC_DEFAULT);
}

HRESULT LoadEmbedded(IStorage* storage, IOleClientSite* site, IOleObject** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!storage) return E_INVALIDARG;
    CLSID clsid{};
    HRESULT hr = ReadClassStg(storage, &clsid);
    if (FAILED(hr)) return hr;
    ComPtr<IOleObject> object;
    if (FAILED(hr = CreateAllowedObject(clsid, IID_IOleObject, object.put_void()))) return hr;
    ComPtr<IPersistStorage> persist;
    if (FAILED(hr = object->QueryInterface(IID_IPersistStorage, persist.put_void()))) return hr;
    // The site is set before Load because some OLE objects need their container while loading. If
    // loading fails it is taken away again, so that the object drops its reference to the
    // container.
    if (site) object->SetClientSite(site);
    if (FAILED(hr = persist->Load(storage))) {
        object->SetClientSite(nullptr);
        return hr;
    }
    *out = object.detach();
    return S_OK;
}

}  // namespace rostelstore
