/*
 * Stores a reference to a node as two positions, that of its layer in the document and that of the
 * node in its layer, and turns such a pair back into a node. The stream and JSON forms share one
 * lookup in each direction, and outline references are built on the JSON form. Because positions
 * are stored, the document's layers and nodes must already be in place, in the same order, when a
 * reference is read.
 */
#include "node_ref.h"

#include <common/stream_io.h>
#include <common/text_convert.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojnodes.h>

#include "net_geometry.h"

namespace schedra {

using common::Json;
using platform::ComPtr;

namespace {

// The indexes of the node's layer in the document and of the node in its layer; false when the
// node has no layer answering IProjLayer.
bool indexes_of(IProjNode* node, SHORT& layer_index, SHORT& node_index)
{
    // A lookup that is skipped below leaves its index at -1, so true can still come with a -1.
    layer_index = node_index = -1;
    if (!node) return false;
    ComPtr<IUnknown> layer_unk;
    node->get_Layer(layer_unk.put());
    ComPtr<IProjLayer> layer;
    if (!layer_unk || FAILED(layer_unk->QueryInterface(IID_IProjLayer, layer.put_void())) || !layer) return false;
    if (const ComPtr<IUnknown> doc = GetDocumentFromNode(node)) {
        if (auto layers = doc.query<IProjLayers>()) layers->FindIndex(layer_unk.get(), &layer_index);
    }
    // COM gives one fixed IUnknown pointer per object, so the node is searched for by that
    // identity and not by its IProjNode pointer.
    if (auto nodes = layer_unk.query<IProjNodes>()) {
        ComPtr<IUnknown> self;
        node->QueryInterface(IID_IUnknown, self.put_void());
        nodes->FindIndex(self.get(), &node_index);
    }
    return true;
}

// Leaves node as it was when any step fails, and reports nothing.
void resolve(IUnknown* document, SHORT layer_index, SHORT node_index, ComPtr<IProjNode>& node)
{
    if (!document || layer_index < 0 || node_index < 0) return;
    ComPtr<IProjLayers> layers;
    if (FAILED(document->QueryInterface(IID_IProjLayers, layers.put_void())) || !layers) return;
    ComPtr<IDispatch> layer;
    if (FAILED(layers->Item(layer_index, layer.put())) || !layer) return;
    ComPtr<IProjNodes> nodes;
    if (FAILED(layer->QueryInterface(IID_IProjNodes, nodes.put_void())) || !nodes) return;
    ComPtr<IDispatch> item;
    if (FAILED(nodes->Item(node_index, item.put())) || !item) return;
    ComPtr<IProjNode> found;
    if (SUCCEEDED(item->QueryInterface(IID_IProjNode, found.put_void())) && found) node = found;
}

}  // namespace

// S_OK means both numbers were read, not that a node was found; *node then keeps its earlier
// value.
HRESULT ReadNodeRef(IStream* stream, IUnknown* document, ComPtr<IProjNode>* node)
{
    if (!stream || !node) return E_INVALIDARG;
    std::int16_t layer_index = 0, node_index = 0;
    HRESULT hr = common::read_i16(stream, layer_index);
    if (SUCCEEDED(hr)) hr = common::read_i16(stream, node_index);
    if (FAILED(hr)) return hr;
    resolve(document, layer_index, node_index, *node);
    return S_OK;
}

// A null node is written as -1, -1, so the stream keeps its layout and reading finds no node.
HRESULT WriteNodeRef(IProjNode* node, IStream* stream)
{
    if (!stream) return E_INVALIDARG;
    SHORT layer_index = -1, node_index = -1;
    indexes_of(node, layer_index, node_index);
    HRESULT hr = common::write_i16(stream, layer_index);
    if (SUCCEEDED(hr)) hr = common::write_i16(stream, node_index);
    return hr;
}

Json NodeRefToJson(IProjNode* node)
{
    SHORT layer_index = -1, node_index = -1;
    if (!indexes_of(node, layer_index, node_index)) return nullptr;
    return Json{{"layer", layer_index}, {"node", node_index}};
}

// False means a missing index, a -1 or no document. {"layer": 2, "node": 40000} gives true but
// leaves node untouched.
bool NodeRefFromJson(const Json& value, IUnknown* document, ComPtr<IProjNode>& node)
{
    Json copy = value;
    const int layer_index = common::JsonGetInt(copy, "layer", -1);
    const int node_index = common::JsonGetInt(copy, "node", -1);
    if (layer_index == -1 || node_index == -1 || !document) return false;
    // The range is checked before narrowing, since 65536 would become 0 as a SHORT.
    if (layer_index >= 0 && node_index >= 0 && layer_index <= 0x7FFF && node_index <= 0x7FFF)
        resolve(document, static_cast<SHORT>(layer_index), static_cast<SHORT>(node_index), node);
    return true;
}

Json OutlineRefToJson(const OutlineRef& ref)
{
    return Json{{"id", ref.id},
                {"name", common::ToUtf8(ref.name)},
                {"start", NodeRefToJson(ref.start.get())},
                {"end", NodeRefToJson(ref.end.get())}};
}

// Fields are filled in turn, so false can leave ref partly changed.
bool OutlineRefFromJson(OutlineRef& ref, const Json& value, IUnknown* document)
{
    Json copy = value;
    const int id = common::JsonGetInt(copy, "id", -1);
    if (id == -1) return false;
    ref.id = static_cast<SHORT>(id);
    ref.name = common::Utf8ToU16(common::JsonGetString(copy, "name", ""));
    if (!copy.contains("start") || copy["start"].is_null()) return false;
    // Cleared first because an index that resolves to nothing would keep the old node.
    ref.start = nullptr;
    if (!NodeRefFromJson(copy["start"], document, ref.start)) return false;
    ref.end = nullptr;
    if (!copy.contains("end") || copy["end"].is_null()) return false;
    return NodeRefFromJson(copy["end"], document, ref.end);
}

void FreeOutlineRef(OutlineRef& ref)
{
    for (ComPtr<IProjNode>* node : {&ref.start, &ref.end}) {
        // Must come before the pointer is dropped; a node that is both start and end gets two
        // calls.
        if (*node) (*node)->ReleaseOutlineRef();
        *node = nullptr;
    }
    ref.name.clear();
}

}  // namespace schedra
