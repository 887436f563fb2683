// The selection through a temporary layer: delete, cut and copy of the selected objects, paste
// of the clipboard's layer, the group move command, copying or transferring the selection into
// other layers, and the end of an item-row range at the left-button release.
#include <common/memory_storage.h>
#include <platform/com/runtime.h>
#include <platform/com/ole.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <unordered_set>
#include <rostelstore/irostel.h>
#include <schedra/ids.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojcomments.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>
#include <schedra/iqsheetdc.h>

#include "arrowpane_strings.h"
#include "dialogs_view.h"
#include "module_bitmaps.h"
#include "proj_view.h"
#include "selection_objects.h"
#include "view_geometry.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

VARIANT clip_object_arg(IUnknown* object)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UNKNOWN;
    v.punkVal = object;  // the list borrows it: it is emptied without releasing
    return v;
}

template <typename C> ComPtr<C> clip_collection(const CLSID& clsid)
{
    ComPtr<C> made;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<C>(), made.put_void());
    return made;
}

// A layer object outside the document's list, told its document and started empty.
ComPtr<IProjLayer> clip_new_layer(IUnknown* document)
{
    ComPtr<IProjLayer> layer;
    if (FAILED(CoCreateInstance(CLSID_ProjLayer, nullptr, CLSCTX_INPROC_SERVER, IID_IProjLayer, layer.put_void())) ||
        !layer)
        return {};
    if (auto item = ComPtr<IUnknown>(layer).query<IRostel>()) item->put_Document(document);
    return layer;
}

// Gives a layer that has no start node the one its position calls for.
void clip_ensure_pivot(IProjLayer* layer)
{
    ComPtr<IUnknown> start;
    layer->get_StartNode(start.put());
    if (!start) layer->SetPivotNode();
}

// The target-layer dialog over the view: the chosen layers of the document, or a new one.
bool clip_run_target_dialog(CProjView& view, LayerTargets& targets)
{
    CTransDlg dialog;
    dialog.document = ComPtr<IUnknown>(view.document()).query<IPlanwork>();
    dialog.mode = targets.mode;
    dialog.icons = LoadModuleBitmap(104);
    if (dialog.DoModal(view.control_window()) != IDOK) return false;
    targets.mode = dialog.mode;
    for (IUnknown* layer : dialog.targets)
        targets.layers.push_back(ComPtr<IUnknown>(layer));
    return true;
}

POINT clip_cursor_in(HWND hwnd)
{
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(hwnd, &pt);
    return pt;
}

}  // namespace

// ---- the temporary selection layer ----

void CProjView::DiscardSelectionLayer()
{
    ComPtr<IProjLayer> layer = std::move(selection_edits_.selection_layer);
    if (!layer) return;
    layer->Init(1);
    if (auto item = ComPtr<IUnknown>(layer).query<IRostel>()) item->put_Document(nullptr);
}

bool CProjView::FillFromSelection(IProjNodes* nodes, IProjActs* acts, IProjComments* comments)
{
    if (selection_.empty()) return false;
    std::vector<IUnknown*> chosen_acts;
    std::unordered_set<IUnknown*> selected(selection_.begin(), selection_.end());
    for (IUnknown* object : std::vector<IUnknown*>(selection_)) {
        const SHORT kind = SelectedKind(object);
        if (kind == kNodeKind && nodes) nodes->Add(clip_object_arg(object));
        if (kind == kActKind && acts) acts->Add(clip_object_arg(object)), chosen_acts.push_back(object);
        if (kind == kCommentKind && comments) comments->Add(clip_object_arg(object));
    }
    for (IUnknown* object : chosen_acts) {
        auto act = ComPtr<IUnknown>(object).query<IProjAct>();
        for (int end = 0; act && end < 2; ++end) {
            ComPtr<IUnknown> node;
            if (end == 0)
                act->get_StartNode(node.put());
            else
                act->get_EndNode(node.put());
            ComPtr<IUnknown> id = node ? node.query<IUnknown>() : nullptr;
            if (!id || !selected.insert(id.get()).second) continue;
            if (nodes) nodes->Add(clip_object_arg(id.get()));
            selection_.push_back(id.get());
        }
    }
    RefreshSelectionCounts();
    return true;
}

