#pragma once
// A static splitter: a fixed grid of panes in a frame, each holding a view of the frame's
// document or another splitter, with bars the user drags to share the room between them. The
// splitter owns what its panes hold. A view gets the frame as its parent frame, joins the
// document (and so receives its updates) and becomes the frame's active view when it is clicked
// or takes the focus.
#include <platform/frame/view.h>

#include <memory>
#include <vector>

class QObject;
class QSplitter;
class QWidget;

namespace platform::frame {

class Document;
class FrameWindow;

class SplitterWindow {
public:
    SplitterWindow();
    ~SplitterWindow();
    SplitterWindow(const SplitterWindow&) = delete;
    SplitterWindow& operator=(const SplitterWindow&) = delete;

    // rows × cols empty panes filling the frame's client area; FALSE when the size is not
    // 1..16 each or the frame has no window.
    BOOL CreateStatic(FrameWindow* frame, int rows, int cols, UINT id = 0xE900);
    // rows × cols panes inside the pane (row, col) of another splitter, which owns this one
    // afterwards (the returned pointer stays the parent's); null when that pane is taken or
    // does not exist.
    SplitterWindow* CreateNestedStatic(int row, int col, int rows, int cols);
    // Puts the view into the pane with its first size (the width counts in a row of columns,
    // the height in a column of rows), creates its window and adds it to the document; FALSE
    // (and the view gone) when the pane is taken or does not exist or the window failed.
    BOOL CreateView(int row, int col, std::unique_ptr<View> view, SIZE initial, Document* doc);

    int GetRowCount() const { return rows_; }
    int GetColumnCount() const { return cols_; }
    // What a pane holds (null for an empty pane, or one holding the other kind).
    View* GetView(int row, int col) const;
    SplitterWindow* GetSplitter(int row, int col) const;
    // The id of a pane's window.
    UINT IdFromRowCol(int row, int col) const { return id_ + static_cast<UINT>(row * 16 + col); }
    // Makes the pane's view the frame's active view and gives it the focus.
    void SetActivePane(int row, int col);

    HWND hwnd() const { return hwnd_; }
    QSplitter* splitter() const { return outer_; }
    FrameWindow* frame() const { return frame_; }

private:
    struct Pane {
        std::unique_ptr<View> view;
        std::unique_ptr<SplitterWindow> nested;
    };
    FrameWindow* frame_ = nullptr;
    int rows_ = 0;
    int cols_ = 0;
    UINT id_ = 0xE900;
    HWND hwnd_ = nullptr;
    QSplitter* outer_ = nullptr;
    std::vector<QSplitter*> lines_;  // a splitter per row when there are rows and columns
    std::vector<Pane> panes_;
    // Lives as long as this object (the windows may outlast it a moment): the focus watch.
    std::unique_ptr<QObject> watch_;

    BOOL build(FrameWindow* frame, QWidget* parent, int rows, int cols, UINT id);
    Pane* pane(int row, int col);
    const Pane* pane(int row, int col) const;
    // Gives the pane its first size: the width along a row of columns, the height along a
    // column of rows. The sizes apply when the splitter first has its own size.
    void place(int row, int col, SIZE initial);
    std::vector<std::unique_ptr<QObject>> first_sizes_;
};

}  // namespace platform::frame
