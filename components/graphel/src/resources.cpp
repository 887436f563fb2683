/*
 * Reads resource lists, held as XML elements or as JSON text, into ResourceEntry values and passes
 * them one at a time to a visitor. Each element gets a fresh entry, so a field that is absent or
 * of the wrong type falls back to empty, 0 or false and does not stop the walk. The amount
 * functions run on these walks with a lambda that keeps a running price times volume, and the XML
 * one hands over to the JSON one when there is no document. The extension functions produce text
 * in the form the JSON walk takes.
 */
#include "resources.h"

#include <common/json_helpers.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/variant.h>
#include <platform/text/convert.h>
#include <platform/xml/dom.h>

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace graphel {

namespace {

// An absent attribute and one whose value is not a string both come back as empty text, so callers
// cannot tell them from an attribute that is empty.
std::u16string attribute(IXMLDOMElement* element, const platform::Bstr& name)
{
    VARIANT value;
    VariantInit(&value);
    std::u16string out;
    // The DOM answers S_FALSE, a success code, for an attribute that is not there; hence the test
    // for S_OK and not for SUCCEEDED.
    if (element->getAttribute(name.get(), &value) == S_OK && value.vt == VT_BSTR && value.bstrVal)
        out.assign(platform::bstr_view(value.bstrVal));
    // Frees the string the DOM allocated, so the text must be copied into out before this.
    VariantClear(&value);
    return out;
}

// The pointer leads into `object` and is valid only as long as that value lives unchanged.
const nlohmann::json* member(const nlohmann::json& object, const char* key)
{
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A number written as a JSON string counts as 0 here, while the XML form reads its numbers from
// text.
double number_member(const nlohmann::json& object, const char* key)
{
    const nlohmann::json* value = member(object, key);
    return value && value->is_number() ? value->get<double>() : 0.0;
}

}  // namespace

double LeadingNumber(std::u16string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == u' ' || (text[at] >= u'\t' && text[at] <= u'\r')))
        ++at;
    std::string ascii;
    // Stopping at the first non-ASCII character keeps the cast to char lossless; "12円" leaves
    // "12".
    for (; at < text.size() && text[at] < 0x80; ++at)
        ascii += static_cast<char>(text[at]);
    bool negative = false;
    std::size_t from = 0;
    // from_chars does not accept a leading plus, so the sign is taken off here and put back at the
    // end.
    if (!ascii.empty() && (ascii[0] == '+' || ascii[0] == '-')) {
        negative = ascii[0] == '-';
        from = 1;
    }
    double value = 0;
    // Parsing ends at the first character that does not fit, and the rest is ignored: "12.5kg"
    // gives 12.5. The decimal mark is a point in every locale.
    const auto [end, ec] = std::from_chars(ascii.data() + from, ascii.data() + ascii.size(), value,
                                           std::chars_format::general);
    if (ec == std::errc::result_out_of_range) return negative ? -HUGE_VAL : HUGE_VAL;
    if (ec != std::errc() || end == ascii.data() + from) return 0.0;
    return negative ? -value : value;
}

bool IsResourceDocument(IUnknown* source)
{
    if (!source) return false;
    platform::ComPtr<IXMLDOMDocument> document;
    return SUCCEEDED(source->QueryInterface(IID_IXMLDOMDocument, document.put_void())) && document;
}

HRESULT ForEachXmlResource(IUnknown* source, const ResourceVisitor& visit)
{
    platform::ComPtr<IXMLDOMDocument> document;
    if (!source || FAILED(source->QueryInterface(IID_IXMLDOMDocument, document.put_void())) || !document)
        return S_FALSE;
    // Built on the first call and kept, so later walks do not allocate the names again.
    static const platform::Bstr kTag(u"pm:Resource");
    static const platform::Bstr kName(u"name");
    static const platform::Bstr kPrice(u"price");
    static const platform::Bstr kVolume(u"volume");
    static const platform::Bstr kDaily(u"dailyFlag");
    platform::ComPtr<IXMLDOMNodeList> list;
    HRESULT hr = document->getElementsByTagName(kTag.get(), list.put());
    if (FAILED(hr)) return hr;
    if (!list) return S_OK;
    LONG count = 0;
    if (FAILED(hr = list->get_length(&count))) return hr;
    for (LONG i = 0; i < count; ++i) {
        platform::ComPtr<IXMLDOMNode> node;
        // An error here comes after earlier elements were already visited, so a visitor must not
        // treat what it gathered as complete until the walk succeeds.
        if (FAILED(hr = list->get_item(i, node.put()))) return hr;
        auto element = node.query<IXMLDOMElement>();
        if (!element) continue;
        ResourceEntry entry;
        entry.name = attribute(element.get(), kName);
        entry.price = LeadingNumber(attribute(element.get(), kPrice));
        entry.volume = LeadingNumber(attribute(element.get(), kVolume));
        // Exactly lower-case "true" sets the flag; "True" or "1" leaves it false.
        entry.daily = attribute(element.get(), kDaily) == u"true";
        visit(entry);
    }
    return S_OK;
}

