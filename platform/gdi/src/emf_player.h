#pragma once
// Checks enhanced-metafile bytes and plays their records onto a device context.
#include <platform/gdi/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::gdi::emf {

struct Info {
    RECT bounds{};  // inclusive device bounds
    RECT frame{};   // 0.01 mm, inclusive
    std::uint32_t bytes = 0, records = 0, handles = 0;
    SIZE device_px{}, device_mm{}, device_um{};
    std::u16string description;  // without the final extra null
    double dpi_x = 96, dpi_y = 96;
    RECT frame_px{};  // the frame in reference device pixels
};

// Checks the header and walks every record against the buffer: signature, sizes, alignment,
// the end record, handle indices within the table. Answers false for anything malformed.
bool parse(const std::uint8_t* data, size_t size, Info& info);

// Plays the records (already checked by parse) onto `hdc`, mapping the frame onto the device
// rectangle `dest` of the target. The target's state is the same afterwards. Answers false when
// a record turns out to be malformed.
bool play(HDC hdc, const std::uint8_t* data, const Info& info, const RECT& dest);

}  // namespace platform::gdi::emf
