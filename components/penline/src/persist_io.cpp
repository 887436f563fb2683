#include "persist_io.h"

namespace penline {

namespace {
constexpr OLECHAR kContents[] = u"Contents";
}

HRESULT read_exact(IStream* stream, std::span<BYTE> bytes)
{
    if (!stream) return E_POINTER;
    ULONG got = 0;
    const HRESULT hr = stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got);
    if (FAILED(hr)) return hr;
    return got == bytes.size() ? S_OK : STG_E_READFAULT;
}

HRESULT write_all(IStream* stream, std::span<const BYTE> bytes)
{
    if (!stream) return E_POINTER;
    ULONG put = 0;
    const HRESULT hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &put);
    if (FAILED(hr)) return hr;
    return put == bytes.size() ? S_OK : STG_E_WRITEFAULT;
}

HRESULT open_contents(IStorage* storage, IStream** out)
{
    if (!storage) return E_POINTER;
    return storage->OpenStream(kContents, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, out);
}

HRESULT create_contents(IStorage* storage, IStream** out)
{
    if (!storage) return E_POINTER;
    return storage->CreateStream(kContents, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, out);
}

}  // namespace penline
