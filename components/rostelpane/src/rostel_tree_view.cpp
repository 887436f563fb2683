/*
 * Shows a document's items as nodes of an inner tree control and keeps the two in step. Attaching
 * stores the document and root, fills the tree and then subscribes; after that OnChanged rebuilds,
 * reselects or refills as notifications arrive. User actions come in through the widget callbacks
 * and go on to the item or to the shared core_. nodes_ finds the node of an item, so code that
 * adds or deletes nodes must keep it current. The counters filling_, core_.busy and guard_ keep
 * changes made by the code from being handled as user actions or as fresh notifications.
 */
#include "rostel_tree_view.h"

#include <platform/com/connection.h>
#include <platform/com/variant.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <revertix/revertix.h>
#include <rostelstore/item_name.h>

#include "rostelpane_strings.h"
#include "tree_widget.h"
#include "view_images.h"

namespace rostelpane {

using platform::ComPtr;

namespace {

// COM guarantees that one object answers a query for IUnknown with the same pointer each time,
// while its other interface pointers may differ. Items are therefore passed through here before
// they serve as keys in nodes_. Null gives null.
ComPtr<IUnknown> tree_unknown_of(IUnknown* object)
{
    ComPtr<IUnknown> unk;
    if (object) object->QueryInterface(IID_IUnknown, unk.put_void());
    return unk;
}

// The result is null both for a null object and for one without IRostel, so callers need a single
// test.
ComPtr<IRostel> as_item(IUnknown* object)
{
    ComPtr<IRostel> node;
    if (object) object->QueryInterface(IID_IRostel, node.put_void());
    return node;
}

// Null means no node or a placeholder node, which has no item behind it. The cast is unchecked, so
// the tree may hold nothing but NodeItem nodes.
IUnknown* node_item(QTreeWidgetItem* node)
{
    auto* n = static_cast<NodeItem*>(node);
    return n ? n->item : nullptr;
}

}  // namespace

CRostelTreeView::CRostelTreeView() : core_(*this)
{
    control_core().extent = SIZEL{5080, 5080};
    control_core().natural_extent = SIZEL{5080, 5080};
    // These flags tell the host that the control uses Return and Escape itself, so they should not
    // also press a form's default or cancel button.
    control_core().control_flags = CTRLINFO_EATS_RETURN | CTRLINFO_EATS_ESCAPE;
    control_core().accelerators = core_.accelerators();
}

CRostelTreeView::~CRostelTreeView() = default;

void CRostelTreeView::final_release()
{
    // The subscription and the document are given up here, before the base class releases the
    // object, so that no notification reaches a view that is being torn down.
    Detach();
    ControlObject::final_release();
}

std::span<const platform::DispMember> CRostelTreeView::dispatch_table(const IRostelTreeView*)
{
    using C = CRostelTreeView;
    using namespace platform;
    // The numbers are dispatch ids. A client may have stored them, so renumbering an entry would
    // send its calls to another member. The table is static because the returned span only points
    // at it.
    static const DispMember table[] = {
        disp_method<&C::Attach>(1, u"Attach"),
        disp_method<&C::Detach>(2, u"Detach"),
        disp_method<&C::Init>(3, u"Init"),
        disp_method<&C::AttachEx>(4, u"AttachEx"),
        disp_property<&C::get_AutoActivate, &C::put_AutoActivate>(5, u"AutoActivate", VT_I4),
        disp_method<&C::Invalidate>(6, u"Invalidate"),
        disp_method<&C::AttachDocument>(7, u"AttachDocument"),
        disp_method<&C::AttachNode>(8, u"AttachNode"),
        disp_property<&C::get_IsFrame, &C::put_IsFrame>(9, u"IsFrame", VT_I4),
        disp_property<&C::get_EditMode, &C::put_EditMode>(10, u"EditMode", VT_I2),
        disp_property<&C::get_SortMode, &C::put_SortMode>(11, u"SortMode", VT_I2),
    };
    return table;
}

// ---- the window ----

HRESULT CRostelTreeView::OnDraw(platform::ui::ATL_DRAWINFO&)
{
    return S_OK;  // the inner tree control paints itself
}

void CRostelTreeView::make_tree(HWND hwnd)
{
    // Both WM_CREATE and WM_SIZE can lead here, so a second call must not build another tree or
    // register the drop target again.
    if (tree_) return;
    tree_ = new TreeWidget(hwnd->widget(), this);
    RECT r{};
    GetClientRect(hwnd, &r);
    tree_->setGeometry(0, 0, r.right, r.bottom);
    tree_->setFrameShape(core_.is_frame ? QFrame::Box : QFrame::NoFrame);
    tree_->enlarge_rows(2);
    tree_->show();
    RegisterDragDrop(hwnd, static_cast<IDropTarget*>(this));
    // A document may have been attached before the window existed. fill() could not create nodes
    // then, so it runs again now that there is a tree.
    fill();
}

bool CRostelTreeView::on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM, LRESULT& result)
{
    switch (msg) {
    case WM_CREATE:
        make_tree(hwnd);
        return false;
    case WM_SIZE:
        if (!tree_) make_tree(hwnd);
        if (tree_) {
            RECT r{};
            GetClientRect(hwnd, &r);
            tree_->setGeometry(0, 0, r.right, r.bottom);
        }
        return false;
    default:
        return core_.common_message(hwnd, msg, wp, result, tree_);
    }
}