bool CProjView::BuildSelectionLayer(bool remove)
{
    DiscardSelectionLayer();
    if (selection_.empty()) return false;
    auto current = CurrentLayer();
    if (!current) return false;
    auto layer = clip_new_layer(document_.get());
    if (!layer) return false;
    layer->Init(0);
    SHORT value = 0;
    if (SUCCEEDED(current->get_ActivityStyle(&value))) layer->put_ActivityStyle(value);
    if (SUCCEEDED(current->get_TextStyle(&value))) layer->put_TextStyle(value);
    if (SUCCEEDED(current->get_DateFormat(&value))) layer->put_DateFormat(value);
    auto nodes = clip_collection<IProjNodes>(CLSID_ProjNodes);
    auto acts = clip_collection<IProjActs>(CLSID_ProjActs);
    auto comments = clip_collection<IProjComments>(CLSID_ProjComments);
    if (!nodes || !acts || !comments) {
        layer->Init(1);
        if (auto item = layer.query<IRostel>()) item->put_Document(nullptr);
        return false;
    }

    FillFromSelection(nodes.get(), acts.get(), comments.get());

    ComPtr<IUnknown> start;
    current->get_StartNode(start.put());
    // The copy into a layer outside the project changes nothing the user could undo: it is kept
    // out of the history.
    auto engine = SelectionEngine(document_.get());
    if (engine) engine->SetSemapho(1);
    layer->MergeProject(nodes.get(), acts.get(), comments.get(), start.get(), 1);
    if (engine) engine->SetSemapho(0);
    selection_edits_.selection_layer = layer;

    if (remove) {
        ClearSelectionState();
        if (engine) engine->SetSemapho(1);
        SHORT index = -1;
        if (start && SUCCEEDED(nodes->FindIndex(start.get(), &index)) && index >= 0) {
            current->put_StartNode(nullptr);
            auto plan = document_.query<IPlanwork>();
            LONG critical = 0;
            if (plan && SUCCEEDED(plan->get_IsCritical(&critical)) && critical) {
                current->InitCriticalMark();
                plan->put_IsCritical(0);
            }
        }
        ForEachMember<IProjActs>(acts.get(), [&](IUnknown* act) {
            current->DeleteAct(act, 0);
            return true;
        });
        ForEachMember<IProjNodes>(nodes.get(), [&](IUnknown* node) {
            auto face = ComPtr<IUnknown>(node).query<IProjNode>();
            if (face && face->CanDelete() == S_OK) current->DeleteNode(node, 0);
            return true;
        });
        ForEachMember<IProjComments>(comments.get(), [&](IUnknown* comment) {
            current->DeleteComment(comment, 0);
            return true;
        });
        if (engine) engine->SetSemapho(0), engine->Commit();
    }
    RefreshSelectionCounts();
    // The lists only borrowed the layer's objects.
    nodes->RemoveAll(0);
    acts->RemoveAll(0);
    comments->RemoveAll(0);
    return true;
}

HRESULT CProjView::copy_selection_layer_to_clipboard()
{
    auto plan = document_.query<IPlanwork>();
    const auto& layer = selection_edits_.selection_layer;
    if (!plan || !layer) return S_FALSE;
    ComPtr<IUnknown> kept;
    plan->get_CurrentLayer(kept.put());
    auto engine = SelectionEngine(document_.get());
    if (engine) engine->SetSemapho(1);
    plan->put_CurrentLayer(layer.get());
    const HRESULT hr = plan->DoCopy();
    plan->put_CurrentLayer(kept.get());
    if (engine) engine->SetSemapho(0), engine->Commit();
    return hr;
}

// ---- delete, cut, copy and paste of the selection ----

HRESULT CProjView::selection_member(ViewEdit edit)
{
    HRESULT hr = E_NOTIMPL;
    ViewEditRequest request;
    request.result = &hr;
    const bool done = RunEdit(edit, request);
    // A stand-in answers only whether the edit completed.
    if (hr == E_NOTIMPL && edit_handler) return done ? S_OK : S_FALSE;
    return hr;
}

