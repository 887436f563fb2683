/*
 * Supplies the node-specific steps of a layer's node collection, while storage, indexing and
 * streaming stay with the CProjCollection base. Members that are this library's own CProjNode are
 * handled directly, and others through their IProjNode interface where a step supports them.
 * Attaching hands a node the list's owner as its layer, and releasing takes its links apart before
 * the list's reference goes.
 */
#include "proj_nodes.h"

#include <schedra/iprojlayer.h>

#include "member_access.h"
#include "proj_node.h"

namespace schedra {

using platform::ComPtr;

std::span<const platform::DispMember> CProjNodes::dispatch_table(const IProjNodes*)
{
    using C = CProjNodes;
    using namespace platform;
    // The numbers are the dispatch ids late-bound callers use, so an existing member must keep its
    // own; DISPID_NEWENUM is the one For Each asks for.
    static const DispMember table[] = {
        disp_property_get<&C::get__NewEnum>(DISPID_NEWENUM, u"_NewEnum", VT_UNKNOWN),
        disp_property_get<&C::get_Count>(1, u"Count", VT_I2),
        disp_method<&C::Add>(2, u"Add"),
        disp_method<&C::Item>(3, u"Item", VT_DISPATCH),
        disp_property<&C::get_Layer, &C::put_Layer>(4, u"Layer", VT_UNKNOWN),
        disp_method<&C::FindIndex>(5, u"FindIndex", VT_I2),
        disp_method<&C::Remove>(6, u"Remove"),
        disp_method<&C::RemoveAll>(7, u"RemoveAll"),
        disp_property_get<&C::get_DocVersion>(8, u"DocVersion", VT_I2),
        disp_property_get<&C::get_ObjVersion>(9, u"ObjVersion", VT_I2),
        disp_method<&C::GetMinSize>(10, u"GetMinSize", VT_I2),
    };
    return table;
}

HRESULT CProjNodes::Add(VARIANT varItem)
{
    return add_member_of<IProjNode>(varItem);
}

HRESULT CProjNodes::put_Layer(IUnknown* newVal)
{
    return put_layer_of<IProjNode>(newVal);
}

HRESULT CProjNodes::GetMinSize(SHORT nRow, SHORT* pnMin)
{
    if (!pnMin) return E_POINTER;
    // The answer is one more than the highest VertID in the row, but at least 2, which an empty
    // row also gives. VertIDs 1 and 4 give 5.
    LONG min = 2;
    for (IUnknown* member : members()) {
        ComPtr<IProjNode> node;
        if (!member || FAILED(member->QueryInterface(IID_IProjNode, node.put_void())) || !node) continue;
        SHORT row = 0;
        LONG vert = 0;
        node->get_HeadingPosition(&row);
        node->get_VertID(&vert);
        if (row == nRow && vert + 1 > min) min = vert + 1;
    }
    *pnMin = static_cast<SHORT>(min);
    return S_OK;
}

HRESULT CProjNodes::attach_item(IUnknown* member)
{
    // A member without IProjNode is left without a layer, yet still reported as attached.
    if (CProjNode* const own = OwnObject<CProjNode>(member)) {
        own->put_Layer(owner_ptr());
        return S_OK;
    }
    ComPtr<IProjNode> node;
    if (SUCCEEDED(member->QueryInterface(IID_IProjNode, node.put_void())) && node) node->put_Layer(owner_ptr());
    return S_OK;
}

HRESULT CProjNodes::create_member(REFCLSID clsid, IUnknown** out)
{
    if (clsid != CLSID_ProjNode) return CProjCollection::create_member(clsid, out);
    return CProjNode::create_instance(nullptr, IID_IUnknown, reinterpret_cast<void**>(out));
}

IPersistStreamInit* CProjNodes::own_stream_face(IUnknown* member) const
{
    CProjNode* const own = OwnObject<CProjNode>(member);
    // The pointer is borrowed: no reference is added, so the caller must not release it.
    return own ? static_cast<IPersistStreamInit*>(own) : nullptr;
}

bool CProjNodes::unset_own_member_layer(IUnknown* member)
{
    CProjNode* const own = OwnObject<CProjNode>(member);
    if (own) own->put_Layer(nullptr);
    // False tells the caller that the member is of another class and was left untouched.
    return own != nullptr;
}

void CProjNodes::release_member(IUnknown* member)
{
    if (CProjNode* const own = OwnObject<CProjNode>(member)) {
        own->ObjectRelease();
        // The item data holds the node as its site, so unless it is let go here the node would
        // outlive the Release below.
        own->release_item_data();
    } else {
        ComPtr<IProjNode> node;
        if (SUCCEEDED(member->QueryInterface(IID_IProjNode, node.put_void())) && node) node->ObjectRelease();
    }
    // This gives up the list's own reference and may destroy the member, so it has to come last.
    member->Release();
}

void CProjNodes::clone_hook(IUnknown* copy)
{
    ComPtr<IProjNodes> nodes;
    if (SUCCEEDED(copy->QueryInterface(IID_IProjNodes, nodes.put_void())) && nodes) nodes->put_Layer(owner_ptr());
}

}  // namespace schedra
