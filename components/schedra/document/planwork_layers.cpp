// Adding, inserting, deleting and hiding the layers of a project, copying one layer's display
// settings to all, and adding and deleting print ranges. Every change is one undo step: the
// guard goes up, the collections change, the guard comes down and the step is committed (or
// revoked when nothing was made).
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <schedra/icommonnode.h>
#include <schedra/ids.h>
#include <schedra/iprintrange.h>
#include <schedra/iprintranges.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojnode.h>

#include "by_name.h"
#include "planwork.h"
#include "schedra_strings.h"

namespace schedra {

using platform::ComPtr;

// A null engine turns the whole step into a no-op, so callers pass cmd_proc_.get() without testing
// it. The pointer is borrowed and must stay valid until the step closes.
CPlanwork::UndoStep::UndoStep(IQCmdProc* engine) : engine_(engine)
{
    if (engine_) engine_->SetSemapho(1);
}
// Lowers the guard before committing, then clears engine_, so a second commit or the destructor
// finds nothing left to do.
void CPlanwork::UndoStep::commit()
{
    if (!engine_) return;
    engine_->SetSemapho(0);
    engine_->Commit();
    engine_ = nullptr;
}
// Drops what was recorded since the guard went up. Revoke is followed by Commit here as well, and
// clearing engine_ keeps the destructor from committing once more.
void CPlanwork::UndoStep::revoke()
{
    if (!engine_) return;
    engine_->SetSemapho(0);
    engine_->Revoke();
    engine_->Commit();
    engine_ = nullptr;
}
// Commits a step that nobody closed. DeleteLayer, HideLayer, SetLayersProperty and
// DeletePrintRange rely on this, while a path that must undo its work has to call revoke() before
// returning.
CPlanwork::UndoStep::~UndoStep()
{
    commit();
}

namespace {

// Wraps an object without taking a reference. The caller's own reference must outlive the call,
// and the result must not go through VariantClear, which would release a reference that was never
// added.
VARIANT unknown_variant(IUnknown* object)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UNKNOWN;
    v.punkVal = object;  // borrowed for the call
    return v;
}

// The layer at a position of the list, or null.
ComPtr<IProjLayer> layer_at(IProjLayers* layers, SHORT index)
{
    ComPtr<IDispatch> item;
    ComPtr<IProjLayer> layer;
    // Only an exact S_OK counts as found; another success code gives null just as a failure does.
    if (layers->Item(index, item.put()) == S_OK && item) item->QueryInterface(IID_IProjLayer, layer.put_void());
    return layer;
}

// Position of a layer in the list, or -1 for a null layer, a layer that is not there or a failed
// search. Callers test for a negative value before using it.
SHORT index_of(IProjLayers* layers, IUnknown* layer)
{
    SHORT at = -1;
    if (!layer || layers->FindIndex(layer, &at) != S_OK) return -1;
    return at;
}

}  // namespace

// A new layer of the document with the system's layer defaults, not yet in the list; null when
// the layer class cannot be made.
ComPtr<IProjLayer> CPlanwork::make_managed_layer(SHORT act_style, SHORT text_style, SHORT date_format,
                                                 SHORT holiday_style)
{
    ComPtr<IProjLayer> layer;
    if (FAILED(CoCreateInstance(CLSID_ProjLayer, nullptr, CLSCTX_INPROC_SERVER, IID_IProjLayer, layer.put_void())) ||
        !layer)
        return {};
    layer->put_Document(self());
    layer->Init(0);
    layer->put_ActivityStyle(act_style);
    layer->put_TextStyle(text_style);
    layer->put_DateFormat(date_format);
    layer->put_HolidayStyle(holiday_style);
    // Without system_ the layer keeps what Init and the four styles gave it.
    if (system_) {
        // The defaults lend their box: it is used here and not released.
        IUnknown* box = nullptr;
        if (FAILED(system_->get_QRects(0, &box))) box = nullptr;
        layer->put_DrawAttribute(0, box);
        // These values stand in for a default that cannot be read. They are assigned again after a
        // failure, so a getter that wrote something before failing cannot leave a stray value in
        // the layer.
        SHORT bar_height = 50, bar_left = 0, bar_right = 0, arrow = 0;
        LONG slant = 1;
        if (FAILED(system_->get_BarHeight1(&bar_height))) bar_height = 50;
        if (FAILED(system_->get_BarLeft(&bar_left))) bar_left = 0;
        if (FAILED(system_->get_BarRight(&bar_right))) bar_right = 0;
        if (FAILED(system_->get_IsSlant(&slant))) slant = 1;
        if (FAILED(system_->get_ArrowType(&arrow))) arrow = 0;
        layer->put_BarHeight1(bar_height);
        layer->put_BarLeft(bar_left);
        layer->put_BarRight(bar_right);
        layer->put_IsSlant(slant);
        layer->put_ArrowType(arrow);
    }
    return layer;
}

