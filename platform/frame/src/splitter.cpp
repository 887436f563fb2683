#include <platform/frame/document.h>
#include <platform/frame/frame_window.h>
#include <platform/frame/splitter.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <QMainWindow>
#include <QSplitter>
#include <QVBoxLayout>

namespace platform::frame {

namespace {
constexpr int kMaxPanes = 16;
}

SplitterWindow::SplitterWindow() = default;

SplitterWindow::~SplitterWindow()
{
    // The views and nested splitters go first (their windows are children of this one).
    watch_.reset();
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
    outer_ = new QSplitter(cols > 1 && rows == 1 ? Qt::Horizontal : Qt::Vertical, parent);
    outer_->setChildrenCollapsible(false);
    hwnd_ = platform::ui::attach_window(outer_, {}, static_cast<int>(id));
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
            cell->setObjectName(QString::number(IdFromRowCol(r, c)));
            auto* layout = new QVBoxLayout(cell);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            (lines_.empty() ? outer_ : lines_[static_cast<std::size_t>(r)])->addWidget(cell);
            platform::ui::attach_window(cell, {}, static_cast<int>(IdFromRowCol(r, c)));
        }
    // The view that takes the focus becomes the frame's active view.
    watch_ = std::make_unique<QObject>();
    QObject::connect(qApp, &QApplication::focusChanged, watch_.get(), [this](QWidget*, QWidget* now) {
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
    return &panes_[static_cast<std::size_t>(row * cols_ + col)];
}

const SplitterWindow::Pane* SplitterWindow::pane(int row, int col) const
{
    return const_cast<SplitterWindow*>(this)->pane(row, col);
}

BOOL SplitterWindow::CreateView(int row, int col, std::unique_ptr<View> view, SIZE initial, Document* doc)
{
    Pane* p = pane(row, col);
    if (!p || p->view || p->nested || !view || !outer_) return FALSE;
    QWidget* cell = outer_->findChild<QWidget*>(QString::number(IdFromRowCol(row, col)));
    HWND parent = cell ? platform::ui::window_from_widget(cell) : nullptr;
    if (!parent) return FALSE;
    view->frame_ = frame_;
    if (!view->Create(parent, static_cast<int>(IdFromRowCol(row, col)))) return FALSE;
    cell->layout()->addWidget(view->hwnd()->widget());
    place(row, col, cell, initial);
    if (doc) doc->AddView(view.get());
    p->view = std::move(view);
    return TRUE;
}

void SplitterWindow::place(int row, int col, QWidget*, SIZE initial)
{
    // The first sizes: the width along a row of columns, the height along a column of rows.
    if (cols_ > 1) {
        QSplitter* line = lines_.empty() ? outer_ : lines_[static_cast<std::size_t>(row)];
        QList<int> sizes = line->sizes();
        if (col < sizes.size()) sizes[col] = std::max(0, static_cast<int>(initial.cx));
        line->setSizes(sizes);
    }
    if (rows_ > 1) {
        QList<int> sizes = outer_->sizes();
        if (row < sizes.size()) sizes[row] = std::max(0, static_cast<int>(initial.cy));
        outer_->setSizes(sizes);
    }
}

View* SplitterWindow::GetView(int row, int col) const
{
    const Pane* p = pane(row, col);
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
    frame_->SetActiveView(v);
    if (IsWindow(v->hwnd())) v->hwnd()->widget()->setFocus(Qt::OtherFocusReason);
}

}  // namespace platform::frame
