#pragma once
// OLE persistence helpers: saving objects into storages and streams with their class id, and
// loading them back. A stream or storage names the class to create; loading creates only
// classes the caller allows.
#include <platform/com/ole.h>
#include <platform/com/variant.h>
#include <platform/storage/storage.h>

#include <span>

struct IOleClientSite;

// WriteClassStg with the object's class, then IPersistStorage::Save. The caller calls
// SaveCompleted afterwards, as documented.
HRESULT OleSave(IPersistStorage* pPS, IStorage* pStg, BOOL fSameAsLoad);
// Creates the class the storage names, loads it with IPersistStorage::Load and answers riid.
// Only the built-in classes (StdFont, StdPicture) and classes registered with the COM runtime
// (the suite's own servers) can be created; see platform::ole_load for an explicit allow-list.
HRESULT OleLoad(IStorage* pStg, REFIID riid, IOleClientSite* pClientSite, LPVOID* ppvObj);
// The class id (CLSID_NULL for a null object), then the object's own stream.
HRESULT OleSaveToStream(IPersistStream* pPStm, IStream* pStm);
// Reads a class id and creates, loads and answers the object. CLSID_NULL answers
// REGDB_E_CLASSNOTREG with a null object, as documented.
HRESULT OleLoadFromStream(IStream* pStm, REFIID iidInterface, LPVOID* ppvObj);

namespace platform {

// The loaders with an allow-list: a class not in `allowed` is refused with REGDB_E_CLASSNOTREG
// before anything is created. On any failure *ppv is null and nothing is kept.
HRESULT ole_load(IStorage* stg, REFIID riid, std::span<const CLSID> allowed, void** ppv);
HRESULT ole_load_from_stream(IStream* stm, REFIID riid, std::span<const CLSID> allowed, void** ppv);

// The stream form of a VARIANT: the 16-bit type, then the value. Integers, floating point, CY,
// DATE, BOOL and ERROR are stored by value (little-endian), BSTR as a 32-bit byte count that
// includes the terminator (0 for a null BSTR) followed by the text and its terminator, and
// VT_UNKNOWN/VT_DISPATCH objects through OleSaveToStream (CLSID_NULL for a null object).
// Other types answer DISP_E_BADVARTYPE.
HRESULT write_variant_to_stream(const VARIANT& v, IStream* stm);
// Reads the form above into *out (cleared first). Objects are loaded with the allow-list when
// one is given (empty span: the built-in classes and registered classes, as OleLoadFromStream).
// A stored null object (CLSID_NULL) gives a null pointer of its type; an object whose class is
// refused or cannot be loaded fails the read (its data would otherwise be read as what follows).
HRESULT read_variant_from_stream(IStream* stm, VARIANT* out, std::span<const CLSID> allowed = {});

// The property-map block: a 32-bit version word, then one variant per entry.
HRESULT write_property_map(IStream* stm, DWORD version, std::span<const VARIANT> entries);
// Reads the version and `count` variants; refuses a version above max_version with E_FAIL.
// On failure the entries are cleared.
HRESULT read_property_map(IStream* stm, DWORD max_version, std::span<VARIANT> entries, DWORD* version,
                          std::span<const CLSID> allowed = {});

}  // namespace platform