// Gives a layer of the list a fresh identifier and the name built from it.
void CPlanwork::name_new_layer(IProjLayer* layer)
{
    // The identifier goes into the layer and into the name text, so the two agree when the layer
    // is created.
    SHORT id = -1;
    GetNewLayerID(layer, &id);
    layer->put_LayerID(id);
    platform::Bstr name(FormatNumbers(strings::kNewLayerName, {id}));
    layer->put_Name(name.get());
}

// Appends a layer to the list, which adopts a reference of its own; the list's answer.
HRESULT CPlanwork::append_layer(IProjLayer* layer)
{
    if (!layers_) return E_FAIL;
    ComPtr<IUnknown> identity;
    layer->QueryInterface(IID_IUnknown, identity.put_void());
    IUnknown* handed = identity.get();
    // This reference is the one the list adopts. If Add fails, nobody has adopted it and it is
    // given back below; on success it must not be released here.
    handed->AddRef();
    const HRESULT hr = layers_->Add(unknown_variant(handed));
    if (FAILED(hr)) handed->Release();
    return hr;
}

// Makes a layer, appends it and only then names it, because name_new_layer works on a layer
// already in the list. The output stays null unless all of this succeeds. No undo step is opened
// here, so the caller must hold one.
HRESULT CPlanwork::add_new_layer(SHORT act_style, SHORT text_style, SHORT date_format, SHORT holiday_style,
                                 ComPtr<IProjLayer>& made)
{
    made = nullptr;
    if (!layers_) return E_FAIL;
    auto layer = make_managed_layer(act_style, text_style, date_format, holiday_style);
    if (!layer) return CLASS_E_CLASSNOTAVAILABLE;
    if (const HRESULT hr = append_layer(layer.get()); FAILED(hr)) return hr;
    name_new_layer(layer.get());
    made = layer;
    return S_OK;
}

// The step is opened before the layer is made, so the append and the naming fall under one guard.
// By the time the caller's pointer is filled the layer is in the list; a failure there changes the
// returned code but does not take the layer out again.
HRESULT CPlanwork::AddLayer(SHORT nActStyle, SHORT nTextStyle, SHORT nDateFormat, SHORT nHolidayStyle,
                            IUnknown** ppLayerUnk)
{
    UndoStep step(cmd_proc_.get());
    ComPtr<IProjLayer> layer;
    if (const HRESULT hr = add_new_layer(nActStyle, nTextStyle, nDateFormat, nHolidayStyle, layer); FAILED(hr)) {
        // Nothing was made: the step is dropped and the caller learns why.
        step.revoke();
        return hr;
    }
    HRESULT hr = S_OK;
    if (ppLayerUnk) hr = layer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppLayerUnk));
    step.commit();
    return hr;
}

