/*
 * Adapts the generic member list to activities, which reach their nodes through the layer. A load
 * makes each member with create_member, hands it the owner in attach_item and only then lets it
 * read its record. Members of the list's own class are reached directly through OwnObject;
 * attaching and releasing fall back to a QueryInterface for IProjAct. For a sorted enumeration,
 * Reset calls sort_key_of once per non-null member and Next walks that snapshot.
 */
#include "proj_acts.h"

#include <schedra/iprojlayer.h>

#include "member_access.h"
#include "proj_act.h"

namespace schedra {

using platform::ComPtr;

std::span<const platform::DispMember> CProjActs::dispatch_table(const IProjActs*)
{
    using C = CProjActs;
    using namespace platform;
    // Static because the returned span only points at the table.
    static const DispMember table[] = {
        disp_property_get<&C::get__NewEnum>(DISPID_NEWENUM, u"_NewEnum", VT_UNKNOWN),
        disp_property<&C::get_Today, &C::put_Today>(1, u"Today", VT_DATE),
        disp_property_get<&C::get_Count>(2, u"Count", VT_I2),
        disp_method<&C::Add>(3, u"Add"),
        disp_method<&C::Item>(4, u"Item", VT_DISPATCH),
        disp_property<&C::get_Layer, &C::put_Layer>(5, u"Layer", VT_UNKNOWN),
        disp_method<&C::FindIndex>(6, u"FindIndex", VT_I2),
        disp_method<&C::Remove>(7, u"Remove"),
        disp_method<&C::RemoveAll>(8, u"RemoveAll"),
        disp_method<&C::ClearActs>(9, u"ClearActs"),
        disp_property_get<&C::get_DocVersion>(10, u"DocVersion", VT_I2),
        disp_property_get<&C::get_ObjVersion>(11, u"ObjVersion", VT_I2),
        disp_property<&C::get_SortMode, &C::put_SortMode>(12, u"SortMode", VT_I2),
    };
    return table;
}

HRESULT CProjActs::get_Today(DATE* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = today_;
    return S_OK;
}

HRESULT CProjActs::put_Today(DATE newVal)
{
    today_ = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CProjActs::Add(VARIANT varItem)
{
    // The VARIANT's own pointer is stored, not the queried IProjAct, so FindIndex and Remove must
    // be given that same pointer.
    return add_member_of<IProjAct>(varItem);
}

HRESULT CProjActs::put_Layer(IUnknown* newVal)
{
    return put_layer_of<IProjAct>(newVal);
}

HRESULT CProjActs::get_SortMode(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = sort_mode_;
    return S_OK;
}

HRESULT CProjActs::put_SortMode(SHORT newVal)
{
    if (newVal < 0 || newVal > 2) return E_INVALIDARG;
    // Only the order in which the list is enumerated: nothing the list saves changes (the item
    // views set it around every filling, which must not make the project modified).
    sort_mode_ = newVal;
    // A change to 1 or 2 needs a Reset before Next, which otherwise walks the snapshot already
    // held; get__NewEnum does that Reset.
    return S_OK;
}

HRESULT CProjActs::load_stream(IStream* pStm)
{
    return collection_load(pStm);
}

HRESULT CProjActs::attach_item(IUnknown* member)
{
    if (CProjAct* const own = OwnObject<CProjAct>(member)) {
        own->put_Layer(owner_ptr());
        return S_OK;
    }
    ComPtr<IProjAct> act;
    if (SUCCEEDED(member->QueryInterface(IID_IProjAct, act.put_void())) && act) act->put_Layer(owner_ptr());
    return S_OK;
}

HRESULT CProjActs::create_member(REFCLSID clsid, IUnknown** out)
{
    if (clsid != CLSID_ProjAct) return CProjCollection::create_member(clsid, out);
    return CProjAct::create_instance(nullptr, IID_IUnknown, reinterpret_cast<void**>(out));
}

IPersistStreamInit* CProjActs::own_stream_face(IUnknown* member) const
{
    CProjAct* const own = OwnObject<CProjAct>(member);
    return own ? static_cast<IPersistStreamInit*>(own) : nullptr;
}

bool CProjActs::unset_own_member_layer(IUnknown* member)
{
    CProjAct* const own = OwnObject<CProjAct>(member);
    if (own) own->put_Layer(nullptr);
    return own != nullptr;
}

void CProjActs::release_member(IUnknown* member)
{
    if (CProjAct* const own = OwnObject<CProjAct>(member)) {
        // The list's reference is dropped last, since own is only borrowed and must outlive both
        // calls.
        own->ObjectRelease();
        own->release_item_data();
    } else {
        ComPtr<IProjAct> act;
        if (SUCCEEDED(member->QueryInterface(IID_IProjAct, act.put_void())) && act) act->ObjectRelease();
    }
    member->Release();
}

ActSortKey CProjActs::sort_key_of(IUnknown* member)
{
    ActSortKey key;
    key.activity = member;
    ComPtr<IProjAct> act;
    // Without IProjAct the member still gets a key, with the default sort values, so the
    // enumeration does not lose it.
    if (FAILED(member->QueryInterface(IID_IProjAct, act.put_void())) || !act) return key;
    ComPtr<IUnknown> movable, start, end;
    act->get_MovableNode(movable.put());
    act->get_StartNode(start.put());
    act->get_EndNode(end.put());
    // A null node pointer gives a null result instead of being queried, and its key keeps the
    // default.
    const auto node = [](const ComPtr<IUnknown>& unk) { return unk ? unk.query<IProjNode>() : ComPtr<IProjNode>(); };
    if (auto m = node(movable)) {
        LONG vert = 0;
        m->get_HeadingPosition(&key.keys[0]);
        m->get_VertID(&vert);
        // Only the low word counts: a VertID of 0x00020007 gives 7. From 0x8000 up the SHORT turns
        // negative.
        key.keys[1] = static_cast<SHORT>(vert & 0xFFFF);
    }
    LONG column = 0;
    if (auto s = node(start); s && SUCCEEDED(s->get_HorzID(&column))) key.keys[2] = static_cast<SHORT>(column & 0xFFFF);
    if (auto e = node(end); e && SUCCEEDED(e->get_HorzID(&column))) key.keys[3] = static_cast<SHORT>(column & 0xFFFF);
    LONG id = 0;
    act->get_ActID(&id);
    // Here the high word counts: an ActID of 0x00030005 gives 3. The unsigned cast keeps the shift
    // from copying the sign bit.
    key.keys[4] = static_cast<SHORT>(static_cast<std::uint32_t>(id) >> 16);
    return key;
}

}  // namespace schedra
