// The JSON and XML forms of an item and its subtree.
#include <common/text_convert.h>

#include "node_access.h"
#include "rostel.h"
#include "xml_text.h"

namespace rostelstore {

using common::Json;
using platform::ComPtr;

namespace {

void replace_all(std::u16string& text, std::u16string_view from, std::u16string_view to)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (std::size_t hit; (hit = text.find(from, at)) != std::u16string::npos; at = hit + from.size()) {
        out.append(text, at, hit - at);
        out.append(to);
    }
    out.append(text, at, std::u16string::npos);
    text = std::move(out);
}

// The element of any IRostel and its subtree.
HRESULT build_element(IRostel* node, IXMLDOMDocument* document, IXMLDOMElement** out)
{
    *out = nullptr;
    if (!NestingGuard::room()) return E_FAIL;
    NestingGuard depth;
    VARIANT type;
    VariantInit(&type);
    type.vt = VT_I4;
    type.lVal = NODE_ELEMENT;
    const platform::Bstr tag(u"Rostel"), empty(u"");
    ComPtr<IXMLDOMNode> made;
    HRESULT hr = document->createNode(type, tag.get(), empty.get(), made.put());
    if (FAILED(hr)) return hr;
    ComPtr<IXMLDOMElement> element = made.query<IXMLDOMElement>();
    if (!element) return E_NOINTERFACE;

    platform::Bstr name;
    node->get_Name(name.put());
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    const platform::Bstr escaped(EscapeXmlText(name.view()));
    value.bstrVal = escaped.get();
    const platform::Bstr attribute(u"name");
    if (FAILED(hr = element->setAttribute(attribute.get(), value))) return hr;

    SHORT count = 0;
    node->get_ChildCount(&count);
    for (SHORT i = 0; i < count; ++i) {
        ComPtr<IUnknown> child;
        if (node->FindIndex(i, child.put()) != S_OK || !child) continue;
        ComPtr<IRostel> child_node = child.query<IRostel>();
        ComPtr<IXMLDOMElement> child_element;
        if (!child_node || FAILED(build_element(child_node.get(), document, child_element.put()))) continue;
        ComPtr<IXMLDOMNode> appended;
        element->appendChild(child_element.get(), appended.put());
    }
    *out = element.detach();
    return S_OK;
}

}  // namespace

std::u16string EscapeXmlText(std::u16string_view text)
{
    std::u16string out(text);
    replace_all(out, u"&", u"&amp;");
    replace_all(out, u"<", u"&lt;");
    replace_all(out, u">", u"&gt;");
    replace_all(out, u"'", u"&apos;");
    replace_all(out, u"\"", u"&quot;");
    return out;
}

std::u16string UnescapeXmlText(std::u16string_view text)
{
    std::u16string out(text);
    replace_all(out, u"&lt;", u"<");
    replace_all(out, u"&gt;", u">");
    replace_all(out, u"&apos;", u"'");
    replace_all(out, u"&quot;", u"\"");
    replace_all(out, u"&amp;", u"&");
    return out;
}

namespace {

std::u16string_view rostel_json_text(const Text& text)
{
    return text ? std::u16string_view(*text) : std::u16string_view();
}

}  // namespace

// The item's JSON object, keys in ascending order. A document's JSON is written on every undo
// step: the text form writes this straight as text, building no JSON tree first.
void CRostel::write_json(common::JsonWriter& out) const
{
    const bool has_ext = ext_json_ && !ext_json_->empty();
    out.begin_object();
    out.member("auto", auto_activate_);
    out.key("children");
    out.begin_array();
    for (const ComPtr<IUnknown>& c : children_) {
        if (CRostel* item = internal(c.get()))
            item->write_json(out);
        else
            out.value(common::JsonFromSubObject(c.get()));
    }
    out.end_array();
    out.member("edit", edit_mode_);
    if (has_ext) out.member("extjson", *ext_json_);
    out.member("is_extjson", has_ext);
    out.member("is_show", show_children_ != 0);
    out.member("name", rostel_json_text(name_));
    out.member("url", rostel_json_text(url_));
    out.end_object();
}

Json CRostel::json_value() const
{
    return common::JsonTreeOf([this](common::JsonWriter& out) { write_json(out); });
}

