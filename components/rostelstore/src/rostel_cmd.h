#pragma once
// CRostelCmd: an undoable command on one item (coclass RostelCmd) for the command-object style
// of the undo engine: an add, a deletion, an edit, a selection or a chain of commands. It
// remembers where an item stood when it takes the item out, so putting it back restores that
// place; an edit keeps a snapshot of the item (name, hyperlink, flags, embedded object).
#include <common/release_check.h>
#include <platform/com/dispatch.h>
#include <platform/com/object.h>

#include <revertix/revertix.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irostelcmd.h>
#include <string>

#include "item_records.h"

namespace rostelstore {

class CRostelCmd final : public platform::ComObject<CRostelCmd, platform::DispatchImpl<CRostelCmd, IRostelCmd>, IQCmd,
                                                    common::IQReleaseCheckImpl<CRostelCmd>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IRostelCmd*) { return {}; }

    HRESULT GetName(BSTR* pVal) override;
    HRESULT UndoMove() override { return S_OK; }
    HRESULT UndoEdit() override { return S_OK; }
    HRESULT UndoAdd() override { return S_OK; }
    HRESULT UndoDelete() override { return S_OK; }
    HRESULT Redo() override;
    HRESULT Undo() override;
    HRESULT Do() override { return S_OK; }
    HRESULT Recover() override;
    HRESULT Backup() override;
    HRESULT GetLastCommand(IUnknown** pVal) override;
    HRESULT InitFromName(BSTR, SHORT, IUnknown*) override { return E_NOTIMPL; }
    HRESULT InitFromID(SHORT nID, SHORT nCommand, IUnknown* pObj) override;
    HRESULT get_Next(IUnknown** pVal) override;
    HRESULT put_Next(IUnknown* newVal) override;
    HRESULT get_Prev(IUnknown** pVal) override;
    HRESULT put_Prev(IUnknown* newVal) override;
    HRESULT SetName(BSTR newVal) override;

private:
    platform::ComPtr<IRostel> target_node() const;
    // Runs a step with the target's undo engine in reference mode, so the document's own
    // changes record nothing and keep the engine.
    template <typename Step> HRESULT replaying(Step step);
    HRESULT take_out();
    HRESULT put_back();
    HRESULT select();

    std::u16string name_;
    SHORT type_ = 0;
    platform::ComPtr<IUnknown> target_;
    SHORT position_ = 0;
    platform::ComPtr<IUnknown> parent_;  // where the item stood when it was last taken out
    IUnknown* next_ = nullptr;           // chain links, not counted
    IUnknown* prev_ = nullptr;
    MemoryStorage snapshot_;
};

}  // namespace rostelstore
