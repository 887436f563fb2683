// The JSON and XML forms of an item and its subtree.
#include <common/text_convert.h>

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

// A JSON string as the suite's JSON layer writes it: quotes, backslashes and control characters
// escaped, everything else (non-ASCII included) as it is, and an unpaired surrogate as U+FFFD,
// as the conversion to UTF-8 would give it. The text is built in UTF-16, the form in which it
// leaves the item, so no conversion pass is needed.
void append_string(std::u16string& out, const Text& text)
{
    static const char16_t hex[] = u"0123456789abcdef";
    out += u'"';
    if (text) {
        const std::u16string& t = *text;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const char16_t c = t[i];
            switch (c) {
            case u'"':
                out += u"\\\"";
                break;
            case u'\\':
                out += u"\\\\";
                break;
            case u'\b':
                out += u"\\b";
                break;
            case u'\f':
                out += u"\\f";
                break;
            case u'\n':
                out += u"\\n";
                break;
            case u'\r':
                out += u"\\r";
                break;
            case u'\t':
                out += u"\\t";
                break;
            default:
                if (c < 0x20) {
                    out += u"\\u00";
                    out += hex[(c >> 4) & 0xF];
                    out += hex[c & 0xF];
                } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
                    out += c;
                    out += t[++i];
                } else if (c >= 0xD800 && c <= 0xDFFF) {
                    out += u'\xFFFD';
                } else {
                    out += c;
                }
            }
        }
    }
    out += u'"';
}

void append_number(std::u16string& out, int value)
{
    const std::string digits = std::to_string(value);
    out.append(digits.begin(), digits.end());
}

}  // namespace

// The item's JSON object written straight as text, keys in ascending order. A document's JSON
// is written on every undo step, so this path builds no JSON tree first.
void CRostel::append_json(std::u16string& out) const
{
    const bool has_ext = ext_json_ && !ext_json_->empty();
    out += u"{\"auto\":";
    append_number(out, auto_activate_);
    out += u",\"children\":[";
    bool first = true;
    for (const ComPtr<IUnknown>& c : children_) {
        if (!first) out += u',';
        first = false;
        if (CRostel* item = internal(c.get()))
            item->append_json(out);
        else
            out += common::Utf8ToU16(common::JsonFromSubObject(c.get()).dump());
    }
    out += u"],\"edit\":";
    append_number(out, edit_mode_);
    if (has_ext) {
        out += u",\"extjson\":";
        append_string(out, ext_json_);
    }
    out += has_ext ? u",\"is_extjson\":true" : u",\"is_extjson\":false";
    out += show_children_ ? u",\"is_show\":true" : u",\"is_show\":false";
    out += u",\"name\":";
    append_string(out, name_);
    out += u",\"url\":";
    append_string(out, url_.has_value() ? url_ : Text(std::u16string()));
    out += u'}';
}

HRESULT CRostel::GetJson(BSTR* json)
{
    if (!json) return E_POINTER;
    *json = nullptr;
    return common::JsonGuard([&] {
        std::u16string text;
        // The last text's size with some room: a tree changes little between calls.
        text.reserve(json_size_hint_ + json_size_hint_ / 8 + 1024);
        append_json(text);
        json_size_hint_ = text.size();
        *json = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *json ? S_OK : E_OUTOFMEMORY;
    });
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

    Clear();
    name_ = std::move(name);
    for (const ComPtr<IRostel>& child : made)
        Add(child.get());
    made.clear();
    return S_OK;
}

}  // namespace rostelstore
