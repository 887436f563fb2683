#pragma once
// PackedText: one history entry's text kept deflated (zlib) while it waits in the history, and
// expanded only when undo or redo hands it back. The text's UTF-16 code units are kept exactly,
// unpaired surrogates included, so the document gets back the very text it answered.
#include <platform/com/memory.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace revertix {

class PackedText {
public:
    PackedText() = default;

    // Deflates the text; throws std::bad_alloc when the memory for it could not be had.
    static PackedText pack(std::u16string_view text);

    // The text as a fresh BSTR; null when it could not be expanded (out of memory, or damaged).
    platform::Bstr expand() const;

    bool empty() const { return units_ == 0; }
    std::size_t units() const { return units_; }          // UTF-16 code units of the text
    std::size_t packed_bytes() const { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t units_ = 0;
};

}  // namespace revertix
