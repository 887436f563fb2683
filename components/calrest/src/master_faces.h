#pragma once
// The faces that the yearly and weekly holiday masters answer alike. T offers
//   std::u16string holiday_text() const   its holiday text, answered as the first XML text
//   common::Json json_value() const       its whole state as JSON
//   HRESULT SetJson(BSTR)                 taking a state from JSON (see parse_master_json)
#include <common/base64.h>
#include <common/json_face.h>
#include <common/json_helpers.h>
#include <common/text_convert.h>
#include <common/xml_face.h>
#include <platform/com/memory.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

namespace calrest {

// IQXml: the first text is the master's holiday text; storing one does nothing.
template <typename T> class MasterXmlImpl : public common::IQXmlImpl<T> {
public:
    HRESULT GetXml(BSTR* pVal) override
    {
        if (!pVal) return E_INVALIDARG;
        *pVal = platform::bstr_from(static_cast<const T*>(this)->holiday_text());
        return *pVal ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT SetXml(BSTR) override { return S_OK; }
};

// IQJson: the state as JSON text. A master takes no requests: Post and Get do nothing.
template <typename T> class MasterJsonImpl : public IQJson {
public:
    using interface_type = IQJson;  // for the object template

    HRESULT GetJson(BSTR* json) override
    {
        if (!json) return E_POINTER;
        *json = common::Utf8ToBstr(static_cast<const T*>(this)->json_value().dump());
        return *json ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT Post(BSTR, BSTR, BSTR*) override { return S_OK; }
    HRESULT Get(BSTR, BSTR*, BSTR*) override { return S_OK; }
};

// A master's JSON text taken apart: the parsed value and the first flag_count bytes that its
// "data" decodes to. Nothing when the text does not parse or "data" is missing, empty or
// shorter than flag_count bytes.
struct MasterJson {
    common::Json value;
    std::vector<std::uint8_t> flags;
};
inline std::optional<MasterJson> parse_master_json(BSTR json, std::size_t flag_count)
{
    MasterJson out;
    try {
        out.value = common::Json::parse(common::BstrToUtf8(json));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const std::string data = common::JsonGetString(out.value, "data", "");
    if (data.empty()) return std::nullopt;
    out.flags = common::Base64Decode(data);
    if (out.flags.size() < flag_count) return std::nullopt;
    out.flags.resize(flag_count);
    return out;
}

}  // namespace calrest
