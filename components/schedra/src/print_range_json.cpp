// The print range's JSON form and its "cur_range" requests.
#include <common/json_forms.h>

#include "json_requests.h"
#include "print_range.h"

namespace schedra {

using common::Json;

namespace {

// A required date member: false when it is missing or null.
bool read_range_date(Json& j, const char* key, DATE& date)
{
    const Json value = common::JsonGetValue(j, key);
    if (value.is_null()) return false;
    date = common::JsonToDate(value);
    return true;
}

// A row member: false for a value that is 65535 in 16 bits (such as -1, the default).
bool read_row(Json& j, const char* key, SHORT& row)
{
    const auto v = static_cast<std::uint16_t>(common::JsonGetInt(j, key, -1));
    if (v == 0xFFFF) return false;
    row = static_cast<SHORT>(v);
    return true;
}

}  // namespace

Json CPrintRange::json_value() const
{
    Json j = Json::object();
    j["x1"] = v_.start_id;
    j["x2"] = v_.end_id;
    j["from"] = v_.header;
    j["to"] = v_.footer;
    j["start"] = common::DateToJson(v_.start_date);
    j["end"] = common::DateToJson(v_.end_date);
    j["name"] = common::ToUtf8(v_.name);
    j["is_sync"] = v_.is_sync != 0;
    j["x1_M"] = v_.managed_start_id;
    j["x2_M"] = v_.managed_end_id;
    j["start_M"] = common::DateToJson(v_.managed_start_date);
    j["end_M"] = common::DateToJson(v_.managed_end_date);
    return j;
}

bool CPrintRange::read_json(Json& j)
{
    if (!j.is_object()) return false;
    PrintRangeValues v = v_;
    v.start_id = common::JsonGetInt(j, "x1", -1);
    // The record keeps 15 bits of the start column: a column it cannot hold is refused.
    if (v.start_id < 0 || v.start_id > kMaxStartColumn) return false;
    v.end_id = common::JsonGetInt(j, "x2", -1);
    if (v.end_id == -1) return false;
    if (!read_row(j, "from", v.header) || !read_row(j, "to", v.footer)) return false;
    if (!read_range_date(j, "start", v.start_date) || !read_range_date(j, "end", v.end_date)) return false;
    v.name = common::Utf8ToU16(common::JsonGetString(j, "name", ""));
    v.is_sync = common::JsonGetBool(j, "is_sync", true) ? 1 : 0;
    v.managed_start_id = common::JsonGetInt(j, "x1_M", v.start_id);
    v.managed_end_id = common::JsonGetInt(j, "x2_M", v.end_id);
    if (!read_range_date(j, "start_M", v.managed_start_date)) v.managed_start_date = v.start_date;
    if (!read_range_date(j, "end_M", v.managed_end_date)) v.managed_end_date = v.end_date;
    if (v.is_sync) v.sync_managed();
    v_ = std::move(v);
    return true;
}

HRESULT CPrintRange::Post(BSTR className, BSTR json, BSTR* status)
{
    return ObjectRequest(u"POST", className, status, "cur_range", "print_range", [&] { return SetJson(json); });
}

HRESULT CPrintRange::Get(BSTR className, BSTR* json, BSTR* status)
{
    return ObjectRequest(u"GET", className, status, "cur_range", "print_range", [&] { return GetJson(json); });
}

}  // namespace schedra
