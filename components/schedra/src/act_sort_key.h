#pragma once
// The sorted order in which an activity collection with a sort mode enumerates its activities:
// by item row, sub-line, start column and end column of the activity's nodes, then by its
// layer number. Among equal keys the later activity comes first.
#include <platform/com/unknown.h>

#include <array>
#include <vector>

namespace schedra {

struct ActSortKey {
    // HeadingPosition and the low 16 bits of VertID of the movable node, of HorzID of the start
    // and end nodes, and the high 16 bits of ActID; all -1 for a null entry.
    std::array<SHORT, 5> keys{-1, -1, -1, -1, -1};
    IUnknown* activity = nullptr;  // borrowed from the collection
};

// Inserts the record before the first one whose keys are greater than or equal to its own
// (compared in order, as signed values), else at the end.
void InsertActSortKey(std::vector<ActSortKey>& sorted, const ActSortKey& key);
// Puts records listed in the collection's order into the order that inserting them one by one
// with InsertActSortKey gives, without its time growing with the square of their number.
void SortActKeys(std::vector<ActSortKey>& records);

}  // namespace schedra
