#pragma once
// Turns the call log of a metafile device context into enhanced-metafile bytes.
#include <platform/gdi/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::gdi::emf {

struct HeaderInfo {
    RECT bounds_px{0, 0, -1, -1};  // inclusive device bounds of the drawing; empty as documented
    RECT frame{};                  // 0.01 mm, inclusive
    SIZE device_px{1, 1};          // the reference device
    int dpi_x = 96, dpi_y = 96;
    std::u16string description;  // the strings with their nulls, without the final extra null
};

// `log` is the sequence of calls the DC received, one per line, as the drawing layer records
// them. `shadow` is a scratch DC with the reference device's metrics: the writer replays the
// mapping and font state on it to measure text and to work out device bounds.
std::vector<std::uint8_t> write_from_calls(const std::string& log, HDC shadow, const HeaderInfo& header);

}  // namespace platform::gdi::emf
