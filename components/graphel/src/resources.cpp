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

std::u16string attribute(IXMLDOMElement* element, const platform::Bstr& name)
{
    VARIANT value;
    VariantInit(&value);
    std::u16string out;
    if (element->getAttribute(name.get(), &value) == S_OK && value.vt == VT_BSTR && value.bstrVal)
        out.assign(platform::bstr_view(value.bstrVal));
    VariantClear(&value);
    return out;
}

const nlohmann::json* member(const nlohmann::json& object, const char* key)
{
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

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
    for (; at < text.size() && text[at] < 0x80; ++at)
        ascii += static_cast<char>(text[at]);
    bool negative = false;
    std::size_t from = 0;
    if (!ascii.empty() && (ascii[0] == '+' || ascii[0] == '-')) {
        negative = ascii[0] == '-';
        from = 1;
    }
    double value = 0;
    const auto [end, ec] =
        std::from_chars(ascii.data() + from, ascii.data() + ascii.size(), value, std::chars_format::general);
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
        if (FAILED(hr = list->get_item(i, node.put()))) return hr;
        auto element = node.query<IXMLDOMElement>();
        if (!element) continue;
        ResourceEntry entry;
        entry.name = attribute(element.get(), kName);
        entry.price = LeadingNumber(attribute(element.get(), kPrice));
        entry.volume = LeadingNumber(attribute(element.get(), kVolume));
        entry.daily = attribute(element.get(), kDaily) == u"true";
        visit(entry);
    }
    return S_OK;
}

