#pragma once
// The view's in-place text edits: a comment's text, the project title in the corner and the
// cells of the item area, each written in one undo step of the document when the user confirms;
// and the one undo step every item edit runs in.
#include <platform/com/com_ptr.h>
#include <platform/ui/types.h>

struct IProjComment;
struct IQCmdProc;

namespace arrowpane {

class CProjView;

// One undo step of the document: the guard goes up at once; close() lowers it (or revokes the
// step when the edit did not complete) and commits. A step left open is revoked.
class ItemEditStep {
public:
    explicit ItemEditStep(IUnknown* document);
    ~ItemEditStep();
    ItemEditStep(const ItemEditStep&) = delete;
    ItemEditStep& operator=(const ItemEditStep&) = delete;
    void close(bool completed);

private:
    platform::ComPtr<IQCmdProc> engine_;
    bool open_ = false;
};

// Repaints the view's window at once.
void RedrawViewNow(CProjView& view);

// Edits the comment's text over its frame; true when the user confirmed.
bool EditCommentText(CProjView& view, IProjComment* comment);
// Edits the project title in the corner, only while the item area is shown.
bool EditProjectTitle(CProjView& view);
// Edits one cell of the item area (item row, item column) over the rectangle; `by_return`, when
// given, learns whether Return (rather than a press away) confirmed it.
bool EditItemCell(CProjView& view, const RECT& rect, int item, int column, bool* by_return = nullptr);
// The item area's double click: a column separator fits the column to its texts; a cell is
// edited, and each confirmation by Return goes on to the same column of the next item.
void OnItemAreaDblClk(CProjView& view, POINT pt);

// A left press in the item area: column widths, row heights, row selection and row moves.
void OnItemAreaClick(CProjView& view, POINT pt, UINT flags);
// A left press in the calendar header: a header line dragged to another line.
void OnHeaderClick(CProjView& view, POINT pt);

}  // namespace arrowpane
