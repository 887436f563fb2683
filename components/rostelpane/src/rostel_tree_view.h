#pragma once
// CRostelTreeView (coclass RostelTreeView): an item document's tree, or a subtree of it, in a
// tree control. It follows the document through IRostelNotifySink, lets the user select,
// rename, expand, drag and drop items, and runs the shared commands of the item views.
#include <common/release_check.h>
#include <platform/com/dispatch.h>
#include <platform/ui/control.h>
#include <platform/ui/data_transfer.h>

#include <QPointer>

#include <rostelpane/ids.h>
#include <rostelpane/iviews.h>
#include <rostelstore/irosteldocument.h>
#include <unordered_map>

#include "control_faces.h"
#include "tree_widget.h"
#include "view_core.h"
#include "view_face.h"

class QTreeWidgetItem;

namespace rostelpane {


class CRostelTreeView final
    : public PersistentControl<CRostelTreeView, CLSID_RostelTreeView, IRostelTreeView, kNoEventInterface, ViewFace<CRostelTreeView, IRostelTreeView>,
                                         platform::SupportErrorInfoImpl<IID_IRostelTreeView>, IRostelNotifySink,
                                         DropTargetFace<CRostelTreeView>, DragSourceFace, ViewSafetyFace<CRostelTreeView>,
                               common::IQReleaseCheckImpl<CRostelTreeView>>,
      private ViewCore::Owner,
      private WidgetOwner {
public:
    CRostelTreeView();
    ~CRostelTreeView() override;
    void final_release() override;
    static CLSID control_class_id() { return CLSID_RostelTreeView; }
    static std::span<const platform::DispMember> dispatch_table(const IRostelTreeView*);

    HRESULT OnDraw(platform::ui::ATL_DRAWINFO& di);
    bool on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

    // ---- IRostelTreeView ----
    HRESULT Attach(IUnknown* pDoc) override;
    HRESULT Detach() override;
    HRESULT AttachEx(IUnknown* pDoc, IUnknown* pRoot) override;
    HRESULT Invalidate() override;
    HRESULT AttachDocument(IDispatch* pDoc) override;
    HRESULT AttachNode(IDispatch* pDoc, IDispatch* pNode) override;

    // ---- IRostelNotifySink ----
    HRESULT OnChanged(LONG lCHID, IUnknown* pUnk) override;

    // ---- IOleInPlaceActiveObject and IOleControl ----
    HRESULT TranslateAccelerator(MSG* msg) override;
    HRESULT OnMnemonic(MSG*) override { return S_OK; }

    // ---- for the drop target ----
    IUnknown* item_of(QTreeWidgetItem* node) const;
    // Where a screen point falls: the node and the drop position (1 icon, 2 top strip, 3 bottom
    // strip, 0 middle of the label), -1 for no drop place.
    int drop_position(POINTL pt, QTreeWidgetItem** node) const;
    DWORD drag_effect(IRostelDocument* source, DWORD keys, POINTL pt);
    void drag_entered(IRostel* dragged);
    void show_drop_mark(const QRect& mark);

    void frame_changed();

    // ---- for the inner tree control ----
    TreeWidget* tree() const { return tree_; }
    ViewCore& core() override { return core_; }
    QTreeWidgetItem* node_of(IUnknown* item) const;
    std::u16string display_text(IUnknown* item) const override;
    int image_of(IUnknown* item) const override;
    void user_selected(QTreeWidgetItem* node) override;
    void expanded(QTreeWidgetItem* node, bool open) override;
    void label_edited(IUnknown* item, const std::u16string& text) override;
    void begin_drag(QTreeWidgetItem* node) override;
    void right_click(QTreeWidgetItem* node, POINT screen) override;
    void double_clicked(QTreeWidgetItem* node) override;
    bool filling() const override { return filling_ > 0; }

private:
    // ---- ViewCore::Owner ----
    IUnknown* view_unknown() override { return controlling_unknown(); }
    IDropSource* view_drop_source() override { return static_cast<DragSourceFace*>(this); }
    HWND view_window() override { return control_window(); }
    IOleClientSite* view_site() override { return control_core().client_site(); }
    bool keeps(IUnknown* item) override;

    void make_tree(HWND hwnd);
    // Where a node's label (its text, with a margin) lies in the viewport.
    QRect label_rect(QTreeWidgetItem* node) const;
    HRESULT take_document(IUnknown* pDoc);
    void fill();
    QTreeWidgetItem* insert_node(QTreeWidgetItem* parent, IUnknown* item);
    void insert_children(QTreeWidgetItem* node, IRostel* item, bool keep_state);
    void delete_children(QTreeWidgetItem* node);
    void forget(QTreeWidgetItem* node);
    void select_node(QTreeWidgetItem* node);
    void sync_expansion(QTreeWidgetItem* node, IRostel* item);

    ViewCore core_;
    QPointer<TreeWidget> tree_;
    platform::ComPtr<IUnknown> root_;
    platform::ComPtr<IUnknown> edit_cache_;
    std::unordered_map<IUnknown*, QTreeWidgetItem*> nodes_;
    int guard_ = 0;
    int filling_ = 0;
    bool drag_refused_ = false;
};

}  // namespace rostelpane