// ---- attaching ----

HRESULT CRostelTreeView::take_document(IUnknown* pDoc)
{
    // On failure core_.doc is left as it was; the callers have already cleared it through
    // Detach().
    if (!pDoc) return E_INVALIDARG;
    ComPtr<IRostelDocument> doc;
    HRESULT hr = pDoc->QueryInterface(IID_IRostelDocument, doc.put_void());
    if (FAILED(hr)) return hr;
    core_.doc = doc;
    return S_OK;
}

HRESULT CRostelTreeView::Attach(IUnknown* pDoc)
{
    // The old document is let go before the new one is checked, so a failed call leaves the view
    // without its former contents.
    Detach();
    HRESULT hr = take_document(pDoc);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = core_.doc->get_Root(root_.put()))) return hr;
    root_ = tree_unknown_of(root_.get());
    // The tree is filled before the view subscribes, so OnChanged starts from a complete set of
    // nodes.
    fill();
    // Attaching only shows the document: its modified state stays as it is.
    return core_.advise(static_cast<IRostelNotifySink*>(this));
}

HRESULT CRostelTreeView::AttachEx(IUnknown* pDoc, IUnknown* pRoot)
{
    // Null arguments are refused before Detach(), so such a call leaves the present attachment
    // alone.
    if (!pDoc || !pRoot) return E_INVALIDARG;
    Detach();
    HRESULT hr = take_document(pDoc);
    if (FAILED(hr)) return hr;
    root_ = tree_unknown_of(pRoot);
    // The subtree's root becomes the document's Edit item, which fill() reads back to choose the
    // current node. The view is not subscribed yet, so this change does not come back through
    // OnChanged.
    core_.doc->put_Edit(pRoot);
    fill();
    return core_.advise(static_cast<IRostelNotifySink*>(this));
}

HRESULT CRostelTreeView::AttachDocument(IDispatch* pDoc)
{
    return Attach(pDoc);
}

HRESULT CRostelTreeView::AttachNode(IDispatch* pDoc, IDispatch* pNode)
{
    return AttachEx(pDoc, pNode);
}

HRESULT CRostelTreeView::Detach()
{
    edit_cache_.reset();
    root_.reset();
    // The subscription ends while core_.doc still holds the document it belongs to.
    core_.unadvise();
    core_.doc.reset();
    if (tree_) {
        // Clearing the tree can move the current item; with filling_ raised, user_selected ignores
        // that.
        ++filling_;
        tree_->clear();
        --filling_;
    }
    nodes_.clear();
    return S_OK;
}

HRESULT CRostelTreeView::Invalidate()
{
    if (tree_) tree_->viewport()->update();
    return S_OK;
}

void CRostelTreeView::frame_changed()
{
    if (tree_) tree_->setFrameShape(core_.is_frame ? QFrame::Box : QFrame::NoFrame);
}

IUnknown* CRostelTreeView::item_of(QTreeWidgetItem* node) const
{
    return node_item(node);
}

bool CRostelTreeView::keeps(IUnknown* item)
{
    return platform::same_object(item, root_.get());
}

// ---- filling ----

