/*
 * Shows the current container of a document as rows and columns, and passes the user's selections,
 * drags and column widths back. Attach fills the list and then subscribes; after that OnChanged
 * decides whether a notification moves the selection, refills the list or detaches. The document
 * may come before the window, since creating the list fills it again. Counters keep the view from
 * reacting to itself: guard_ drops nested notifications, while core_.busy and filling_ mark
 * selection and width changes made by code and not by the user.
 */
#include "rostel_list_view.h"

#include <platform/com/variant.h>
#include <platform/gdi.h>
#include <platform/ui/monitor.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>

#include "rostelpane_strings.h"

namespace rostelpane {

using platform::ComPtr;

namespace {

// COM returns the same IUnknown pointer for an object whichever interface is asked, so the result
// can be compared and used as a map key. A null object gives an empty pointer.
ComPtr<IUnknown> unknown_of(IUnknown* object)
{
    ComPtr<IUnknown> unk;
    if (object) object->QueryInterface(IID_IUnknown, unk.put_void());
    return unk;
}

// Notes the divider drags of the header: a width the user set reaches the view when the mouse
// button is let go.
class HeaderWatch final : public QObject {
public:
    // The header becomes the QObject parent and deletes the watch along with itself, so nobody has
    // to keep the pointer.
    HeaderWatch(QHeaderView* header, CRostelListView* view) : QObject(header), view_(view)
    {
        // Mouse events of a header arrive at its viewport, so a filter on the header itself would
        // miss them.
        header->viewport()->installEventFilter(this);
        connect(header, &QHeaderView::sectionResized, this, [this](int index, int, int width) {
            // The signal fires at every move and also for widths set by code. Only widths changed
            // under a pressed button count, and the map keeps the last one: a drag from 100 over
            // 120 to 140 reports 140 once.
            if (pressed_ && !view_->filling()) pending_[index] = width;
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) pressed_ = true;
        if (e->type() == QEvent::MouseButtonRelease) {
            pressed_ = false;
            // The widths are moved out first, so that anything the calls below set off finds an
            // empty map.
            auto done = std::move(pending_);
            pending_.clear();
            for (auto [index, width] : done)
                view_->column_resized(index, width);
        }
        // The event goes on to the header, which needs it to carry out the drag.
        return false;
    }

private:
    CRostelListView* view_;
    bool pressed_ = false;
    std::map<int, int> pending_;
};

}  // namespace

CRostelListView::CRostelListView() : core_(*this)
{
    // Tells the container that Enter and Escape belong to this control and must not trigger the
    // dialog's default or cancel button.
    control_core().control_flags = CTRLINFO_EATS_RETURN | CTRLINFO_EATS_ESCAPE;
    control_core().accelerators = core_.accelerators();
}

CRostelListView::~CRostelListView() = default;

void CRostelListView::final_release()
{
    // Unsubscribes and drops the document while the object is still whole.
    Detach();
    ControlObject::final_release();
}

std::span<const platform::DispMember> CRostelListView::dispatch_table(const IRostelListView*)
{
    using C = CRostelListView;
    using namespace platform;
    // Static because the returned span only points to it. The ids must match those noted in the
    // interface declaration.
    static const DispMember table[] = {
        disp_method<&C::Attach>(1, u"Attach"),
        disp_method<&C::Detach>(2, u"Detach"),
        disp_method<&C::Init>(3, u"Init"),
        disp_property<&C::get_AutoActivate, &C::put_AutoActivate>(4, u"AutoActivate", VT_I4),
        disp_method<&C::Invalidate>(5, u"Invalidate"),
        disp_method<&C::AttachDocument>(6, u"AttachDocument"),
        disp_property<&C::get_IsFrame, &C::put_IsFrame>(7, u"IsFrame", VT_I4),
        disp_property<&C::get_EditMode, &C::put_EditMode>(8, u"EditMode", VT_I2),
        disp_property<&C::get_SortMode, &C::put_SortMode>(9, u"SortMode", VT_I2),
    };
    return table;
}

// ---- the window and the title strip ----

int CRostelListView::title_height() const
{
    // One and a half caption heights, rounded down: a caption of 23 pixels gives 34.
    return GetSystemMetrics(SM_CYCAPTION) * 3 / 2;
}

std::u16string CRostelListView::title() const
{
    ComPtr<IRostel> container = container_.query<IRostel>();
    if (!container) return std::u16string(strings::kNoTitle);
    platform::Bstr name;
    container->get_Name(name.put());
    return name.str();
}

HRESULT CRostelListView::OnDraw(platform::ui::ATL_DRAWINFO& di)
{
    const RECTL& b = *di.prcBounds;
    RECT strip{b.left, b.top, b.right, b.top + title_height()};
    HDC dc = di.hdcDraw;
    FillRect(dc, &strip, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    // The bottom edge of a RECT is exclusive, so the last row of pixels in the strip is at bottom
    // - 1.
    MoveToEx(dc, strip.left, strip.bottom - 1, nullptr);
    LineTo(dc, strip.right, strip.bottom - 1);
    RECT inner{strip.left + 5, strip.top + 5, strip.right - 5, strip.bottom - 5};
    HBRUSH work = CreateSolidBrush(GetSysColor(COLOR_APPWORKSPACE));
    FillRect(dc, &inner, work);
    // A created brush has to be deleted after use, unlike the stock brush above.
    DeleteObject(work);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetBkMode(dc, TRANSPARENT);
    std::u16string text = title();
    inner.left += 2;
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    return S_OK;
}

void CRostelListView::repaint_title()
{
    if (HWND w = control_window(); IsWindow(w)) {
        // Only the strip is invalidated, so a new title does not redraw the area below it.
        RECT strip{0, 0, 0, title_height()};
        RECT client{};
        GetClientRect(w, &client);
        strip.right = client.right;
        InvalidateRect(w, &strip, TRUE);
    }
}

void CRostelListView::place_list()
{
    HWND w = window_;
    if (!list_ || !IsWindow(w)) return;
    RECT r{};
    GetClientRect(w, &r);
    // A window lower than the title strip gives the list height 0: with 20 pixels and a title of
    // 34 the difference would be -14.
    list_->setGeometry(0, title_height(), r.right, std::max(0, static_cast<int>(r.bottom) - title_height()));
}

void CRostelListView::make_list(HWND hwnd)
{
    // Both WM_CREATE and WM_SIZE can lead here; the list is made once.
    if (list_) return;
    window_ = hwnd;
    list_ = new TreeWidget(hwnd->widget(), this);
    list_->setRootIsDecorated(false);
    list_->setHeaderHidden(false);
    list_->setItemsExpandable(false);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Otherwise the last column would stretch to the window's edge and lose its stored width.
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionsMovable(false);
    new HeaderWatch(list_->header(), this);
    place_list();
    list_->show();
    RegisterDragDrop(hwnd, static_cast<IDropTarget*>(this));
    // Catches up for a document attached before the window existed, when fill had no list to work
    // on.
    fill();
}

bool CRostelListView::on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM, LRESULT& result)
{
    switch (msg) {
    case WM_CREATE:
        make_list(hwnd);
        return false;
    case WM_SIZE:
        if (!list_) make_list(hwnd);
        place_list();
        repaint_title();
        return false;
    default:
        return core_.common_message(hwnd, msg, wp, result, list_);
    }
}

void CRostelListView::frame_changed()
{
    if (list_) list_->setFrameShape(core_.is_frame ? QFrame::Box : QFrame::NoFrame);
    repaint_title();
}

// ---- attaching ----

HRESULT CRostelListView::Attach(IUnknown* pDoc)
{
    // Comes before the check, so a null document is refused but still leaves the view empty.
    Detach();
    if (!pDoc) return E_INVALIDARG;
    HRESULT hr = pDoc->QueryInterface(IID_IRostelDocument, core_.doc.put_void());
    if (FAILED(hr)) return hr;
    fill();
    // Attaching only shows the document: its modified state stays as it is.
    return core_.advise(static_cast<IRostelNotifySink*>(this));
}

HRESULT CRostelListView::AttachDocument(IDispatch* pDoc)
{
    return Attach(pDoc);
}

HRESULT CRostelListView::Detach()
{
    container_.reset();
    core_.unadvise();
    core_.doc.reset();
    if (list_) {
        // Clearing changes the current row; the counter keeps that from being taken for a
        // selection by the user.
        ++filling_;
        list_->clear();
        list_->setColumnCount(0);
        --filling_;
    }
    // The rows were deleted by clear, so the pointers to them must go too.
    rows_.clear();
    column_ids_.clear();
    return S_OK;
}

HRESULT CRostelListView::Invalidate()
{
    repaint_title();
    if (list_) list_->viewport()->update();
    return S_OK;
}

// ---- filling ----

QTreeWidgetItem* CRostelListView::row_of(IUnknown* item) const
{
    ComPtr<IUnknown> unk = unknown_of(item);
    auto it = rows_.find(unk.get());
    return it == rows_.end() ? nullptr : it->second;
}

IUnknown* CRostelListView::item_of(QTreeWidgetItem* row) const
{
    // The row stores a bare pointer without a reference. A caller that needs the item beyond the
    // call has to take one.
    return row ? reinterpret_cast<IUnknown*>(row->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

void CRostelListView::build_columns(IRostelColumn* columns)
{
    column_ids_.clear();
    QStringList headers;
    std::vector<int> widths;
    SHORT count = 0;
    if (columns && SUCCEEDED(columns->get_Columns(&count))) {
        for (SHORT i = 0; i < count; ++i) {
            LONG visible = 0;
            // Hidden columns get no header, so positions and column numbers differ: with column 1
            // of three hidden, column_ids_ is 0, 2 and header position 1 stands for column 2.
            if (FAILED(columns->get_IsColVisible(i, &visible)) || !visible) continue;
            platform::Bstr name;
            SHORT format = 0, width = 100;
            columns->GetColumnInfo(i, name.put(), &format, &width);
            headers << QString::fromStdU16String(name.str());
            widths.push_back(width);
            column_ids_.push_back(i);
        }
    }
    list_->setColumnCount(static_cast<int>(headers.size()));
    list_->setHeaderLabels(headers);
    // Widths come last, because the sections exist only once the column count is set.
    for (std::size_t i = 0; i < widths.size(); ++i)
        list_->header()->resizeSection(static_cast<int>(i), widths[i]);
}

void CRostelListView::fill()
{
    std::lock_guard lock(list_fill_lock());
    container_.reset();
    // The list is tested last, so container_ is set and the title is known even before there is a
    // window.
    if (!core_.doc || FAILED(core_.doc->get_Current(container_.put())) || !container_ || !list_) return;
    ++filling_;
    ++core_.busy;
    list_->setUpdatesEnabled(false);
    list_->clear();
    rows_.clear();
    selected_row_ = -1;
    build_columns(container_.query<IRostelColumn>().get());
    ComPtr<IUnknown> edit;
    core_.doc->get_Edit(edit.put());
    // Reduced to the identity pointer, so that it can be compared with the children below.
    edit = unknown_of(edit.get());
    if (ComPtr<IEnumVARIANT> children = container_.query<IEnumVARIANT>()) {
        // Set before the enumeration starts, so that the children come in this view's order; it
        // goes back to 0 after the loop.
        core_.doc->put_SortMode(core_.sort_mode);
        children->Reset();
        QList<QTreeWidgetItem*> batch;
        for (;;) {
            VARIANT v;
            VariantInit(&v);
            ULONG got = 0;
            if (children->Next(1, &v, &got) != S_OK || got != 1) break;
            // The enumerator lends the child without a type tag or a reference.
            auto* child = reinterpret_cast<IUnknown*>(v.punkVal);
            ComPtr<IRostelColumn> cells;
            if (!child || FAILED(child->QueryInterface(IID_IRostelColumn, cells.put_void()))) continue;
            ComPtr<IUnknown> unk = unknown_of(child);
            // Counts the rows made so far, not the children seen: when the first of three children
            // has no columns and is skipped, the third becomes row 1.
            if (unk == edit) selected_row_ = static_cast<int>(batch.size());
            auto* row = new QTreeWidgetItem();
            for (std::size_t c = 0; c < column_ids_.size(); ++c) {
                platform::Bstr text;
                const bool ok = cells->get_ColName(column_ids_[c], text.put()) == S_OK;
                // Any answer but S_OK shows as a blank cell, and the row is kept.
                row->setText(static_cast<int>(c), ok ? QString::fromStdU16String(text.str()) : QStringLiteral(" "));
            }
            row->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(unk.get())));
            rows_[unk.get()] = row;
            batch.push_back(row);
        }
        list_->addTopLevelItems(batch);
        core_.doc->put_SortMode(0);
    }
    list_->setUpdatesEnabled(true);
    if (selected_row_ >= 0) {
        QTreeWidgetItem* row = list_->topLevelItem(selected_row_);
        // Both counters are still raised, so showing the edited item is not reported back as the
        // user's choice.
        list_->setCurrentItem(row);
        list_->scrollToItem(row);
    }
    --core_.busy;
    --filling_;
    repaint_title();
}

void CRostelListView::column_resized(int header_index, int width)
{
    // Widths arrive when the button is released, and the columns may have been rebuilt since the
    // drag began.
    if (header_index < 0 || header_index >= static_cast<int>(column_ids_.size())) return;
    const SHORT id = column_ids_[static_cast<std::size_t>(header_index)];
    // Items keep no widths of their own: when the container refuses the width, the document's
    // column definitions take it, so that the width the user set is not lost.
    ComPtr<IRostelColumn> columns = container_.query<IRostelColumn>();
    if (!columns || FAILED(columns->put_ColWidth(id, static_cast<SHORT>(width)))) {
        columns = core_.doc.query<IRostelColumn>();
        if (!columns || FAILED(columns->put_ColWidth(id, static_cast<SHORT>(width)))) return;
    }
    // Goes to whichever object took the width, the container or the document.
    columns->ColumnUpdate();
}

// ---- the user ----

void CRostelListView::user_selected(QTreeWidgetItem* row)
{
    if (core_.busy || filling_) return;
    if (IUnknown* item = item_of(row)) core_.select_by_user(item, controlling_unknown());
}

void CRostelListView::begin_drag(QTreeWidgetItem* row)
{
    IUnknown* item = item_of(row);
    if (!item || core_.edit_mode == 0) return;
    // The row holds no reference of its own, so this one keeps the item alive until the drag is
    // over.
    ComPtr<IUnknown> keep(item);
    core_.drag(item, list_ && list_->currentItem() == row);
}

void CRostelListView::right_click(QTreeWidgetItem*, POINT screen)
{
    core_.context_menu(screen);
}

void CRostelListView::double_clicked(QTreeWidgetItem*)
{
    if (!list_) return;
    // Works on the list's current row, not on the row passed in.
    ComPtr<IRostel> item = ComPtr<IUnknown>(item_of(list_->currentItem())).query<IRostel>();
    core_.double_click(item.get());
}

HRESULT CRostelListView::TranslateAccelerator(MSG* msg)
{
    return core_.translate_accelerator(msg);
}

// ---- notifications ----

HRESULT CRostelListView::OnChanged(LONG lCHID, IUnknown* pUnk)
{
    // A refill calls into the document and may set off further notifications; these are answered
    // with S_OK and dropped.
    if (guard_ > 0 || !core_.doc) return S_OK;
    ++guard_;
    // A hidden list skips the work of every code but -2, as it must let go of the document whether
    // it is visible or not.
    if (list_ && (lCHID == -2 || list_->isVisibleTo(list_->window()))) {
        switch (lCHID) {
        case ROSTEL_CHANGED_MOVE: {
            ComPtr<IUnknown> current;
            core_.doc->get_Current(current.put());
            // The same container means that only the selection moved, so the rows can stay. An
            // item without a row clears the selection.
            if (platform::same_object(current.get(), container_.get())) {
                ++core_.busy;
                QTreeWidgetItem* row = row_of(pUnk);
                list_->setCurrentItem(row);
                if (!row) list_->clearSelection();
                --core_.busy;
            } else {
                fill();
            }
            break;
        }
        case ROSTEL_CHANGED_ADD:
        case ROSTEL_CHANGED_REMOVE:
        case ROSTEL_CHANGED_ITEM:
        case 5:
        case -1:
        case -10:
            // These cases rebuild all rows, so no stored row pointer can outlast its row.
            fill();
            break;
        case -2:
            Detach();
            break;
        default:
            break;
        }
        // The list still exists after Detach, which empties it but does not delete it.
        list_->viewport()->update();
    }
    --guard_;
    return S_OK;
}

// ---- dropping ----

int CRostelListView::drop_position(POINTL pt, QTreeWidgetItem** out) const
{
    *out = nullptr;
    if (!list_) return -1;
    // The drop point is in screen coordinates, while itemAt expects those of the viewport.
    const QPoint at = list_->viewport()->mapFromGlobal(QPoint(pt.x, pt.y));
    QTreeWidgetItem* row = list_->itemAt(at);
    if (!row || !item_of(row)) return -1;
    *out = row;
    const QRect r = list_->visualItemRect(row);
    // The outer three pixels at each edge mean before (2) or after (3) the row, the middle means
    // onto it (0). For a row from 40 to 59, y of 40 to 42 gives 2, 43 to 56 gives 0 and 57 to 59
    // gives 3.
    if (at.y() < r.top() + 3) return 2;
    if (at.y() > r.bottom() - 3) return 3;
    return 0;
}

void CRostelListView::show_drop_mark(const QRect& mark)
{
    if (list_) list_->set_drop_mark(mark);
}

DWORD CRostelListView::drag_effect(IRostelDocument* source, DWORD keys, POINTL pt)
{
    // The old mark goes first, so the early returns below leave none behind.
    show_drop_mark(QRect());
    QTreeWidgetItem* row = nullptr;
    const int pos = drop_position(pt, &row);
    if (pos < 0) return DROPEFFECT_NONE;
    // Within one document the current row stands for the dragged item, which cannot be dropped on
    // itself. An item from another document may land there.
    if (platform::same_object(source, core_.doc.get()) && list_ && row == list_->currentItem())
        return DROPEFFECT_NONE;
    const QRect r = list_->visualItemRect(row);
    const QRect strip(r.left(), r.top(), r.width(), 3);
    if (pos == 2) show_drop_mark(strip);
    // Covers the same pixels as the zone: a row at 40 with height 20 is marked from 57 to 59.
    if (pos == 3) show_drop_mark(strip.translated(0, r.height() - 3));
    // Unlike the tree, the list takes drops in any edit mode of its own.
    return ViewCore::keys_effect(keys);
}

}  // namespace rostelpane
