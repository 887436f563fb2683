#pragma once
// References to a node of any layer of a document, as records and JSON name them: the layer's
// index in the document's layer list and the node's index in that layer's node list.
//
//   NodeRef stream  u16 layer index, u16 node index (65535 when not found)
//   NodeRef JSON    {"layer": n, "node": n} (-1 when not found)
//   OutlineRef JSON {"id", "name", "start": NodeRef, "end": NodeRef}
#include <common/json_helpers.h>
#include <platform/com/com_ptr.h>
#include <platform/storage/stream.h>

#include <schedra/iprojnode.h>
#include <string>

namespace schedra {

// Reads a reference and resolves it through the document into `node` (left as it was when the
// reference names nothing). E_INVALIDARG without a stream or an out pointer.
HRESULT ReadNodeRef(IStream* stream, IUnknown* document, platform::ComPtr<IProjNode>* node);
// Always writes four bytes; the empty reference for a null node or a node without a layer.
HRESULT WriteNodeRef(IProjNode* node, IStream* stream);
// Null for a null node or one without a layer.
common::Json NodeRefToJson(IProjNode* node);
// False when "layer" or "node" is missing or -1, or without a document.
bool NodeRefFromJson(const common::Json& value, IUnknown* document, platform::ComPtr<IProjNode>& node);

// The node pair of an outline entry.
struct OutlineRef {
    SHORT id = -1;
    platform::ComPtr<IProjNode> start;
    platform::ComPtr<IProjNode> end;
    std::u16string name;
};

common::Json OutlineRefToJson(const OutlineRef& ref);
bool OutlineRefFromJson(OutlineRef& ref, const common::Json& value, IUnknown* document);
// Gives back the outline references the entry holds on its nodes, then lets them go.
void FreeOutlineRef(OutlineRef& ref);

}  // namespace schedra
