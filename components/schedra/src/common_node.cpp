/*
 * Keeps the member list of a shared-node group in step with the CommonNode pointer held by the
 * member nodes. AttachNode takes a node out of its former group, sets its pointer and takes a
 * reference for the list; DetachNode undoes this and dissolves a group that falls to one member.
 * Merge moves another group's members over. The record and the JSON form name members by indices
 * looked up through the owning document, so the document must be set, with its layers and nodes in
 * place, before a group is read.
 */
#include "common_node.h"

#include <common/stream_io.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>

#include "member_access.h"

namespace schedra {

using platform::ComPtr;

namespace {



// The variant keeps the VT_EMPTY tag from VariantInit and takes no reference: it merely lends the
// pointer to a remove call.
VARIANT holding(IUnknown* unk)
{
    VARIANT v;
    VariantInit(&v);
    v.punkVal = unk;
    return v;
}

}  // namespace

std::span<const platform::DispMember> CCommonNode::dispatch_table(const ICommonNode*)
{
    using C = CCommonNode;
    using namespace platform;
    // Automation clients may bind by number, so an id in use must keep its meaning when rows are
    // added. The table is static, so the returned span stays valid after the call.
    static const DispMember table[] = {
        disp_property_get<&C::get__NewEnum>(DISPID_NEWENUM, u"_NewEnum", VT_UNKNOWN),
        disp_property_get<&C::get_Count>(1, u"Count", VT_I2),
        disp_method<&C::Add>(2, u"Add"),
        disp_method<&C::Item>(3, u"Item", VT_DISPATCH),
        disp_property<&C::get_Document, &C::put_Document>(4, u"Document", VT_UNKNOWN),
        disp_property<&C::get_InputNode, &C::put_InputNode>(5, u"InputNode", VT_UNKNOWN),
        disp_method<&C::AttachNode>(6, u"AttachNode"),
        disp_method<&C::DetachNode>(7, u"DetachNode"),
        disp_method<&C::Merge>(8, u"Merge"),
        disp_method<&C::IsExist>(9, u"IsExist"),
        disp_method<&C::Remove>(10, u"Remove"),
        disp_method<&C::RemoveAll>(11, u"RemoveAll"),
    };
    return table;
}

// Compares raw pointers, so a node reached through another interface may not match; callers
// therefore also try the pointer from unknown_of.
bool CCommonNode::is_member(IUnknown* node) const
{
    const auto& m = members();
    return node && std::find(m.begin(), m.end(), node) != m.end();
}

void CCommonNode::drop_entry(IUnknown* member)
{
    std::size_t at = 0;
    remove(holding(member), 0, &at);
}

// Unlike AttachNode, this takes no reference itself and does not set the node's CommonNode. The
// change mark is put back to its value from before add_member.
HRESULT CCommonNode::Add(VARIANT varItem)
{
    IUnknown* const unk = varItem.punkVal;
    if (!unk) return E_INVALIDARG;
    if (!node_of(unk)) return E_NOINTERFACE;
    const bool was_dirty = dirty_;
    const HRESULT hr = add_member(unk);
    dirty_ = was_dirty;
    return hr;
}

HRESULT CCommonNode::put_Document(IUnknown* newVal)
{
    // The old owner goes first, so a newVal without IPlanwork gives E_NOINTERFACE and leaves the
    // group with no document.
    set_owner(nullptr);
    if (!newVal) return S_OK;
    ComPtr<IPlanwork> plan;
    if (FAILED(newVal->QueryInterface(IID_IPlanwork, plan.put_void())) || !plan) return E_NOINTERFACE;
    set_owner(unknown_of(newVal));
    return S_OK;
}

HRESULT CCommonNode::get_InputNode(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = input_node_.get();
    if (*pVal) (*pVal)->AddRef();
    return S_OK;
}

HRESULT CCommonNode::put_InputNode(IUnknown* newVal)
{
    if (!newVal) {
        input_node_ = nullptr;
        return S_OK;
    }
    IUnknown* const id = unknown_of(newVal);
    // The input node must already be in the list. It is stored as the pointer from unknown_of, the
    // same form DetachNode compares with when it clears the input node.
    if (!is_member(id) && !is_member(newVal)) return E_INVALIDARG;
    const auto node = node_of(newVal);
    if (!node) return E_NOINTERFACE;
    input_node_ = ComPtr<IUnknown>(id);
    return S_OK;
}

HRESULT CCommonNode::IsExist(IUnknown* pNode)
{
    return is_member(pNode) || is_member(unknown_of(pNode)) ? S_OK : E_FAIL;
}

HRESULT CCommonNode::Remove(VARIANT varItem, LONG bRelease)
{
    return remove(varItem, bRelease);
}

HRESULT CCommonNode::AttachNode(IUnknown* pNode)
{
    const auto node = node_of(pNode);
    if (!node) return E_NOINTERFACE;
    IUnknown* const id = unknown_of(pNode);
    ComPtr<IUnknown> current;
    node->get_CommonNode(current.put());
    // A node that already names this group is left as it is, and S_FALSE tells the caller that
    // nothing changed.
    if (current && unknown_of(current.get()) == self()) return S_FALSE;
    if (current) {
        ComPtr<ICommonNode> other;
        // Leaving the former group can dissolve it: if that group held a and b, attaching a here
        // leaves b alone there, so b loses its CommonNode too.
        if (SUCCEEDED(current->QueryInterface(IID_ICommonNode, other.put_void())) && other) other->DetachNode(id);
    }
    if (!is_member(id)) {
        node->put_CommonNode(self());
        // This reference belongs to the list entry; DetachNode gives it back with its Release.
        id->AddRef();
        const bool was_dirty = dirty_;
        add_member(id);
        dirty_ = was_dirty;
    }
    return S_OK;
}

HRESULT CCommonNode::DetachNode(IUnknown* pNode)
{
    const auto node = node_of(pNode);
    if (!node) return E_INVALIDARG;
    IUnknown* const id = unknown_of(pNode);
    // For a node outside the list there is no entry to drop and no reference to give back, so just
    // its CommonNode is cleared.
    if (!is_member(id)) {
        node->put_CommonNode(nullptr);
        return S_OK;
    }
    // The last references to this group may go below: keep it alive to the end.
    const ComPtr<IUnknown> keep(self());
    if (input_node_.get() == id) input_node_ = nullptr;
    const bool was_dirty = dirty_;
    remove(holding(id), 0);
    dirty_ = was_dirty;
    node->put_CommonNode(nullptr);
    id->Release();  // the reference the group held
    // With three members, detaching one leaves two and the group stays; with two, it leaves one
    // and the group dissolves. Going from one to none does not enter this branch.
    if (members().size() == 1) {
        // One member cannot be shared: the group dissolves.
        if (const auto last = node_of(members().front())) last->put_CommonNode(nullptr);
        ComPtr<IPlanwork> plan;
        // The document takes the group out of its list without releasing it: its reference is the
        // group's to give up (`keep` holds the group to the end of this call).
        if (owner_ptr() && SUCCEEDED(owner_ptr()->QueryInterface(IID_IPlanwork, plan.put_void())) && plan &&
            plan->RemoveCommonNode(self()) == S_OK)
            self()->Release();
    }
    return S_OK;
}

HRESULT CCommonNode::Merge(IUnknown* pOther)
{
    ComPtr<ICommonNode> other;
    if (!pOther || FAILED(pOther->QueryInterface(IID_ICommonNode, other.put_void())) || !other) return E_INVALIDARG;
    // Merging a group with itself must stop here, or the RemoveAll at the end would empty the very
    // list being kept.
    if (unknown_of(pOther) == self()) return S_OK;
    ComPtr<IUnknown> list;
    other->get__NewEnum(list.put());
    ComPtr<IEnumVARIANT> entries = list ? list.query<IEnumVARIANT>() : ComPtr<IEnumVARIANT>();
    std::vector<IUnknown*> taken;
    if (entries) {
        entries->Reset();
        VARIANT v;
        VariantInit(&v);
        while (entries->Next(1, &v, nullptr) == S_OK) taken.push_back(v.punkVal);
    }
    // The other group's entries were gathered beforehand, so its list is not being walked while
    // nodes change groups. With a and b here and b and c there, b is skipped, c is added, and the
    // result is a, b, c.
    for (IUnknown* n : taken) {
        if (is_member(n)) {
            n->Release();  // the other group's reference, which its RemoveAll(0) below drops
            continue;
        }
        if (const auto node = node_of(n)) node->put_CommonNode(self());
        const bool was_dirty = dirty_;
        add_member(n);  // takes over the other group's reference
        dirty_ = was_dirty;
    }
    // The argument 0 empties the list without releasing, since the references were taken over or
    // released in the loop.
    other->RemoveAll(0);
    return S_OK;
}

// Goes from the node to its layer, finds the layer among the document's layers, then the node
// within that layer. A failure at any step gives -1 for both, even if the layer was found.
std::pair<SHORT, SHORT> CCommonNode::indices_of(IUnknown* member) const
{
    SHORT layer_index = -1, node_index = -1;
    const auto node = node_of(member);
    ComPtr<IProjLayers> layers;
    if (!node || !owner_ptr() || FAILED(owner_ptr()->QueryInterface(IID_IProjLayers, layers.put_void())) || !layers)
        return {-1, -1};
    ComPtr<IUnknown> layer;
    node->get_Layer(layer.put());
    if (!layer || FAILED(layers->FindIndex(unknown_of(layer.get()), &layer_index))) return {-1, -1};
    ComPtr<IProjNodes> nodes;
    if (FAILED(layer->QueryInterface(IID_IProjNodes, nodes.put_void())) || !nodes ||
        FAILED(nodes->FindIndex(member, &node_index)))
        return {-1, -1};
    return {layer_index, node_index};
}

// The reverse of indices_of. A member saved as not found comes back as -1 and is skipped, as is a
// pair that names no node; going through AttachNode also sets the node's CommonNode.
void CCommonNode::attach_at(SHORT layer_index, SHORT node_index)
{
    ComPtr<IProjLayers> layers;
    if (layer_index < 0 || node_index < 0 || !owner_ptr() ||
        FAILED(owner_ptr()->QueryInterface(IID_IProjLayers, layers.put_void())) || !layers)
        return;
    ComPtr<IDispatch> layer;
    ComPtr<IProjNodes> nodes;
    if (layers->Item(layer_index, layer.put()) != S_OK || !layer ||
        FAILED(layer->QueryInterface(IID_IProjNodes, nodes.put_void())) || !nodes)
        return;
    ComPtr<IDispatch> node;
    if (nodes->Item(node_index, node.put()) == S_OK && node) AttachNode(node.get());
}

HRESULT CCommonNode::save_stream(IStream* pStm, BOOL fClearDirty)
{
    HRESULT hr = common::write_u16(pStm, static_cast<std::uint16_t>(members().size()));
    if (FAILED(hr)) return hr;
    // A member that cannot be found is still written, as a pair of -1, so that the number of pairs
    // matches the count before them.
    for (IUnknown* m : members()) {
        const auto [l, n] = indices_of(m);
        if (FAILED(hr = common::write_i16(pStm, l))) return hr;
        if (FAILED(hr = common::write_i16(pStm, n))) return hr;
    }
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

HRESULT CCommonNode::load_stream(IStream* pStm)
{
    std::uint16_t n = 0;
    HRESULT hr = common::read_u16(pStm, n);
    if (FAILED(hr)) return hr;
    // The count is taken as signed: 40000 would become -25536, and the loop would read no pairs.
    const auto count = static_cast<std::int16_t>(n);
    for (int i = 0; i < count; ++i) {
        std::int16_t l = -1, node = -1;
        // A pair cut short ends the record.
        if (FAILED(common::read_i16(pStm, l)) || FAILED(common::read_i16(pStm, node))) break;
        attach_at(l, node);
    }
    dirty_ = false;
    return S_OK;
}

common::Json CCommonNode::json_value() const
{
    common::Json list = common::Json::array();
    for (IUnknown* m : members()) {
        const auto [l, n] = indices_of(m);
        list.push_back({{"layer", l}, {"node", n}});
    }
    return list;
}

bool CCommonNode::read_json(common::Json& j)
{
    // The former members keep their CommonNode: the list alone is emptied.
    for (IUnknown* m : std::vector<IUnknown*>(members())) {
        // The loop walks a copy because drop_entry changes the list that members() returns.
        drop_entry(m);
        m->Release();
    }
    for (const common::Json* e : JsonElements(j)) {
        if (!e->is_object()) continue;
        // A missing or non-integer index reads as -1, which attach_at ignores: {"layer": 2} alone
        // attaches nothing.
        auto index = [&](const char* key) -> int {
            const auto it = e->find(key);
            return it != e->end() && it->is_number_integer() ? it->get<int>() : -1;
        };
        attach_at(static_cast<SHORT>(index("layer")), static_cast<SHORT>(index("node")));
    }
    return true;
}

// Gives the copy the same document, against which its layer and node indices are looked up.
void CCommonNode::clone_hook(IUnknown* copy)
{
    ComPtr<ICommonNode> group;
    if (SUCCEEDED(copy->QueryInterface(IID_ICommonNode, group.put_void())) && group) group->put_Document(owner_ptr());
}

void CCommonNode::final_release()
{
    input_node_ = nullptr;
    set_owner(nullptr);
}

}  // namespace schedra
