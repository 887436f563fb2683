/*
 * Keeps a plan document's print ranges as a collection: it admits members, passes row insertions
 * and deletions on to them, and drops those that no longer fit the time scale. The owner pointer
 * set by put_Document is the shared state: CleanUp reaches the plan and its time scale through it,
 * while read_json, attach_item and clone_hook hand it on. Members are held as IUnknown, so the
 * code asks for IPrintRange before using one.
 */
#include "print_ranges.h"

#include <chronoruler/iqtimescale.h>
#include <schedra/iplanwork.h>
#include <schedra/iprintrange.h>

#include "member_access.h"
#include "print_range.h"

namespace schedra {

using platform::ComPtr;

std::span<const platform::DispMember> CPrintRanges::dispatch_table(const IPrintRanges*)
{
    using C = CPrintRanges;
    using namespace platform;
    // Clients may bind to these numbers, so an existing entry has to keep its own. Being static,
    // the table outlives the returned span.
    static const DispMember table[] = {
        disp_property_get<&C::get__NewEnum>(DISPID_NEWENUM, u"_NewEnum", VT_UNKNOWN),
        disp_property_get<&C::get_Count>(1, u"Count", VT_I2),
        disp_method<&C::Add>(2, u"Add"),
        disp_method<&C::Item>(3, u"Item", VT_DISPATCH),
        disp_property<&C::get_Document, &C::put_Document>(4, u"Document", VT_UNKNOWN),
        disp_method<&C::FindIndex>(5, u"FindIndex", VT_I2),
        disp_method<&C::InsertItem>(6, u"InsertItem"),
        disp_method<&C::DeleteItem>(7, u"DeleteItem"),
        disp_method<&C::Remove>(8, u"Remove"),
        disp_method<&C::RemoveAll>(9, u"RemoveAll"),
        disp_property_get<&C::get_DocVersion>(10, u"DocVersion", VT_I2),
        disp_property_get<&C::get_ObjVersion>(11, u"ObjVersion", VT_I2),
        disp_method<&C::CleanUp>(12, u"CleanUp"),
    };
    return table;
}

// Null members and members without the interface are skipped silently. The step gets a borrowed
// pointer that is good only during its call.
template <typename Step> void CPrintRanges::for_each_range(Step step)
{
    for (IUnknown* member : members()) {
        ComPtr<IPrintRange> range;
        if (member && SUCCEEDED(member->QueryInterface(IID_IPrintRange, range.put_void())) && range) step(range.get());
    }
}

HRESULT CPrintRanges::Add(VARIANT varItem)
{
    IUnknown* const unk = varItem.punkVal;  // the tag is not looked at
    if (!unk) return E_INVALIDARG;
    ComPtr<IPrintRange> range;
    // The query is only a type check: the pointer as passed in, not the queried face, goes into
    // the collection.
    if (FAILED(unk->QueryInterface(IID_IPrintRange, range.put_void())) || !range) return E_NOINTERFACE;
    return add_member(unk);
}

HRESULT CPrintRanges::put_Document(IUnknown* newVal)
{
    // Cleared before the new object is checked, so a refused object leaves the collection without
    // an owner instead of with the old one.
    set_owner(nullptr);
    if (!newVal) {
        // Detached from its document: the ranges let it go as well, which breaks the cycle.
        for_each_range([](IPrintRange* range) { range->put_Document(nullptr); });
        return S_OK;
    }
    ComPtr<IPlanwork> plan;
    if (FAILED(newVal->QueryInterface(IID_IPlanwork, plan.put_void())) || !plan) return E_NOINTERFACE;
    ComPtr<IUnknown> doc;
    // COM gives one IUnknown pointer per object, so the stored owner can be compared by address.
    plan->QueryInterface(IID_IUnknown, doc.put_void());
    set_owner(doc.get());
    dirty_ = true;
    return S_OK;
}

HRESULT CPrintRanges::InsertItem(SHORT kid)
{
    for_each_range([kid](IPrintRange* range) { range->InsertItem(kid); });
    dirty_ = true;
    return S_OK;
}

HRESULT CPrintRanges::DeleteItem(SHORT kid)
{
    for_each_range([kid](IPrintRange* range) { range->DeleteItem(kid); });
    dirty_ = true;
    return S_OK;
}

// Removes the ranges that the scale's units have outgrown. They are gathered first and removed
// afterwards, because a removal inside the loop would change the list being walked.
HRESULT CPrintRanges::CleanUp()
{
    IUnknown* const doc = owner_ptr();
    ComPtr<IPlanwork> plan;
    ComPtr<IQTimeScale> scale;
    if (!doc || FAILED(doc->QueryInterface(IID_IPlanwork, plan.put_void())) || !plan ||
        FAILED(doc->QueryInterface(IID_IQTimeScale, scale.put_void())) || !scale)
        return E_NOINTERFACE;
    LONG units = 0;
    scale->get_Units(&units);
    ComPtr<IUnknown> current;
    plan->get_CurrentRange(current.put());
    IUnknown* const current_id = unknown_of(current.get());

    std::vector<IUnknown*> doomed;
    for (IUnknown* member : members()) {
        ComPtr<IPrintRange> range;
        if (!member || FAILED(member->QueryInterface(IID_IPrintRange, range.put_void())) || !range) continue;
        // Compared with S_OK because S_FALSE, a "no", would pass a SUCCEEDED test.
        if (range->_isOutofRange(0, units) == S_OK || range->_isMinerRange(0, units) == S_OK ||
            range->_isMinerManagedRange(0, units) == S_OK)
            doomed.push_back(member);
    }
    for (IUnknown* member : doomed) {
        // The plan lets go of its current range before that range leaves the collection.
        if (current_id && unknown_of(member) == current_id) {
            plan->put_CurrentRange(nullptr);
            break;
        }
    }
    for (IUnknown* member : doomed) {
        VARIANT v;
        VariantInit(&v);
        v.punkVal = member;
        remove(v, 1);
    }
    return S_OK;
}

bool CPrintRanges::read_json(common::Json& j)
{
    IUnknown* const doc = owner_ptr();
    return set_items_from_json(j, CLSID_PrintRange, [doc](IUnknown* member) {
        ComPtr<IPrintRange> range;
        if (SUCCEEDED(member->QueryInterface(IID_IPrintRange, range.put_void())) && range) range->put_Document(doc);
    });
}

// A member without the print-range interface is not an error here.
HRESULT CPrintRanges::attach_item(IUnknown* member)
{
    ComPtr<IPrintRange> range;
    if (SUCCEEDED(member->QueryInterface(IID_IPrintRange, range.put_void())) && range) range->put_Document(owner_ptr());
    return S_OK;
}

HRESULT CPrintRanges::create_member(REFCLSID clsid, IUnknown** out)
{
    // The base handles other class ids.
    if (clsid != CLSID_PrintRange) return CProjCollection::create_member(clsid, out);
    return CPrintRange::create_instance(nullptr, IID_IUnknown, reinterpret_cast<void**>(out));
}

void CPrintRanges::clone_hook(IUnknown* copy)
{
    ComPtr<IPrintRanges> ranges;
    if (SUCCEEDED(copy->QueryInterface(IID_IPrintRanges, ranges.put_void())) && ranges)
        ranges->put_Document(owner_ptr());
}

}  // namespace schedra
