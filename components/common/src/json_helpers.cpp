#include <common/json_helpers.h>
#include <common/json_same.h>
#include <common/json_text.h>
#include <platform/com/com_ptr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common_strings.h"

namespace common {

using strings::kRequestFailureTail;
using strings::kRequestNotConvertibleTail;
using strings::kRequestSuccessTail;
using strings::kRequestUndefinedTail;

BSTR JsonToBstr(const Json& value)
{
    return Utf8ToBstr(value.dump());
}

bool JsonTooDeep(std::string_view text)
{
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

Json JsonParse(std::string_view text)
{
    if (JsonTooDeep(text)) return Json(Json::value_t::discarded);
    return Json::parse(text, nullptr, false);
}

Json JsonParseOrThrow(std::string_view text)
{
    if (JsonTooDeep(text)) throw JsonDepthError();
    return Json::parse(text);
}

bool JsonSameValue(const Json& a, const Json& b)
{
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case Json::value_t::object: {
        if (a.size() != b.size()) return false;
        // Both keep their members in the order of their names.
        const auto& x = a.get_ref<const Json::object_t&>();
        const auto& y = b.get_ref<const Json::object_t&>();
        return std::equal(x.begin(), x.end(), y.begin(), [](const auto& m, const auto& n) {
            return m.first == n.first && JsonSameValue(m.second, n.second);
        });
    }
    case Json::value_t::array:
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), JsonSameValue);
    case Json::value_t::string:
        return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    default:
        return a.dump() == b.dump();
    }
}

Json JsonFromBstr(BSTR text)
{
    return JsonParse16(platform::bstr_view(text));
}

HRESULT JsonTextOfValue(IQJsonValue* face, BSTR* json)
{
    if (!json) return E_POINTER;
    *json = nullptr;
    return JsonGuard([&] {
        Json value;
        const HRESULT hr = face->GetJsonValue(&value);
        if (FAILED(hr)) return hr;
        *json = JsonToBstr(value);
        return *json ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT JsonValueOfText(IQJsonValue* face, BSTR json)
{
    return JsonGuard([&] {
        const Json j = JsonFromBstr(json);
        return j.is_discarded() ? E_FAIL : face->SetJsonValue(j);
    });
}

namespace {

// The member, or null: what a mutable read would find, without adding the member.
const Json& member_or_null(const Json& source, const std::string& name)
{
    static const Json none;
    if (!source.is_object()) return none;
    const auto it = source.find(name);
    return it == source.end() ? none : *it;
}

bool bool_of(const Json& m, bool def)
{
    return m.is_boolean() ? m.get<bool>() : def;
}

int int_of(const Json& m, int def)
{
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    if (m.is_boolean()) return m.get<bool>() ? 1 : 0;
    if (m.is_number_unsigned()) {
        const auto v = m.get<std::uint64_t>();
        return v <= static_cast<std::uint64_t>(hi) ? static_cast<int>(v) : def;
    }
    if (m.is_number_integer()) {
        const auto v = m.get<std::int64_t>();
        return v >= lo && v <= hi ? static_cast<int>(v) : def;
    }
    if (m.is_number_float()) {
        const double v = std::trunc(m.get<double>());
        return std::isfinite(v) && v >= lo && v <= hi ? static_cast<int>(v) : def;
    }
    return def;
}

}  // namespace

bool JsonBoolOf(const Json& value, bool def)
{
    return bool_of(value, def);
}

int JsonIntOf(const Json& value, int def)
{
    return int_of(value, def);
}

std::string JsonStringOf(const Json& value, const std::string& def)
{
    return value.is_string() ? value.get<std::string>() : def;
}

bool JsonGetBool(const Json& source, const std::string& name, bool def)
{
    return bool_of(member_or_null(source, name), def);
}

int JsonGetInt(const Json& source, const std::string& name, int def)
{
    return int_of(member_or_null(source, name), def);
}

std::string JsonGetString(const Json& source, const std::string& name, const std::string& def)
{
    const Json& m = member_or_null(source, name);
    return m.is_string() ? m.get<std::string>() : def;
}

const Json& JsonGetValue(const Json& source, const std::string& name)
{
    return member_or_null(source, name);
}

bool JsonGetBool(Json& source, const std::string& name, bool def)
{
    try {
        return bool_of(source[name], def);
    } catch (const Json::exception&) {
        return def;
    }
}

int JsonGetInt(Json& source, const std::string& name, int def)
{
    try {
        return int_of(source[name], def);
    } catch (const Json::exception&) {
        return def;
    }
}

std::string JsonGetString(Json& source, const std::string& name, const std::string& def)
{
    try {
        const Json& m = source[name];
        return m.is_string() ? m.get<std::string>() : def;
    } catch (const Json::exception&) {
        return def;
    }
}

Json JsonGetValue(Json& source, const std::string& name)
{
    try {
        return source[name];
    } catch (const Json::exception&) {
        return nullptr;
    }
}

Json JsonFromSubObject(IUnknown* object)
{
    if (!object) return nullptr;
    platform::ComPtr<IQJsonValue> values;
    if (SUCCEEDED(object->QueryInterface(IID_IQJsonValue, values.put_void())) && values) {
        Json value;
        if (SUCCEEDED(values->GetJsonValue(&value))) return value;
    }
    platform::ComPtr<IQJson> face;
    if (FAILED(object->QueryInterface(IID_IQJson, face.put_void())) || !face) return nullptr;
    platform::Bstr text;
    face->GetJson(text.put());
    return JsonParseOrThrow(BstrToUtf8(text.get()));
}

int SubObjectFromJson(IUnknown* object, const Json& value)
{
    if (!object) return 1;
    platform::ComPtr<IQJsonValue> values;
    if (SUCCEEDED(object->QueryInterface(IID_IQJsonValue, values.put_void())) && values) {
        const HRESULT hr = values->SetJsonValue(value);
        if (hr != E_NOTIMPL) return SUCCEEDED(hr) ? 1 : 0;
    }
    platform::ComPtr<IQJson> face;
    if (FAILED(object->QueryInterface(IID_IQJson, face.put_void())) || !face) return 1;
    try {
        const std::string text = value.dump();
        platform::Bstr wide = platform::Bstr::adopt(Utf8ToBstr(text));
        if (!wide.get()) return 0;
        return SUCCEEDED(face->SetJson(wide.get())) ? 1 : 0;
    } catch (const Json::exception&) {
        return 0;
    }
}

namespace json_status {

std::u16string Success(std::u16string_view kind, std::u16string_view key)
{
    return std::u16string(kind) + u"-[" + std::u16string(key) + std::u16string(kRequestSuccessTail);
}

std::u16string Failure(std::u16string_view kind, std::u16string_view key)
{
    return std::u16string(kind) + u"-[" + std::u16string(key) + std::u16string(kRequestFailureTail);
}

std::u16string UndefinedClass(std::u16string_view kind)
{
    return std::u16string(kind) + std::u16string(kRequestUndefinedTail);
}

std::u16string NotConvertible(std::u16string_view kind, std::u16string_view key)
{
    std::u16string text(kind);
    if (!key.empty()) text += u"-[" + std::u16string(key) + u"]";
    return text + std::u16string(kRequestNotConvertibleTail);
}

}  // namespace json_status

void SetStatusText(BSTR* status, std::u16string_view text)
{
    if (!status) return;
    SysFreeString(*status);
    *status = platform::bstr_from(text);
}

bool IsRequestKey(BSTR className, std::string_view key)
{
    return BstrToUtf8(className) == key;
}

}  // namespace common