HRESULT CProjView::SelectedCutEdit()
{
    // The removal and the copy run inside one step, as the deletion's do: one undo brings the
    // cut objects back.
    auto engine = SelectionEngine(document_.get());
    if (engine) engine->SetSemapho(1);
    if (!BuildSelectionLayer(true)) {
        if (engine) engine->SetSemapho(0);
        return S_FALSE;
    }
    clip_ensure_pivot(selection_edits_.selection_layer.get());
    if (!document_.query<IPlanwork>()) {
        DiscardSelectionLayer();
        if (engine) engine->SetSemapho(0), engine->Commit();
        return E_NOINTERFACE;
    }
    copy_selection_layer_to_clipboard();
    DiscardSelectionLayer();
    if (engine) engine->SetSemapho(0), engine->Commit();
    selection_notice(1);
    return S_OK;
}

HRESULT CProjView::SelectedCopyEdit()
{
    // A copy changes nothing of the project: the guard stays up around it and is lowered without
    // a commit, so it leaves no undo step (an empty one made the next Ctrl+Z undo nothing) and
    // keeps the redo steps.
    auto engine = SelectionEngine(document_.get());
    if (engine) engine->SetSemapho(1);
    const bool built = BuildSelectionLayer(false);
    if (built) {
        clip_ensure_pivot(selection_edits_.selection_layer.get());
        copy_selection_layer_to_clipboard();
        DiscardSelectionLayer();
    }
    if (engine) engine->SetSemapho(0);
    return built ? S_OK : S_FALSE;
}

