/*
 * Saves and loads COM objects, single VARIANTs and versioned lists of VARIANTs. An object is
 * stored as its class id followed by its own data; loading reads the id, creates the object
 * through create_named, which applies the caller's list of allowed classes, and then lets it load
 * itself. A VARIANT is a two-byte type followed by its value, and object values reuse the stream
 * functions, so the same class check covers them. Numbers are written byte by byte, low byte
 * first. Nothing marks where an item ends, so reads must follow the order of the writes exactly.
 */
#include <platform/com/runtime.h>
#include <platform/storage/font.h>
#include <platform/storage/ole_persist.h>
#include <platform/storage/picture.h>

#include <algorithm>
#include <cstring>

#include "builtin_classes.h"

using platform::ComPtr;

namespace platform::storage_detail {

HRESULT create_builtin(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (clsid == CLSID_StdFont) return create_std_font(riid, ppv);
    if (clsid == CLSID_StdPicture) return create_std_picture(riid, ppv);
    return REGDB_E_CLASSNOTREG;
}

namespace {

// Creates an object of a class a stream or storage names: refused unless allowed (an empty
// list allows the built-in classes and what the COM runtime has registered).
HRESULT create_named(REFCLSID clsid, std::span<const CLSID> allowed, ComPtr<IUnknown>& out)
{
    // The order matters: the null class and the allowed list are tested before any object is
    // created, so a refused class never gets to run code.
    if (clsid == CLSID_NULL) return REGDB_E_CLASSNOTREG;
    if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), clsid) == allowed.end())
        return REGDB_E_CLASSNOTREG;
    HRESULT hr = create_builtin(clsid, IID_IUnknown, out.put_void());
    // Only "not registered" passes the request on to the COM runtime. A built-in class that fails
    // for another reason reports its own error.
    if (hr != REGDB_E_CLASSNOTREG) return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, out.put_void());
}

HRESULT ole_read_exact(IStream* s, void* p, ULONG n)
{
    ULONG got = 0;
    HRESULT hr = s->Read(p, n, &got);
    if (FAILED(hr)) return hr;
    // A stream may succeed with fewer bytes than asked; here that means the data is cut short.
    return got == n ? S_OK : E_FAIL;
}

HRESULT write_exact(IStream* s, const void* p, ULONG n)
{
    ULONG put = 0;
    HRESULT hr = s->Write(p, n, &put);
    if (FAILED(hr)) return hr;
    return put == n ? S_OK : STG_E_MEDIUMFULL;
}

// Bytes left between the stream's position and its end.
std::uint64_t ole_remaining(IStream* s)
{
    STATSTG st{};
    ULARGE_INTEGER pos{};
    // Failure counts as nothing left, so read_bstr then rejects any text with a nonzero length.
    if (FAILED(s->Stat(&st, STATFLAG_NONAME)) || FAILED(s->Seek(make_large(0), STREAM_SEEK_CUR, &pos))) return 0;
    return st.cbSize.QuadPart > pos.QuadPart ? st.cbSize.QuadPart - pos.QuadPart : 0;
}

// The byte size of the values stored directly; 0 for the others.
ULONG fixed_size(VARTYPE vt)
{
    switch (vt) {
    case VT_UI1:
    case VT_I1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    default:
        return 0;
    }
}

// Stored as a four-byte length that includes the two-byte terminator, then the characters. "abc"
// gives length 8: six bytes of text and two zeros. A null BSTR is length 0 with nothing after it,
// which keeps it apart from an empty text of length 2.
HRESULT write_bstr(IStream* s, BSTR b)
{
    const ULONG cb = b ? SysStringByteLen(b) + static_cast<ULONG>(sizeof(OLECHAR)) : 0;
    std::uint8_t head[4];
    for (int i = 0; i < 4; ++i)
        head[i] = static_cast<std::uint8_t>(cb >> (8 * i));
    HRESULT hr = write_exact(s, head, 4);
    if (FAILED(hr) || cb == 0) return hr;
    const UINT len = SysStringLen(b);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(len + 1) * 2, 0);
    for (UINT i = 0; i < len; ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(b[i]);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(b[i] >> 8);
    }
    return write_exact(s, bytes.data(), static_cast<ULONG>(bytes.size()));
}

