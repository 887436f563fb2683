// The view's selection as a whole: clearing it, selecting all, the counts and typed access,
// whether cut, copy and paste are possible, and the whole-layer cut and copy.
#include <platform/ui/clipboard.h>

#include <algorithm>
#include <unordered_set>
#include <schedra/iprojlayer.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojcomments.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>

#include "module_state.h"
#include "net_edits.h"
#include "proj_view.h"
#include "selection_objects.h"
#include "view_geometry.h"

namespace arrowpane {

using platform::ComPtr;

// Answers -1 for a null object, for one without IProjObject and for a type outside 0 to 2. The
// caller's face is written only after these checks pass, so on -1 it keeps its former content.
SHORT SelectedKind(IUnknown* object, ComPtr<IProjObject>* face)
{
    ComPtr<IProjObject> found;
    SHORT kind = -1;
    if (!object || FAILED(object->QueryInterface(IID_IProjObject, found.put_void())) || !found ||
        FAILED(found->get_ObjectType(&kind)) || kind < kNodeKind || kind > kCommentKind)
        return -1;
    if (face) *face = std::move(found);
    return kind;
}

namespace {

// Whether a node takes part in a font operation: it shows a name, and for some families it is
// drawn with a text box (a style other than 0).
bool node_takes_part(IUnknown* object, SelectionFamily family)
{
    ComPtr<IProjNode> node;
    if (FAILED(object->QueryInterface(IID_IProjNode, node.put_void())) || !node) return false;
    // Font needs a name, FontAttr a style other than 0, FontSize both. A named node with style 0
    // therefore takes part in Font alone, and an unnamed node with style 3 in FontAttr alone.
    const bool needs_name = family == SelectionFamily::Font || family == SelectionFamily::FontSize;
    const bool needs_style = family == SelectionFamily::FontSize || family == SelectionFamily::FontAttr;
    if (needs_style) {
        // Stays 0 if the getter writes nothing, which leaves the node out.
        SHORT style = 0;
        node->get_Style(&style);
        if (style == 0) return false;
    }
    if (needs_name) {
        platform::Bstr name;
        node->get_Name(name.put());
        if (name.empty()) return false;
    }
    return true;
}

bool takes_part(IUnknown* object, SHORT kind, SelectionFamily family)
{
    switch (family) {
    case SelectionFamily::Nodes:
        return kind == kNodeKind;
    case SelectionFamily::Acts:
        return kind == kActKind;
    case SelectionFamily::Comments:
        return kind == kCommentKind;
    case SelectionFamily::Url:
        return true;
    // The three font families end up here. They put a condition on nodes, while activities and
    // comments take part unconditionally.
    default:
        return kind != kNodeKind || node_takes_part(object, family);
    }
}

}  // namespace

void ForEachTakingPart(const std::vector<IUnknown*>& selection, SelectionFamily family,
                       const std::function<void(IUnknown*, IProjObject*, SHORT)>& visit)
{
    // A copy: a visit may change the objects, never the list, but the list is the view's.
    const std::vector<IUnknown*> objects = selection;
    for (IUnknown* object : objects) {
        ComPtr<IProjObject> face;
        const SHORT kind = SelectedKind(object, &face);
        // The face is borrowed: its reference is dropped at the end of each round, so a visitor
        // that wants to keep it must take its own.
        if (kind >= 0 && takes_part(object, kind, family)) visit(object, face.get(), kind);
    }
}

ComPtr<IQCmdProc> SelectionEngine(IUnknown* document)
{
    ComPtr<IQCmdProc> engine;
    if (document) document->QueryInterface(IID_IQCmdProc, engine.put_void());
    return engine;
}

HRESULT ChangeSelection(IUnknown* document, const std::vector<IUnknown*>& selection, const SelectionChange& change)
{
    // Clearing empty_is_refused lets an empty selection through, so that after_walk can still run.
    // As the walk then changes nothing, the result is S_FALSE all the same.
    if (!document || (change.empty_is_refused && selection.empty())) return S_FALSE;
    auto plan = ComPtr<IUnknown>(document).query<IPlanwork>();
    auto engine = SelectionEngine(document);
    if (engine) engine->SetSemapho(1);
    bool changed = false;
    // One true answer is enough to keep the step, and later objects cannot reset it. The walk goes
    // on after a write that answers false.
    ForEachTakingPart(selection, change.family, [&](IUnknown* object, IProjObject* face, SHORT kind) {
        if (change.write(object, face, kind)) changed = true;
    });
    // Runs before the outcome is decided, so what it writes belongs to the same step, but it has
    // no way to mark the step as changed.
    if (change.after_walk) change.after_walk();
    if (!changed) {
        if (engine) engine->Revoke(), engine->Commit();
        return S_FALSE;
    }
    // Always requests the notification whatever update holds. Both ByUpdate forms do so for a
    // nonzero update and call _updateXDC for 0. None does neither.
    const auto notify = [&] {
        if (!plan) return;
        if (change.notice == SelectionNotice::Always || (change.notice != SelectionNotice::None && change.update))
            plan->RequestNotify(nullptr, 1);
        else if (change.notice != SelectionNotice::None)
            plan->_updateXDC();
    };
    // This test and the one after the commit exclude each other, so notify runs once per change.
    // Keep the commit between them: ByUpdateAfterCommit relies on it being done first.
    if (change.notice != SelectionNotice::ByUpdateAfterCommit) notify();
    if (engine) engine->SetSemapho(0), engine->Commit();
    if (change.notice == SelectionNotice::ByUpdateAfterCommit) notify();
    return S_OK;
}

// ---- the list and its counts ----

void CProjView::RefreshSelectionCounts()
{
    _getSelectionCountEx(&selected_acts_, &selected_nodes_, &selected_comments_);
}

bool CProjView::IsSelected(IUnknown* object) const
{
    if (selection_.empty() || !object) return false;
    // COM gives an object a single IUnknown identity, and the list holds those pointers. A caller
    // may thus pass any interface of the object and still find it.
    IUnknown* id = NetIdentity(object);
    return std::find(selection_.begin(), selection_.end(), id) != selection_.end();
}

void CProjView::PruneSelection()
{
    if (selection_.empty()) return;
    auto layer = CurrentLayer();
    ComPtr<IUnknown> nodes, acts, comments;
    // Unless all three collections can be read, membership cannot be decided, so the whole
    // selection is dropped instead of keeping entries that may be gone.
    if (!layer || FAILED(layer->get_Nodes(nodes.put())) || !nodes || FAILED(layer->get_Activities(acts.put())) ||
        !acts || FAILED(layer->get_Comments(comments.put())) || !comments) {
        ClearSelectionState();
        return;
    }
    std::unordered_set<IUnknown*> members;
    const auto keep = [&](IUnknown* member) {
        members.insert(NetIdentity(member));
        return true;
    };
    ForEachMember<IProjNodes>(nodes.get(), keep);
    ForEachMember<IProjActs>(acts.get(), keep);
    ForEachMember<IProjComments>(comments.get(), keep);
    // Entries are compared by pointer value and not called, as the objects behind them may no
    // longer exist. The survivors keep their order, which matters to readers that answer for the
    // first object.
    std::erase_if(selection_, [&](IUnknown* id) { return !members.contains(id); });
    RefreshSelectionCounts();
}

void CProjView::selection_notice(LONG code)
{
    auto plan = document_.query<IPlanwork>();
    if (!plan) return;
    LONG critical = 0;
    plan->get_IsCritical(&critical);
    // In the critical state the general change notice goes out and the code is not passed on. If
    // the state cannot be read, critical stays 0 and the code is sent.
    if (critical)
        plan->NotifyChanged();
    else
        plan->RequestNotify(nullptr, code);
}

HRESULT CProjView::ResetSelection()
{
    ClearSelectionState();
    return S_OK;
}

HRESULT CProjView::get_IsExistSelection(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = selection_.empty() ? 0 : 1;
    return S_OK;
}

HRESULT CProjView::DoSelectAll()
{
    // Comes first because append does not look for duplicates. It also means that the old
    // selection is gone even when there is no current layer and S_FALSE is returned.
    ClearSelectionState();
    if (!document_) return S_OK;
    auto layer = CurrentLayer();
    if (!layer) return S_FALSE;
    ComPtr<IUnknown> nodes, acts, comments;
    layer->get_Nodes(nodes.put());
    layer->get_Activities(acts.put());
    layer->get_Comments(comments.put());
    // The layer's members are distinct: they are appended without looking for them first.
    const auto append = [this](IUnknown* member) {
        ComPtr<IUnknown> id;
        // Stores the identity pointer that IsSelected and PruneSelection compare with. The list
        // owns no reference, since id releases its own on return, so an entry is good only while
        // something else keeps the object alive.
        if (SUCCEEDED(member->QueryInterface(IID_IUnknown, id.put_void())) && id) selection_.push_back(id.get());
        return true;
    };
    // The order of these walks is the selection order: nodes, then activities, then comments.
    ForEachMember<IProjNodes>(nodes.get(), append);
    ForEachMember<IProjActs>(acts.get(), append);
    ForEachMember<IProjComments>(comments.get(), append);
    // The counts first: the notice has the host read them back at once (the property pane
    // shows the selected kinds' groups).
    RefreshSelectionCounts();
    if (auto plan = document_.query<IPlanwork>()) plan->RequestNotify(nullptr, 1);
    return S_OK;
}

HRESULT CProjView::GetTypedSelection(SHORT nType, IUnknown** ppUnk)
{
    // The unsigned cast covers both ends of the range in one comparison: -1 becomes 65535 and is
    // refused like 3.
    if (!ppUnk || static_cast<USHORT>(nType) > kCommentKind) return E_INVALIDARG;
    *ppUnk = nullptr;
    // The first object of the kind in selection order is answered. QueryInterface adds a
    // reference, which the caller has to release.
    for (IUnknown* object : selection_)
        if (SelectedKind(object) == nType) return object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnk));
    return S_FALSE;
}

