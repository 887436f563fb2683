#pragma once
// Moving the selected nodes, activities and comments of the current layer as a group, and
// placing pasted objects: CProjTracker shows the outline of a source layer's extent under the
// mouse and, on each left press, offsets the source's objects (a move) or merges one more copy
// of them into the target layer (a paste) so that the group's pivot lands on the pressed place.
#include <platform/com/com_ptr.h>
#include <platform/ui/types.h>

struct IProjActs;
struct IProjComments;
struct IProjLayer;
struct IProjNode;
struct IProjNodes;
struct IQSheetDC;

namespace arrowpane {

class CProjView;

class CProjTracker {
public:
    CProjTracker(CProjView& view, IProjLayer* target, IProjLayer* source, platform::ComPtr<IQSheetDC> sheet);
    virtual ~CProjTracker() = default;
    CProjTracker(const CProjTracker&) = delete;
    CProjTracker& operator=(const CProjTracker&) = delete;

    // The group move: true when at least one placement was made (each placement is its own
    // offset of the source's objects), even one back on the pressed point. Escape, the right
    // button and Ctrl+Z end it. A group taller than the item rows is refused with a message and
    // nothing captured.
    BOOL Track(HWND hwnd, POINT start, HWND clip);
    // The paste placement: each accepted press merges one more copy, in its own undo step; a
    // place the document refuses beeps. Always false.
    BOOL TrackPaste(HWND hwnd, POINT start);
    // Measures the group; false when it cannot fit the sheet's item rows.
    BOOL PrepareExtent();
    // The XOR outline of the group at a point (drawn twice, it is gone).
    virtual void DrawFeedback(HDC dc, POINT pt);

    POINT m_pt{0, 0};
    SIZE m_offset{0, 0};  // from the tracked point to the group rectangle's top-left corner
    SIZE m_size{0, 0};
    bool m_final_erase = false;
    bool m_undo_requested = false;  // the move was ended by Ctrl+Z
    LONG m_pointer_mode = 0;  // 1: the offset is measured from the pointer, 0: from the pivot

private:
    BOOL run(HWND hwnd, POINT start, HWND clip, bool paste);

    CProjView& view_;
    platform::ComPtr<IQSheetDC> sheet_;
    platform::ComPtr<IProjNode> pivot_;
    platform::ComPtr<IProjLayer> source_;
    platform::ComPtr<IProjLayer> target_;
};

// The group move the click on an activity's anchor and the move command start: the selection
// (with the selected activities' nodes, which join it) goes into a temporary layer that the
// tracker moves; all placements are one undo step, none leaves no step. A move ended by Ctrl+Z
// asks the program to undo that step.
bool MoveSelection(CProjView& view, POINT start);

}  // namespace arrowpane
