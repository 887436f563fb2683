#pragma once
// TextHistory: the engine's snapshot texts, oldest first, kept as what changed between
// neighbours. One text is held whole: the one the document stands at. Two neighbouring texts
// share a start and an end; between them, each entry keeps the part of its own text and the
// part of its older neighbour's text that differ, so a step either way rebuilds the neighbour
// from the text held whole, code unit for code unit.
//
// A commit then costs one comparison of two texts instead of packing a whole text of megabytes;
// an undo or redo costs one copy instead of an expansion. Where two neighbours differ in most of
// their text (another category of snapshot, a project read anew) the link between them is cut
// and both keep their whole text packed instead, as every entry did before.
#include <platform/com/memory.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packed_text.h"

namespace revertix {

class TextHistory {
public:
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // The entry whose text is held whole.
    std::size_t current() const { return current_; }

    // Appends the text as the newest entry and holds it whole; the entry held whole before must
    // be the newest one (the caller discards the newer ones first). Unless `alike` (the two are
    // snapshots of the same kind), they are taken to differ throughout and not compared. Throws
    // std::bad_alloc, the history then unchanged.
    void push(platform::Bstr text, bool alike = true);
    // Drops the entries after `keep` - 1; the entry held whole must be among those kept.
    void truncate(std::size_t keep);
    // Drops the oldest entry.
    void pop_front();
    void clear();

    // The text of entry i, rebuilt from the text held whole; null when out of memory.
    platform::Bstr text_at(std::size_t i) const;
    // Entry i's text (as text_at answered it) becomes the one held whole.
    void move_to(std::size_t i, platform::Bstr text);

    // The bytes the history keeps beside the text held whole.
    std::size_t kept_bytes() const;

private:
    // A part of a text: short ones as they are, long ones packed.
    class Piece {
    public:
        Piece() = default;
        explicit Piece(std::u16string_view text);
        std::size_t units() const { return units_; }
        std::size_t bytes() const;
        // Appends the part's units at `out`; false when it could not be expanded.
        bool write(char16_t* out) const;

    private:
        std::size_t units_ = 0;
        std::u16string plain_;
        std::optional<PackedText> packed_;
    };

    struct Entry {
        std::size_t units = 0;
        // The link to the older neighbour: the units both texts start and end with, and what lies
        // between in each. Unlinked entries have their own text packed in `whole`.
        bool linked = false;
        std::size_t head = 0, tail = 0;
        Piece older, newer;
        std::optional<PackedText> whole;
    };

    // Entry `to`'s text, from the text of its neighbour `from` (the two differ by one).
    platform::Bstr neighbour(std::size_t from, std::u16string_view text, std::size_t to) const;
    // Every pending packing but the newest few done, so that few whole texts wait at a time.
    void bound_pending();

    std::vector<Entry> entries_;
    platform::Bstr text_;  // entry current_'s text
    std::size_t current_ = 0;
};

}  // namespace revertix
