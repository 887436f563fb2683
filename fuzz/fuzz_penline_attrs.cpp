// Feeds arbitrary bytes to the attribute readers: the JSON forms of the current and older line
// and of the box, and the fixed-size records. A reader either answers values that its record
// can keep or refuses; it never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "line1_model.h"
#include "line2_model.h"
#include "rect2_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace penline;
    const auto text = std::string_view(reinterpret_cast<const char*>(data), size);
    const Json j = Json::parse(text, nullptr, false);
    if (!j.is_discarded()) {
        if (const auto line = line2::from_json(j); line && !line2::record_can_hold(*line)) std::abort();
        if (const auto box = rect2::from_json(j); box && !rect2::record_can_hold(box->values)) std::abort();
        (void)line1::from_json(j);
    }
    if (size >= rect2::kRecordSize) {
        const auto line = line2::from_record(std::span<const BYTE, line2::kRecordSize>(data, line2::kRecordSize));
        if (line2::from_record(line2::to_record(line)) != line) std::abort();
        const auto box = rect2::from_tail(std::span<const BYTE, rect2::kTailSize>(data + 6, rect2::kTailSize));
        if (rect2::from_tail(rect2::to_tail(box)) != box) std::abort();
        const auto old_box = line1::from_record(std::span<const BYTE, line1::kRectRecordSize>(data, 14));
        if (line1::from_record(line1::to_record(old_box)) != old_box) std::abort();
    }
    return 0;
}