HRESULT read_bstr(IStream* s, BSTR* out)
{
    *out = nullptr;
    std::uint8_t head[4];
    HRESULT hr = ole_read_exact(s, head, 4);
    if (FAILED(hr)) return hr;
    const ULONG cb = head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<ULONG>(head[3]) << 24);
    if (cb == 0) return S_OK;
    // A valid length is even, has room for the terminator and fits in what the stream still holds.
    // Checking before the buffer is made keeps a damaged length from asking for up to 4 GiB.
    if (cb < 2 || (cb & 1) || cb > ole_remaining(s)) return E_FAIL;
    std::vector<std::uint8_t> bytes(cb);
    if (FAILED(hr = ole_read_exact(s, bytes.data(), cb))) return hr;
    // The terminator is counted in cb but not kept: a length of 8 gives 3 characters.
    std::u16string text(cb / 2 - 1, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    *out = bstr_from(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace
}  // namespace platform::storage_detail

using namespace platform::storage_detail;

HRESULT OleSave(IPersistStorage* pPS, IStorage* pStg, BOOL fSameAsLoad)
{
    if (!pPS || !pStg) return E_INVALIDARG;
    CLSID clsid{};
    HRESULT hr = pPS->GetClassID(&clsid);
    if (SUCCEEDED(hr)) hr = WriteClassStg(pStg, clsid);
    if (SUCCEEDED(hr)) hr = pPS->Save(pStg, fSameAsLoad);
    return hr;
}

HRESULT OleLoad(IStorage* pStg, REFIID riid, IOleClientSite*, LPVOID* ppvObj)
{
    // The empty list means no restriction beyond what create_named itself applies. Callers that
    // want to limit the classes use platform::ole_load directly.
    return platform::ole_load(pStg, riid, {}, ppvObj);
}

HRESULT OleSaveToStream(IPersistStream* pPStm, IStream* pStm)
{
    if (!pStm) return E_INVALIDARG;
    // A null object is stored as CLSID_NULL alone, which read_variant_from_stream recognises.
    if (!pPStm) {
        HRESULT hr = WriteClassStm(pStm, CLSID_NULL);
        return FAILED(hr) ? hr : S_OK;
    }
    CLSID clsid{};
    HRESULT hr = pPStm->GetClassID(&clsid);
    if (SUCCEEDED(hr)) hr = WriteClassStm(pStm, clsid);
    if (SUCCEEDED(hr)) hr = pPStm->Save(pStm, TRUE);
    return hr;
}

HRESULT OleLoadFromStream(IStream* pStm, REFIID iidInterface, LPVOID* ppvObj)
{
    return platform::ole_load_from_stream(pStm, iidInterface, {}, ppvObj);
}

namespace platform {

HRESULT ole_load(IStorage* stg, REFIID riid, std::span<const CLSID> allowed, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!stg) return E_INVALIDARG;
    CLSID clsid{};
    HRESULT hr = ReadClassStg(stg, &clsid);
    if (FAILED(hr)) return hr;
    ComPtr<IUnknown> obj;
    // From here obj owns the object, so each early return below releases it, and *ppv stays null.
    if (FAILED(hr = create_named(clsid, allowed, obj))) return hr;
    ComPtr<IPersistStorage> ps;
    if (FAILED(hr = obj->QueryInterface(IID_IPersistStorage, ps.put_void()))) return hr;
    if (FAILED(hr = ps->Load(stg))) return hr;
    return obj->QueryInterface(riid, ppv);
}

HRESULT ole_load_from_stream(IStream* stm, REFIID riid, std::span<const CLSID> allowed, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!stm) return E_INVALIDARG;
    CLSID clsid{};
    HRESULT hr = ReadClassStm(stm, &clsid);
    if (FAILED(hr)) return hr;
    ComPtr<IUnknown> obj;
    if (FAILED(hr = create_named(clsid, allowed, obj))) return hr;
    // Objects answer IPersistStream or IPersistStreamInit, whose first methods are the same.
    ComPtr<IPersistStream> ps;
    ComPtr<IPersistStreamInit> psi;
    // IPersistStreamInit is tried only if IPersistStream is refused. If neither is offered, hr
    // keeps the second refusal and the load fails.
    if (SUCCEEDED(obj->QueryInterface(IID_IPersistStream, ps.put_void())))
        hr = ps->Load(stm);
    else if (SUCCEEDED(hr = obj->QueryInterface(IID_IPersistStreamInit, psi.put_void())))
        hr = psi->Load(stm);
    if (FAILED(hr)) return hr;
    return obj->QueryInterface(riid, ppv);
}