HRESULT CProjView::SelectedDeleteEdit()
{
    if (view_mode_ > 0) return S_OK;
    if (selection_.size() > 1 && AfxMessageBox(strings::kConfirmDelete, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return S_OK;
    // The removal runs inside the deletion's own step: one undo brings the objects back, where
    // the removal's step and an empty step of the deletion after it took two.
    auto engine = SelectionEngine(document_.get());
    if (engine) engine->SetSemapho(1);
    if (!BuildSelectionLayer(true)) {
        DiscardSelectionLayer();
        if (engine) engine->SetSemapho(0);
        return S_OK;
    }
    SelectOne(0, nullptr);
    clip_ensure_pivot(selection_edits_.selection_layer.get());
    DiscardSelectionLayer();
    if (!document_.query<IPlanwork>()) {
        if (engine) engine->Revoke(), engine->Commit();
        return E_NOINTERFACE;
    }
    PostMessage(GetParent(control_window()), PVN_NETWORK_CLICK, 0, 0);
    selection_notice(1);
    if (engine) engine->SetSemapho(0), engine->Commit();
    return S_OK;
}

HRESULT CProjView::PasteEdit()
{
    DiscardSelectionLayer();
    auto plan = document_.query<IPlanwork>();
    if (!plan) return S_OK;
    common::MemoryStorage pasted;
    if (const HRESULT hr = common::CreateMemoryStorage(pasted); FAILED(hr)) return hr;
    IStorage* target = pasted.storage.get();
    if (FAILED(plan->DoPaste(&target))) return S_FALSE;
    // Nothing of ours on the clipboard leaves the storage empty: the stream is not there.
    ComPtr<IStream> contents;
    if (const HRESULT hr =
            pasted.storage->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, contents.put());
        FAILED(hr))
        return hr;
    auto layer = clip_new_layer(document_.get());
    if (!layer) return E_FAIL;
    ComPtr<IPersistStreamInit> persist = layer.query<IPersistStreamInit>();
    const HRESULT loaded = persist ? persist->Load(contents.get()) : E_NOINTERFACE;
    if (FAILED(loaded)) {
        // A layer that could not read the bytes is not kept half-made.
        layer->Init(1);
        if (auto item = layer.query<IRostel>()) item->put_Document(nullptr);
        return loaded;
    }
    selection_edits_.selection_layer = layer;
    clip_ensure_pivot(layer.get());
    if (!document_.query<IDataObject>()) {
        DiscardSelectionLayer();
        return S_FALSE;
    }
    HWND hwnd = control_window();
    ViewEditRequest place;
    place.pt = clip_cursor_in(hwnd);
    place.object = layer.get();
    ReleaseCapture();
    RunEdit(ViewEdit::PastePlace, place);
    DiscardSelectionLayer();
    redraw_now();
    return S_OK;
}

// ---- the group move and the layer copy and transfer ----

HRESULT CProjView::MoveSelectionCommand()
{
    auto engine = SelectionEngine(document_.get());
    if (engine) engine->SetSemapho(1);
    ViewEditRequest move;
    move.pt = clip_cursor_in(control_window());
    RunEdit(ViewEdit::GroupMove, move);
    DiscardSelectionLayer();
    selection_notice(-1);
    if (engine) engine->SetSemapho(0), engine->Commit();
    return S_OK;
}

HRESULT CProjView::TransferSelection(bool move)
{
    if (!document_.query<IPlanwork>()) return E_NOINTERFACE;
    const LayerTargetChooser choose =
        selection_edits_.choose_targets ? selection_edits_.choose_targets : clip_run_target_dialog;
    LayerTargets targets;
    targets.mode = 1;
    auto engine = SelectionEngine(document_.get());
    const auto revoke = [&] {
        if (engine) engine->Revoke(), engine->Commit();
    };
    if (engine) engine->SetSemapho(1);
    if (!choose(*this, targets)) {
        if (engine) engine->SetSemapho(0), engine->Commit();
        return S_FALSE;
    }
    if (targets.layers.empty()) {
        revoke();
        AfxMessageBox(strings::kNoTargetLayer, MB_ICONERROR);
        return S_FALSE;
    }
    if (!BuildSelectionLayer(move)) {
        revoke();
        return S_FALSE;
    }
    const auto& made = selection_edits_.selection_layer;
    ComPtr<IUnknown> nodes, acts, comments, start;
    made->get_Nodes(nodes.put());
    made->get_Activities(acts.put());
    made->get_Comments(comments.put());
    made->get_StartNode(start.put());
    for (const auto& target : targets.layers)
        if (auto layer = ComPtr<IUnknown>(target).query<IProjLayer>())
            layer->MergeProject(nodes.get(), acts.get(), comments.get(), start.get(), 0);
    if (auto list = nodes.query<IProjNodes>()) list->RemoveAll(1);
    if (auto list = acts.query<IProjActs>()) list->RemoveAll(1);
    if (auto list = comments.query<IProjComments>()) list->RemoveAll(1);
    DiscardSelectionLayer();
    if (targets.mode == 2)
        PostMessage(GetParent(control_window()), PVN_NETWORK_CLICK, 1, 0);
    else
        selection_notice(1);
    if (engine) engine->SetSemapho(0), engine->Commit();
    return S_OK;
}

// ---- the end of an item-row range ----

bool CProjView::FinishRowRange()
{
    if (drag_state_ != 12) return false;
    int first = drag_anchor_row_, last = drop_target_row_;
    if (first >= 0 && last >= 0 && sheet_) {
        if (first > last) std::swap(first, last);
        selection_edits_.row_move = selected_rows_.empty();
        for (int index = first; index <= last; ++index) {
            ComPtr<IUnknown> row;
            sheet_->get_ItemObject(static_cast<SHORT>(index), row.put());
            ComPtr<IUnknown> id = row ? row.query<IUnknown>() : nullptr;
            if (!id) continue;
            const auto at = std::find(selected_rows_.begin(), selected_rows_.end(), id.get());
            // A range of one row toggles it.
            if (at == selected_rows_.end())
                selected_rows_.push_back(id.get());
            else if (first == last)
                selected_rows_.erase(at);
        }
    } else {
        drop_target_row_ = -1;
        selection_edits_.row_move = false;
    }
    drag_anchor_row_ = drop_target_row_ = -1;
    drag_state_ = 0;
    return true;
}

}  // namespace arrowpane