// ---- whole-layer cut, copy and paste ----

namespace {

// Answers 0 when the document gives no mode, and 0 is the mode in which cut and paste are
// possible.
SHORT document_view_mode(IUnknown* document)
{
    SHORT mode = 0;
    if (auto plan = ComPtr<IUnknown>(document).query<IPlanwork>()) plan->get_ViewMode(&mode);
    return mode;
}

}  // namespace

HRESULT CProjView::get_CanCopy(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    auto layer = CurrentLayer();
    if (!layer) return S_OK;
    LONG editable = 0;
    layer->get_CanEdit(&editable);
    // Depends on the layer, not on the selection. IsEmpty must say S_FALSE outright; an error code
    // leaves the answer at 0.
    if (editable && layer->IsEmpty() == S_FALSE) *pVal = 1;
    return S_OK;
}

HRESULT CProjView::get_CanCut(LONG* pVal)
{
    const HRESULT hr = get_CanCopy(pVal);
    // Cut needs what copy needs, plus view mode 0. The SUCCEEDED test also guards the write,
    // because get_CanCopy fails on a null pVal.
    if (SUCCEEDED(hr) && document_view_mode(document_.get()) != 0) *pVal = 0;
    return hr;
}

HRESULT CProjView::get_CanPaste(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    // Without a document the view's own mode decides.
    const SHORT mode = document_ ? document_view_mode(document_.get()) : view_mode_;
    *pVal = mode == 0 && IsClipboardFormatAvailable(StartModule().cf_veltax64) ? 1 : 0;
    return S_OK;
}

HRESULT CProjView::DoCut()
{
    // The selection is just a gate here: it must not be empty, but it is not passed on to the
    // document, which does the cutting.
    if (selection_.empty()) return E_FAIL;
    auto plan = document_.query<IPlanwork>();
    if (!plan) return S_OK;
    // Emptied before the cut, since the list holds bare pointers that could outlive the objects
    // being cut. DoCopy leaves the selection as it is.
    ClearSelectionState();
    return plan->DoCut();
}

HRESULT CProjView::DoCopy()
{
    if (selection_.empty()) return E_FAIL;
    auto plan = document_.query<IPlanwork>();
    return plan ? plan->DoCopy() : S_OK;
}

}  // namespace arrowpane
