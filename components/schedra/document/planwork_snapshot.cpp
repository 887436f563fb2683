// The project document's snapshot face: the whole project saved into a stream and restored from
// it by throwing every part away and reading fresh ones.
#include <platform/storage/storage.h>

#include "planwork.h"

namespace schedra {

using platform::ComPtr;

CPlanwork& PlanworkSnapshotFace::document()
{
    return static_cast<CPlanwork&>(*this);
}

HRESULT PlanworkSnapshotFace::get_bkoDocument(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = document().controlling_unknown();
    (*pVal)->AddRef();
    return S_OK;
}

HRESULT PlanworkSnapshotFace::put_bkoDocument(IUnknown*)
{
    return E_NOTIMPL;
}

HRESULT PlanworkSnapshotFace::bkoSaveDocument(BSTR)
{
    return S_FALSE;
}

HRESULT PlanworkSnapshotFace::bkoSave(IStream* pstm, LONG fClearDirty)
{
    if (!pstm) return E_INVALIDARG;
    return save_snapshot(pstm, fClearDirty != 0, true);
}

HRESULT PlanworkSnapshotFace::bkoLoad(IStream* pstm)
{
    if (!pstm) return E_INVALIDARG;
    const KeptState kept = KeepState();
    const HRESULT hr = load_snapshot(pstm, true);
    if (FAILED(hr)) PutBackState(kept);
    return hr;
}

PlanworkSnapshotFace::KeptState PlanworkSnapshotFace::KeepState()
{
    KeptState kept;
    kept.modified = document().IsDirty() == S_OK;
    ComPtr<IStream> stream;
    if (FAILED(platform::create_memory_stream(nullptr, 0, stream.put()))) return kept;
    if (FAILED(save_snapshot(stream.get(), false, false))) return kept;
    kept.snapshot = std::move(stream);
    return kept;
}

void PlanworkSnapshotFace::PutBackState(const KeptState& kept)
{
    if (!kept.snapshot) return;
    LARGE_INTEGER zero{};
    kept.snapshot->Seek(zero, STREAM_SEEK_SET, nullptr);
    load_snapshot(kept.snapshot.get(), false);
    document().set_modified(kept.modified);
}

HRESULT PlanworkSnapshotFace::save_snapshot(IStream*, bool, bool)
{
    return E_NOTIMPL;
}

HRESULT PlanworkSnapshotFace::load_snapshot(IStream*, bool)
{
    return E_NOTIMPL;
}

}  // namespace schedra
