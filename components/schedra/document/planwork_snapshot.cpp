// The project document's snapshot face: the whole project saved into a stream and restored from
// it by throwing every part away and reading fresh ones.
#include <common/stream_write_buffer.h>
#include <platform/storage/storage.h>

#include <chronoruler/iqtimescale.h>
#include <presetta/iveltasystem.h>
#include <schedra/iprintrange.h>
#include <schedra/iprintranges.h>
#include <sysquote/iqsysquote.h>

#include "by_name.h"
#include "planwork.h"
#include "planwork_stream_parts.h"

namespace schedra {

using platform::ComPtr;

// The downcast is valid only while this face is a base part of a CPlanwork; a face object standing
// alone would give undefined behaviour in every method that goes through here.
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
    // The copy must be taken before the load starts, because reading drops the parts the project
    // would be rebuilt from. Each load therefore also costs a full save into memory.
    const KeptState kept = KeepState();
    const HRESULT hr = load_snapshot(pstm, true);
    if (FAILED(hr)) PutBackState(kept);
    return hr;
}

// A null snapshot in the result means no copy could be made: it is set only after the save and the
// final flush have both succeeded, so PutBackState does not read a half-written stream.
PlanworkSnapshotFace::KeptState PlanworkSnapshotFace::KeepState()
{
    KeptState kept;
    kept.modified = document().IsDirty() == S_OK;
    ComPtr<IStream> stream;
    if (FAILED(platform::create_memory_stream(nullptr, 0, stream.put()))) return kept;
    {
        // Hundreds of thousands of small fields: gathered and handed to the memory in blocks.
        const auto buffered = common::StreamWriteBuffer::make(stream.get());
        // finish() hands on what is still gathered and reports its failure; without it the tail of
        // the snapshot could be missing.
        if (FAILED(save_snapshot(buffered.get(), false, false)) || FAILED(buffered->finish())) return kept;
    }
    kept.snapshot = std::move(stream);
    return kept;
}

void PlanworkSnapshotFace::PutBackState(const KeptState& kept)
{
    if (!kept.snapshot) return;
    LARGE_INTEGER zero{};
    // Writing left the position at the end, so it goes back to the start before reading.
    kept.snapshot->Seek(zero, STREAM_SEEK_SET, nullptr);
    load_snapshot(kept.snapshot.get(), false);
    // Set last, since the load itself leaves the project marked as not modified.
    document().set_modified(kept.modified);
}

HRESULT PlanworkSnapshotFace::save_snapshot(IStream* stream, bool clear_dirty, bool report)
{
    CPlanwork& doc = document();
    const HRESULT hr = doc.write_project_stream(stream, clear_dirty ? TRUE : FALSE, true, report);
    // Other success codes, such as S_FALSE, become S_OK here.
    return FAILED(hr) ? hr : S_OK;
}

HRESULT PlanworkSnapshotFace::load_snapshot(IStream* stream, bool report)
{
    return document().read_project_stream(stream, report, true, true);
}

// ---- the document's side ----

HRESULT SaveFormSnapshot(IUnknown* form, IStream* stream, BOOL fClearDirty)
{
    // A form without IBackupObject writes nothing and still succeeds; LoadFormSnapshot likewise
    // reads nothing. The stream gets no mark for this, so saving and loading need forms that agree
    // on it.
    ComPtr<IBackupObject> backup;
    if (!form || FAILED(form->QueryInterface(IID_IBackupObject, backup.put_void())) || !backup) return S_OK;
    return backup->bkoSave(stream, fClearDirty);
}

HRESULT LoadFormSnapshot(IUnknown* form, IStream* stream)
{
    ComPtr<IBackupObject> backup;
    if (!form || FAILED(form->QueryInterface(IID_IBackupObject, backup.put_void())) || !backup) return S_OK;
    return backup->bkoLoad(stream);
}

HRESULT CPlanwork::renew_parts_for_snapshot()
{
    ReleaseSheetRows();
    // system_ and meta_class_ are copied, so release_parts still sees them, while form_ is moved
    // out and is already gone from the document by then. All three are back before create_parts
    // runs.
    auto system = system_;
    auto form = std::move(form_);
    auto meta = meta_class_;
    release_parts();
    system_ = std::move(system);
    form_ = std::move(form);
    meta_class_ = std::move(meta);
    return create_parts();
}

void CPlanwork::finish_snapshot_load()
{
    BindFormClassObjects();  // the form gets the document as its system object again
    InitLayerID();
    // The form's extension strings follow the class object's system strings.
    SHORT count = 0;
    if (sysquote_ && SUCCEEDED(sysquote_->get_Count(&count)))
        for (SHORT i = 1; i <= count; ++i) {
            platform::Bstr name, text;
            if (sysquote_->FindName(i, name.put()) != S_OK) continue;
            sysquote_->get_ExtText(i, text.put());
            _SetFormSysquote(name.get(), text.get());
        }
    // The holidays are brought up to date before the print ranges recount their days.
    if (time_scale_) time_scale_->_updateHoliday();
    if (auto ranges = print_ranges_ ? print_ranges_.query<IPrintRanges>() : ComPtr<IPrintRanges>())
        ForEachItem<IPrintRange>(ranges.get(), [](IPrintRange* range) { range->RecalcDays(); });
    optimize_current_layer();
    RecalcSheetLayout();
    _updateLeader2();
    // The restored project is not modified; it keeps the format version it was taken in.
    const LONG version = format_version_;
    InitNew();
    format_version_ = version;
}

}  // namespace schedra