// Puts a layer the caller already has into the list. It gets a fresh identifier and name, so
// whatever it carried before is overwritten. The interface test comes before the step opens, so a
// wrong object leaves no empty undo step.
HRESULT CPlanwork::InsertLayer(IUnknown* pLayerUnk)
{
    ComPtr<IProjLayer> layer;
    if (!pLayerUnk || FAILED(pLayerUnk->QueryInterface(IID_IProjLayer, layer.put_void())) || !layer)
        return E_NOINTERFACE;
    UndoStep step(cmd_proc_.get());
    const HRESULT hr = append_layer(layer.get());
    if (FAILED(hr)) {
        step.revoke();
        return hr;
    }
    if (hr == S_OK) dirty_ = true;
    name_new_layer(layer.get());
    return hr;
}

// S_OK only when the list has at least two layers, the layer is one of them and, if it holds
// something, the user agrees. This is not a silent query: it may open a message box, and
// DeleteLayer calls it itself.
HRESULT CPlanwork::CanDeleteLayer(IUnknown* pLayerUnk)
{
    SHORT count = 0;
    if (!layers_ || FAILED(layers_->get_Count(&count)) || count <= 1) return S_FALSE;
    // A null pointer also gives -1 here, which is why pLayerUnk can be used without a test below.
    if (index_of(layers_.get(), pLayerUnk) < 0) return S_FALSE;
    ComPtr<IProjLayer> layer;
    if (FAILED(pLayerUnk->QueryInterface(IID_IProjLayer, layer.put_void())) || !layer) return S_FALSE;
    // Only an answer of exactly S_FALSE from IsEmpty raises the question; an empty layer goes
    // without asking.
    if (layer->IsEmpty() == S_FALSE && AfxMessageBox(strings::kDeleteLayerQuestion, MB_YESNO | MB_ICONQUESTION) == IDNO)
        return S_FALSE;
    return S_OK;
}

// Checks and asks first, then sends the -5 notification while the list is still unchanged. The
// inner block ends the undo step, so the closing -1 notification goes out after the commit. That
// one is sent when the current layer changed, even if bUpdate is 0.
HRESULT CPlanwork::DeleteLayer(IUnknown* pLayerUnk, LONG bUpdate)
{
    if (const HRESULT hr = CanDeleteLayer(pLayerUnk); hr != S_OK) return hr;
    RequestNotify(nullptr, -5);
    bool current_changed = false;
    {
        UndoStep step(cmd_proc_.get());
        // The count and both positions are taken before Remove, since afterwards the layer can no
        // longer be found in the list.
        SHORT count = 0;
        layers_->get_Count(&count);
        const SHORT at = index_of(layers_.get(), pLayerUnk);
        const SHORT current_at = index_of(layers_.get(), current_layer_.get());
        ComPtr<IProjLayer> layer;
        pLayerUnk->QueryInterface(IID_IProjLayer, layer.put_void());
        // Its nodes leave their shared-node groups before the layer goes.
        ComPtr<IUnknown> nodes;
        if (layer && SUCCEEDED(layer->get_Nodes(nodes.put())) && nodes) {
            ForEachMember(nodes.get(), [](IUnknown* member) {
                ComPtr<IProjNode> node;
                ComPtr<IUnknown> group;
                if (FAILED(member->QueryInterface(IID_IProjNode, node.put_void())) || !node) return;
                if (FAILED(node->get_CommonNode(group.put())) || !group) return;
                if (auto face = group.query<ICommonNode>()) face->DetachNode(member);
            });
        }
        layers_->Remove(unknown_variant(pLayerUnk), 1);
        if (at >= 0 && at == current_at) {
            // The layer that moves into the gap becomes current, or the one before it when the
            // last was deleted. Of 4 layers, deleting position 1 selects position 1 again, which
            // held position 2 before; deleting position 3 selects 2. CanDeleteLayer required two
            // layers, so the result is not negative.
            const SHORT next = at < count - 1 ? at : static_cast<SHORT>(at - 1);
            if (auto successor = layer_at(layers_.get(), next)) {
                put_CurrentLayer(successor.get());
                current_changed = true;
            }
        }
        dirty_ = true;
    }
    if (current_changed || bUpdate) RequestNotify(nullptr, -1);
    return S_OK;
}

