#pragma once
// Pieces of the project stream that stand apart from the document's parts: the two flag words,
// the page set mode as it is stored, the format version an older edition's format identifier
// asks for, and the block of shared-node groups.
//
//   ContentFlags  0 IsCritical, 1 IsShowHoliday, 2 embedded object follows, 3 system strings
//                 follow, 4 shared-node block follows, 5 IsAutoRelocate, 6 IsOptimizeCritical,
//                 7 extension JSON text follows
//   ViewFlags     0 PageSetMode 3 or 4, 1 IsPrevMonth, 2 IsNextMonth, 3 IsPrevWeek, 4 IsNextWeek,
//                 5 PageSetMode 4
//   shared nodes  u16 count, then each group's own stream
#include <platform/com/com_ptr.h>
#include <platform/storage/stream.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace schedra {

inline constexpr LONG kCurrentFormatVersion = 13;

struct ContentFlags {
    bool is_critical = false;
    bool is_show_holiday = false;
    bool has_embedded_object = false;
    bool has_system_strings = false;
    bool has_common_nodes = false;
    bool is_auto_relocate = false;
    bool is_optimize_critical = false;
    bool has_extension_json = false;
};
std::uint16_t PackContentFlags(const ContentFlags& flags);
ContentFlags UnpackContentFlags(std::uint16_t word);

struct ViewFlags {
    SHORT page_set_mode = 2;
    bool is_prev_month = false;
    bool is_next_month = false;
    bool is_prev_week = true;
    bool is_next_week = true;
};
std::uint16_t PackViewFlags(const ViewFlags& flags);
// The month and week flags come from the word; the page set mode becomes 3 (bit 0) or 4 (bits 0
// and 5) and otherwise keeps the value it had.
ViewFlags UnpackViewFlags(std::uint16_t word, SHORT page_set_mode);

// The stored page set mode: 3 and 4 are written as 2 (the view flags carry them).
inline SHORT StoredPageSetMode(SHORT mode)
{
    return mode == 3 || mode == 4 ? SHORT(2) : mode;
}

// The format version an older edition's format identifier saves: 0 and below the current one,
// 205 version 12, 110 version 11, 60 to 63 version 6; none for other identifiers.
std::optional<LONG> FormatVersionForID(SHORT format_id);

// Writes the count and each group's stream; the first failure ends it.
HRESULT SaveCommonNodes(std::span<const platform::ComPtr<IUnknown>> groups, IStream* stream, BOOL fClearDirty);
// Reads the block into new groups of the document. A count the stream cannot hold, a group that
// cannot be made or one whose stream fails ends the read with that failure; `groups` then holds
// only the groups read before it, and the caller decides what becomes of them.
HRESULT LoadCommonNodes(IUnknown* document, IStream* stream, std::vector<platform::ComPtr<IUnknown>>& groups);

}  // namespace schedra
