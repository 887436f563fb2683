// Report list view and tree view.
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "controls_internal.h"
#include "imagelist_impl.h"

#ifdef PLATFORM_UI_HAVE_GDI
#include <platform/gdi.h>
#include <platform/gdi/qt.h>
#endif

namespace platform::ui::detail {

namespace {

constexpr int kStateImageRole = 0x0100 + 6;

// ---------------------------------------------------------------------------------------------
// List view (report)

class ListViewControl;

// An owner-drawn report list: the parent draws each whole row through WM_DRAWITEM.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(Window* control, QTableWidget* table) : QStyledItemDelegate(table), control_(control), table_(table) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
#ifdef PLATFORM_UI_HAVE_GDI
        HWND parent = IsWindow(control_) ? control_->parent() : nullptr;
        if (parent) {
            if (index.column() != 0) return;  // the row was drawn with its first cell
            QRect row = option.rect;
            for (int c = 1; c < table_->columnCount(); ++c)
                row = row.united(table_->visualRect(index.siblingAtColumn(c)));
            UINT state = 0;
            if (option.state & QStyle::State_Selected) state |= ODS_SELECTED;
            if (table_->currentIndex().row() == index.row()) state |= ODS_FOCUS;
            HDC dc = platform::CreateDCForPainter(painter);
            DRAWITEMSTRUCT dis{ODT_LISTVIEW,
                               static_cast<UINT>(control_->id()),
                               static_cast<UINT>(index.row()),
                               ODA_DRAWENTIRE,
                               state,
                               control_,
                               dc,
                               RECT{row.left(), row.top(), row.right() + 1, row.bottom() + 1},
                               static_cast<ULONG_PTR>(index.data(kItemDataRole).toLongLong())};
            SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(control_->id()), reinterpret_cast<LPARAM>(&dis));
            DeleteDC(dc);
            return;
        }
#endif
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    Window* control_;
    QTableWidget* table_;
};

