// The common helpers that read outside text: date patterns (from files and users), Base64 (from
// JSON files), the JSON typed reads and the colour and date forms; and the JSON text writers,
// which must write what the library's dump() writes, or raise what it raises; and the reader of
// UTF-16 text, which must read what the library reads. Readings are compared by text and kind
// (JsonSameValue): the library's == takes a negative number read as 2^64 + n for the number.
#include <common/base64.h>
#include <common/date_format.h>
#include <common/date_name.h>
#include <common/json_forms.h>
#include <common/json_helpers.h>
#include <common/json_same.h>
#include <common/json_text.h>
#include <common/text_convert.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The text of the value (UTF-8) or the message raised: dump(), then either text writer.
template <typename Write> std::string fuzz_text_or_error(Write write)
{
    try {
        return write();
    } catch (const common::Json::type_error& e) {
        return std::string("error: ") + e.what();
    }
}

void fuzz_writers_agree(const common::Json& value)
{
    const std::string dumped = fuzz_text_or_error([&] { return value.dump(); });
    const std::string streamed = fuzz_text_or_error([&] {
        std::string text;
        common::JsonTextWriter out(text);
        out.value(value);
        return text;
    });
    const std::string streamed16 = fuzz_text_or_error([&] {
        std::u16string text;
        common::JsonText16Writer out(text);
        out.value(value);
        return common::ToUtf8(text);
    });
    if (streamed != dumped || streamed16 != dumped) __builtin_trap();
}

}  // namespace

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
    // A stored node name split into its date format and made again is the same name.
    if (const auto format = common::DateNameFormat(pattern)) {
        if (common::MakeDateName(*format) != pattern) __builtin_trap();
        (void)common::FormatDate(date, *format);
    }

    const auto bytes = common::Base64Decode(rest);
    if (common::Base64Encode(bytes).size() != (bytes.size() + 2) / 3 * 4) __builtin_trap();

    fuzz_writers_agree(common::Json(date));
    fuzz_writers_agree(common::Json(rest));
    // The UTF-16 reader reads what the library reads from the text's UTF-8, also with the
    // arrays under "l" deferred and read element by element.
    for (const std::u16string& text : {pattern, common::Utf8ToU16(rest)}) {
        const common::Json narrow = common::JsonParse(common::ToUtf8(text));
        const common::Json wide = common::JsonParse16(text);
        if (wide.is_discarded() != narrow.is_discarded() ||
            (!narrow.is_discarded() && !common::JsonSameValue(wide, narrow)))
            __builtin_trap();
        const common::Json deferred =
            common::JsonParse16(text, [](const std::vector<std::string>& path) { return path.back() == "l"; });
        if (deferred.is_discarded() != narrow.is_discarded()) __builtin_trap();
        if (deferred.is_object() && deferred.contains("l") && common::JsonIsDeferred(deferred["l"])) {
            common::Json elements = common::Json::array();
            if (!common::JsonForEachElement(deferred["l"],
                                            [&](const common::Json& e) { return elements.push_back(e), true; }) ||
                !common::JsonSameValue(elements, narrow.at("l")))
                __builtin_trap();
            // Objects read member by member into places answer what the plain value's members do.
            static constexpr std::string_view names[] = {"", "a", "b", "l", "n"};
            common::JsonMembers places(names);
            std::size_t at = 0;
            const auto object = [&](const common::JsonMembers& read) {
                const common::Json& plain = narrow.at("l").at(at++);
                for (std::size_t i = 0; i < std::size(names); ++i) {
                    const auto it = plain.find(names[i]);
                    if (read.has(i) != (it != plain.end()) || (read.has(i) && !common::JsonSameValue(read[i], *it)))
                        __builtin_trap();
                }
                return true;
            };
            const auto other = [&](const common::Json& e) {
                if (!common::JsonSameValue(e, narrow.at("l").at(at++))) __builtin_trap();
                return true;
            };
            if (!common::JsonForEachObject(deferred["l"], places, object, other) || at != narrow.at("l").size())
                __builtin_trap();
        }
    }
    auto json = common::Json::parse(rest, nullptr, false);
    if (!json.is_discarded()) {
        fuzz_writers_agree(json);
        (void)common::JsonGetInt(json, "a", 0);
        (void)common::JsonGetString(json, "b", "");
        (void)common::JsonGetBool(json, "c", false);
        (void)common::JsonToColor(json, 0);
        (void)common::JsonToDate(json);
    }
    return 0;
}
