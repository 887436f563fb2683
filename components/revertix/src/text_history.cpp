#include "text_history.h"

#include <common/text_alike.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace revertix {

namespace {

// Parts up to this many units stay as they are: packing them would save little and cost a
// packer's set-up on every commit.
constexpr std::size_t kPlainUnits = 8192;
// Neighbours whose differing parts together exceed a quarter of the text (and this many units,
// so small texts always link) are not linked: each keeps its whole text packed.
constexpr std::size_t kLinkSlack = 256;
// Whole texts packed by workers at a time; a cut beyond them waits for the older ones.
constexpr std::size_t kPackingAtOnce = 3;
// A copy of the text; throws std::bad_alloc when it could not be made.
platform::Bstr copy_of(const platform::Bstr& text)
{
    platform::Bstr copy(text);
    if (!copy.get() && text.get()) throw std::bad_alloc();
    return copy;
}

}  // namespace

// ---- Piece ----

TextHistory::Piece::Piece(std::u16string_view text) : units_(text.size())
{
    if (text.size() <= kPlainUnits)
        plain_ = text;
    else
        packed_ = PackedText::pack(text);
}

std::size_t TextHistory::Piece::bytes() const
{
    return packed_ ? packed_->packed_bytes() : plain_.size() * sizeof(char16_t);
}

bool TextHistory::Piece::write(char16_t* out) const
{
    if (!packed_) {
        if (units_ > 0) std::memcpy(out, plain_.data(), units_ * sizeof(char16_t));
        return true;
    }
    const platform::Bstr text = packed_->expand();
    const std::u16string_view units = text.view();
    if (!text.get() || units.size() != units_) return false;
    std::memcpy(out, units.data(), units_ * sizeof(char16_t));
    return true;
}

// ---- TextHistory ----

void TextHistory::push(platform::Bstr text, bool alike)
{
    if (entries_.size() == entries_.capacity()) entries_.reserve(entries_.size() * 2 + 1);
    Entry entry;
    entry.units = text.length();
    if (entries_.empty()) {
        entries_.push_back(std::move(entry));
        text_ = std::move(text);
        current_ = 0;
        return;
    }
    // The newest entry is the one held whole: the new text is compared with it.
    const std::u16string_view before = text_.view(), after = text.view();
    const std::size_t head = alike ? common::alike_from_start(before, after) : 0;
    const std::size_t tail = alike ? common::alike_at_end(before, after, std::min(before.size(), after.size()) - head) : 0;
    const std::u16string_view older = before.substr(head, before.size() - head - tail);
    const std::u16string_view newer = after.substr(head, after.size() - head - tail);
    std::optional<PackedText> before_whole;
    if (!alike || older.size() + newer.size() > std::max(before.size(), after.size()) / 4 + kLinkSlack) {
        // Mostly different: both ends of the cut keep their whole text, packed on workers.
        bound_pending();
        entry.whole = PackedText::pack_later(copy_of(text));
        if (!entries_.back().whole) before_whole = PackedText::pack_later(copy_of(text_));
    } else {
        entry.linked = true;
        entry.head = head;
        entry.tail = tail;
        entry.older = Piece(older);
        entry.newer = Piece(newer);
    }
    // Nothing below allocates: the history changes whole or not at all.
    if (before_whole) entries_.back().whole = std::move(before_whole);
    entries_.push_back(std::move(entry));
    text_ = std::move(text);
    current_ = entries_.size() - 1;
}

void TextHistory::bound_pending()
{
    if (entries_.size() < kPackingAtOnce) return;
    for (std::size_t i = 0; i + kPackingAtOnce <= entries_.size(); ++i)
        if (entries_[i].whole) entries_[i].whole->wait();
}

void TextHistory::truncate(std::size_t keep)
{
    if (keep >= entries_.size()) return;
    if (keep == 0 || current_ >= keep) {
        clear();
        return;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(keep), entries_.end());
    // The newest entry keeps its packed text only while a cut lies before it.
    Entry& last = entries_.back();
    if (last.linked || entries_.size() == 1) last.whole.reset();
}

void TextHistory::pop_front()
{
    if (entries_.empty()) return;
    if (entries_.size() == 1) {
        clear();
        return;
    }
    if (current_ == 0) {
        platform::Bstr next = text_at(1);
        if (!next.get()) throw std::bad_alloc();
        text_ = std::move(next);
        current_ = 1;
    }
    entries_.erase(entries_.begin());
    --current_;
    Entry& first = entries_.front();
    first.linked = false;
    first.head = first.tail = 0;
    first.older = Piece();
    first.newer = Piece();
    // The oldest entry keeps its packed text only while a cut lies after it.
    if (entries_.size() == 1 || entries_[1].linked) first.whole.reset();
}

void TextHistory::clear()
{
    entries_.clear();
    text_ = platform::Bstr();
    current_ = 0;
}

platform::Bstr TextHistory::neighbour(std::size_t from, std::u16string_view text, std::size_t to) const
{
    const Entry& link = entries_[std::max(from, to)];
    const Piece& piece = to < from ? link.older : link.newer;
    const std::size_t units = entries_[to].units;
    if (!link.linked || link.head + link.tail > text.size() || link.head + piece.units() + link.tail != units)
        return {};
    bool whole = true;
    platform::Bstr built = platform::Bstr::adopt(platform::bstr_build(units, [&](OLECHAR* out) {
        std::memcpy(out, text.data(), link.head * sizeof(char16_t));
        whole = piece.write(out + link.head);
        std::memcpy(out + link.head + piece.units(), text.data() + text.size() - link.tail,
                    link.tail * sizeof(char16_t));
        return whole ? units : std::size_t{0};
    }));
    if (!built.get() || !whole) return {};
    return built;
}

platform::Bstr TextHistory::text_at(std::size_t i) const
{
    if (i >= entries_.size()) return {};
    if (i == current_) return platform::Bstr(text_);
    // Step by step from the text held whole: a link is one copy, cheaper than expanding a packed
    // text; a cut is crossed through the packed text on its far side.
    platform::Bstr held;
    std::u16string_view text = text_.view();
    for (std::size_t at = current_; at != i;) {
        const std::size_t next = at < i ? at + 1 : at - 1;
        if (entries_[std::max(at, next)].linked)
            held = neighbour(at, text, next);
        else if (entries_[next].whole)
            held = entries_[next].whole->expand();
        else
            return {};
        if (!held.get()) return {};
        text = held.view();
        at = next;
    }
    return held;
}

void TextHistory::move_to(std::size_t i, platform::Bstr text)
{
    if (i >= entries_.size()) return;
    text_ = std::move(text);
    current_ = i;
}

std::size_t TextHistory::kept_bytes() const
{
    std::size_t bytes = 0;
    for (const Entry& entry : entries_) {
        bytes += entry.older.bytes() + entry.newer.bytes();
        if (entry.whole) bytes += entry.whole->packed_bytes();
    }
    return bytes;
}

}  // namespace revertix
