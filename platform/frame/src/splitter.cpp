/*
 * Divides a frame window's central area, or one pane of another splitter, into a grid of panes
 * built from QSplitters. A single row or column needs one QSplitter; a real grid is a vertical one
 * holding a horizontal one per row. The grid is built first, then its empty panes are filled one
 * at a time with either a view or a nested splitter, which the pane then owns. Sizes given with
 * the views are held back until the splitter is first resized, and focus changes in Qt are turned
 * into changes of the frame's active view.
 */
#include <platform/frame/document.h>
#include <platform/frame/frame_window.h>
#include <platform/frame/splitter.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QSplitter>
#include <QVBoxLayout>

namespace platform::frame {

namespace {

constexpr int kMaxPanes = 16;

// The first sizes of a splitter's panes, applied once the splitter has a size of its own (sizes
// given before that would be scaled to whatever it had): each pane its own, the last one what is
// left.
class FirstSizes : public QObject {
public:
    explicit FirstSizes(QSplitter* splitter) : splitter_(splitter) { splitter->installEventFilter(this); }
    // A size counts only if it arrives before the resize that applies the sizes; after that it is
    // stored but has no effect. A second call for the same index replaces the first.
    void want(int index, int size)
    {
        if (index >= static_cast<int>(sizes_.size())) sizes_.resize(static_cast<std::size_t>(index) + 1, -1);
        sizes_[static_cast<std::size_t>(index)] = std::max(0, size);  // -1 stays for panes never given one
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Returning false lets the splitter go on to handle the event itself. A resize that comes
        // before any size was given does not use up the one chance.
        if (done_ || e->type() != QEvent::Resize || sizes_.empty()) return false;
        const int total = splitter_->orientation() == Qt::Horizontal ? splitter_->width() : splitter_->height();
        if (total <= 0) return false;
        done_ = true;
        QList<int> sizes;
        int used = 0;
        for (int i = 0; i < splitter_->count(); ++i) {
            // A pane given no size (one holding a nested splitter) takes an even share.
            int want = i < static_cast<int>(sizes_.size()) ? sizes_[static_cast<std::size_t>(i)] : -1;
            if (want < 0) want = total / splitter_->count();
            const bool last = i == splitter_->count() - 1;
            // Room is what remains after the earlier panes and all the handles. With a total of
            // 800, three panes, handles of 5 and wishes of 200 and 300, the room goes 790, 590,
            // 290, so the panes get 200, 300 and 290.
            const int room = std::max(0, total - used - splitter_->handleWidth() * (splitter_->count() - 1));
            sizes << (last ? room : std::min(want, room));
            used += sizes.back();
        }
        splitter_->setSizes(sizes);
        return false;
    }

private:
    QSplitter* splitter_;
    std::vector<int> sizes_;
    bool done_ = false;
};

}  // namespace

SplitterWindow::SplitterWindow() = default;

SplitterWindow::~SplitterWindow()
{
    // The views and nested splitters go first (their windows are children of this one).
    watch_.reset();
    first_sizes_.clear();
    panes_.clear();
    if (IsWindow(hwnd_)) {
        hwnd_->set_proc({});
        ::DestroyWindow(hwnd_);
    }
}

BOOL SplitterWindow::CreateStatic(FrameWindow* frame, int rows, int cols, UINT id)
{
    if (!frame || !frame->main_window() || hwnd_) return FALSE;
    if (!build(frame, frame->main_window(), rows, cols, id)) return FALSE;
    // The main window takes ownership of the widget here and deletes any central widget it had
    // before.
    frame->main_window()->setCentralWidget(outer_);
    return TRUE;
}

SplitterWindow* SplitterWindow::CreateNestedStatic(int row, int col, int rows, int cols)
{
    Pane* p = pane(row, col);
    if (!p || p->view || p->nested) return nullptr;
    QWidget* cell = outer_ ? outer_->findChild<QWidget*>(QString::number(IdFromRowCol(row, col))) : nullptr;
    if (!cell) return nullptr;
    auto nested = std::make_unique<SplitterWindow>();
    if (!nested->build(frame_, cell, rows, cols, IdFromRowCol(row, col))) return nullptr;
    cell->layout()->addWidget(nested->outer_);
    // The pane owns the nested splitter from here on; the caller gets a borrowed pointer. On the
    // failures above, the pane stays empty and can be tried again.
    p->nested = std::move(nested);
    return p->nested.get();
}

BOOL SplitterWindow::build(FrameWindow* frame, QWidget* parent, int rows, int cols, UINT id)
{
    if (rows < 1 || cols < 1 || rows > kMaxPanes || cols > kMaxPanes) return FALSE;
    frame_ = frame;
    rows_ = rows;
    cols_ = cols;
    id_ = id;
    // 1x3 gives a horizontal splitter; 3x1, 1x1 and 2x3 give a vertical one.
    outer_ = new QSplitter(cols > 1 && rows == 1 ? Qt::Horizontal : Qt::Vertical, parent);
    outer_->setChildrenCollapsible(false);
    hwnd_ = platform::ui::attach_window(outer_, {}, static_cast<int>(id));
    // Each row has its own column handles, so dragging one moves the columns of that row alone.
    // Later code reads an empty lines_ as "no grid, use outer_".
    if (rows > 1 && cols > 1)
        for (int r = 0; r < rows; ++r) {
            auto* line = new QSplitter(Qt::Horizontal);
            line->setChildrenCollapsible(false);
            outer_->addWidget(line);
            lines_.push_back(line);
        }
    panes_.resize(static_cast<std::size_t>(rows * cols));
    // Each pane is a cell whose one child (a view's window or a nested splitter) fills it.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            auto* cell = new QWidget;
            // This text is the key by which CreateView and CreateNestedStatic look the cell up, so
            // all three must form it the same way.
            cell->setObjectName(QString::number(IdFromRowCol(r, c)));
            auto* layout = new QVBoxLayout(cell);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            (lines_.empty() ? outer_ : lines_[static_cast<std::size_t>(r)])->addWidget(cell);
            platform::ui::attach_window(cell, {}, static_cast<int>(IdFromRowCol(r, c)));
        }
    // The panes keep their sizes as the frame grows or shrinks; the last row and the last column
    // take what is left, as the user's drags leave it.
    auto stretch_last = [](QSplitter* s) {
        for (int i = 0; i < s->count(); ++i)
            s->setStretchFactor(i, i == s->count() - 1 ? 1 : 0);
    };
    // Must follow the adding of the cells, since the loop runs over the panes already present.
    stretch_last(outer_);
    // place() relies on this order: the outer splitter's sizes at index 0, those of row r at r +
    // 1.
    first_sizes_.push_back(std::make_unique<FirstSizes>(outer_));
    for (QSplitter* line : lines_) {
        stretch_last(line);
        first_sizes_.push_back(std::make_unique<FirstSizes>(line));
    }
    // The view that takes the focus becomes the frame's active view.
    watch_ = std::make_unique<QObject>();
    // The lambda captures this, so watch_ is the connection's context object: destroying it
    // disconnects the lambda.
    QObject::connect(qApp, &QApplication::focusChanged, watch_.get(), [this](QWidget*, QWidget* now) {
        // Climbs from the focused widget through its parents, so focus on a control inside a view
        // counts for that view. When focus leaves the application, now is null and the active view
        // stays as it was.
        for (QWidget* w = now; w; w = w->parentWidget())
            for (const Pane& p : panes_)
                if (p.view && IsWindow(p.view->hwnd()) && p.view->hwnd()->widget() == w) {
                    if (frame_ && frame_->GetActiveView() != p.view.get()) frame_->SetActiveView(p.view.get());
                    return;
                }
    });
    return TRUE;
}