// Hiding needs at least two shown layers, so one stays visible. With three layers of which one is
// shown the answer is S_FALSE, whichever layer is asked about.
HRESULT CPlanwork::CanHideLayer(IUnknown* pLayerUnk)
{
    SHORT count = 0;
    if (!layers_ || FAILED(layers_->get_Count(&count)) || count <= 1) return S_FALSE;
    if (index_of(layers_.get(), pLayerUnk) < 0) return S_FALSE;
    int shown = 0;
    each_layer([&](IProjLayer* layer) {
        LONG show = 0;
        // A layer whose state cannot be read counts as hidden.
        if (SUCCEEDED(layer->get_IsShow(&show)) && show) ++shown;
    });
    return shown >= 2 ? S_OK : S_FALSE;
}

// Hides a layer and, if it was the current one, moves the current layer to another shown one in
// the same undo step. As in DeleteLayer, the inner block commits before the notification is sent.
HRESULT CPlanwork::HideLayer(IUnknown* pLayerUnk, LONG bUpdate)
{
    if (const HRESULT hr = CanHideLayer(pLayerUnk); hr != S_OK) return hr;
    ComPtr<IProjLayer> layer;
    if (FAILED(pLayerUnk->QueryInterface(IID_IProjLayer, layer.put_void())) || !layer) return E_NOINTERFACE;
    bool current_changed = false;
    {
        UndoStep step(cmd_proc_.get());
        SHORT count = 0;
        layers_->get_Count(&count);
        const SHORT at = index_of(layers_.get(), pLayerUnk);
        const SHORT current_at = index_of(layers_.get(), current_layer_.get());
        layer->put_IsShow(0);
        // The count test keeps the modulo below from dividing by zero. With 4 layers and position
        // 2 hidden, the search tries 3, 0 and 1 and ends when it is back at 2; if none of them is
        // shown, the current layer stays.
        if (at == current_at && count > 0) {
            // The next shown layer after it, wrapping round the end of the list.
            for (SHORT i = static_cast<SHORT>((at + 1) % count); i != at; i = static_cast<SHORT>((i + 1) % count)) {
                auto candidate = layer_at(layers_.get(), i);
                LONG show = 0;
                if (!candidate || FAILED(candidate->get_IsShow(&show)) || !show) continue;
                put_CurrentLayer(candidate.get());
                current_changed = true;
                break;
            }
        }
        dirty_ = true;
    }
    if (current_changed || bUpdate) RequestNotify(nullptr, -1);
    return S_OK;
}

// Copies ten display settings of one layer to all layers of the list. Name, identifier, visibility
// and draw attribute are not among them. A new setting needs both a read here and a write in the
// loop below.
HRESULT CPlanwork::SetLayersProperty(IUnknown* pLayerUnk, LONG bUpdate)
{
    ComPtr<IProjLayer> from;
    if (!pLayerUnk || FAILED(pLayerUnk->QueryInterface(IID_IProjLayer, from.put_void())) || !from) return E_NOINTERFACE;
    SHORT act_style = 0, text_style = 0, date_format = 0, holiday_style = 0, arrow = 0, bar_height = 0, bar_left = 0,
          bar_right = 0;
    LONG slant = 0, bar_net = 0;
    // Everything is read into locals before the first write, so the loop can visit the source
    // layer too and simply gives it back its own values.
    from->get_ActivityStyle(&act_style);
    from->get_TextStyle(&text_style);
    from->get_DateFormat(&date_format);
    from->get_HolidayStyle(&holiday_style);
    from->get_ArrowType(&arrow);
    from->get_BarHeight1(&bar_height);
    from->get_BarLeft(&bar_left);
    from->get_BarRight(&bar_right);
    from->get_IsSlant(&slant);
    from->get_IsBarNet(&bar_net);
    UndoStep step(cmd_proc_.get());
    each_layer([&](IProjLayer* layer) {
        layer->put_ActivityStyle(act_style);
        layer->put_TextStyle(text_style);
        layer->put_DateFormat(date_format);
        layer->put_HolidayStyle(holiday_style);
        layer->put_ArrowType(arrow);
        layer->put_BarHeight1(bar_height);
        layer->put_BarLeft(bar_left);
        layer->put_BarRight(bar_right);
        layer->put_IsSlant(slant);
        layer->put_IsBarNet(bar_net);
    });
    dirty_ = true;
    // The step is still open here and commits when the function returns, so this notification runs
    // with the guard up.
    if (bUpdate) NotifyChanged();
    return S_OK;
}

