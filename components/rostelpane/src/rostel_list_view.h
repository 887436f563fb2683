#pragma once
// CRostelListView (coclass RostelListView): the children of the document's Current item as rows
// of a report list, one column per visible column definition, under a title strip with the
// Current item's name. It follows the document through IRostelNotifySink and shares the
// commands, the menu, activation, the drag source and the keys with the tree view.
#include <common/release_check.h>
#include <platform/com/dispatch.h>
#include <platform/ui/control.h>
#include <platform/ui/data_transfer.h>

#include <QPointer>

#include <rostelpane/ids.h>
#include <rostelpane/iviews.h>
#include <rostelstore/irostelcolumn.h>
#include <rostelstore/irosteldocument.h>
#include <unordered_map>
#include <vector>

#include "control_faces.h"
#include "tree_widget.h"
#include "view_core.h"
#include "view_face.h"

namespace rostelpane {

class CRostelListView final
    : public PersistentControl<CRostelListView, CLSID_RostelListView, IRostelListView, kNoEventInterface, ViewFace<CRostelListView, IRostelListView>,
                                         platform::SupportErrorInfoImpl<IID_IRostelListView>, IRostelNotifySink,
                                         DropTargetFace<CRostelListView>, DragSourceFace, ViewSafetyFace<CRostelListView>,
                               common::IQReleaseCheckImpl<CRostelListView>>,
      private ViewCore::Owner,
      private WidgetOwner {
public:
    CRostelListView();
    ~CRostelListView() override;
    void final_release() override;
    static CLSID control_class_id() { return CLSID_RostelListView; }
    static std::span<const platform::DispMember> dispatch_table(const IRostelListView*);

    HRESULT OnDraw(platform::ui::ATL_DRAWINFO& di);
    bool on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

    // ---- IRostelListView ----
    HRESULT Attach(IUnknown* pDoc) override;
    HRESULT Detach() override;
    HRESULT Invalidate() override;
    HRESULT AttachDocument(IDispatch* pDoc) override;

    HRESULT OnChanged(LONG lCHID, IUnknown* pUnk) override;
    HRESULT TranslateAccelerator(MSG* msg) override;
    HRESULT OnMnemonic(MSG*) override { return S_OK; }

    // ---- for the drop target ----
    int drop_position(POINTL pt, QTreeWidgetItem** row) const;
    DWORD drag_effect(IRostelDocument* source, DWORD keys, POINTL pt);
    void drag_entered(IRostel*) {}
    void show_drop_mark(const QRect& mark);

    void frame_changed();

    // ---- for the inner list and for tests ----
    TreeWidget* list() const { return list_; }
    ViewCore& core() override { return core_; }
    bool filling() const override { return filling_ > 0; }
    QTreeWidgetItem* row_of(IUnknown* item) const;
    IUnknown* item_of(QTreeWidgetItem* row) const;
    // What the title strip shows.
    std::u16string title() const;
    int title_height() const;
    // The user finished dragging a column divider.
    void column_resized(int header_index, int width);

private:
    IUnknown* view_unknown() override { return controlling_unknown(); }
    IDropSource* view_drop_source() override { return static_cast<DragSourceFace*>(this); }
    HWND view_window() override { return control_window(); }
    IOleClientSite* view_site() override { return control_core().client_site(); }

    void user_selected(QTreeWidgetItem* row) override;
    void begin_drag(QTreeWidgetItem* row) override;
    void right_click(QTreeWidgetItem* row, POINT screen) override;
    void double_clicked(QTreeWidgetItem* row) override;

    void make_list(HWND hwnd);
    void place_list();
    void build_columns(IRostelColumn* columns);
    void fill();
    void repaint_title();

    ViewCore core_;
    QPointer<TreeWidget> list_;
    HWND window_ = nullptr;  // the control's window, known from its creation on
    platform::ComPtr<IUnknown> container_;
    std::unordered_map<IUnknown*, QTreeWidgetItem*> rows_;
    std::vector<SHORT> column_ids_;  // the column definition behind each shown column
    int selected_row_ = -1;
    int guard_ = 0;
    int filling_ = 0;
};

}  // namespace rostelpane
