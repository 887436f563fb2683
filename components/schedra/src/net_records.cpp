/*
 * Reads and writes the blocks that network records have in common, and keeps the per-thread log of
 * repairs made during a read. Readers pass the stream on in order and hand back the first failure.
 * The reader of a whole project opens a RecordRepairs on its stack; the static note functions then
 * reach the innermost open log without its being passed down, and RefuseNewerRecord uses the same
 * route to decide whether to show a message.
 */
#include "net_records.h"

#include <common/record_forms.h>
#include <common/stream_io.h>
#include <platform/com/variant.h>
#include <platform/storage/storage.h>
#include <platform/ui/service.h>

#include <cstdint>

#include "proj_leader.h"
#include "schedra_strings.h"

namespace schedra {

using platform::ComPtr;

namespace {

// Moves past n bytes when the stream holds them; E_FAIL (and the stream where it was) otherwise.
HRESULT skip_bytes(IStream* stream, std::uint32_t n)
{
    LARGE_INTEGER zero{};
    ULARGE_INTEGER here{}, end{};
    HRESULT hr = stream->Seek(zero, STREAM_SEEK_CUR, &here);
    if (SUCCEEDED(hr)) hr = stream->Seek(zero, STREAM_SEEK_END, &end);
    if (FAILED(hr)) return hr;
    // Compares by subtraction so that a huge n cannot wrap. At position 100 of a 120-byte stream,
    // n = 30 does not fit, and the seek below goes back to 100.
    const bool fits = end.QuadPart >= here.QuadPart && end.QuadPart - here.QuadPart >= n;
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(fits ? here.QuadPart + n : here.QuadPart);
    hr = stream->Seek(to, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr)) return hr;
    return fits ? S_OK : E_FAIL;
}

}  // namespace

HRESULT WriteFontVariant(IStream* stream, IFontDisp* font)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = font;  // borrowed for the write
    return common::WriteStreamVariant(stream, v);
}

bool FontIsDirty(IFontDisp* font)
{
    ComPtr<IPersistStream> persist;
    return font && SUCCEEDED(font->QueryInterface(IID_IPersistStream, persist.put_void())) && persist &&
           persist->IsDirty() == S_OK;
}

HRESULT ReadFontVariant(IStream* stream, ComPtr<IFontDisp>& font)
{
    VARIANT v;
    VariantInit(&v);
    const HRESULT hr = common::ReadStreamVariant(stream, &v);
    if (FAILED(hr)) return hr;
    // Cleared after the read has succeeded: a failed read leaves the caller's font alone, while a
    // value of another kind gives null.
    font = nullptr;
    if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal)
        v.punkVal->QueryInterface(IID_IFontDisp, font.put_void());
    VariantClear(&v);
    return S_OK;
}

HRESULT SkipObjectBlock(IStream* stream)
{
    CLSID clsid{};
    HRESULT hr = ReadClassStm(stream, &clsid);
    if (FAILED(hr)) return hr;
    std::uint32_t n = 0;
    if (FAILED(hr = common::read_u32(stream, n))) return hr;
    return skip_bytes(stream, n);
}

HRESULT ReadLeader(IStream* stream, ComPtr<IProjLeader>& leader)
{
    // The caller's leader is set again after a complete load, so a failed one leaves null and not
    // a half-read leader.
    leader = nullptr;
    auto made = CProjLeader::make();
    if (!made) return E_OUTOFMEMORY;
    IPersistStreamInit* persist = made.get();
    const HRESULT hr = persist->Load(stream);
    if (FAILED(hr)) return hr;
    leader = ComPtr<IProjLeader>(static_cast<IProjLeader*>(made.get()));
    return S_OK;
}

HRESULT RefuseNewerRecord()
{
    if (!RecordRepairs::note_newer_record()) AfxMessageBox(std::u16string(strings::kNewerFormat), MB_OK);
    return E_FAIL;
}

namespace {
// One chain per thread, so reads on different threads do not note into each other's logs.
thread_local RecordRepairs* open_repairs = nullptr;
}  // namespace

RecordRepairs::RecordRepairs() : outer_(open_repairs)
{
    open_repairs = this;
}

RecordRepairs::~RecordRepairs()
{
    // Puts the enclosing log back, which requires logs to be destroyed in the reverse order of
    // their creation and on the same thread.
    open_repairs = outer_;
}

void RecordRepairs::note()
{
    if (open_repairs) ++open_repairs->count_;
}

bool RecordRepairs::note_newer_record()
{
    if (!open_repairs) return false;
    open_repairs->newer_record_ = true;
    return true;
}

}  // namespace schedra