class ListViewControl : public Window {
public:
    ListViewControl(QWidget* w, int id, DWORD style, DWORD ex)
        : Window(w, id, style, ex), table_(static_cast<QTableWidget*>(w))
    {
        table_->setColumnCount(0);
        table_->verticalHeader()->hide();
        table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
        table_->horizontalHeader()->setHighlightSections(false);
        table_->horizontalHeader()->setVisible(!(style & LVS_NOCOLUMNHEADER));
        table_->horizontalHeader()->setStretchLastSection(false);
        table_->setShowGrid(false);
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table_->setSelectionBehavior(QAbstractItemView::SelectRows);
        table_->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                         : QAbstractItemView::ExtendedSelection);
        table_->setWordWrap(false);
        if (style & LVS_OWNERDRAWFIXED) table_->setItemDelegate(new RowDelegate(this, table_));
        QObject::connect(table_, &QTableWidget::itemSelectionChanged, [this] { sync_states(); });
        QObject::connect(table_, &QTableWidget::currentCellChanged, [this] { sync_states(); });
        QObject::connect(table_, &QTableWidget::itemChanged, [this](QTableWidgetItem* item) {
            if (item->column() == 0) sync_states();
        });
        QObject::connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, [this](int col) {
            NMLISTVIEW nm{};
            nm.iItem = -1;
            nm.iSubItem = col;
            notify(nm.hdr, LVN_COLUMNCLICK);
        });
        new EventTap(table_->viewport(), [this](QEvent* e) {
            if (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseButtonDblClick) {
                auto* me = static_cast<QMouseEvent*>(e);
                const QPoint p = me->position().toPoint();
                const QModelIndex at = table_->indexAt(p);
                NMITEMACTIVATE nm{};
                nm.iItem = at.isValid() ? at.row() : -1;
                nm.iSubItem = at.isValid() ? at.column() : 0;
                nm.ptAction = POINT{p.x(), p.y()};
                UINT code = e->type() == QEvent::MouseButtonDblClick ? NM_DBLCLK : NM_CLICK;
                if (me->button() == Qt::RightButton) code = NM_RCLICK;
                notify(nm.hdr, code);
            }
            return false;
        });
    }

    int rows() const { return table_->rowCount(); }

    QTableWidgetItem* cell(int row, int col, bool create)
    {
        if (row < 0 || row >= rows() || col < 0) return nullptr;
        if (col >= table_->columnCount()) {
            if (!create) return nullptr;
            table_->setColumnCount(col + 1);
        }
        QTableWidgetItem* it = table_->item(row, col);
        if (!it && create) {
            it = new QTableWidgetItem();
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            Updating u(this);
            table_->setItem(row, col, it);
        }
        return it;
    }

    UINT state_of(int row) const
    {
        UINT s = 0;
        if (table_->selectionModel()->isRowSelected(row, QModelIndex())) s |= LVIS_SELECTED;
        if (table_->currentRow() == row) s |= LVIS_FOCUSED;
        if (ex_ & LVS_EX_CHECKBOXES) {
            if (const QTableWidgetItem* it = table_->item(row, 0))
                s |= INDEXTOSTATEIMAGEMASK(it->checkState() == Qt::Checked ? 2 : 1);
        } else if (const QTableWidgetItem* it = table_->item(row, 0)) {
            s |= static_cast<UINT>(it->data(kStateImageRole).toUInt()) & LVIS_STATEIMAGEMASK;
        }
        return s;
    }

    // Tells the parent about every row whose state changed since the last look.
    void sync_states()
    {
        if (syncing_ || !IsWindow(this)) return;
        syncing_ = true;
        states_.resize(static_cast<size_t>(rows()), 0);
        for (int r = 0; r < rows(); ++r) {
            const UINT now = state_of(r);
            const UINT before = states_[static_cast<size_t>(r)];
            if (now == before) continue;
            states_[static_cast<size_t>(r)] = now;
            NMLISTVIEW nm{};
            nm.iItem = r;
            nm.uNewState = now;
            nm.uOldState = before;
            nm.uChanged = LVIF_STATE;
            if (const QTableWidgetItem* it = table_->item(r, 0))
                nm.lParam = static_cast<LPARAM>(it->data(kItemDataRole).toLongLong());
            notify(nm.hdr, LVN_ITEMCHANGED);
            if (!IsWindow(this)) return;
        }
        syncing_ = false;
    }

    void set_state(int row, UINT state, UINT mask)
    {
        if (mask & LVIS_SELECTED) {
            const QModelIndex idx = table_->model()->index(row, 0);
            table_->selectionModel()->select(
                idx, ((state & LVIS_SELECTED) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                         QItemSelectionModel::Rows);
        }
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
            table_->selectionModel()->setCurrentIndex(table_->model()->index(row, 0), QItemSelectionModel::NoUpdate);
        if (mask & LVIS_STATEIMAGEMASK) {
            QTableWidgetItem* it = cell(row, 0, true);
            if (ex_ & LVS_EX_CHECKBOXES)
                it->setCheckState(((state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? Qt::Checked : Qt::Unchecked);
            else
                it->setData(kStateImageRole, state & LVIS_STATEIMAGEMASK);
        }
        sync_states();
    }

    void apply_ex_style()
    {
        table_->setShowGrid(ex_ & LVS_EX_GRIDLINES);
        for (int r = 0; r < rows(); ++r) {
            QTableWidgetItem* it = cell(r, 0, true);
            if (ex_ & LVS_EX_CHECKBOXES) {
                it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
                if (it->data(Qt::CheckStateRole).isNull()) it->setCheckState(Qt::Unchecked);
            }
        }
    }

    void set_image(int row, int image)
    {
        QTableWidgetItem* it = cell(row, 0, true);
        it->setData(kStateImageRole + 1, image);
        if (image_list_valid(image_list_) && image >= 0) it->setIcon(QIcon(image_list_->pixmap(image)));
    }

    LRESULT default_proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        const int index = static_cast<int>(static_cast<INT_PTR>(wp));
        switch (msg) {
        case LVM_INSERTCOLUMNW: {
            auto* col = reinterpret_cast<const LVCOLUMNW*>(lp);
            if (!col) return -1;
            const int at = std::clamp(index, 0, table_->columnCount());
            table_->insertColumn(at);
            auto* h = new QTableWidgetItem((col->mask & LVCF_TEXT) ? qstr(col->pszText) : QString());
            if (col->mask & LVCF_FMT)
                h->setTextAlignment((col->fmt & 3) == LVCFMT_RIGHT    ? Qt::AlignRight | Qt::AlignVCenter
                                    : (col->fmt & 3) == LVCFMT_CENTER ? Qt::AlignCenter
                                                                      : Qt::AlignLeft | Qt::AlignVCenter);
            table_->setHorizontalHeaderItem(at, h);
            if (col->mask & LVCF_WIDTH) table_->setColumnWidth(at, col->cx);
            return at;
        }
        case LVM_DELETECOLUMN:
            if (index < 0 || index >= table_->columnCount()) return FALSE;
            table_->removeColumn(index);
            return TRUE;
        case LVM_SETCOLUMNWIDTH: {
            if (index < 0 || index >= table_->columnCount()) return FALSE;
            const int w = static_cast<int>(static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lp))));
            if (w == LVSCW_AUTOSIZE || w == LVSCW_AUTOSIZE_USEHEADER)
                table_->resizeColumnToContents(index);
            else
                table_->setColumnWidth(index, w);
            return TRUE;
        }
        case LVM_GETCOLUMNWIDTH:
            return index >= 0 && index < table_->columnCount() ? table_->columnWidth(index) : 0;
        case LVM_INSERTITEMW: {
            auto* item = reinterpret_cast<const LVITEMW*>(lp);
            if (!item || item->iSubItem != 0) return -1;
            const int at = std::clamp(item->iItem, 0, rows());
            {
                Updating u(this);
                if (table_->columnCount() == 0) table_->setColumnCount(1);
                table_->insertRow(at);
                states_.insert(states_.begin() + std::min<size_t>(static_cast<size_t>(at), states_.size()), 0);
            }
            QTableWidgetItem* c = cell(at, 0, true);
            if (item->mask & LVIF_TEXT) c->setText(qstr(item->pszText));
            if (item->mask & LVIF_PARAM) c->setData(kItemDataRole, QVariant::fromValue<qlonglong>(item->lParam));
            if (item->mask & LVIF_IMAGE) set_image(at, item->iImage);
            if (ex_ & LVS_EX_CHECKBOXES) {
                c->setFlags(c->flags() | Qt::ItemIsUserCheckable);
                c->setCheckState(Qt::Unchecked);
            }
            states_[static_cast<size_t>(at)] = state_of(at);
            if (item->mask & LVIF_STATE) set_state(at, item->state, item->stateMask);
            return at;
        }
        case LVM_SETITEMW: {
            auto* item = reinterpret_cast<const LVITEMW*>(lp);
            if (!item) return FALSE;
            QTableWidgetItem* c = cell(item->iItem, item->iSubItem, true);
            if (!c) return FALSE;
            if (item->mask & LVIF_TEXT) c->setText(qstr(item->pszText));
            if (item->iSubItem == 0) {
                if (item->mask & LVIF_PARAM) c->setData(kItemDataRole, QVariant::fromValue<qlonglong>(item->lParam));
                if (item->mask & LVIF_IMAGE) set_image(item->iItem, item->iImage);
                if (item->mask & LVIF_STATE) set_state(item->iItem, item->state, item->stateMask);
            }
            return TRUE;
        }
        case LVM_SETITEMTEXTW: {
            auto* item = reinterpret_cast<const LVITEMW*>(lp);
            QTableWidgetItem* c = item ? cell(index, item->iSubItem, true) : nullptr;
            if (!c) return FALSE;
            c->setText(qstr(item->pszText));
            return TRUE;
        }
        case LVM_GETITEMTEXTW: {
            auto* item = reinterpret_cast<LVITEMW*>(lp);
            if (!item || index < 0 || index >= rows()) return 0;
            const QTableWidgetItem* c = cell(index, item->iSubItem, false);
            return copy_text(c ? u16(c->text()) : std::u16string(), item->pszText, item->cchTextMax);
        }
        case LVM_GETITEMW: {
            auto* item = reinterpret_cast<LVITEMW*>(lp);
            if (!item || item->iItem < 0 || item->iItem >= rows()) return FALSE;
            const QTableWidgetItem* c = cell(item->iItem, item->iSubItem, false);
            if (item->mask & LVIF_TEXT)
                copy_text(c ? u16(c->text()) : std::u16string(), item->pszText, item->cchTextMax);
            const QTableWidgetItem* c0 = cell(item->iItem, 0, false);
            if (item->mask & LVIF_PARAM)
                item->lParam = c0 ? static_cast<LPARAM>(c0->data(kItemDataRole).toLongLong()) : 0;
            if (item->mask & LVIF_STATE) item->state = state_of(item->iItem) & item->stateMask;
            if (item->mask & LVIF_IMAGE)
                item->iImage =
                    c0 && c0->data(kStateImageRole + 1).isValid() ? c0->data(kStateImageRole + 1).toInt() : -1;
            return TRUE;
        }
        case LVM_DELETEITEM:
            if (index < 0 || index >= rows()) return FALSE;
            {
                Updating u(this);
                table_->removeRow(index);
                if (static_cast<size_t>(index) < states_.size()) states_.erase(states_.begin() + index);
            }
            return TRUE;
        case LVM_DELETEALLITEMS: {
            Updating u(this);
            table_->setRowCount(0);
            states_.clear();
            return TRUE;
        }
        case LVM_GETITEMCOUNT:
            return rows();
        case LVM_GETNEXTITEM: {
            const UINT flags = static_cast<UINT>(lp);
            for (int r = index + 1; r < rows(); ++r) {
                const UINT s = state_of(r);
                if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) continue;
                if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) continue;
                return r;
            }
            return -1;
        }
        case LVM_SETITEMSTATE: {
            auto* item = reinterpret_cast<const LVITEMW*>(lp);
            if (!item) return FALSE;
            if (index == -1) {
                for (int r = 0; r < rows(); ++r)
                    set_state(r, item->state, item->stateMask);
                return TRUE;
            }
            if (index < 0 || index >= rows()) return FALSE;
            set_state(index, item->state, item->stateMask);
            return TRUE;
        }
        case LVM_GETITEMSTATE:
            return index >= 0 && index < rows() ? static_cast<LRESULT>(state_of(index) & static_cast<UINT>(lp)) : 0;
        case LVM_GETSELECTEDCOUNT:
            return table_->selectionModel()->selectedRows().size();
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            const DWORD old = ex_;
            const DWORD mask = wp ? static_cast<DWORD>(wp) : 0xFFFFFFFF;
            ex_ = (ex_ & ~mask) | (static_cast<DWORD>(lp) & mask);
            apply_ex_style();
            return static_cast<LRESULT>(old);
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return static_cast<LRESULT>(ex_);
        case LVM_ENSUREVISIBLE:
            if (index < 0 || index >= rows()) return FALSE;
            table_->scrollToItem(cell(index, 0, true));
            return TRUE;
        case LVM_SETIMAGELIST: {
            HIMAGELIST old = image_list_;
            image_list_ =
                image_list_valid(reinterpret_cast<HIMAGELIST>(lp)) ? reinterpret_cast<HIMAGELIST>(lp) : nullptr;
            return reinterpret_cast<LRESULT>(old);
        }
        default:
            return Window::default_proc(msg, wp, lp);
        }
    }

