#pragma once
// CRostelstoreList (coclass RostelstoreList): a control meant to list item documents, one node
// per document showing its root's name. Its interface is inert: nothing is ever added, so the
// control stays empty.
#include <common/release_check.h>
#include <platform/com/dispatch.h>
#include <platform/ui/control.h>

#include <QPointer>
#include <QTreeWidget>

#include <rostelpane/ids.h>
#include <rostelpane/iviews.h>
#include <vector>

namespace rostelpane {

class CRostelstoreList final
    : public platform::ui::ControlObject<CRostelstoreList, platform::DispatchImpl<CRostelstoreList, IRostelstoreList>,
                                         common::IQReleaseCheckImpl<CRostelstoreList>> {
public:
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
};

}  // namespace rostelpane
