/*
 * Supplies what a list of comments needs beyond its collection base: the automation table and the
 * functions that depend on the comment interface or class. Comments read from JSON are given the
 * owning layer through attach_item, and create_member makes new comment objects. Counting, search,
 * removal and streaming are handed to the base.
 */
#include "proj_comments.h"

#include <schedra/iprojcomment.h>
#include <schedra/iprojlayer.h>

#include "proj_comment.h"

namespace schedra {

using platform::ComPtr;

namespace {

// Gives null both for a null pointer and for an object without the comment interface, so one test
// of the result covers both.
ComPtr<IProjComment> comment_of(IUnknown* unk)
{
    ComPtr<IProjComment> comment;
    if (unk) unk->QueryInterface(IID_IProjComment, comment.put_void());
    return comment;
}

}  // namespace

std::span<const platform::DispMember> CProjComments::dispatch_table(const IProjComments*)
{
    using C = CProjComments;
    using namespace platform;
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
    };
    return table;
}

HRESULT CProjComments::Add(VARIANT varItem)
{
    return add_member_of<IProjComment>(varItem);
}

HRESULT CProjComments::put_Layer(IUnknown* newVal)
{
    return put_layer_of<IProjComment>(newVal);
}

bool CProjComments::read_json(const common::Json& j)
{
    // The result of attach_item is dropped here, so a comment that refuses the layer does not make
    // the read fail.
    return set_items_from_json(j, CLSID_ProjComment, [this](IUnknown* member) { attach_item(member); });
}

HRESULT CProjComments::attach_item(IUnknown* member)
{
    const auto comment = comment_of(member);
    // A member that is no comment is passed over with S_OK.
    return comment ? comment->put_Layer(owner_ptr()) : S_OK;
}

HRESULT CProjComments::create_member(REFCLSID clsid, IUnknown** out)
{
    // Other classes are left to the base to answer.
    if (clsid != CLSID_ProjComment) return CProjCollection::create_member(clsid, out);
    return CProjComment::create_instance(nullptr, IID_IUnknown, reinterpret_cast<void**>(out));
}

}  // namespace schedra