private:
    QTableWidget* table_;
    DWORD ex_ = 0;
    std::vector<UINT> states_;
    bool syncing_ = false;
    HIMAGELIST image_list_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Tree view

class TreeViewControl;

// An item whose text or image the parent supplies on demand (TVN_GETDISPINFO).
class TreeItem : public QTreeWidgetItem {
public:
    TreeViewControl* owner = nullptr;
    LPARAM param = 0;
    bool text_callback = false;
    int image = -1;
    int selected_image = -1;
    QVariant data(int column, int role) const override;
};

class LabelDelegate : public QStyledItemDelegate {
public:
    LabelDelegate(TreeViewControl* tree, QObject* parent) : QStyledItemDelegate(parent), tree_(tree) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

private:
    TreeViewControl* tree_;
};

class TreeViewControl : public Window {
public:
    TreeViewControl(QWidget* w, int id, DWORD style, DWORD ex)
        : Window(w, id, style, ex), tree_(static_cast<QTreeWidget*>(w))
    {
        tree_->setHeaderHidden(true);
        tree_->setColumnCount(1);
        tree_->setRootIsDecorated(style & TVS_LINESATROOT);
        tree_->setItemsExpandable(true);
        tree_->setUniformRowHeights(true);
        tree_->setSelectionMode(QAbstractItemView::SingleSelection);
        tree_->setItemDelegate(new LabelDelegate(this, tree_));
        tree_->setEditTriggers((style & TVS_EDITLABELS)
                                   ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
        QObject::connect(
            tree_, &QTreeWidget::currentItemChanged, [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
                if (updating() || reverting_) return;
                if (!selection_changed(static_cast<TreeItem*>(before), static_cast<TreeItem*>(now), cause_)) {
                    reverting_ = true;
                    tree_->setCurrentItem(before);
                    reverting_ = false;
                }
            });
        QObject::connect(tree_, &QTreeWidget::itemExpanded, [this](QTreeWidgetItem* it) { expanded(it, TVE_EXPAND); });
        QObject::connect(tree_, &QTreeWidget::itemCollapsed,
                         [this](QTreeWidgetItem* it) { expanded(it, TVE_COLLAPSE); });
        new EventTap(tree_->viewport(), [this](QEvent* e) {
            if (e->type() == QEvent::MouseButtonPress) cause_ = TVC_BYMOUSE;
            if (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseButtonDblClick) {
                NMHDR nm{};
                const bool right = static_cast<QMouseEvent*>(e)->button() == Qt::RightButton;
                notify(nm, e->type() == QEvent::MouseButtonDblClick ? NM_DBLCLK : right ? NM_RCLICK : NM_CLICK);
            }
            return false;
        });
    }

    bool on_event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) cause_ = TVC_BYKEYBOARD;
        if (e->type() == QEvent::FocusIn) {
            NMHDR nm{};
            notify(nm, NM_SETFOCUS);
        }
        if (e->type() == QEvent::FocusOut) {
            NMHDR nm{};
            notify(nm, NM_KILLFOCUS);
        }
        return false;
    }

    TreeItem* item(HTREEITEM h) const
    {
        auto* p = reinterpret_cast<TreeItem*>(h);
        return p && items_.contains(p) ? p : nullptr;
    }
    static HTREEITEM handle(QTreeWidgetItem* it) { return reinterpret_cast<HTREEITEM>(static_cast<TreeItem*>(it)); }

    void fill(TVITEMW& tv, TreeItem* it, UINT mask) const
    {
        tv.mask = mask;
        tv.hItem = handle(it);
        if (!it) return;
        tv.lParam = it->param;
        tv.iImage = it->image;
        tv.iSelectedImage = it->selected_image;
        tv.state = (it->isSelected() ? TVIS_SELECTED : 0) | (it->isExpanded() ? TVIS_EXPANDED : 0);
        tv.stateMask = TVIS_SELECTED | TVIS_EXPANDED;
        tv.cChildren = it->childCount() > 0 ? 1 : 0;
    }

    // Asks the parent before and tells it after the selection moves; false when it refuses.
    bool selection_changed(TreeItem* before, TreeItem* now, UINT action)
    {
        NMTREEVIEW nm{};
        nm.action = action;
        fill(nm.itemOld, before, TVIF_HANDLE | TVIF_PARAM | TVIF_STATE);
        fill(nm.itemNew, now, TVIF_HANDLE | TVIF_PARAM | TVIF_STATE);
        if (notify(nm.hdr, TVN_SELCHANGING) != 0) return false;
        if (!IsWindow(this)) return true;
        notify(nm.hdr, TVN_SELCHANGED);
        cause_ = TVC_UNKNOWN;
        return true;
    }

    void expanded(QTreeWidgetItem* it, UINT action)
    {
        if (updating()) return;
        NMTREEVIEW nm{};
        nm.action = action;
        fill(nm.itemNew, static_cast<TreeItem*>(it), TVIF_HANDLE | TVIF_PARAM | TVIF_STATE);
        notify(nm.hdr, TVN_ITEMEXPANDING);
        notify(nm.hdr, TVN_ITEMEXPANDED);
    }

    QString callback_text(const TreeItem* it) const
    {
        std::u16string buffer(260, u'\0');
        NMTVDISPINFO di{};
        di.item.mask = TVIF_TEXT;
        di.item.hItem = handle(const_cast<TreeItem*>(it));
        di.item.lParam = it->param;
        di.item.pszText = buffer.data();
        di.item.cchTextMax = static_cast<int>(buffer.size());
        const_cast<TreeViewControl*>(this)->notify(di.hdr, TVN_GETDISPINFO);
        if (!di.item.pszText) return {};
        return QString::fromUtf16(di.item.pszText);
    }

    QIcon icon_of(const TreeItem* it) const
    {
        if (!image_list_valid(image_list_)) return {};
        const int i = it->isSelected() && it->selected_image >= 0 ? it->selected_image : it->image;
        return i >= 0 ? QIcon(image_list_->pixmap(i)) : QIcon();
    }

    // The label editor opens only when the parent allows it.
    bool begin_edit(TreeItem* it)
    {
        NMTVDISPINFO di{};
        fill(di.item, it, TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT);
        const std::u16string text = u16(it->text(0));
        di.item.pszText = const_cast<LPWSTR>(text.c_str());
        if (notify(di.hdr, TVN_BEGINLABELEDIT) != 0) return false;
        editing_ = it;
        committed_ = false;
        return true;
    }

    // pszText is null when the edit was cancelled; a nonzero answer accepts the new label.
    void end_edit(TreeItem* it, const QString* text)
    {
        NMTVDISPINFO di{};
        fill(di.item, it, TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT);
        std::u16string t = text ? u16(*text) : std::u16string();
        di.item.pszText = text ? t.data() : nullptr;
        di.item.cchTextMax = static_cast<int>(t.size() + 1);
        const LRESULT accept = notify(di.hdr, TVN_ENDLABELEDIT);
        if (text && accept && items_.contains(it) && !it->text_callback) {
            Updating u(this);
            it->setText(0, *text);
        }
        editing_ = nullptr;
        committed_ = true;
    }

    void editor_closed(TreeItem* it)
    {
        if (!committed_ && editing_ == it) end_edit(it, nullptr);
        editing_ = nullptr;
    }

    void forget(QTreeWidgetItem* it)
    {
        for (int i = 0; i < it->childCount(); ++i)
            forget(it->child(i));
        auto* ti = static_cast<TreeItem*>(it);
        NMTREEVIEW nm{};
        fill(nm.itemOld, ti, TVIF_HANDLE | TVIF_PARAM);
        notify(nm.hdr, TVN_DELETEITEM);
        items_.erase(ti);
    }

    HTREEITEM insert(const TVINSERTSTRUCTW* ins)
    {
        if (!ins) return nullptr;
        TreeItem* parent = (ins->hParent == nullptr || ins->hParent == TVI_ROOT) ? nullptr : item(ins->hParent);
        if (ins->hParent && ins->hParent != TVI_ROOT && !parent) return nullptr;
        auto* it = new TreeItem();
        it->owner = this;
        it->setFlags(it->flags() | ((style() & TVS_EDITLABELS) ? Qt::ItemIsEditable : Qt::NoItemFlags));
        const TVITEMW& tv = ins->item;
        if (tv.mask & TVIF_TEXT) {
            if (tv.pszText == LPSTR_TEXTCALLBACKW)
                it->text_callback = true;
            else
                it->setText(0, qstr(tv.pszText));
        }
        if (tv.mask & TVIF_PARAM) it->param = tv.lParam;
        if (tv.mask & TVIF_IMAGE) it->image = tv.iImage;
        if (tv.mask & TVIF_SELECTEDIMAGE) it->selected_image = tv.iSelectedImage;
        if ((tv.mask & TVIF_CHILDREN) && tv.cChildren != 0) it->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        const int count = parent ? parent->childCount() : tree_->topLevelItemCount();
        auto child_at = [&](int i) { return parent ? parent->child(i) : tree_->topLevelItem(i); };
        int at = count;
        if (ins->hInsertAfter == TVI_FIRST) {
            at = 0;
        } else if (ins->hInsertAfter == TVI_SORT) {
            at = 0;
            while (at < count && child_at(at)->text(0).compare(it->text(0), Qt::CaseInsensitive) <= 0)
                ++at;
        } else if (ins->hInsertAfter != TVI_LAST && ins->hInsertAfter) {
            if (TreeItem* after = item(ins->hInsertAfter)) {
                const int i = parent ? parent->indexOfChild(after) : tree_->indexOfTopLevelItem(after);
                if (i >= 0) at = i + 1;
            }
        }
        Updating u(this);
        if (parent)
            parent->insertChild(at, it);
        else
            tree_->insertTopLevelItem(at, it);
        items_.insert(it);
        if ((tv.mask & TVIF_STATE) && (tv.stateMask & TVIS_EXPANDED)) it->setExpanded(tv.state & TVIS_EXPANDED);
        return handle(it);
    }

    HTREEITEM next(UINT code, TreeItem* it) const
    {
        auto sibling = [this](TreeItem* x, int delta) -> QTreeWidgetItem* {
            QTreeWidgetItem* p = x->parent();
            const int i = p ? p->indexOfChild(x) : tree_->indexOfTopLevelItem(x);
            const int j = i + delta;
            const int n = p ? p->childCount() : tree_->topLevelItemCount();
            if (j < 0 || j >= n) return nullptr;
            return p ? p->child(j) : tree_->topLevelItem(j);
        };
        switch (code) {
        case TVGN_ROOT:
            return tree_->topLevelItemCount() ? handle(tree_->topLevelItem(0)) : nullptr;
        case TVGN_CARET:
            return handle(tree_->currentItem());
        case TVGN_DROPHILITE:
            return handle(drop_);
        case TVGN_FIRSTVISIBLE:
            return handle(tree_->itemAt(QPoint(1, 1)));
        default:
            break;
        }
        if (!it) return nullptr;
        switch (code) {
        case TVGN_NEXT:
            return handle(sibling(it, 1));
        case TVGN_PREVIOUS:
            return handle(sibling(it, -1));
        case TVGN_PARENT:
            return handle(it->parent());
        case TVGN_CHILD:
            return it->childCount() ? handle(it->child(0)) : nullptr;
        case TVGN_NEXTVISIBLE:
            return handle(tree_->itemBelow(it));
        case TVGN_PREVIOUSVISIBLE:
            return handle(tree_->itemAbove(it));
        default:
            return nullptr;
        }
    }

    LRESULT default_proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        switch (msg) {
        case TVM_INSERTITEMW:
            return reinterpret_cast<LRESULT>(insert(reinterpret_cast<const TVINSERTSTRUCTW*>(lp)));
        case TVM_DELETEITEM: {
            auto h = reinterpret_cast<HTREEITEM>(lp);
            Updating u(this);
            if (h == TVI_ROOT || h == nullptr) {
                for (int i = 0; i < tree_->topLevelItemCount(); ++i)
                    forget(tree_->topLevelItem(i));
                drop_ = nullptr;
                tree_->clear();
                return TRUE;
            }
            TreeItem* it = item(h);
            if (!it) return FALSE;
            forget(it);
            if (drop_ && !items_.contains(drop_)) drop_ = nullptr;
            delete it;
            return TRUE;
        }
        case TVM_GETNEXTITEM:
            return reinterpret_cast<LRESULT>(next(static_cast<UINT>(wp), item(reinterpret_cast<HTREEITEM>(lp))));
        case TVM_SELECTITEM: {
            TreeItem* it = item(reinterpret_cast<HTREEITEM>(lp));
            if (!it && lp) return FALSE;
            switch (static_cast<UINT>(wp)) {
            case TVGN_CARET: {
                TreeItem* before = static_cast<TreeItem*>(tree_->currentItem());
                if (before == it) return TRUE;
                NMTREEVIEW nm{};
                nm.action = TVC_UNKNOWN;
                fill(nm.itemOld, before, TVIF_HANDLE | TVIF_PARAM | TVIF_STATE);
                fill(nm.itemNew, it, TVIF_HANDLE | TVIF_PARAM | TVIF_STATE);
                if (notify(nm.hdr, TVN_SELCHANGING) != 0) return FALSE;
                {
                    Updating u(this);
                    tree_->setCurrentItem(it);
                    if (it) tree_->scrollToItem(it);
                }
                if (!it) {
                    // No caret item means no item selected. Asked for while a click is being
                    // handled (the parent clears the choice the click made), the view still
                    // selects the pressed item after this: take that back once the click is
                    // through, or the next click on the item would change nothing.
                    tree_->clearSelection();
                    QTimer::singleShot(0, tree_, [tree = tree_] {
                        if (!tree->currentItem()) tree->clearSelection();
                    });
                }
                notify(nm.hdr, TVN_SELCHANGED);
                return TRUE;
            }
            case TVGN_DROPHILITE: {
                if (drop_) drop_->setBackground(0, QBrush());
                drop_ = it;
                if (it) it->setBackground(0, tree_->palette().highlight());
                return TRUE;
            }
            case TVGN_FIRSTVISIBLE:
                if (it) tree_->scrollToItem(it, QAbstractItemView::PositionAtTop);
                return TRUE;
            default:
                return FALSE;
            }
        }
        case TVM_GETITEMW: {
            auto* tv = reinterpret_cast<TVITEMW*>(lp);
            TreeItem* it = tv ? item(tv->hItem) : nullptr;
            if (!it) return FALSE;
            if (tv->mask & TVIF_TEXT)
                copy_text(u16(it->data(0, Qt::DisplayRole).toString()), tv->pszText, tv->cchTextMax);
            if (tv->mask & TVIF_PARAM) tv->lParam = it->param;
            if (tv->mask & TVIF_IMAGE) tv->iImage = it->image;
            if (tv->mask & TVIF_SELECTEDIMAGE) tv->iSelectedImage = it->selected_image;
            if (tv->mask & TVIF_CHILDREN) tv->cChildren = it->childCount() > 0 ? 1 : 0;
            if (tv->mask & TVIF_STATE) {
                UINT s = (it->isSelected() ? TVIS_SELECTED : 0) | (it->isExpanded() ? TVIS_EXPANDED : 0) |
                         (it == drop_ ? TVIS_DROPHILITED : 0) | (it->font(0).bold() ? TVIS_BOLD : 0);
                tv->state = s & (tv->stateMask ? tv->stateMask : 0xFFFF);
            }
            return TRUE;
        }
        case TVM_SETITEMW: {
            auto* tv = reinterpret_cast<const TVITEMW*>(lp);
            TreeItem* it = tv ? item(tv->hItem) : nullptr;
            if (!it) return FALSE;
            Updating u(this);
            if (tv->mask & TVIF_TEXT) {
                it->text_callback = tv->pszText == LPSTR_TEXTCALLBACKW;
                if (!it->text_callback) it->setText(0, qstr(tv->pszText));
            }
            if (tv->mask & TVIF_PARAM) it->param = tv->lParam;
            if (tv->mask & TVIF_IMAGE) it->image = tv->iImage;
            if (tv->mask & TVIF_SELECTEDIMAGE) it->selected_image = tv->iSelectedImage;
            if (tv->mask & TVIF_CHILDREN)
                it->setChildIndicatorPolicy(tv->cChildren ? QTreeWidgetItem::ShowIndicator
                                                          : QTreeWidgetItem::DontShowIndicatorWhenChildless);
            if (tv->mask & TVIF_STATE) {
                if (tv->stateMask & TVIS_EXPANDED) it->setExpanded(tv->state & TVIS_EXPANDED);
                if (tv->stateMask & TVIS_BOLD) {
                    QFont f = it->font(0);
                    f.setBold(tv->state & TVIS_BOLD);
                    it->setFont(0, f);
                }
            }
            tree_->viewport()->update();
            return TRUE;
        }
        case TVM_EXPAND: {
            TreeItem* it = item(reinterpret_cast<HTREEITEM>(lp));
            if (!it) return FALSE;
            Updating u(this);
            const UINT code = static_cast<UINT>(wp) & 0x3;
            it->setExpanded(code == TVE_EXPAND ? true : code == TVE_COLLAPSE ? false : !it->isExpanded());
            return TRUE;
        }
        case TVM_EDITLABELW: {
            TreeItem* it = item(reinterpret_cast<HTREEITEM>(lp));
            if (!it) return 0;
            tree_->setCurrentItem(it);
            tree_->editItem(it, 0);
            return reinterpret_cast<LRESULT>(editor_window_);
        }
        case TVM_GETEDITCONTROL:
            return reinterpret_cast<LRESULT>(IsWindow(editor_window_) ? editor_window_ : nullptr);
        case TVM_ENDEDITLABELNOW: {
            QWidget* ed = IsWindow(editor_window_) ? editor_window_->widget() : nullptr;
            if (!ed) return FALSE;
            if (wp) {  // cancel
                tree_->closePersistentEditor(tree_->currentItem(), 0);
                if (editing_) end_edit(editing_, nullptr);
            } else {
                tree_->setFocus();
            }
            return TRUE;
        }
        case TVM_GETCOUNT:
            return static_cast<LRESULT>(items_.size());
        case TVM_SETIMAGELIST: {
            HIMAGELIST old = image_list_;
            image_list_ =
                image_list_valid(reinterpret_cast<HIMAGELIST>(lp)) ? reinterpret_cast<HIMAGELIST>(lp) : nullptr;
            if (image_list_) tree_->setIconSize(QSize(image_list_->width(), image_list_->height()));
            tree_->viewport()->update();
            return reinterpret_cast<LRESULT>(old);
        }
        case TVM_SETITEMHEIGHT: {
            const int old = item_height_;
            item_height_ = static_cast<int>(static_cast<short>(LOWORD(wp)));
            tree_->setStyleSheet(item_height_ > 0 ? QString("QTreeView::item { height: %1px; }").arg(item_height_)
                                                  : QString());
            return old;
        }
        case TVM_GETITEMHEIGHT:
            return item_height_ > 0 ? item_height_ : tree_->fontMetrics().height() + 2;
        case TVM_HITTEST: {
            auto* ht = reinterpret_cast<TVHITTESTINFO*>(lp);
            if (!ht) return 0;
            const QPoint p = tree_->viewport()->mapFrom(tree_, QPoint(ht->pt.x, ht->pt.y));
            QTreeWidgetItem* it = tree_->itemAt(p);
            ht->hItem = handle(it);
            ht->flags = it ? TVHT_ONITEMLABEL : TVHT_NOWHERE;
            return reinterpret_cast<LRESULT>(ht->hItem);
        }
        case TVM_ENSUREVISIBLE: {
            TreeItem* it = item(reinterpret_cast<HTREEITEM>(lp));
            if (!it) return FALSE;
            tree_->scrollToItem(it);
            return TRUE;
        }
        case TVM_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lp);
            if (!r) return FALSE;
            TreeItem* it = item(*reinterpret_cast<HTREEITEM*>(lp));
            if (!it) return FALSE;
            QRect q = tree_->visualItemRect(it);
            q.translate(tree_->viewport()->pos());
            *r = RECT{q.left(), q.top(), q.right() + 1, q.bottom() + 1};
            return TRUE;
        }
        default:
            return Window::default_proc(msg, wp, lp);
        }
    }

    QTreeWidget* tree_;
    std::unordered_set<TreeItem*> items_;
    TreeItem* drop_ = nullptr;
    TreeItem* editing_ = nullptr;
    bool committed_ = true;
    HWND editor_window_ = nullptr;
    HIMAGELIST image_list_ = nullptr;
    UINT cause_ = TVC_UNKNOWN;
    bool reverting_ = false;
    int item_height_ = 0;
};