HRESULT write_variant_to_stream(const VARIANT& v, IStream* stm)
{
    if (!stm) return E_INVALIDARG;
    // References and arrays have no stored form. Refusing them before the first write leaves the
    // stream untouched.
    if (v.vt & (VT_BYREF | VT_ARRAY)) return DISP_E_BADVARTYPE;
    const std::uint8_t vt[2] = {static_cast<std::uint8_t>(v.vt), static_cast<std::uint8_t>(v.vt >> 8)};
    if (v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH) {
        ComPtr<IPersistStream> ps;
        if (v.punkVal && FAILED(v.punkVal->QueryInterface(IID_IPersistStream, ps.put_void()))) {
            ComPtr<IPersistStreamInit> psi;
            HRESULT hr = v.punkVal->QueryInterface(IID_IPersistStreamInit, psi.put_void());
            // The type is written only once a way to save the object is known, so an object that
            // offers neither interface leaves no stray bytes behind.
            if (FAILED(hr)) return hr;
            hr = write_exact(stm, vt, 2);
            if (FAILED(hr)) return hr;
            CLSID clsid{};
            // The same layout OleSaveToStream produces, spelled out because that function takes
            // only an IPersistStream.
            if (SUCCEEDED(hr = psi->GetClassID(&clsid)) && SUCCEEDED(hr = WriteClassStm(stm, clsid)))
                hr = psi->Save(stm, TRUE);
            return hr;
        }
        HRESULT hr = write_exact(stm, vt, 2);
        // ps is null when the variant holds no object, and OleSaveToStream then writes the null
        // class.
        return FAILED(hr) ? hr : OleSaveToStream(ps.get(), stm);
    }
    // A VT_I2 of 0x1234 is stored as 02 00 for the type and 34 12 for the value.
    if (const ULONG n = fixed_size(v.vt)) {
        HRESULT hr = write_exact(stm, vt, 2);
        if (FAILED(hr)) return hr;
        std::uint64_t raw = 0;
        std::memcpy(&raw, &v.llVal, n);  // the value's own bytes, low bytes first
        std::uint8_t b[8];
        for (ULONG i = 0; i < n; ++i)
            b[i] = static_cast<std::uint8_t>(raw >> (8 * i));
        return write_exact(stm, b, n);
    }
    if (v.vt == VT_BSTR) {
        HRESULT hr = write_exact(stm, vt, 2);
        return FAILED(hr) ? hr : write_bstr(stm, v.bstrVal);
    }
    if (v.vt == VT_EMPTY) {
        // Stored as its (empty) text, as the stream form does for every other type.
        HRESULT hr = write_exact(stm, vt, 2);
        if (FAILED(hr)) return hr;
        platform::Bstr empty(u"");
        return write_bstr(stm, empty.get());
    }
    return DISP_E_BADVARTYPE;
}