bool CRostel::read_json(Json& j)
{
    if (!NestingGuard::room()) return false;
    NestingGuard depth;

    // The children first: a refused read leaves the item as it was.
    std::vector<ComPtr<IRostel>> made;
    auto take = [&](Json& value) {
        ComPtr<IRostel> child;
        if (FAILED(create(child))) return;
        CRostel* item = internal(child.get());
        if (!item || !item->read_json(value)) return;
        made.push_back(std::move(child));
    };
    // Looked up in place: a copy would copy the whole subtree at every level.
    Json none;
    Json* found = &none;
    if (j.is_object())
        if (auto it = j.find("children"); it != j.end()) found = &*it;
    Json& children = *found;
    if (children.is_array()) {
        for (Json& value : children)
            take(value);
    } else if (children.is_object()) {
        for (auto& [key, value] : children.items())
            take(value);
    } else if (!children.is_null()) {
        take(children);
    }

    name_ = common::Utf8ToU16(common::JsonGetString(j, "name", ""));
    url_ = common::Utf8ToU16(common::JsonGetString(j, "url", ""));
    show_children_ = common::JsonGetBool(j, "is_show", false) ? 1 : 0;
    edit_mode_ = static_cast<SHORT>(common::JsonGetInt(j, "edit", 2));
    auto_activate_ = static_cast<SHORT>(common::JsonGetInt(j, "auto", 0));
    if (common::JsonGetBool(j, "is_extjson", false))
        ext_json_ = common::Utf8ToU16(common::JsonGetString(j, "extjson", ""));
    else
        ext_json_.reset();

    // The old children leave detached, as in the XML read: each holds this item as its parent
    // and is held by its own children, so a subtree dropped still attached keeps itself and
    // this item alive.
    for (const ComPtr<IUnknown>& old : children_)
        if (ComPtr<IRostel> node = node_of(old.get())) node->put_Parent(nullptr);
    drop_children(false);
    IUnknown* self = controlling_unknown();
    for (const ComPtr<IRostel>& child : made) {
        child->put_Document(document_);
        child->put_Parent(self);
        ComPtr<IUnknown> unk;
        child->QueryInterface(IID_IUnknown, unk.put_void());
        children_.push_back(std::move(unk));
    }
    return true;
}

HRESULT CRostel::BuildXml(IXMLDOMDocument* document, IXMLDOMElement** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!document) return E_INVALIDARG;
    return build_element(this, document, out);
}

HRESULT CRostel::ReadXml(IXMLDOMNode* node)
{
    if (!node) return E_INVALIDARG;
    if (!NestingGuard::room()) return E_FAIL;
    NestingGuard depth;

    Text name;
    DOMNodeType type = NODE_INVALID;
    node->get_nodeType(&type);
    if (type == NODE_ELEMENT) {
        ComPtr<IXMLDOMElement> element = ComPtr<IXMLDOMNode>(node).query<IXMLDOMElement>();
        VARIANT value;
        VariantInit(&value);
        const platform::Bstr attribute(u"name");
        if (element && element->getAttribute(attribute.get(), &value) == S_OK && value.vt == VT_BSTR)
            name = UnescapeXmlText(platform::bstr_view(value.bstrVal));
        VariantClear(&value);
    }
    std::vector<ComPtr<IRostel>> made;
    // Items read before a later one failed hold their own subtrees: break those cycles.
    struct Detach {
        std::vector<ComPtr<IRostel>>& items;
        ~Detach()
        {
            for (const ComPtr<IRostel>& item : items)
                item->put_Parent(nullptr);
        }
    } detach{made};
    ComPtr<IXMLDOMNodeList> list;
    LONG length = 0;
    if (SUCCEEDED(node->get_childNodes(list.put())) && list) list->get_length(&length);
    for (LONG i = 0; i < length; ++i) {
        ComPtr<IXMLDOMNode> child_node;
        if (list->get_item(i, child_node.put()) != S_OK || !child_node) continue;
        ComPtr<IRostel> child;
        HRESULT hr = create(child);
        if (FAILED(hr)) return hr;
        if (FAILED(hr = internal(child.get())->ReadXml(child_node.get()))) return hr;
        made.push_back(std::move(child));
    }

    // The children read replace the old ones, which leave detached: each holds this item as its
    // parent (and its own children hold it), so a subtree dropped still attached would keep
    // itself and this item alive.
    for (const ComPtr<IUnknown>& old : children_)
        if (ComPtr<IRostel> node = node_of(old.get())) node->put_Parent(nullptr);
    Clear();
    name_ = std::move(name);
    for (const ComPtr<IRostel>& child : made)
        Add(child.get());
    made.clear();
    return S_OK;
}

}  // namespace rostelstore