QTreeWidgetItem* CRostelTreeView::node_of(IUnknown* item) const
{
    // A null item finds nothing, because placeholders are not entered in nodes_. Callers can thus
    // pass an empty edit_cache_ and get null back.
    ComPtr<IUnknown> unk = tree_unknown_of(item);
    auto it = nodes_.find(unk.get());
    return it == nodes_.end() ? nullptr : it->second;
}

QTreeWidgetItem* CRostelTreeView::insert_node(QTreeWidgetItem* parent, IUnknown* item)
{
    ComPtr<IUnknown> unk = tree_unknown_of(item);
    auto* node = new NodeItem(unk.get());
    if (parent)
        parent->addChild(node);
    else
        tree_->addTopLevelItem(node);
    nodes_[unk.get()] = node;
    return node;
}

void CRostelTreeView::forget(QTreeWidgetItem* node)
{
    // Deleting a tree node deletes its descendants too, so their entries in nodes_ must go first
    // or they would point at freed nodes. This only edits the map; the caller does the deleting.
    for (int i = 0; i < node->childCount(); ++i)
        forget(node->child(i));
    if (IUnknown* item = node_item(node)) {
        // The entry is erased only if it still points at this node, so a newer node for the same
        // item keeps its entry.
        auto it = nodes_.find(item);
        if (it != nodes_.end() && it->second == node) nodes_.erase(it);
    }
}

void CRostelTreeView::delete_children(QTreeWidgetItem* node)
{
    for (QTreeWidgetItem* child : node->takeChildren()) {
        forget(child);
        delete child;
    }
}

// Builds the nodes below an item, going deeper only where ShowChildren is set. With keep_state the
// expansion of this node is left to the caller; nodes further down take theirs from their own
// items. The node must already be in the tree, since Qt ignores setExpanded on a detached node.
void CRostelTreeView::insert_children(QTreeWidgetItem* node, IRostel* item, bool keep_state)
{
    SHORT count = 0;
    if (!item || FAILED(item->get_Count(&count)) || count <= 0) return;
    LONG show = 0;
    item->get_ShowChildren(&show);
    if (!show) {
        // An empty placeholder gives the node its expand button until it is opened.
        node->addChild(new NodeItem(nullptr));
        if (!keep_state) node->setExpanded(false);
        return;
    }
    ComPtr<IEnumVARIANT> children;
    if (FAILED(item->QueryInterface(IID_IEnumVARIANT, children.put_void()))) return;
    children->Reset();
    QList<QTreeWidgetItem*> batch;
    std::vector<ComPtr<IRostel>> kids;
    for (;;) {
        VARIANT v;
        VariantInit(&v);
        ULONG got = 0;
        if (children->Next(1, &v, &got) != S_OK || got != 1) break;
        // The enumerator lends the child without a type tag or a reference.
        auto* child = reinterpret_cast<IUnknown*>(v.punkVal);
        ComPtr<IRostel> kid = as_item(child);
        if (!kid) continue;
        ComPtr<IUnknown> unk = tree_unknown_of(kid.get());
        auto* n = new NodeItem(unk.get());
        nodes_[unk.get()] = n;
        batch.push_back(n);
        kids.push_back(kid);
    }
    // The direct children join the tree in one call, and before the recursion, so that setExpanded
    // works on them when their own turn comes. batch and kids run in parallel: kids[i] is the item
    // behind batch[i].
    node->addChildren(batch);
    for (std::size_t i = 0; i < kids.size(); ++i)
        insert_children(batch[static_cast<qsizetype>(i)], kids[i].get(), false);
    if (!keep_state) node->setExpanded(true);
}

void CRostelTreeView::fill()
{
    // display_text takes the same lock before it reads a name.
    std::lock_guard lock(tree_fill_lock());
    edit_cache_.reset();
    if (core_.doc) core_.doc->get_Edit(edit_cache_.put());
    if (!tree_) return;
    ++filling_;
    ++core_.busy;
    tree_->setUpdatesEnabled(false);
    tree_->clear();
    nodes_.clear();
    if (core_.doc && root_) {
        // The view's sort mode is set on the document just for the time the children are read,
        // then put back to 0.
        core_.doc->put_SortMode(core_.sort_mode);
        QTreeWidgetItem* top = insert_node(nullptr, root_.get());
        ComPtr<IRostel> root = as_item(root_.get());
        insert_children(top, root.get(), false);
        core_.doc->put_SortMode(0);
    }
    tree_->setUpdatesEnabled(true);
    // If the Edit item lies outside the shown subtree or below a closed node, it has no node here
    // and the selection is left alone.
    if (QTreeWidgetItem* edit = node_of(edit_cache_.get())) {
        tree_->setCurrentItem(edit);
        tree_->scrollToItem(edit, QAbstractItemView::PositionAtTop);
    }
    --core_.busy;
    --filling_;
    tree_->viewport()->update();
}

