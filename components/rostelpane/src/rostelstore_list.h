#pragma once
// CRostelstoreList (coclass RostelstoreList): a control meant to list item documents, one node
// per document showing its root's name. Its interface is inert: nothing is ever added, so the
// control stays empty.
#include <common/release_check.h>
#include <platform/com/connection.h>
#include <platform/com/dispatch.h>
#include <platform/ui/control.h>

#include <QPointer>
#include <QTreeWidget>

#include <rostelpane/ids.h>
#include <rostelpane/iviews.h>
#include <span>
#include <vector>

#include "control_faces.h"

namespace rostelpane {

class CRostelstoreList final
    : public PersistentControl<CRostelstoreList, CLSID_RostelstoreList, IRostelstoreList, IID__IRostelstoreListEvents,
                               platform::DispatchImpl<CRostelstoreList, IRostelstoreList>,
                               platform::SupportErrorInfoImpl<IID_IRostelstoreList>,
                               platform::ConnectionPointContainerImpl<CRostelstoreList>,
                               common::IQReleaseCheckImpl<CRostelstoreList>> {
public:
    // The control stores nothing beyond its extent.
    struct Properties {};
    Properties properties() const { return {}; }
    static HRESULT write_properties(IStream*, const Properties&) { return S_OK; }
    static HRESULT read_properties(IStream*, Properties&) { return S_OK; }
    void take_properties(const Properties&) {}

    // Its event interface has no members, so its one point never calls anybody.
    std::span<platform::ConnectionPoint* const> connection_points() { return {&events_ptr_, 1}; }

    static CLSID control_class_id() { return CLSID_RostelstoreList; }
    static std::span<const platform::DispMember> dispatch_table(const IRostelstoreList*);

    HRESULT OnDraw(platform::ui::ATL_DRAWINFO& di);
    bool on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

    HRESULT get_SelectedRostelstore(IUnknown** pVal) override;
    HRESULT put_SelectedRostelstore(IUnknown* newVal) override;
    HRESULT get_SelectedIndex(SHORT* pVal) override;
    HRESULT put_SelectedIndex(SHORT newVal) override;
    HRESULT Add(IUnknown* pDoc) override;

    QTreeWidget* tree() const { return tree_; }

private:
    QPointer<QTreeWidget> tree_;
    platform::ConnectionPoint events_{this, IID__IRostelstoreListEvents};
    platform::ConnectionPoint* events_ptr_ = &events_;
};

}  // namespace rostelpane
