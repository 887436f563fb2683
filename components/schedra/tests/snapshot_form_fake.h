#pragma once
// A print form with a snapshot face for the tests of the project document's files and
// snapshots, registered under the form's real class identifier: its stream block and its
// snapshot are a tag and a 16-bit value ("FORM" and "SNAP").
#include <revertix/revertix.h>

#include "stream_form_fakes.h"

namespace schedra_test {

class SnapshotFakeForm final : public StreamFakeFormBase<SnapshotFakeForm, IBackupObject> {
public:
    static constexpr std::uint32_t kSnapshotTag = 0x50414E53;  // "SNAP"

    HRESULT get_bkoDocument(IUnknown** pVal) override { return *pVal = nullptr, E_FAIL; }
    HRESULT put_bkoDocument(IUnknown*) override { return E_NOTIMPL; }
    HRESULT bkoLoad(IStream* pstm) override { return read_tagged(pstm, kSnapshotTag); }
    HRESULT bkoSave(IStream* pstm, LONG fClearDirty) override
    {
        return write_tagged(pstm, kSnapshotTag, fClearDirty != 0);
    }
    HRESULT bkoSaveDocument(BSTR) override { return S_FALSE; }
};

}  // namespace schedra_test