HRESULT read_variant_from_stream(IStream* stm, VARIANT* out, std::span<const CLSID> allowed)
{
    if (!stm || !out) return E_INVALIDARG;
    // Frees the old value, so out must be an initialised VARIANT. It stays VT_EMPTY if the read
    // fails.
    VariantClear(out);
    std::uint8_t vtb[2];
    HRESULT hr = ole_read_exact(stm, vtb, 2);
    if (FAILED(hr)) return hr;
    const VARTYPE vt = static_cast<VARTYPE>(vtb[0] | (vtb[1] << 8));
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        // A stored null object is CLSID_NULL alone. Any other class must load: a class that is
        // refused or missing fails the read, since its data would be left unread in the stream.
        CLSID clsid{};
        if (FAILED(hr = ReadClassStm(stm, &clsid))) return hr;
        IUnknown* p = nullptr;
        if (clsid != CLSID_NULL) {
            // Steps back over the 16-byte class id just read, because ole_load_from_stream reads
            // it again. The stream must therefore be able to seek.
            if (FAILED(hr = stm->Seek(make_large(-16), STREAM_SEEK_CUR, nullptr))) return hr;
            hr = ole_load_from_stream(stm, vt == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch, allowed,
                                      reinterpret_cast<void**>(&p));
            if (FAILED(hr)) return hr;
        }
        out->vt = vt;
        // The reference from the load passes to the variant, whose VariantClear releases it. A
        // null object keeps its type with a null pointer.
        out->punkVal = p;
        return S_OK;
    }
    if (const ULONG n = fixed_size(vt)) {
        std::uint8_t b[8];
        if (FAILED(hr = ole_read_exact(stm, b, n))) return hr;
        std::uint64_t raw = 0;
        for (ULONG i = 0; i < n; ++i)
            raw |= static_cast<std::uint64_t>(b[i]) << (8 * i);
        // Clears all eight bytes first, so a short value leaves no old bits beside it.
        out->llVal = 0;
        std::memcpy(&out->llVal, &raw, n);
        out->vt = vt;
        return S_OK;
    }
    if (vt == VT_BSTR || vt == VT_EMPTY) {
        BSTR b = nullptr;
        if (FAILED(hr = read_bstr(stm, &b))) return hr;
        // The stored text is read only to move past it, so that the next item starts in the right
        // place; out is already VT_EMPTY.
        if (vt == VT_EMPTY) {
            SysFreeString(b);
            return S_OK;
        }
        out->vt = VT_BSTR;
        out->bstrVal = b;
        return S_OK;
    }
    return DISP_E_BADVARTYPE;
}

// Writes the version in four bytes and then the values, without a count or names. The reader must
// pass the same number of entries in the same order. The first failure stops the loop and leaves
// the stream partly written.
HRESULT write_property_map(IStream* stm, DWORD version, std::span<const VARIANT> entries)
{
    if (!stm) return E_INVALIDARG;
    std::uint8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<std::uint8_t>(version >> (8 * i));
    HRESULT hr = write_exact(stm, b, 4);
    for (const VARIANT& v : entries) {
        if (FAILED(hr)) break;
        hr = write_variant_to_stream(v, stm);
    }
    return hr;
}

HRESULT read_property_map(IStream* stm, DWORD max_version, std::span<VARIANT> entries, DWORD* version,
                          std::span<const CLSID> allowed)
{
    if (!stm) return E_INVALIDARG;
    for (VARIANT& v : entries)
        VariantClear(&v);
    std::uint8_t b[4];
    HRESULT hr = ole_read_exact(stm, b, 4);
    if (FAILED(hr)) return hr;
    const DWORD ver = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<DWORD>(b[3]) << 24);
    // Reported before the check, so a caller refused for a newer version can still see it: with a
    // max_version of 2 and a stored 3, the answer is E_FAIL and *version is 3.
    if (version) *version = ver;
    if (ver > max_version) return E_FAIL;
    for (VARIANT& v : entries) {
        if (FAILED(hr = read_variant_from_stream(stm, &v, allowed))) {
            // Entries read before the failure are cleared as well, so the caller gets either the
            // whole list or only empty values.
            for (VARIANT& w : entries)
                VariantClear(&w);
            return hr;
        }
    }
    return S_OK;
}

}  // namespace platform
