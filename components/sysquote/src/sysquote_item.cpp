/*
 * Keeps one system strings entry in record_ and exposes it as automation properties, as a stream
 * record and as an XML element. The property methods go through a few shared helpers, which check
 * the out pointer and keep a null text distinct from an empty one. Stream loading and saving hand
 * record_ to the record functions and maintain the dirty flag. The XML methods escape each text
 * themselves before the DOM sees it and undo that on reading, so the two must stay in step.
 */
#include "sysquote_item.h"

#include <common/xml_dom.h>
#include <platform/com/memory.h>

namespace sysquote {

// The table is static because the returned span only points at it. The numbers 1 to 8 are the
// dispatch ids that late-bound callers may hold, so a new member needs a new number.
std::span<const platform::DispMember> CSysquoteItem::dispatch_table(const ISysquoteItem*)
{
    using C = CSysquoteItem;
    using namespace platform;
    static const DispMember table[] = {
        disp_property<&C::get_ID, &C::put_ID>(1, u"ID", VT_I2),
        disp_property<&C::get_Name, &C::put_Name>(2, u"Name", VT_BSTR),
        disp_property<&C::get_Format, &C::put_Format>(3, u"Format", VT_BSTR),
        disp_property<&C::get_SysID, &C::put_SysID>(4, u"SysID", VT_I2),
        disp_property<&C::get_Visible, &C::put_Visible>(5, u"Visible", VT_I4),
        disp_property<&C::get_Data, &C::put_Data>(6, u"Data", VT_BSTR),
        disp_method<&C::InitFromXml>(7, u"InitFromXml"),
        disp_method<&C::SetToXml>(8, u"SetToXml"),
    };
    return table;
}

namespace {

template <typename V> HRESULT get_value(const V& value, V* out)
{
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// A null text succeeds with a null BSTR, so S_OK alone does not mean there is a string. The out
// value is cleared first and therefore stays null when the allocation fails.
HRESULT get_text(const Text& text, BSTR* out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!text) return S_OK;
    *out = platform::bstr_from(*text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The copy is finished before the member is replaced, so running out of memory leaves the old text
// in place. A null BSTR stores a null text, while an empty one stores an empty text. The exception
// is turned into an HRESULT because it must not cross the COM call.
HRESULT put_text(Text& text, BSTR value)
{
    try {
        Text copy;
        if (value) copy = std::u16string(platform::bstr_view(value));
        text = std::move(copy);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace

HRESULT CSysquoteItem::get_ID(SHORT* pVal)
{
    return get_value(record_.id, pVal);
}
HRESULT CSysquoteItem::put_ID(SHORT newVal)
{
    record_.id = newVal;
    return S_OK;
}
HRESULT CSysquoteItem::get_Name(BSTR* pVal)
{
    return get_text(record_.name, pVal);
}
HRESULT CSysquoteItem::put_Name(BSTR newVal)
{
    return put_text(record_.name, newVal);
}
HRESULT CSysquoteItem::get_Format(BSTR* pVal)
{
    return get_text(record_.format, pVal);
}
HRESULT CSysquoteItem::put_Format(BSTR newVal)
{
    return put_text(record_.format, newVal);
}
HRESULT CSysquoteItem::get_SysID(SHORT* pVal)
{
    return get_value(record_.sys_id, pVal);
}
HRESULT CSysquoteItem::put_SysID(SHORT newVal)
{
    record_.sys_id = newVal;
    return S_OK;
}
HRESULT CSysquoteItem::get_Visible(LONG* pVal)
{
    return get_value(record_.visible, pVal);
}
HRESULT CSysquoteItem::put_Visible(LONG newVal)
{
    record_.visible = newVal;
    return S_OK;
}
HRESULT CSysquoteItem::get_Data(BSTR* pVal)
{
    return get_text(record_.data, pVal);
}
HRESULT CSysquoteItem::put_Data(BSTR newVal)
{
    return put_text(record_.data, newVal);
}

HRESULT CSysquoteItem::load_stream(IStream* pStm)
{
    const HRESULT hr = read_item(pStm, record_);
    // A failed load leaves the dirty flag as it was.
    if (SUCCEEDED(hr)) dirty_ = false;
    return hr;
}

HRESULT CSysquoteItem::save_stream(IStream* pStm, BOOL fClearDirty)
{
    const HRESULT hr = write_item(pStm, record_);
    // A caller saving a mere copy passes FALSE, and the entry then still counts as changed.
    if (SUCCEEDED(hr) && fClearDirty) dirty_ = false;
    return hr;
}

namespace {

// A number attribute; 0 when it is missing or does not convert.
SHORT short_attribute(IXMLDOMElement* element, std::u16string_view name)
{
    platform::Variant v = common::xml::attribute(element, name);
    // The conversion works on the local variant in place: the text "12" yields 12.
    return SUCCEEDED(v.change_type(VT_I2)) ? v.get().iVal : 0;
}

std::u16string text_attribute(IXMLDOMElement* element, std::u16string_view name)
{
    const platform::Variant v = common::xml::attribute(element, name);
    // An absent attribute does not come back as VT_BSTR, so it gives an empty string and the
    // entry's text is then empty, not null.
    return v.vt() == VT_BSTR ? std::u16string(platform::bstr_view(v.get().bstrVal)) : std::u16string();
}

}  // namespace

HRESULT CSysquoteItem::InitFromXml(IUnknown* pNodeUnk)
{
    const auto element = common::xml::element_of(pNodeUnk);
    if (!element) return S_FALSE;
    // Everything is read into a fresh record, so an attribute the element lacks resets the old
    // value instead of leaving it. A node that is not an element has already returned S_FALSE with
    // the entry untouched.
    ItemRecord r;
    r.data = xml_unescape(common::xml::text_of(element.get()));
    r.id = short_attribute(element.get(), u"id");
    r.name = xml_unescape(text_attribute(element.get(), u"Description"));
    r.format = xml_unescape(text_attribute(element.get(), u"Format"));
    r.sys_id = short_attribute(element.get(), u"SysID");
    platform::Variant visibility = common::xml::attribute(element.get(), u"Visibility");
    // Visibility is written as -1 or 0 but kept as 1 or 0, hence the detour through VT_BOOL. A
    // value that does not convert counts as invisible.
    r.visible = SUCCEEDED(visibility.change_type(VT_BOOL)) && visibility.get().boolVal ? 1 : 0;
    record_ = std::move(r);
    return InitNew();
}

// Writing stops at the first failure, and the attributes set before it stay on the element.
HRESULT CSysquoteItem::SetToXml(IUnknown* pNodeUnk)
{
    const auto element = common::xml::element_of(pNodeUnk);
    if (!element) return S_FALSE;
    // The DOM escapes once more when it serialises, so "A&B" is passed on as "A&amp;B" and appears
    // in the document as "A&amp;amp;B". A null text is written as an empty one and so reads back
    // as empty.
    const auto escaped = [](const Text& t) { return xml_escape(t ? *t : std::u16string()); };
    IXMLDOMElement* e = element.get();
    HRESULT hr = common::xml::set_attribute(e, u"id", record_.id);
    if (SUCCEEDED(hr)) hr = common::xml::set_attribute(e, u"Description", escaped(record_.name));
    if (SUCCEEDED(hr)) hr = common::xml::set_attribute(e, u"Format", escaped(record_.format));
    if (SUCCEEDED(hr)) hr = common::xml::set_attribute(e, u"SysID", record_.sys_id);
    // Any nonzero value becomes -1, the VARIANT_TRUE value. A stored 5 would thus read back as 1.
    if (SUCCEEDED(hr)) hr = common::xml::set_attribute(e, u"Visibility", static_cast<SHORT>(record_.visible ? -1 : 0));
    if (SUCCEEDED(hr)) hr = common::xml::set_text(e, escaped(record_.data));
    return FAILED(hr) ? hr : S_OK;
}

}  // namespace sysquote
