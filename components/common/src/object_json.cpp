#include <common/json_face.h>
#include <common/json_helpers.h>
#include <common/json_value_face.h>
#include <common/object_json.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>

#include <nlohmann/json.hpp>

#include <new>
#include <stdexcept>

namespace common {

using nlohmann::json;

namespace {

constexpr std::u16string_view kBackupKey = u"jsonbackup";

platform::ComPtr<IQJson> json_face_of(IUnknown* member)
{
    platform::ComPtr<IQJson> face;
    if (member) member->QueryInterface(IID_IQJson, face.put_void());
    return face;
}

// The member's value face, when it has one; the text path serves the others.
platform::ComPtr<IQJsonValue> value_face_of(IUnknown* member)
{
    platform::ComPtr<IQJsonValue> face;
    if (member) member->QueryInterface(IID_IQJsonValue, face.put_void());
    return face;
}

json parse_or_null(BSTR text)
{
    json parsed = JsonFromBstr(text);
    return parsed.is_discarded() ? json(nullptr) : parsed;
}

// The value as a new BSTR; null when it cannot be written. No memory for the text is raised.
platform::Bstr text_of(const json& value)
{
    std::string utf8;
    try {
        utf8 = value.dump();
    } catch (const json::exception&) {
        return {};
    }
    platform::Bstr text = platform::Bstr::adopt(Utf8ToBstr(utf8));
    if (!text.get()) throw std::bad_alloc();
    return text;
}

int component(const json& value, const char* key)
{
    const auto it = value.find(key);
    if (it == value.end() || !it->is_number()) throw std::invalid_argument(key);
    if (it->is_number_float()) return static_cast<int>(static_cast<long long>(it->get<double>()) & 0xFF);
    return static_cast<int>(it->get<long long>() & 0xFF);
}

}  // namespace

COLORREF JsonToRgb(const json& value)
{
    if (!value.is_object()) return 0;
    try {
        return static_cast<COLORREF>(component(value, "r") | component(value, "g") << 8 | component(value, "b") << 16);
    } catch (const std::exception&) {
        return 0;
    }
}

json GetObjectJson(IUnknown* member)
{
    // A failing value member leaves the answer to the text member, failures and all.
    if (const auto values = value_face_of(member)) {
        json value;
        if (SUCCEEDED(values->GetJsonValue(&value))) return value;
    }
    const auto face = json_face_of(member);
    if (!face) return nullptr;
    platform::Bstr text;
    if (FAILED(face->GetJson(text.put()))) return nullptr;
    return parse_or_null(text.get());
}

bool SetObjectJson(IUnknown* member, const json& value)
{
    if (const auto values = value_face_of(member)) {
        const HRESULT hr = values->SetJsonValue(value);
        if (hr != E_NOTIMPL) return SUCCEEDED(hr);
    }
    const auto face = json_face_of(member);
    if (!face) return true;
    platform::Bstr text = text_of(value);
    return text.get() && SUCCEEDED(face->SetJson(text.get()));
}

json GetJsonBackup(IUnknown* member)
{
    if (const auto values = value_face_of(member)) {
        json value;
        if (SUCCEEDED(values->GetBackupValue(&value))) return value;
    }
    const auto face = json_face_of(member);
    if (!face) return nullptr;
    platform::Bstr key(kBackupKey), text, status;
    if (FAILED(face->Get(key.get(), text.put(), status.put()))) return nullptr;
    return parse_or_null(text.get());
}

bool SetJsonBackup(IUnknown* member, const json& value)
{
    if (const auto values = value_face_of(member)) {
        const HRESULT hr = values->SetBackupValue(value);
        if (hr != E_NOTIMPL) return SUCCEEDED(hr);
    }
    const auto face = json_face_of(member);
    if (!face) return true;
    platform::Bstr text = text_of(value);
    if (!text.get()) return false;
    platform::Bstr key(kBackupKey), status;
    return SUCCEEDED(face->Post(key.get(), text.get(), status.put()));
}

void MakeKeyAliasArray(std::u16string_view name, std::u16string_view label, json& list)
{
    if (list.is_null()) list = json::array();
    list.push_back(json{{"key", ToUtf8(name)}, {"alias", ToUtf8(label)}});
}

}  // namespace common