void CRostelTreeView::select_node(QTreeWidgetItem* node)
{
    if (!tree_) return;
    // With busy raised, user_selected does not report this selection to the document as the user's
    // choice. A null node clears the current item.
    ++core_.busy;
    tree_->setCurrentItem(node);
    if (node) tree_->scrollToItem(node);
    --core_.busy;
}

void CRostelTreeView::sync_expansion(QTreeWidgetItem* node, IRostel* item)
{
    LONG show = 0;
    item->get_ShowChildren(&show);
    ++filling_;
    // Real children are built only when the item is open and the node has none, or just a
    // placeholder. Closing keeps the existing nodes and merely collapses them, so reopening them
    // here needs no rebuild.
    if (show != 0 && (node->childCount() == 0 || !node_item(node->child(0)))) {
        delete_children(node);
        insert_children(node, item, true);
    }
    if (node->isExpanded() != (show != 0)) node->setExpanded(show != 0);
    --filling_;
}

// ---- display ----

std::u16string CRostelTreeView::display_text(IUnknown* item) const
{
    ComPtr<IRostel> node = as_item(item);
    // The two fallback texts differ: this one is for an object that is no item, the one below for
    // an item whose name cannot be read or is null. An empty but non-null name is returned as it
    // is.
    if (!node) return std::u16string(strings::kUnknownText);
    std::lock_guard lock(tree_fill_lock());
    platform::Bstr name;
    if (FAILED(node->get_Name(name.put())) || !name.get()) return std::u16string(strings::kNoName);
    return name.str();
}

// The first matching case wins: attached object, root, item with children, then leaf. A URL
// selects the second picture of each pair. For example, a linked item with three children, no
// object and ShowChildren 0 gets 7 if it is not the root, but 4 if it is.
int CRostelTreeView::image_of(IUnknown* item) const
{
    ComPtr<IRostel> node = as_item(item);
    if (!node) return 1;
    platform::Bstr url;
    node->get_URL(url.put());
    const bool linked = !url.str().empty();
    ComPtr<IDispatch> object;
    node->get_ObjectEx(object.put());
    if (object) return linked ? 8 : 9;
    if (platform::same_object(item, root_.get())) return linked ? 4 : 0;
    SHORT count = 0;
    node->get_Count(&count);
    if (count > 0) {
        LONG show = 0;
        node->get_ShowChildren(&show);
        if (show) return linked ? 6 : 2;
        return linked ? 7 : 3;
    }
    return linked ? 5 : 1;
}

// ---- the user ----

void CRostelTreeView::user_selected(QTreeWidgetItem* node)
{
    if (core_.busy || filling_ || !node) return;
    IUnknown* item = node_item(node);
    if (!item) return;
    core_.select_by_user(item, controlling_unknown());
    edit_cache_ = tree_unknown_of(item);
}

void CRostelTreeView::expanded(QTreeWidgetItem* node, bool open)
{
    // setExpanded calls made by the code also change the expansion; without this test they would
    // be written back to the item and rebuild the node in the middle of a fill.
    if (filling_) return;
    ComPtr<IRostel> item = as_item(node_item(node));
    if (!item) return;
    item->put_ShowChildren(open ? 1 : 0);
    ++filling_;
    // ShowChildren is already stored, so the rebuild follows the new state: opening replaces the
    // placeholder with real children, closing drops the subtree for a placeholder. The widget has
    // changed the expansion itself, hence keep_state.
    delete_children(node);
    insert_children(node, item.get(), true);
    --filling_;
}

