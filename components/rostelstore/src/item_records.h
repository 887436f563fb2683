#pragma once
// The pieces of the item stream that other records share: the counted string, in-memory
// compound files, the object record that carries any stream-persistable object, and the
// loading of an embedded object from its storage. Every reader checks a length against the
// bytes the stream still holds before it allocates, and creates only allowed classes.
#include <common/memory_storage.h>
#include <platform/com/com_ptr.h>
#include <platform/com/ole.h>
#include <platform/com/ole_control.h>
#include <platform/storage/storage.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rostelstore {

using Text = std::optional<std::u16string>;  // absent, or a text (possibly empty)

// uint32 n (0 for no text, else the UTF-16 byte count plus the terminator), the text, then
// its zero terminator.
HRESULT WriteCountedString(IStream* stream, const Text& text);
// The same appended to a buffer; false for a text longer than a reader takes (1 MiB).
bool AppendCountedString(std::vector<std::uint8_t>& out, const Text& text);
// Refuses n = 1 and a wrong terminator with E_FAIL and n above 1 MiB with E_ACCESSDENIED; on
// any failure text is untouched and the stream stands where the reader started.
HRESULT ReadCountedString(IStream* stream, Text& text);
// The bytes between the stream's position and its end (0 when that cannot be told).
std::uint64_t BytesLeft(IStream* stream);

// A compound file in memory, and a new one (STGM_CREATE, exclusive, read-write).
using common::MemoryStorage;
using common::CreateMemoryStorage;
// A copy of an image opened as a compound file, and the committed bytes of one.
using common::OpenMemoryStorage;
using common::StorageImage;

// Classes a stream or storage may name: the suite's own data classes, and those a host adds
// (with a creator for classes of its own process, or without one for classes it has
// registered). Everything else is refused with REGDB_E_CLASSNOTREG.
using ObjectCreator = HRESULT (*)(REFIID riid, void** ppv);
void AllowObjectClass(REFCLSID clsid, ObjectCreator create = nullptr);
void DisallowObjectClass(REFCLSID clsid);
bool IsAllowedObjectClass(REFCLSID clsid);
HRESULT CreateAllowedObject(REFCLSID clsid, REFIID riid, void** ppv);

// The object record: class id, uint32 length, then the image of a compound file whose
// "Contents" stream holds the object's stream form. A null object or one without a stream face
// writes nothing (S_OK).
HRESULT WriteObjectToStream(IStream* stream, IUnknown* object);
// Reads a whole record, then creates and loads its object. Length 0 gives no object and S_OK.
// A refused class or a failed load answers its error with the record read to its end, so the
// stream stands after it; a length beyond the stream's end answers E_FAIL.
HRESULT ReadObjectFromStream(IStream* stream, IUnknown** out, bool* damaged = nullptr);
// A copy through an object record; S_FALSE for a null object.
HRESULT CloneObjectByStream(IUnknown* object, IUnknown** out);

// A deep copy of `source` through its storage form: saved into a new compound file in memory,
// then loaded by `fresh` (a new object of the same class), which is answered as IUnknown.
HRESULT CloneThroughStorage(IPersistStorage* source, IPersistStorage* fresh, IUnknown** out);

// The bytes an object's stream face writes (fClearDirty FALSE).
HRESULT SavedBytes(IUnknown* object, std::vector<std::uint8_t>& out);

// Counts how deep a reader has nested items (streams, JSON and XML nest items in items), so that
// a deeply nested input is refused rather than read on until the stack runs out.
class NestingGuard {
public:
    static constexpr int kMaxDepth = 1024;
    NestingGuard() { ++depth_; }
    ~NestingGuard() { --depth_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    // Whether the reader may go one level deeper.
    static bool room() { return depth_ < kMaxDepth; }

private:
    static thread_local int depth_;
};

// Saves an object into a storage (class id, then IPersistStorage::Save) and tells it the save
// is complete; then commits.
HRESULT SaveEmbedded(IPersistStorage* object, IStorage* storage);
// Creates the allowed class the storage names, gives it the client site and loads it.
HRESULT LoadEmbedded(IStorage* storage, IOleClientSite* site, IOleObject** out);

}  // namespace rostelstore
