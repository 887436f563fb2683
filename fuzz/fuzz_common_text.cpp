// The common helpers that read outside text: date patterns (from files and users), Base64 (from
// JSON files), the JSON typed reads and the colour and date forms.
#include <common/base64.h>
#include <common/date_format.h>
#include <common/json_forms.h>
#include <common/json_helpers.h>

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8) return 0;
    double date;
    std::memcpy(&date, data, sizeof date);
    const std::string rest(reinterpret_cast<const char*>(data) + 8, size - 8);

    // The pattern as UTF-16 code units, bounded so one input stays quick.
    std::u16string pattern;
    for (std::size_t i = 0; i + 1 < rest.size() && pattern.size() < 512; i += 2)
        pattern +=
            static_cast<char16_t>(static_cast<unsigned char>(rest[i]) | (static_cast<unsigned char>(rest[i + 1]) << 8));
    (void)common::FormatDate(date, pattern);

    const auto bytes = common::Base64Decode(rest);
    if (common::Base64Encode(bytes).size() != (bytes.size() + 2) / 3 * 4) __builtin_trap();

    auto json = common::Json::parse(rest, nullptr, false);
    if (!json.is_discarded()) {
        (void)common::JsonGetInt(json, "a", 0);
        (void)common::JsonGetString(json, "b", "");
        (void)common::JsonGetBool(json, "c", false);
        (void)common::JsonToColor(json, 0);
        (void)common::JsonToDate(json);
    }
    return 0;
}