SplitterWindow::Pane* SplitterWindow::pane(int row, int col)
{
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return nullptr;
    // Row by row: in a 2x3 grid, pane (1, 2) is at 1 * 3 + 2 = 5.
    return &panes_[static_cast<std::size_t>(row * cols_ + col)];
}

const SplitterWindow::Pane* SplitterWindow::pane(int row, int col) const
{
    return const_cast<SplitterWindow*>(this)->pane(row, col);
}

// Takes ownership of the view even on failure, when it is destroyed on return. The pane must be
// empty and the grid already built.
BOOL SplitterWindow::CreateView(int row, int col, std::unique_ptr<View> view, SIZE initial, Document* doc)
{
    Pane* p = pane(row, col);
    if (!p || p->view || p->nested || !view || !outer_) return FALSE;
    QWidget* cell = outer_->findChild<QWidget*>(QString::number(IdFromRowCol(row, col)));
    HWND parent = cell ? platform::ui::window_from_widget(cell) : nullptr;
    if (!parent) return FALSE;
    // Set before Create, so the view already knows its frame while its window is being made.
    view->frame_ = frame_;
    if (!view->Create(parent, static_cast<int>(IdFromRowCol(row, col)))) return FALSE;
    cell->layout()->addWidget(view->hwnd()->widget());
    place(row, col, initial);
    // Comes before the move below, which leaves view empty.
    if (doc) doc->AddView(view.get());
    p->view = std::move(view);
    return TRUE;
}

void SplitterWindow::place(int row, int col, SIZE initial)
{
    // In a 2x3 grid, pane (1, 2) sends its width to first_sizes_[2] as entry 2 and its height to
    // first_sizes_[0] as entry 1. Panes of one row share that height entry, so the last one
    // created decides it. A direction with a single pane ignores its size.
    if (cols_ > 1)
        static_cast<FirstSizes*>(first_sizes_[lines_.empty() ? 0 : static_cast<std::size_t>(row) + 1].get())
            ->want(col, static_cast<int>(initial.cx));
    if (rows_ > 1) static_cast<FirstSizes*>(first_sizes_[0].get())->want(row, static_cast<int>(initial.cy));
}

View* SplitterWindow::GetView(int row, int col) const
{
    const Pane* p = pane(row, col);
    // Null for a position outside the grid, an empty pane or one holding a nested splitter; the
    // pointer stays owned by the pane.
    return p ? p->view.get() : nullptr;
}

SplitterWindow* SplitterWindow::GetSplitter(int row, int col) const
{
    const Pane* p = pane(row, col);
    return p ? p->nested.get() : nullptr;
}

void SplitterWindow::SetActivePane(int row, int col)
{
    View* v = GetView(row, col);
    if (!v || !frame_) return;
    // Activated before the focus moves, so the focus handler finds this view already active and
    // need not set it again.
    frame_->SetActiveView(v);
    if (IsWindow(v->hwnd())) v->hwnd()->widget()->setFocus(Qt::OtherFocusReason);
}

}  // namespace platform::frame
