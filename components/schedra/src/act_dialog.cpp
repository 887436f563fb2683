// The activity's property dialog: the activity and bar pages, the leader page when the activity
// has a leader, and the stock colour and font pages, as one undo step.
#include <common/object_json.h>
#include <penline/iqrect2.h>
#include <schedra/iprojlayer.h>

#include <nlohmann/json.hpp>

#include <vector>

#include "proj_act.h"
#include "property_dialog.h"
#include "schedra_strings.h"

namespace schedra {

using common::Json;
using platform::ComPtr;

HRESULT CProjAct::ShowProperty(LONG_PTR hWndParent)
{
    std::vector<CLSID> pages{CLSID_ActProp, CLSID_ActBarProp};
    if (leader_) pages.push_back(CLSID_LeaderProp);
    pages.push_back(kSuiteColorPage);
    pages.push_back(kSuiteFontPage);

    const auto layer = layer_ ? layer_.query<IProjLayer>() : ComPtr<IProjLayer>();
    const ComPtr<IUnknown> document = layer ? object_document() : ComPtr<IUnknown>();
    PropertyDialogStep step(document.get());

    // What Cancel puts back: the activity's JSON with its nodes' and the sub-item choice, the
    // exact leaders and fonts, which drawing attributes it had and its raw bar sizes, and the
    // place of every node.
    const ComPtr<IProjNode> node1 = start_node_, node2 = end_node_;
    Json snapshot;
    HRESULT hr = common::JsonGuard([&] {
        snapshot = json_value();
        snapshot["node1"] = common::GetObjectJson(node1.get());
        snapshot["node2"] = common::GetObjectJson(node2.get());
        if (const auto id = TakeSubMasterID(document.get())) snapshot["subid"] = *id;
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    const OwnParts own = TakeOwnParts(this), parts1 = node1 ? TakeOwnParts(node1.get()) : OwnParts{},
                   parts2 = node2 ? TakeOwnParts(node2.get()) : OwnParts{};
    const DrawAttributeSet attributes_before = attrs_;
    NodePlaces places;
    places.take(document.get(), layer_.get());

    // The heading members follow the movable node: without one there is nothing to edit.
    if (v_.shape != 3 && v_.shape != 4) {
        ComPtr<IUnknown> movable;
        if (FAILED(hr = get_MovableNode(movable.put()))) return hr;
        const ComPtr<IProjNode> node = node_of(movable.get());
        if (!node) return E_NOINTERFACE;
        LONG sub = 1;
        if (FAILED(hr = node->get_VertID(&sub))) return hr;
        v_.heading_position_y = sub;
    }

    // The pages edit a box of the activity's own: one that follows its layer gets a copy of the
    // layer's box and bar sizes for the time of the dialog.
    ComPtr<IQRect2> layer_box;
    SHORT layer_height = 50, layer_left = 0, layer_right = 0;
    if (layer) {
        ComPtr<IUnknown> shared;
        layer->get_DrawAttribute(0, shared.put());
        if (shared) shared->QueryInterface(IID_IQRect2, layer_box.put_void());
        layer->get_BarHeight1(&layer_height);
        layer->get_BarLeft(&layer_left);
        layer->get_BarRight(&layer_right);
    }
    if (!attrs_.box1) {
        ComPtr<IUnknown> copy;
        if (layer_box && SUCCEEDED(layer_box->Clone(copy.put())) && copy) {
            copy->QueryInterface(IID_IQRect2, attrs_.box1.put_void());
            if (attrs_.box1) attrs_.box1->UpdateCache();
        }
        attrs_.bar_height1 = layer_height;
        attrs_.bar_left = layer_left;
        attrs_.bar_right = layer_right;
    }

    hr = ShowNetworkFrame(hWndParent, strings::kActDialogCaption, controlling_unknown(), pages, document.get(),
                          MakeActColorAliasText(), MakeActFontAliasText());

    // A box still like the layer's goes again: the activity keeps following its layer's look.
    if (layer_box && attrs_.box1) {
        VARIANT_BOOL same = VARIANT_FALSE;
        if (SUCCEEDED(layer_box->IsSame(attrs_.box1.get(), &same)) && same != VARIANT_FALSE &&
            attrs_.bar_height1 == layer_height && attrs_.bar_left == layer_left && attrs_.bar_right == layer_right)
            attrs_.box1 = nullptr;
    }

    // A frame that showed no page changed nothing: no step is recorded.
    if (FAILED(hr)) {
        step.abandon();
        return hr;
    }
    if (hr == S_FALSE) {
        step.cancel();
        common::JsonGuard([&] {
            RestoreSubMasterID(document.get(), snapshot);
            if (node1) common::SetObjectJson(node1.get(), snapshot["node1"]);
            if (node2) common::SetObjectJson(node2.get(), snapshot["node2"]);
            read_json(snapshot);
            return S_OK;
        });
        _updateLeader2();
        if (node1) node1->_updateLeader2();
        if (node2) node2->_updateLeader2();
        // The leaders and fonts as they were held, not as the JSON form rounds them.
        RestoreOwnParts(this, own);
        if (node1) RestoreOwnParts(node1.get(), parts1);
        if (node2) RestoreOwnParts(node2.get(), parts2);
        // The JSON form leaves attributes it does not name as they are: those the activity did
        // not have go again, and the bar sizes are the ones it held.
        if (!attributes_before.line1) attrs_.line1 = nullptr;
        if (!attributes_before.line2) attrs_.line2 = nullptr;
        if (!attributes_before.box1) attrs_.box1 = nullptr;
        if (!attributes_before.box2) attrs_.box2 = nullptr;
        attrs_.bar_height1 = attributes_before.bar_height1;
        attrs_.bar_height2 = attributes_before.bar_height2;
        attrs_.bar_left = attributes_before.bar_left;
        attrs_.bar_right = attributes_before.bar_right;
        places.restore(document.get());
        step.notify_all();
        return S_FALSE;
    }
    LONG offset = 0;
    if (leader_ && SUCCEEDED(leader_->get_Offset(&offset)) && offset == 0) ResetLeader();
    step.finish();
    step.notify_all();
    return hr;
}

}  // namespace schedra