bool ForEachJsonResource(std::string_view ext_json, const ResourceVisitor& visit)
{
    const nlohmann::json root = nlohmann::json::parse(ext_json, nullptr, false);
    if (root.is_discarded()) return false;
    const nlohmann::json* resources = member(root, "resources");
    if (!resources || !resources->is_array()) return true;
    for (const nlohmann::json& item : *resources) {
        ResourceEntry entry;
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
    result = 0;
    if (!source) return JsonAmount(ext_json, name, result);
    if (!IsResourceDocument(source)) return 1;
    double sum = 0;
    const HRESULT hr = ForEachXmlResource(source, [&](const ResourceEntry& e) {
        if (ResourceMatches(e, name)) sum = std::fma(e.price, e.volume, sum);
    });
    if (FAILED(hr)) return hr;
    result = sum;
    return 0;
}

int JsonAmount(std::string_view ext_json, std::u16string_view name, double& result)
{
    double sum = result;
    if (!ForEachJsonResource(ext_json, [&](const ResourceEntry& e) {
            if (ResourceMatches(e, name)) sum = std::fma(e.price, e.volume, sum);
        }))
        return 1;
    result = sum;
    return 0;
}

namespace {

// Reads an activity's JSON text as it stands in UTF-16, with the grammar the JSON library's parser
// holds to, and notes where the top-level "is_extjson" and "extjson" values lie (the last of each,
// as the parser keeps the last of a repeated member). The graph reads one member of every
// activity's text when it attaches: converting each whole text and building its tree cost more
// than the rest of the attach. A text it cannot judge alone (an escaped key, a number at the edge
// of the double range, nesting deeper than kMaxDepth) sends the caller back to the full parse.
class ActivityTextScan {
public:
    enum class Result { json, not_json, undecided };
    explicit ActivityTextScan(std::u16string_view text) : t_(text) {}

    Result run()
    {
        // The parser skips a byte order mark at the start.
        if (at_ < t_.size() && t_[at_] == u'\uFEFF') ++at_;
        skip_space();
        if (at_ < t_.size() && t_[at_] == u'{') {
            is_object = true;
            if (!top_object()) return result();
        } else if (!value(0)) {
            return result();
        }
        skip_space();
        if (at_ != t_.size()) return Result::not_json;
        return undecided_ ? Result::undecided : Result::json;
    }

    bool is_object = false;
    bool flag_true = false;   // the last "is_extjson" is the literal true
    std::u16string_view ext;  // the last "extjson" value, empty when there is none

private:
    static constexpr int kMaxDepth = 256;
    std::u16string_view t_;
    std::size_t at_ = 0;
    bool undecided_ = false;

    Result result() const { return undecided_ ? Result::undecided : Result::not_json; }
    bool give_up()
    {
        undecided_ = true;
        return false;
    }
    void skip_space()
    {
        while (at_ < t_.size() && (t_[at_] == u' ' || t_[at_] == u'\t' || t_[at_] == u'\n' || t_[at_] == u'\r'))
            ++at_;
    }
    bool take(char16_t c)
    {
        if (at_ >= t_.size() || t_[at_] != c) return false;
        ++at_;
        return true;
    }
    bool literal(std::u16string_view word)
    {
        if (t_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    static int hex(char16_t c)
    {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return -1;
    }
    // Four hex digits after "\u".
    bool code_unit(char16_t& out)
    {
        if (at_ + 4 > t_.size()) return false;
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hex(t_[at_ + static_cast<std::size_t>(i)]);
            if (d < 0) return false;
            v = v * 16 + static_cast<unsigned>(d);
        }
        at_ += 4;
        out = static_cast<char16_t>(v);
        return true;
    }
    // A string from its opening quote; `escaped` tells whether it held an escape.
    bool string(std::u16string_view& raw, bool& escaped)
    {
        if (!take(u'"')) return false;
        const std::size_t begin = at_;
        escaped = false;
        while (at_ < t_.size()) {
            const char16_t c = t_[at_++];
            if (c == u'"') {
                raw = t_.substr(begin, at_ - 1 - begin);
                return true;
            }
            if (c < 0x20) return false;
            if (c != u'\\') continue;  // an unpaired surrogate becomes U+FFFD, which parses
            escaped = true;
            if (at_ >= t_.size()) return false;
            const char16_t e = t_[at_++];
            if (e == u'u') {
                char16_t unit = 0;
                if (!code_unit(unit)) return false;
                if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    char16_t low = 0;
                    if (!take(u'\\') || !take(u'u') || !code_unit(low) || low < 0xDC00 || low > 0xDFFF) return false;
                }
            } else if (std::u16string_view(u"\"\\/bfnrt").find(e) == std::u16string_view::npos) {
                return false;
            }
        }
        return false;
    }
    bool digits()
    {
        const std::size_t begin = at_;
        while (at_ < t_.size() && t_[at_] >= u'0' && t_[at_] <= u'9')
            ++at_;
        return at_ > begin;
    }
    bool number()
    {
        const std::size_t begin = at_;
        take(u'-');
        if (take(u'0')) {
        } else if (!digits()) {
            return false;
        }
        bool plain = true;
        if (take(u'.')) {
            plain = false;
            if (!digits()) return false;
        }
        if (take(u'e') || take(u'E')) {
            plain = false;
            if (!take(u'+')) take(u'-');
            if (!digits()) return false;
        }
        // A number of up to 18 digits fits a 64-bit integer or a double; another must be a
        // finite double, and whether it is takes the parser's own reading.
        if (plain && at_ - begin <= 18) return true;
        if (at_ - begin > 64) return give_up();
        char ascii[64];
        for (std::size_t i = begin; i < at_; ++i)
            ascii[i - begin] = static_cast<char>(t_[i]);
        double v = 0;
        const auto [end, ec] = std::from_chars(ascii, ascii + (at_ - begin), v);
        if (ec != std::errc() || end != ascii + (at_ - begin)) return give_up();
        return true;
    }
    bool value(int depth)
    {
        if (at_ >= t_.size()) return false;
        switch (t_[at_]) {
        case u'{':
        case u'[': {
            if (depth >= kMaxDepth) return give_up();
            const char16_t close = t_[at_] == u'{' ? u'}' : u']';
            const bool object = close == u'}';
            ++at_;
            skip_space();
            if (take(close)) return true;
            for (;;) {
                if (object) {
                    std::u16string_view key;
                    bool escaped = false;
                    if (!string(key, escaped)) return false;
                    skip_space();
                    if (!take(u':')) return false;
                    skip_space();
                }
                if (!value(depth + 1)) return false;
                skip_space();
                if (take(close)) return true;
                if (!take(u',')) return false;
                skip_space();
            }
        }
        case u'"': {
            std::u16string_view raw;
            bool escaped = false;
            return string(raw, escaped);
        }
        case u't':
            return literal(u"true");
        case u'f':
            return literal(u"false");
        case u'n':
            return literal(u"null");
        default:
            return number();
        }
    }
    bool top_object()
    {
        ++at_;
        skip_space();
        if (take(u'}')) return true;
        for (;;) {
            std::u16string_view key;
            bool escaped = false;
            if (!string(key, escaped)) return false;
            if (escaped) give_up();  // the key's text would have to be decoded to be compared
            skip_space();
            if (!take(u':')) return false;
            skip_space();
            const std::size_t begin = at_;
            if (!value(1)) return false;
            const std::u16string_view v = t_.substr(begin, at_ - begin);
            if (key == u"is_extjson")
                flag_true = v == u"true";
            else if (key == u"extjson")
                ext = v;
            skip_space();
            if (take(u'}')) return true;
            if (!take(u',')) return false;
            skip_space();
        }
    }
};

std::string ExtensionOfParsedJson(std::string_view utf8)
{
    try {
        const nlohmann::json root = nlohmann::json::parse(utf8, nullptr, false);
        const nlohmann::json* flag = member(root, "is_extjson");
        if (!flag || !flag->is_boolean() || !flag->get<bool>()) return {};
        const nlohmann::json* ext = member(root, "extjson");
        return ext ? ext->dump() : nlohmann::json().dump();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

std::string ExtensionOfActivityJson(std::u16string_view activity_json)
{
    ActivityTextScan scan(activity_json);
    switch (scan.run()) {
    case ActivityTextScan::Result::not_json:
        return {};
    case ActivityTextScan::Result::undecided:
        return ExtensionOfParsedJson(platform::utf16_to_utf8(activity_json));
    case ActivityTextScan::Result::json:
        break;
    }
    if (!scan.is_object || !scan.flag_true) return {};
    if (scan.ext.empty()) return nlohmann::json().dump();
    // Only the extension is made into a tree, to be written compact as the parser writes it.
    try {
        const nlohmann::json ext = nlohmann::json::parse(platform::utf16_to_utf8(scan.ext), nullptr, false);
        return ext.is_discarded() ? std::string() : ext.dump();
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
        return parsed.is_discarded() ? nlohmann::json(text).dump() : parsed.dump();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace graphel