bool ForEachJsonResource(std::string_view ext_json, const ResourceVisitor& visit)
{
    // With exceptions turned off, bad text yields a discarded value, tested next.
    const nlohmann::json root = nlohmann::json::parse(ext_json, nullptr, false);
    if (root.is_discarded()) return false;
    const nlohmann::json* resources = member(root, "resources");
    if (!resources || !resources->is_array()) return true;
    for (const nlohmann::json& item : *resources) {
        ResourceEntry entry;
        // An item that is not an object still reaches the visitor, with no name and zeros. It then
        // matches every name but adds nothing to an amount.
        if (const nlohmann::json* name = member(item, "name"); name && name->is_string())
            entry.name = platform::utf8_to_utf16(name->get_ref<const std::string&>());
        entry.price = number_member(item, "price");
        entry.volume = number_member(item, "volume");
        if (const nlohmann::json* daily = member(item, "is_daily"); daily && daily->is_boolean())
            entry.daily = daily->get<bool>();
        visit(entry);
    }
    return true;
}

HRESULT XmlAmount(IUnknown* source, std::string_view ext_json, std::u16string_view name, double& result)
{
    // Must come before the JSON call, which adds to the value it is given.
    result = 0;
    if (!source) return JsonAmount(ext_json, name, result);
    if (!IsResourceDocument(source)) return 1;
    double sum = 0;
    const HRESULT hr = ForEachXmlResource(source, [&](const ResourceEntry& e) {
        if (ResourceMatches(e, name)) sum = std::fma(e.price, e.volume, sum);
    });
    if (FAILED(hr)) return hr;
    // Set only after a complete walk, so an error part of the way leaves 0 and not a partial sum.
    result = sum;
    return 0;
}

int JsonAmount(std::string_view ext_json, std::u16string_view name, double& result)
{
    // The sum starts from the caller's value: with result 10 on entry, a match with price 20 and
    // volume 3 gives 70.
    double sum = result;
    if (!ForEachJsonResource(ext_json, [&](const ResourceEntry& e) {
            if (ResourceMatches(e, name)) sum = std::fma(e.price, e.volume, sum);
        }))
        return 1;
    result = sum;
    return 0;
}

std::string ExtensionOfActivityJson(std::u16string_view activity_json)
{
    try {
        const nlohmann::json root = nlohmann::json::parse(platform::utf16_to_utf8(activity_json), nullptr, false);
        const nlohmann::json* flag = member(root, "is_extjson");
        if (!flag || !flag->is_boolean() || !flag->get<bool>()) return {};
        const nlohmann::json* ext = member(root, "extjson");
        // With the flag true but no "extjson", the text is "null", which parses and holds no
        // resources, and so differs from the empty text returned otherwise.
        return ext ? ext->dump() : nlohmann::json().dump();
    } catch (const std::exception&) {
        return {};
    }
}

std::string ExtensionOfActivityText(std::u16string_view extension)
{
    // The activity's JSON form writes the parsed extension (a text that does not parse as a
    // string); read back and written compact, that is the parsed value's own compact text.
    try {
        const std::string text = common::ToUtf8(extension);
        const nlohmann::json parsed = common::JsonParse(text);
        // `{ "a": 1 }` becomes `{"a":1}`, and the plain text abc becomes "abc" with its quotes.
        return parsed.is_discarded() ? nlohmann::json(text).dump() : parsed.dump();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace graphel
