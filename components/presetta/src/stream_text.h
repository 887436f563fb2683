#pragma once
// Pieces of the calendar streams: counted UTF-16 texts and what a stream still holds, so that
// a count read from a stream is checked before anything is allocated for it.
#include <platform/storage/stream.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace presetta {

// The bytes between the stream's position and its end; none when the stream cannot tell.
std::optional<std::uint64_t> bytes_left(IStream* stream);

// A record assembled in memory and written with one call: streams pay per call, not per byte.
class RecordBytes {
public:
    void u16(std::uint16_t v);
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void u32(std::uint32_t v);
    void f64(double v);
    // A 32-bit byte count, then that many bytes of UTF-16 text with its terminating zero; an
    // empty text is a count of 0.
    void counted_text(std::u16string_view text);
    // Writes what was assembled and starts over.
    HRESULT flush(IStream* stream);

private:
    std::vector<std::uint8_t> bytes_;
};
// Reads the form above. A count the stream cannot hold, or an odd count, fails with
// STG_E_READFAULT before anything is allocated; the text ends at its first zero.
HRESULT read_counted_text(IStream* stream, std::u16string& text);

}  // namespace presetta