void CRostelTreeView::label_edited(IUnknown* item, const std::u16string& text)
{
    if (core_.edit_mode == 0) {
        MessageBeep(0);
        return;
    }
    ComPtr<IRostel> node = as_item(item);
    if (!node) return;
    if (rostelstore::IsBlankItemName(text)) {
        // The node shows the item's name, which stays as it was.
        const std::u16string message(strings::kBlankNameRefused), caption = platform::ui::application_title();
        MessageBoxW(view_window(), message.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A label left as it was (the editor opened by a second click and closed by a click
    // elsewhere) is no rename: no step, and the item master stays unmodified.
    platform::Bstr old_name;
    if (SUCCEEDED(node->get_Name(old_name.put())) && old_name.str() == text) return;
    platform::Bstr name(text);
    // One rename, one undo step: a rename left out of the history would be taken back by the
    // undo of whatever step came next.
    ComPtr<IQCmdProc> engine = core_.doc ? core_.doc.query<IQCmdProc>() : ComPtr<IQCmdProc>();
    // A document without IQCmdProc still gets the rename, just without the calls around it.
    if (engine) engine->SetSemapho(1);
    node->put_Name(name.get());
    if (engine) {
        engine->SetSemapho(0);
        engine->Commit();
    }
    core_.request_notify(nullptr, ROSTEL_CHANGED_ITEM, item);
}

void CRostelTreeView::begin_drag(QTreeWidgetItem* node)
{
    IUnknown* item = node_item(node);
    if (!item || core_.edit_mode == 0) return;
    const bool selected = tree_ && tree_->currentItem() == node;
    // This reference holds the item for the whole drag, even if a notification deletes its node
    // meanwhile.
    ComPtr<IUnknown> keep(item);
    core_.drag(item, selected);
}

void CRostelTreeView::right_click(QTreeWidgetItem* node, POINT screen)
{
    if (IUnknown* item = node_item(node)) {
        // select_node suppresses user_selected, so the document is told of the choice explicitly
        // on the next line. The menu opens afterwards, with the clicked item already chosen, and
        // also opens when no node was hit.
        select_node(node);
        core_.select_by_user(item, nullptr);
        edit_cache_ = tree_unknown_of(item);
    }
    core_.context_menu(screen);
}

void CRostelTreeView::double_clicked(QTreeWidgetItem* node)
{
    ComPtr<IRostel> item = as_item(node_item(node));
    if (!item) return;
    // The preset 2 lets the double click through if the item does not supply a mode; only 0 blocks
    // it.
    SHORT mode = 2;
    item->get_EditMode(&mode);
    if (mode != 0) core_.double_click(item.get());
}

HRESULT CRostelTreeView::TranslateAccelerator(MSG* msg)
{
    // Escape in a name's editor belongs to the editor: the rename is cancelled, before any table
    // of the view or its host turns the key into a command.
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && tree_ && tree_->cancel_edit()) return S_OK;
    return core_.translate_accelerator(msg);
}

// ---- notifications ----

HRESULT CRostelTreeView::OnChanged(LONG lCHID, IUnknown* pUnk)
{
    // Work done below can make the document notify again; such nested calls are dropped instead of
    // changing the tree halfway through an update.
    if (guard_ > 0 || !core_.doc) return S_OK;
    ++guard_;
    // A hidden tree skips updates, but -2 must get through even then, because it makes the view
    // let go of the document.
    if (tree_ && (lCHID == -2 || tree_->isVisibleTo(tree_->window()))) {
        switch (lCHID) {
        case ROSTEL_CHANGED_ADD: {
            // pUnk is not used here: the children of the document's Edit item are rebuilt as a
            // whole, which puts the new node in the enumerator's order. sync_expansion then sets
            // the expansion that keep_state left untouched.
            edit_cache_.reset();
            core_.doc->get_Edit(edit_cache_.put());
            if (QTreeWidgetItem* edit = node_of(edit_cache_.get())) {
                ComPtr<IRostel> item = as_item(edit_cache_.get());
                ++filling_;
                delete_children(edit);
                insert_children(edit, item.get(), true);
                --filling_;
                sync_expansion(edit, item.get());
            }
            break;
        }
        case ROSTEL_CHANGED_REMOVE:
            if (QTreeWidgetItem* gone = node_of(pUnk)) {
                ++filling_;
                // The map entries of the whole subtree go before the nodes do. The document's Edit
                // item is read afresh afterwards and selected; if it has no node, the selection is
                // cleared.
                forget(gone);
                delete gone;
                --filling_;
                edit_cache_.reset();
                core_.doc->get_Edit(edit_cache_.put());
                select_node(node_of(edit_cache_.get()));
            }
            break;
        case ROSTEL_CHANGED_ITEM:
            if (QTreeWidgetItem* node = node_of(pUnk)) {
                ComPtr<IRostel> item = as_item(pUnk);
                sync_expansion(node, item.get());
                select_node(node);
            }
            break;
        case ROSTEL_CHANGED_MOVE:
            if (QTreeWidgetItem* node = node_of(pUnk)) select_node(node);
            break;
        case -1:
        case -10:
            fill();
            break;
        case -2:
            Detach();
            break;
        default:
            break;
        }
        if (tree_) tree_->viewport()->update();
    }
    --guard_;
    return S_OK;
}

// ---- dropping ----

QRect CRostelTreeView::label_rect(QTreeWidgetItem* node) const
{
    const QRect row = tree_->visualItemRect(node);
    // With a row starting at x 20, a 16 pixel icon and text 50 wide, left is 40 and right is 98,
    // so the label covers x 40 to 97.
    const int left = row.left() + tree_->iconSize().width() + 4;
    const int right = left + tree_->fontMetrics().horizontalAdvance(node->text(0)) + 8;
    return QRect(QPoint(left, row.top()), QPoint(right - 1, row.bottom()));
}

int CRostelTreeView::drop_position(POINTL pt, QTreeWidgetItem** out) const
{
    *out = nullptr;
    if (!tree_) return -1;
    const QPoint at = tree_->viewport()->mapFromGlobal(QPoint(pt.x, pt.y));
    QTreeWidgetItem* node = tree_->itemAt(at);
    if (!node || !node_item(node)) return -1;
    *out = node;
    const QRect row = tree_->visualItemRect(node);
    // visualItemRect starts after the indentation, so the expand button lies to the left of the
    // row, at most one indentation away.
    if (at.x() < row.left()) return at.x() >= row.left() - tree_->indentation() ? 1 : -1;  // the button
    const QRect label = label_rect(node);
    if (at.x() < label.left()) return 1;  // the icon
    if (at.x() > label.right()) return -1;
    // The two strips are three pixels high. In a row from y 100 to 119, y 100 to 102 gives 2, y
    // 117 to 119 gives 3, and 103 to 116 gives 0.
    if (at.y() < row.top() + 3) return 2;
    if (at.y() > row.bottom() - 3) return 3;
    return 0;
}

void CRostelTreeView::show_drop_mark(const QRect& mark)
{
    if (tree_) tree_->set_drop_mark(mark);
}

void CRostelTreeView::drag_entered(IRostel* dragged)
{
    // An item that may not be edited may not be dropped either.
    drag_refused_ = false;
    if (dragged) {
        SHORT mode = 2;
        dragged->get_EditMode(&mode);
        drag_refused_ = mode == 0 || mode == 1;
    }
}

DWORD CRostelTreeView::drag_effect(IRostelDocument* source, DWORD keys, POINTL pt)
{
    // The old mark is removed first, so none of the refusals below leaves one on the screen.
    show_drop_mark(QRect());
    if (core_.edit_mode == 0 || core_.edit_mode == 1 || drag_refused_) return DROPEFFECT_NONE;
    QTreeWidgetItem* node = nullptr;
    const int pos = drop_position(pt, &node);
    // From here on the tree and the node both exist, since drop_position returns -1 without them.
    if (pos < 0) return DROPEFFECT_NONE;
    // In a drag within one document the current node is no drop place.
    if (platform::same_object(source, core_.doc.get()) && tree_ && node == tree_->currentItem())
        return DROPEFFECT_NONE;
    // On the icon or the button the whole label is marked (a drop as a child); on the label's
    // edges a strip across the control marks the place between two rows.
    const QRect row = tree_->visualItemRect(node);
    const int width = tree_->viewport()->width();
    // Position 0, the middle of the label, draws no mark but still gets an effect. The strips
    // match the zones of drop_position: for a row ending at y 119 the lower one covers 117 to 119.
    if (pos == 1) show_drop_mark(label_rect(node));
    if (pos == 2) show_drop_mark(QRect(0, row.top(), width, 3));
    if (pos == 3) show_drop_mark(QRect(0, row.bottom() - 2, width, 3));
    return core_.effect_for(keys, true);
}

}  // namespace rostelpane