QVariant TreeItem::data(int column, int role) const
{
    if (owner && column == 0) {
        if (role == Qt::DisplayRole && text_callback) return owner->callback_text(this);
        if (role == Qt::DecorationRole) return owner->icon_of(this);
    }
    return QTreeWidgetItem::data(column, role);
}

QWidget* LabelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    auto* it = static_cast<TreeItem*>(tree_->tree_->itemFromIndex(index));
    if (!it || !tree_->begin_edit(it)) return nullptr;
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor) tree_->editor_window_ = attach_window(editor);
    return editor;
}

void LabelDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    auto* it = static_cast<TreeItem*>(tree_->tree_->itemFromIndex(index));
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!it || !line || tree_->editing_ != it) return;
    const QString text = line->text();
    tree_->end_edit(it, &text);
}

void LabelDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    auto* it = static_cast<TreeItem*>(tree_->tree_->itemFromIndex(index));
    if (it) tree_->editor_closed(it);
    tree_->editor_window_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

}  // namespace

void measure_list_view(HWND control)
{
    auto* lv = dynamic_cast<ListViewControl*>(control);
    HWND parent = lv ? lv->parent() : nullptr;
    if (!parent || !(lv->style() & LVS_OWNERDRAWFIXED)) return;
    auto* table = static_cast<QTableWidget*>(lv->widget());
    MEASUREITEMSTRUCT mis{ODT_LISTVIEW,
                          static_cast<UINT>(lv->id()),
                          0,
                          static_cast<UINT>(table->width()),
                          static_cast<UINT>(table->verticalHeader()->defaultSectionSize()),
                          0};
    SendMessage(parent, WM_MEASUREITEM, static_cast<WPARAM>(lv->id()), reinterpret_cast<LPARAM>(&mis));
    table->verticalHeader()->setMinimumSectionSize(1);
    table->verticalHeader()->setDefaultSectionSize(std::max<int>(1, static_cast<int>(mis.itemHeight)));
}

Window* build_list_view(const ControlArgs& a)
{
    auto* t = new QTableWidget(a.parent);
    return make_window<ListViewControl>(t, a.id, a.style, a.ex_style);
}

Window* build_tree_view(const ControlArgs& a)
{
    auto* t = new QTreeWidget(a.parent);
    return make_window<TreeViewControl>(t, a.id, a.style, a.ex_style);
}

}  // namespace platform::ui::detail
