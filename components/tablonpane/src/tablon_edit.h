#pragma once
// Pieces of the editing commands on the selection (tablon_edit.cpp) that stand on their own: the
// alignment step and the alignment offsets.
#include <platform/com/com_ptr.h>

#include <optional>
#include <tablonstore/iqdrawobj.h>
#include <vector>

#include "command.h"

namespace tablonpane {

// One alignment: the rectangle of every object it moved, before and after, in the order moved.
// An alignment changes nothing of an object but its rectangle, so the rectangles are the whole
// change, and a few hundred aligned objects cost one step instead of two snapshots each. Undo
// puts the old rectangles back newest first; Redo the new ones oldest first.
class CCommandPositions final : public CCommand {
public:
    CCommandPositions(unsigned name_id, CommandView* view, std::size_t expected);

    void add(platform::ComPtr<IQDrawObj> object, const RECT& before, const RECT& after);
    bool empty() const { return moves_.empty(); }
    std::size_t size() const { return moves_.size(); }

    bool Undo() override;
    bool Redo() override;

private:
    struct Move {
        platform::ComPtr<IQDrawObj> object;
        RECT before, after;
    };
    CommandView* view_;
    std::vector<Move> moves_;
};

// The offset that aligns `r` with the reference rectangle by an alignment code (0 left,
// 1 horizontal centre, 2 right, 3 top, 4 vertical centre, 5 bottom): {dx, dy}; none for a code
// outside 0 to 5. Halves truncate towards zero.
std::optional<POINT> layout_offset(int code, const RECT& reference, const RECT& r);

}  // namespace tablonpane
