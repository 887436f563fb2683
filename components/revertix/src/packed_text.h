#pragma once
// PackedText: one history entry's text kept packed (Zstandard) while it waits in the history, and
// expanded only when undo or redo hands it back. The text's UTF-16 code units are kept exactly,
// unpaired surrogates included, so the document gets back the very text it answered.
//
// A commit need not wait for the deflating: pack_later() takes the text over and deflates it on
// a worker thread, and every reader of the entry (expand, packed_bytes) waits for the worker
// first. Should the worker run out of memory, the entry keeps the text as it came.
#include <platform/com/memory.h>

#include <cstdint>
#include <future>
#include <memory>
#include <string_view>
#include <vector>

namespace revertix {

class PackedText {
public:
    PackedText() = default;
    PackedText(PackedText&&) noexcept = default;
    // Both wait for the worker first: it writes into the body they free.
    PackedText& operator=(PackedText&& other) noexcept;
    ~PackedText() { wait(); }

    // Deflates the text; throws std::bad_alloc when the memory for it could not be had.
    static PackedText pack(std::u16string_view text);

    // Takes the text over and deflates it on a worker thread; packs at once when no thread can
    // be had. Throws std::bad_alloc like pack().
    static PackedText pack_later(platform::Bstr text);

    // The text as a fresh BSTR; null when it could not be expanded (out of memory, or damaged).
    platform::Bstr expand() const;

    // Returns once the worker, if any, has finished with the entry.
    void wait() const noexcept;

    bool empty() const { return units_ == 0; }
    std::size_t units() const { return units_; }  // UTF-16 code units of the text
    // The bytes the entry holds: deflated, or the text itself where deflating failed.
    std::size_t packed_bytes() const;

private:
    // On the heap, so the worker's pointer stays good while the history moves its entries.
    struct Body {
        std::vector<std::uint8_t> bytes;
        platform::Bstr raw;  // the text itself while it waits for the worker, or when it failed
    };
    std::unique_ptr<Body> body_;
    std::size_t units_ = 0;
    mutable std::future<void> pending_;
};

}  // namespace revertix