// Creates a range, fills it and hands it to the collection. Each failure after the step opens
// revokes it, so a range that never joined the collection leaves no undo step.
HRESULT CPlanwork::AddPrintRange(LONG nStartID, LONG nEndID, SHORT nKID_From, SHORT nKID_To, IUnknown** ppRange)
{
    auto ranges = print_ranges_ ? print_ranges_.query<IPrintRanges>() : ComPtr<IPrintRanges>();
    if (!ranges) return E_FAIL;
    SHORT count = 0;
    ranges->get_Count(&count);
    // The number in the name is the present count plus one: with 2 ranges the new one gets 3.
    platform::Bstr name(FormatNumbers(strings::kNewPrintRangeName, {count + 1}));
    UndoStep step(cmd_proc_.get());
    ComPtr<IPrintRange> range;
    if (const HRESULT hr =
            CoCreateInstance(CLSID_PrintRange, nullptr, CLSCTX_INPROC_SERVER, IID_IPrintRange, range.put_void());
        FAILED(hr) || !range) {
        step.revoke();
        // Creation can also succeed and yield no object; that must not reach the caller as a
        // success code.
        return FAILED(hr) ? hr : E_NOINTERFACE;
    }
    range->put_Document(self());
    range->put_Name(name.get());
    range->put_StartID(nStartID);
    range->put_EndID(nEndID);
    range->put_HeadingPosition(0, nKID_From);
    range->put_HeadingPosition(1, nKID_To);
    // Runs once the ends and heading positions are set and before the range joins the collection.
    range->RecalcDays();
    ComPtr<IUnknown> identity;
    range->QueryInterface(IID_IUnknown, identity.put_void());
    identity->AddRef();  // the collection adopts it
    if (const HRESULT hr = ranges->Add(unknown_variant(identity.get())); FAILED(hr)) {
        // The collection did not adopt the reference taken above, so it is given back.
        identity->Release();
        step.revoke();
        return hr;
    }
    step.commit();
    dirty_ = true;
    // The range is already committed, so a failed query here affects only the returned code.
    return ppRange ? range->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppRange)) : S_OK;
}

// Without a collection there is nothing to delete, and that counts as success.
HRESULT CPlanwork::DeletePrintRange(IUnknown* pRangeUnk, LONG bUpdate)
{
    auto ranges = print_ranges_ ? print_ranges_.query<IPrintRanges>() : ComPtr<IPrintRanges>();
    if (!ranges) return S_OK;
    // Both positions are looked up before Remove, because a removed range has none.
    SHORT at = -1, current_at = -1;
    if (pRangeUnk) ranges->FindIndex(pRangeUnk, &at);
    if (current_range_) ranges->FindIndex(current_range_.get(), &current_at);
    UndoStep step(cmd_proc_.get());
    ranges->Remove(unknown_variant(pRangeUnk), 1);
    // Not found is -1 for both, so the first test keeps two misses from passing as a match.
    // Clearing current_range_ stops the document from holding on to a range that has left the
    // collection.
    if (at >= 0 && at == current_at) current_range_ = nullptr;
    dirty_ = true;
    if (bUpdate) NotifyChanged();
    return S_OK;
}

}  // namespace schedra
