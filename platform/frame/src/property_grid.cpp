/*
 * Shows a tree of named values in a two-column Qt tree view inside a platform window and lets the
 * user edit them in place. Items own their sub-items, and the model keeps no copy: its indexes
 * carry item pointers, so structural changes must be announced to it around the change itself.
 * When that can't be done row by row, the grid goes stale, the model reports no rows, and
 * rebuild_model() later resets everything. An in-place edit travels from the delegate's editor to
 * EditItem(), then to the item's TextToVar(), and a real change ends as a message to the owner
 * window. Colour and font items change their values from a popup or a dialog instead and send the
 * same message.
 */
#include <platform/frame/property_grid.h>
#include <platform/ui/capture.h>
#include <platform/ui/monitor.h>
#include <platform/ui/window.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <limits>
#include <utility>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "text.h"

namespace platform::frame {

namespace {

// The tree's property naming the grid it shows.
constexpr char kGridProperty[] = "platform_property_grid";
// These two texts are the options of a boolean item, what FormatProperty() shows for it, and the
// spellings TextToVar() accepts, compared exactly. The three uses must stay in step, or a picked
// option would be refused.
constexpr char16_t kTrue[] = u"True";
constexpr char16_t kFalse[] = u"False";

// Strips spaces and tabs from both ends, leaving other white space alone. A text made up of
// nothing else comes back empty.
std::u16string trimmed(std::u16string_view s)
{
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t'))
        s.remove_suffix(1);
    return std::u16string(s);
}

// A whole number written with ASCII digits and an optional sign; none for anything else.
std::optional<long> whole_number(std::u16string_view text)
{
    const std::u16string t = trimmed(text);
    // The length limit is applied after trimming, so blanks around the number do not count towards
    // it.
    if (t.empty() || t.size() > 12) return std::nullopt;
    std::string ascii;
    for (char16_t c : t) {
        // The check must come before the narrowing cast: U+0135 cut to one byte would be 0x35, the
        // digit 5.
        if (c > 0x7F) return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    long v = 0;
    // std::from_chars understands a leading minus but not a plus, so the plus is stepped over
    // here.
    const char* first = ascii.data() + (ascii[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(first, ascii.data() + ascii.size(), v);
    // Parsing has to reach the end of the text as well as succeed. "12px" stops at the p and is
    // refused, and a number too large for long fails through ec.
    if (ec != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
    return v;
}

QColor qcolor_of(COLORREF c)
{
    // A COLORREF keeps red in its lowest byte. 0x00336699 gives red 0x99 (153), green 0x66 (102)
    // and blue 0x33 (51).
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Values are equal when both their type and their text form agree, so a number 5 and a string "5"
// count as different.
bool same_value(const Variant& a, const Variant& b)
{
    return a.vt() == b.vt() && a.as_string() == b.as_string();
}

std::unordered_map<COLORREF, std::u16string>& color_names()
{
    // One table serves the whole process and is built at the first call, so names can be
    // registered from other static initialisers without depending on their order.
    static std::unordered_map<COLORREF, std::u16string> names;
    return names;
}

}  // namespace

// The number comes from the registered name, so code that registers the same name gets the same
// message. Changing the text would cut such listeners off.
UINT property_changed_message()
{
    return RegisterWindowMessage(u"platform.frame.PropertyChanged");
}

// A later name for the same colour replaces the earlier one. The palette popup looks names up
// while it builds its cells, so a popup already built keeps its old tips.
void set_color_name(COLORREF color, std::u16string name)
{
    color_names()[color] = std::move(name);
}

std::optional<std::u16string> color_name(COLORREF color)
{
    const auto it = color_names().find(color);
    if (it == color_names().end()) return std::nullopt;
    return it->second;
}

// The grid's items as a tree model: the grid's own items in grouped mode, the alphabetical
// list in alphabetical mode; an index carries its item.
class PropertyGridModel : public QAbstractItemModel {
public:
    explicit PropertyGridModel(PropertyGrid* grid) : grid_(grid) {}

    // Finds the item at a row of a parent, where a null parent means the top level. The range
    // check goes through count(), which is 0 while the grid is stale, so the containers are not
    // read in that state.
    PropertyGridProperty* child(const PropertyGridProperty* parent, int row) const
    {
        if (row < 0 || row >= count(parent)) return nullptr;
        if (parent) return parent->subs_[static_cast<std::size_t>(row)].get();
        return grid_->alphabetic_ ? grid_->flat_[static_cast<std::size_t>(row)]
                                  : grid_->items_[static_cast<std::size_t>(row)].get();
    }
    int count(const PropertyGridProperty* parent) const
    {
        // While the grid's items change unseen, the tree is told it is empty.
        if (grid_->stale_) return 0;
        if (parent) return parent->GetSubItemsCount();
        return static_cast<int>(grid_->alphabetic_ ? grid_->flat_.size() : grid_->items_.size());
    }
    // An item listed at the top level in alphabetical mode has its place in flat_row_. A sub-item
    // below such an item has flat_row_ -1 and still uses its row among its siblings.
    int row_of(const PropertyGridProperty* p) const
    {
        return grid_->alphabetic_ && p->flat_row_ >= 0 ? p->flat_row_ : p->row_;
    }
    // The item's address is the identity of the index. Items are held by unique_ptr, so growing a
    // list does not move them, but an index must not be followed after its item is destroyed.
    QModelIndex make(const PropertyGridProperty* p, int column) const
    {
        return createIndex(row_of(p), column, const_cast<PropertyGridProperty*>(p));
    }
    // Reads the pointer back without checking which model made the index. PropertyGrid::item_of()
    // does that check for callers outside the model.
    static PropertyGridProperty* item(const QModelIndex& index)
    {
        return index.isValid() ? static_cast<PropertyGridProperty*>(index.internalPointer()) : nullptr;
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        if (column < 0 || column > 1) return {};
        PropertyGridProperty* c = child(item(parent), row);
        return c ? createIndex(row, column, c) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex& index) const override
    {
        const PropertyGridProperty* p = item(index);
        // In alphabetical mode a listed item is a root even when it has a group above it in the
        // item tree, so its parent_ must not be reported here.
        if (!p || (grid_->alphabetic_ && p->flat_row_ >= 0) || !p->parent_) return {};
        return make(p->parent_, 0);
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Rows hang under column 0 alone, matching parent(), which returns column 0 indexes.
        // Answering for column 1 too would give each item its children twice.
        if (parent.column() > 0) return 0;
        return count(item(parent));
    }
    int columnCount(const QModelIndex& = {}) const override { return 2; }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const PropertyGridProperty* p = item(index);
        if (!p) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsSelectable;
        if (p->enabled_) f |= Qt::ItemIsEnabled;
        // A value cell opens an editor only if the item offers some way to enter a value: typing,
        // a list of options or a spin box. Group rows and disabled items get none.
        if (index.column() == 1 && !p->group_ && p->enabled_ && (p->allow_edit_ || !p->options_.empty() || p->spin_))
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        PropertyGridProperty* p = item(index);
        if (!p) return {};
        switch (role) {
        case Qt::DisplayRole:
            if (index.column() == 0) return detail::qstr(p->name_);
            return p->group_ ? QVariant() : QVariant(detail::qstr(p->FormatProperty()));
        case Qt::FontRole:
            // Groups are bold, and so are changed values when marking is on. The delegate's
            // sizeHint() repeats this condition to know when a kept size is out of date, so the
            // two must change together.
            if (p->group_ || (grid_->mark_modified_ && p->IsValueChanged())) {
                QFont f = grid_->view_->font();
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::ForegroundRole:
            if (!p->enabled_) return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
            return {};
        case Qt::BackgroundRole:
            if (p->group_) return QApplication::palette().color(QPalette::Button);
            return {};
        case Qt::DecorationRole:
            if (index.column() == 1)
                if (auto* c = dynamic_cast<PropertyGridColorProperty*>(p)) return qcolor_of(c->GetColor());
            return {};
        case Qt::ToolTipRole:
            // A name the user narrowed the column over shows whole in its tip.
            if (index.column() == 0) return detail::qstr(p->name_);
            return !p->group_ ? QVariant(detail::qstr(p->FormatProperty())) : QVariant();
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return detail::qstr(section == 0 ? header_left : header_right);
    }

    // The begin and end functions of QAbstractItemModel are protected, so these wrappers open them
    // to the grid and its items. Each begin goes before the containers change and its matching end
    // after, with no other structural change in between.
    void reset_begin() { beginResetModel(); }
    void reset_end() { endResetModel(); }
    void insert_begin(const PropertyGridProperty* parent, int row)
    {
        // The row is the place the new item is about to take, so this has to be called before the
        // item is put into its list.
        beginInsertRows(parent ? make(parent, 0) : QModelIndex(), row, row);
    }
    void insert_end() { endInsertRows(); }
    void remove_begin(const PropertyGridProperty* p)
    {
        // The rows are read from the item itself, so this must run while the item is still in its
        // list and before its siblings are renumbered.
        beginRemoveRows(p->parent_ ? make(p->parent_, 0) : QModelIndex(), row_of(p), row_of(p));
    }
    void remove_end() { endRemoveRows(); }
    void changed(const PropertyGridProperty* p) { emit dataChanged(make(p, 0), make(p, 1)); }
    void header_changed() { emit headerDataChanged(Qt::Horizontal, 0, 1); }

    std::u16string header_left = u"Property";
    std::u16string header_right = u"Value";

private:
    PropertyGrid* grid_;
};

// The in-place editor of an item with options. What the user picks in its open list (Enter on
// an entry, a click on one) is the user's choice made: it is applied at once, as one change.
// An arrow key, a typed letter or the wheel on the closed box only steps through the options,
// as a text typed is not yet a value: that is applied by Enter, or when the editor closes.
class PropertyGridOptionBox : public QComboBox {
public:
    explicit PropertyGridOptionBox(QWidget* parent) : QComboBox(parent) {}
    // Whether the change under way comes from the closed box's own keys or wheel.
    bool stepping() const { return stepping_; }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // The old value is kept and put back rather than simply cleared, so a key or wheel event
        // handled inside another one does not end the outer one's stepping state early.
        const bool outer = std::exchange(stepping_, true);
        QComboBox::keyPressEvent(e);
        stepping_ = outer;
    }
    void wheelEvent(QWheelEvent* e) override
    {
        const bool outer = std::exchange(stepping_, true);
        QComboBox::wheelEvent(e);
        stepping_ = outer;
    }

private:
    bool stepping_ = false;
};

// The in-place editors: a list for items with options (typing allowed when the item allows
// it), a spin box, or a line of text; what they hold goes to the grid as typed text. A cell's
// size is measured once for what it shows and kept with its item.
class PropertyGridDelegate : public QStyledItemDelegate {
public:
    PropertyGridDelegate(PropertyGrid* grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        PropertyGridProperty* p = grid_->item_of(index);
        const int column = index.column();
        // Wrapped text takes its size from the cell's width, which the kept size does not record.
        if (!p || column < 0 || column > 1 || (option.features & QStyleOptionViewItem::WrapText))
            return QStyledItemDelegate::sizeHint(option, index);
        // This must precede the comparison below, since a change of font, style or options raises
        // generation_ and thereby makes the kept sizes fail the generation test.
        note_conditions(option);
        // What the model gives the cell that its size depends on: its text and whether it is
        // bold; whether it shows a text at all and a colour swatch are the item's for its life.
        const bool bold = p->group_ || (grid_->IsMarkModifiedProperties() && p->IsValueChanged());
        PropertyGridProperty::MeasuredCell& cell = p->measured_[column];
        const auto same_text = [&](const std::u16string& text) { return cell.text == text; };
        // A kept size is reused only while the measuring conditions, the boldness and the text are
        // all as they were. Renaming an item from "Width" to "Height" fails the text test and
        // measures that cell again, leaving the others alone.
        bool same = cell.generation == generation_ && cell.bold == bold;
        std::u16string value;
        if (column == 0) {
            // The value cell of a group shows no text, so for it the conditions and boldness
            // decide alone.
            same = same && same_text(p->name_);
        } else if (!p->group_) {
            value = p->FormatProperty();
            same = same && same_text(value);
        }
        if (same) return QSize(cell.width, cell.height);
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        cell.text = column == 0 ? p->name_ : std::move(value);
        cell.generation = generation_;
        cell.bold = bold;
        cell.width = size.width();
        cell.height = size.height();
        return size;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        PropertyGridProperty* p = grid_->item_of(index);
        // Returning null makes the view open no editor. Past this point options win over a spin
        // box, and a spin box over a plain line, so an item with both options and a spin range is
        // edited as a list.
        if (!p || index.column() != 1 || p->IsGroup() || !p->IsEnabled()) return nullptr;
        if (p->GetOptionCount() > 0) {
            auto* combo = new PropertyGridOptionBox(parent);
            combo->setEditable(p->IsAllowEdit() != FALSE);
            for (int i = 0; i < p->GetOptionCount(); ++i)
                combo->addItem(detail::qstr(p->GetOption(i)));
            // A pick from the open list goes to the item at once and ends the edit, so the row
            // shows what the owner made of it. The owner may rebuild the grid while it takes the
            // change: the view has then let the editor go already.
            auto* self = const_cast<PropertyGridDelegate*>(this);
            // A persistent index follows its row when others are inserted or removed, and turns
            // invalid when the model is reset. That is how the handler learns that the row it was
            // editing is gone.
            const QPersistentModelIndex edited(index);
            QObject::connect(combo, &QComboBox::activated, combo, [self, combo, edited] {
                // Arrow keys, letters and the wheel on the closed box also make it emit activated.
                // Leaving here keeps the editor open and sends no change for the options passed on
                // the way.
                if (combo->stepping()) return;
                // The view answers this signal by calling setModelData(), which applies the text
                // and may run the owner's handler before it returns. The state read below can
                // therefore differ from that before the call.
                emit self->commitData(combo);
                QTreeView* view = self->grid_->view();
                if (view && edited.isValid() && view->indexWidget(edited) == combo)
                    emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
            });
            return combo;
        }
        if (p->HasSpin()) {
            auto* spin = new QSpinBox(parent);
            // A range of one value (0 to 0) is no range: any number may be typed and stepped.
            if (p->GetSpinMin() == p->GetSpinMax())
                spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            else
                spin->setRange(p->GetSpinMin(), p->GetSpinMax());
            return spin;
        }
        if (p->IsAllowEdit()) return new QLineEdit(parent);
        return nullptr;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        PropertyGridProperty* p = grid_->item_of(index);
        if (!p) return;
        const QString text = detail::qstr(p->FormatProperty());
        // The spin box class and the others are told apart by type because the delegate keeps no
        // record of which editor it made. The spin box takes the number itself, while the list and
        // the line take the text the cell shows.
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentText(text);
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            spin->setValue(p->GetValue().as_long());
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(text);
    }
    // The model argument is not used: the text goes to EditItem(), where checking, the restoring
    // of a refused value and the message to the owner are handled in one place.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        PropertyGridProperty* p = grid_->item_of(index);
        if (!p) return;
        QString text;
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            text = combo->currentText();
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            text = spin->text();
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            text = line->text();
        else
            return;
        grid_->EditItem(p, detail::u16(text));
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        PropertyGridProperty* p = grid_->item_of(index);
        if (!p || index.column() != 1 || !p->HasButton()) return;
        // The item's button at the right end of the value cell: "..." or a list arrow.
        QStyleOptionButton button;
        const int side = option.rect.height();
        // The button is a square as high as the cell. QRect::right() is the last pixel inside,
        // hence the +1: a cell from x 100 to 199 and 20 high gets its button at 180 to 199.
        // ViewportFilter::press() uses the same sum to recognise a click on it, so both must
        // change together.
        button.rect = QRect(option.rect.right() - side + 1, option.rect.top(), side, side);
        button.state = QStyle::State_Enabled | (p->IsButtonPressed() ? QStyle::State_Sunken : QStyle::State_Raised);
        QStyle* style = QApplication::style();
        if (p->GetOptionCount() == 0) {
            button.text = QStringLiteral("...");
            style->drawControl(QStyle::CE_PushButton, &button, painter);
            return;
        }
        style->drawControl(QStyle::CE_PushButton, &button, painter);
        QStyleOption arrow = button;
        // The arrow is drawn inset by a quarter of the side: a button of 20 pixels leaves it a
        // square of 10.
        arrow.rect = button.rect.adjusted(side / 4, side / 4, -side / 4, -side / 4);
        style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter);
    }

private:
    // What the tree measures every cell under (its font, style and the options of its cells):
    // any change of them makes every kept size stale.
    void note_conditions(const QStyleOptionViewItem& option) const
    {
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        // Sizes are kept across calls, so each option field that can affect a measurement is
        // compared with the last one seen. The first call differs in any case, as style_ starts
        // null.
        if (style == style_ && option.widget == widget_ && option.font == font_ &&
            option.decorationSize == decoration_size_ && option.features == features_ &&
            option.decorationPosition == decoration_position_ &&
            option.decorationAlignment == decoration_alignment_ && option.displayAlignment == display_alignment_ &&
            option.direction == direction_ && option.textElideMode == elide_)
            return;
        style_ = style;
        widget_ = option.widget;
        font_ = option.font;
        decoration_size_ = option.decorationSize;
        features_ = option.features;
        decoration_position_ = option.decorationPosition;
        decoration_alignment_ = option.decorationAlignment;
        display_alignment_ = option.displayAlignment;
        direction_ = option.direction;
        elide_ = option.textElideMode;
        // When the counter wraps it skips 0, which is the value it has before any conditions were
        // noted. A cell measured under real conditions is thus not stamped with 0.
        if (++generation_ == 0) generation_ = 1;
    }

    PropertyGrid* grid_;
    mutable unsigned generation_ = 0;
    mutable const QStyle* style_ = nullptr;
    mutable const QWidget* widget_ = nullptr;
    mutable QFont font_;
    mutable QSize decoration_size_;
    mutable QStyleOptionViewItem::ViewItemFeatures features_;
    mutable QStyleOptionViewItem::Position decoration_position_ = QStyleOptionViewItem::Left;
    mutable Qt::Alignment decoration_alignment_;
    mutable Qt::Alignment display_alignment_;
    mutable Qt::LayoutDirection direction_ = Qt::LeftToRight;
    mutable Qt::TextElideMode elide_ = Qt::ElideNone;
};

namespace {

// The tree's viewport: clicks on an item's button go to the item instead of the tree; the line
// between the columns can be dragged (the header is hidden, as the grid shows no column
// titles), and a double click on it makes the name column fit the names again; a new width
// lays the columns out again.
class ViewportFilter : public QObject {
public:
    ViewportFilter(PropertyGrid* grid, QObject* parent) : QObject(parent), grid_(grid) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QTreeView* view = grid_->view();
        // The tree may be gone while events still arrive, so the view is tested before its
        // viewport is compared.
        if (!view || watched != view->viewport()) return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::Resize:
            grid_->AdjustLayout();
            break;
        case QEvent::MouseMove: {
            const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
            if (dragging_) {
                // A width of 0 means fit the names, so a drag to or past the left edge is held at
                // 1. Otherwise the column would jump to its automatic width in the middle of the
                // drag.
                grid_->SetLeftColumnWidth(std::max(x - grab_, 1));
                return true;
            }
            // The cursor is touched only when the mouse enters or leaves the line's zone, and
            // shaped_ remembers which side it is on. Mouse tracking, switched on in
            // PropertyGrid::Create(), delivers these moves without a button held.
            if (on_line(x) != shaped_) {
                shaped_ = !shaped_;
                if (shaped_)
                    view->viewport()->setCursor(Qt::SplitHCursor);
                else
                    view->viewport()->unsetCursor();
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const int x = mouse->position().toPoint().x();
            if (mouse->button() == Qt::LeftButton && on_line(x)) {
                if (event->type() == QEvent::MouseButtonDblClick) {
                    // Zero drops the width the user set and returns the column to automatic
                    // fitting.
                    grid_->SetLeftColumnWidth(0);
                } else {
                    dragging_ = true;
                    // Keeps the distance between the press and the line so the line does not jump
                    // to the mouse. With the line at 120 and a press at 122, grab_ is 2, and a
                    // move to 150 makes the column 148 wide.
                    grab_ = x - grid_->GetLeftColumnWidth();
                }
                return true;
            }
            // Only the first press is offered to an item's button. A double click elsewhere than
            // on the line goes on to the tree, which uses it to start editing.
            if (event->type() == QEvent::MouseButtonPress) return press(mouse);
            break;
        }
        case QEvent::MouseButtonRelease:
            if (dragging_) {
                // The press was kept from the tree, so its release is kept back as well; the tree
                // would otherwise see a release without a press.
                dragging_ = false;
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The line can be taken up to 3 pixels to either side of the column border.
    bool on_line(int x) const { return std::abs(x - grid_->GetLeftColumnWidth()) <= 3; }
    // Returns true when the click belonged to an item's button and has been handled. With false
    // the caller passes the press on, so the tree selects or edits as usual.
    bool press(QMouseEvent* mouse)
    {
        QTreeView* view = grid_->view();
        const QPoint pos = mouse->position().toPoint();
        const QModelIndex index = view->indexAt(pos);
        PropertyGridProperty* p = grid_->item_of(index);
        if (mouse->button() != Qt::LeftButton || !p || index.column() != 1 || !p->HasButton() || !p->IsEnabled())
            return false;
        const QRect cell = view->visualRect(index);
        if (pos.x() < cell.right() - cell.height() + 1) return false;
        view->setCurrentIndex(index);
        // The item expects the point in the grid widget's coordinates, while the mouse event gives
        // it relative to the viewport.
        const QPoint at = view->viewport()->mapTo(grid_->widget(), pos);
        p->OnClickButton(POINT{at.x(), at.y()});
        return true;
    }

    PropertyGrid* grid_;
    bool dragging_ = false;
    bool shaped_ = false;
    int grab_ = 0;  // where on the line the drag took it
};

// The popup's frame: tells its menu when it goes away.
class PopupFrame : public QFrame {
public:
    PopupFrame(QWidget* parent, std::function<void()> on_hide) : QFrame(parent, Qt::Popup), on_hide_(std::move(on_hide))
    {
        setFrameShape(QFrame::StyledPanel);
    }

protected:
    void hideEvent(QHideEvent* e) override
    {
        // A Qt popup also hides itself when the user clicks outside it, so the hide event is the
        // one place that sees the closing whichever way it came about.
        QFrame::hideEvent(e);
        if (on_hide_) on_hide_();
    }

private:
    std::function<void()> on_hide_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Items

PropertyGridProperty::PropertyGridProperty(std::u16string name, DWORD_PTR data)
    : name_(std::move(name)), data_(data), group_(true)
{}

PropertyGridProperty::PropertyGridProperty(std::u16string name, const Variant& value, std::u16string description,
                                           DWORD_PTR data)
    : name_(std::move(name)), description_(std::move(description)), data_(data), value_(value), original_(value)
{
    // A boolean value becomes a closed choice between two options: the editor is a list and typing
    // is off. The original value starts equal to the value, so a new item does not count as
    // changed.
    if (value.vt() == VT_BOOL) {
        options_ = {kTrue, kFalse};
        allow_edit_ = false;
    }
}

PropertyGridProperty::~PropertyGridProperty() = default;

// Takes ownership and returns the plain pointer, which stays good until the item is deleted. It
// works for an item not yet in a grid: then grid_ is null, nothing is announced, and the subtree
// is attached when the item itself is added.
PropertyGridProperty* PropertyGridProperty::AddSubItem(std::unique_ptr<PropertyGridProperty> sub)
{
    if (!sub) return nullptr;
    PropertyGridProperty* raw = sub.get();
    raw->parent_ = this;
    // The count before the insertion is the index the item is about to get. It must be set before
    // insert_begin(), which announces that row.
    raw->row_ = GetSubItemsCount();
    raw->attach(grid_);
    const bool notify = grid_ && grid_->incremental();
    if (notify)
        grid_->model_->insert_begin(this, raw->row_);
    else if (grid_)
        grid_->go_stale();
    // The item enters the list between the two announcements, as the model requires.
    subs_.push_back(std::move(sub));
    if (notify) {
        grid_->model_->insert_end();
        // The parent may have had nothing to expand until now.
        grid_->apply_expand_states(this);
    } else if (grid_ && grid_->redraw_) {
        // Row-by-row notice was not possible, for instance in alphabetical mode, where the new
        // item's place depends on sorting. With drawing off the rebuild is left to SetRedraw().
        grid_->rebuild_model();
    }
    return raw;
}

PropertyGridProperty* PropertyGridProperty::GetSubItem(int index) const
{
    return index >= 0 && index < GetSubItemsCount() ? subs_[static_cast<std::size_t>(index)].get() : nullptr;
}

// The grid pointer has to reach the whole subtree, since sub-items may have been added before
// their parent was in a grid and each item uses its own grid_ to redraw.
void PropertyGridProperty::attach(PropertyGrid* grid)
{
    grid_ = grid;
    for (auto& s : subs_)
        s->attach(grid);
}

void PropertyGridProperty::SetName(std::u16string name, BOOL redraw)
{
    name_ = std::move(name);
    if (redraw) Redraw();
}

// The description area shows the selected item's text, so other items need no refresh here.
void PropertyGridProperty::SetDescription(std::u16string description)
{
    description_ = std::move(description);
    if (grid_ && IsSelected()) grid_->update_description();
}

// Changes the value without telling the owner; the callers that act for the user, such as
// EditItem() and OnColorChosen(), send the message. The original value stays, so the item may now
// count as changed.
void PropertyGridProperty::SetValue(const Variant& value)
{
    value_ = value;
    Redraw();
}

void PropertyGridProperty::SetOriginalValue(const Variant& value)
{
    original_ = value;
    Redraw();
}

// Puts the original value back into the item, not the current value into the original. The owner
// gets no message.
void PropertyGridProperty::ResetOriginalValue()
{
    value_ = original_;
    Redraw();
}

BOOL PropertyGridProperty::IsValueChanged() const
{
    return !group_ && !same_value(value_, original_);
}

// With insert_unique an option already present is refused with FALSE. An editor copies the options
// when it opens, so a list already open does not gain the new one.
BOOL PropertyGridProperty::AddOption(std::u16string option, BOOL insert_unique)
{
    if (insert_unique && std::find(options_.begin(), options_.end(), option) != options_.end()) return FALSE;
    options_.push_back(std::move(option));
    return TRUE;
}

void PropertyGridProperty::EnableSpinControl(BOOL enable, int min, int max)
{
    spin_ = enable != FALSE;
    // The limits may come in either order. Equal limits mean no range at all, which both
    // createEditor() and TextToVar() honour.
    spin_min_ = std::min(min, max);
    spin_max_ = std::max(min, max);
}

void PropertyGridProperty::Enable(BOOL enable)
{
    enabled_ = enable != FALSE;
    Redraw();
}

void PropertyGridProperty::Expand(BOOL expand)
{
    // The wish is recorded even when the tree can't show it now. apply_expand_states() brings it
    // to the tree after the next rebuild.
    expanded_ = expand != FALSE;
    if (!grid_ || !grid_->redraw_ || grid_->stale_ || !grid_->showing(this)) return;
    // The tree reports this change through its expanded and collapsed signals, and syncing_ makes
    // item_expanded() ignore reports the code itself caused.
    grid_->syncing_ = true;
    grid_->view_->setExpanded(grid_->index_of(this), expanded_);
    grid_->syncing_ = false;
}

BOOL PropertyGridProperty::IsSelected() const
{
    return grid_ && grid_->GetCurSel() == this;
}

// This text serves several ends: the cell and its tip show it, the delegate measures it, editors
// start with it, and EditItem() compares it to see whether something changed. An override must
// therefore stay consistent with TextToVar().
std::u16string PropertyGridProperty::FormatProperty()
{
    if (group_) return {};
    if (value_.vt() == VT_BOOL) return value_.as_bool() ? kTrue : kFalse;
    return value_.as_string();
}

void PropertyGridProperty::OnClickButton(POINT point)
{
    // The default action opens the list of options, so an item with a button but no options does
    // nothing here; colour and font items override this.
    if (options_.empty() || !grid_ || !grid_->showing(this)) return;
    const QModelIndex index = grid_->index_of(this, 1);
    grid_->view_->setCurrentIndex(index);
    grid_->view_->edit(index);
    // The press on the button goes on to the box, which lies over the button now, as a press on
    // its arrow: the list drops down, and the release of that press, wherever it comes, leaves
    // it open. A click made by the program (at no point on the box) presses the arrow's middle.
    if (auto* combo = qobject_cast<QComboBox*>(grid_->view_->indexWidget(index))) {
        QPoint at = combo->mapFrom(grid_->widget(), QPoint(point.x, point.y));
        // A box 100 wide and 20 high gets the press at x 89, y 10, in the middle of the square the
        // arrow takes at its right end.
        if (!combo->rect().contains(at)) at = QPoint(combo->width() - 1 - combo->height() / 2, combo->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, combo->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent() delivers the event before it returns, so the event can live on the stack.
        QApplication::sendEvent(combo, &press);
    }
}

// Turns typed text into the item's value and returns FALSE if it does not fit. Each path works on
// a local Variant or checks first and assigns value_ last, so a refusal leaves the old value in
// place.
BOOL PropertyGridProperty::TextToVar(const std::u16string& text)
{
    if (group_) return FALSE;
    // Without typing allowed, the options are the complete set of values. With it they are
    // suggestions and any text goes on to the checks below.
    if (!options_.empty() && !allow_edit_ && std::find(options_.begin(), options_.end(), text) == options_.end())
        return FALSE;
    if (spin_) {
        const auto n = whole_number(text);
        // long can be wider than LONG, so the number is checked against LONG's limits before the
        // cast that would cut it.
        if (!n || *n < std::numeric_limits<LONG>::min() || *n > std::numeric_limits<LONG>::max()) return FALSE;
        if (spin_min_ != spin_max_ && (*n < spin_min_ || *n > spin_max_)) return FALSE;
        Variant v(static_cast<LONG>(*n));
        // The number is converted to the type the item already has, so an edit does not change
        // that type. An item without a value yet takes the LONG as it is.
        if (value_.vt() != VT_EMPTY && value_.vt() != VT_I4 && FAILED(v.change_type(value_.vt()))) return FALSE;
        value_ = v;
        return TRUE;
    }
    switch (value_.vt()) {
    case VT_EMPTY:
    case VT_BSTR:
        // Strings are stored as typed, blanks included. An empty value becomes a string by its
        // first edit and is then treated as one.
        value_ = Variant(text);
        return TRUE;
    case VT_BOOL:
        if (text != kTrue && text != kFalse) return FALSE;
        value_ = Variant(text == kTrue);
        return TRUE;
    default: {
        // Other types let Variant convert the trimmed text to the item's present type: " 42 " is
        // handed over as "42", and text that can't be converted is refused.
        Variant v(trimmed(text));
        if (FAILED(v.change_type(value_.vt()))) return FALSE;
        value_ = v;
        return TRUE;
    }
    }
}

// Gives the value cell in the coordinates of the grid's widget, or an empty rectangle when the row
// has no place on view, as below a collapsed parent.
RECT PropertyGridProperty::GetRect() const
{
    if (!grid_ || !grid_->showing(this)) return {};
    const QRect cell = grid_->view_->visualRect(grid_->index_of(this, 1));
    if (cell.isEmpty()) return {};
    const QPoint tl = grid_->view_->viewport()->mapTo(grid_->widget(), cell.topLeft());
    // Right and bottom lie just outside the cell, as usual for a RECT: a cell at 120, 40 of 80 by
    // 20 gives 120, 40, 200, 60.
    return RECT{tl.x(), tl.y(), tl.x() + cell.width(), tl.y() + cell.height()};
}

void PropertyGridProperty::Redraw()
{
    if (grid_) grid_->item_changed(this);
}

void PropertyGridProperty::SetButtonPressed(bool pressed)
{
    button_pressed_ = pressed;
    Redraw();
}

HWND PropertyGridProperty::grid_window() const
{
    return grid_ ? grid_->hwnd() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Colour and font items

PropertyGridColorProperty::PropertyGridColorProperty(std::u16string name, COLORREF color, std::u16string description,
                                                     DWORD_PTR data)
    : PropertyGridProperty(std::move(name), Variant(static_cast<LONG>(color)), std::move(description), data)
{
    // With typing off and no options or spin box, the model does not mark the cell as editable, so
    // the user changes the colour through the button's popup.
    SetButton(true);
    AllowEdit(FALSE);
}

PropertyGridColorProperty::~PropertyGridColorProperty() = default;

void PropertyGridColorProperty::SetColor(COLORREF color)
{
    SetValue(Variant(static_cast<LONG>(color)));
}

// A disabled button is stored as an empty label, which ColorPopupMenu::Create() takes to mean no
// button.
void PropertyGridColorProperty::EnableOtherButton(std::u16string label, BOOL, BOOL enable)
{
    other_label_ = enable ? std::move(label) : std::u16string();
}

void PropertyGridColorProperty::EnableAutomaticButton(std::u16string label, COLORREF automatic, BOOL enable)
{
    automatic_label_ = enable ? std::move(label) : std::u16string();
    automatic_ = automatic;
}

std::u16string PropertyGridColorProperty::FormatProperty()
{
    // The parts are written red first: 0x00336699 shows as [153,102,51]. TextToVar() reads the
    // same form back.
    const COLORREF c = GetColor();
    const std::string s = "[" + std::to_string(c & 0xFF) + "," + std::to_string((c >> 8) & 0xFF) + "," +
                          std::to_string((c >> 16) & 0xFF) + "]";
    return std::u16string(s.begin(), s.end());
}

// The colour is stored as a number in the base class's value, so its comparison and its way back
// to the original already cover it.
BOOL PropertyGridColorProperty::IsValueChanged() const
{
    return PropertyGridProperty::IsValueChanged();
}

void PropertyGridColorProperty::ResetOriginalValue()
{
    PropertyGridProperty::ResetOriginalValue();
}

BOOL PropertyGridColorProperty::TextToVar(const std::u16string& text)
{
    // "[r,g,b]", as the item shows its colour.
    const std::u16string t = trimmed(text);
    // The shortest valid text is "[0,0,0]", seven characters.
    if (t.size() < 7 || t.front() != u'[' || t.back() != u']') return FALSE;
    int parts[3] = {};
    std::size_t start = 1;
    for (int i = 0; i < 3; ++i) {
        // The first two parts end at a comma, the last at the closing bracket. "[10, 20,30]" is
        // cut at 3, 7 and 10 into "10", " 20" and "30", giving 0x1E140A. In "[1,2,3,4]" the last
        // part is "3,4", which is no whole number, so it is refused.
        const std::size_t end = i < 2 ? t.find(u',', start) : t.size() - 1;
        if (end == std::u16string::npos) return FALSE;
        const auto n = whole_number(std::u16string_view(t).substr(start, end - start));
        if (!n || *n < 0 || *n > 255) return FALSE;
        parts[i] = static_cast<int>(*n);
        start = end + 1;
    }
    SetColor(static_cast<COLORREF>(parts[0] | (parts[1] << 8) | (parts[2] << 16)));
    return TRUE;
}

// A popup that was closed is only hidden and stays in popup_ until the next one replaces it, so
// visibility decides whether there is one.
ColorPopupMenu* PropertyGridColorProperty::popup() const
{
    return popup_ && popup_->widget() && popup_->widget()->isVisible() ? popup_.get() : nullptr;
}

void PropertyGridColorProperty::OnClickButton(POINT)
{
    // The button stays sunken while the popup is open; the closing callback set in ShowPopup()
    // raises it again, and so does each path there that fails to open one.
    SetButtonPressed(true);
    ColorPopupMenu::Settings s;
    s.colors = m_Colors;
    s.selected = GetColor();
    s.automatic_label = automatic_label_;
    s.automatic = automatic_;
    s.other_label = other_label_;
    s.columns = columns_;
    ShowPopup(std::make_unique<ColorPopupMenu>(std::move(s)));
}

// Takes over the menu, wires it to this item and opens it below the value cell. The callbacks hold
// this item's pointer, which works because the item owns the menu once it is open.
void PropertyGridColorProperty::ShowPopup(std::unique_ptr<ColorPopupMenu> popup)
{
    // The former menu goes first. Its destructor drops its closing callback, so removing it does
    // not raise the button just pressed for the new one.
    popup_.reset();
    PropertyGrid* grid = GetGrid();
    if (!grid || !popup) {
        SetButtonPressed(false);
        return;
    }
    const RECT r = GetRect();
    const QPoint at = grid->widget()->mapToGlobal(QPoint(r.left, r.bottom));
    popup->on_color([this](COLORREF c) { OnColorChosen(c); });
    popup->on_other([this] {
        // The capture is given up before the modal colour dialog starts. The dialog returns no
        // value when nothing was chosen, and the colour then stays.
        platform::ui::cancel_capture_for_modal();
        if (const auto c = platform::ui::service().choose_color(grid_window(), GetColor())) OnColorChosen(*c);
    });
    popup->on_closed([this] {
        if (IsButtonPressed()) SetButtonPressed(false);
    });
    // The cell's height goes along so the placement can keep clear of the cell when the popup does
    // not fit below it. On failure the local pointer destroys the menu.
    if (!popup->Create(grid->widget(), POINT{at.x(), at.y()}, r.bottom - r.top)) {
        SetButtonPressed(false);
        return;
    }
    popup_ = std::move(popup);
}

void PropertyGridColorProperty::OnColorChosen(COLORREF color)
{
    // Picking the present colour is no change: no redraw and no message. Otherwise the new colour
    // is set before the owner is told, so its handler reads the new one.
    if (color == GetColor()) return;
    SetColor(color);
    if (GetGrid()) GetGrid()->OnPropertyChanged(this);
}

PropertyGridFontProperty::PropertyGridFontProperty(std::u16string name, const LOGFONTW& font, DWORD dialog_flags,
                                                   std::u16string description, DWORD_PTR data, COLORREF color)
    : PropertyGridProperty(std::move(name), Variant(), std::move(description), data), font_(font), original_font_(font),
      color_(color), original_color_(color), flags_(dialog_flags)
{
    // The base class holds an empty value for this item; the font and its colour live in fields of
    // their own. That is why the change test and the return to the original are overridden below.
    SetButton(true);
    AllowEdit(FALSE);
}

std::u16string PropertyGridFontProperty::FormatProperty()
{
    std::u16string face;
    // A face name that fills the whole array has no terminator, so the loop is also bounded by the
    // array.
    for (const WCHAR c : font_.lfFaceName) {
        if (!c) break;
        face.push_back(static_cast<char16_t>(c));
    }
    // lfHeight is negative for a character height and positive for a cell height; only its size is
    // used here.
    const long pixels = font_.lfHeight < 0 ? -font_.lfHeight : font_.lfHeight;
    // Pixels become points at 96 per inch, and adding 48 rounds to the nearest: 13 pixels give
    // (936 + 48) / 96 = 10, and 14 give 1056 / 96 = 11.
    const std::string points = std::to_string((pixels * 72 + 48) / 96);
    return face + u", " + std::u16string(points.begin(), points.end());
}

void PropertyGridFontProperty::OnClickButton(POINT)
{
    SetButtonPressed(true);
    platform::ui::cancel_capture_for_modal();
    const auto chosen = platform::ui::service().choose_font(grid_window(), {font_, color_});
    // The button is raised before the result is looked at, so a cancelled dialog releases it too.
    SetButtonPressed(false);
    if (!chosen) return;
    // The whole LOGFONTW is compared, not the text of the cell, so a change of weight alone is
    // reported although the shown face and size stay the same.
    if (std::memcmp(&chosen->font, &font_, sizeof font_) == 0 && chosen->color == color_) return;
    font_ = chosen->font;
    color_ = chosen->color;
    Redraw();
    if (GetGrid()) GetGrid()->OnPropertyChanged(this);
}

BOOL PropertyGridFontProperty::IsValueChanged() const
{
    return std::memcmp(&font_, &original_font_, sizeof font_) != 0 || color_ != original_color_;
}

void PropertyGridFontProperty::ResetOriginalValue()
{
    font_ = original_font_;
    color_ = original_color_;
    Redraw();
}

// ---------------------------------------------------------------------------------------------
// The palette popup

ColorPopupMenu::ColorPopupMenu(Settings settings) : settings_(std::move(settings)) {}

ColorPopupMenu::~ColorPopupMenu()
{
    // Deleting a visible frame hides it, which would call back into an item that is replacing this
    // menu or being destroyed. Clearing the callback first prevents that.
    on_closed_ = nullptr;
    delete popup_.data();
}

QWidget* ColorPopupMenu::widget() const
{
    return popup_.data();
}

BOOL ColorPopupMenu::Create(QWidget* parent, POINT at, int anchor_height)
{
    // A menu builds its frame once; a second call while the frame exists is refused.
    if (!parent || popup_) return FALSE;
    auto* frame = new PopupFrame(parent, [this] {
        if (on_closed_) on_closed_();
    });
    popup_ = frame;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(3);
    // Adds one full-width text button to the column. The lambda's references are used only while
    // Create() runs, whereas the click handlers passed in hold this menu's pointer.
    auto add_button = [&](const std::u16string& label, const char* name, auto on_click) {
        auto* b = new QToolButton(frame);
        b->setText(detail::qstr(label));
        b->setObjectName(QLatin1String(name));
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QObject::connect(b, &QToolButton::clicked, frame, on_click);
        column->addWidget(b);
    };
    if (!settings_.automatic_label.empty())
        add_button(settings_.automatic_label, "automatic-color", [this] { choose(settings_.automatic); });
    // At least one column, since the cell positions below are found by dividing by it.
    const int columns = std::max(1, settings_.columns);
    auto add_cells = [&](const std::vector<COLORREF>& colors) {
        auto* cells = new QWidget(frame);
        auto* grid = new QGridLayout(cells);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(2);
        for (std::size_t i = 0; i < colors.size(); ++i) {
            const COLORREF c = colors[i];
            auto* cell = new QToolButton(cells);
            cell->setFixedSize(14, 14);
            // The name holds the COLORREF as six hex digits, so blue comes first: pure red is
            // "color-0000ff", while the style sheet below names the same colour #ff0000.
            cell->setObjectName(QStringLiteral("color-%1").arg(c, 6, 16, QLatin1Char('0')));
            if (const auto name = color_name(c)) cell->setToolTip(detail::qstr(*name));
            const bool selected = c == settings_.selected;
            cell->setStyleSheet(QStringLiteral("background-color: %1; border: %2px solid %3;")
                                    .arg(qcolor_of(c).name())
                                    .arg(selected ? 2 : 1)
                                    .arg(selected ? QStringLiteral("#e08000") : QStringLiteral("#a0a0a0")));
            QObject::connect(cell, &QToolButton::clicked, cells, [this, c] { choose(c); });
            // Cells fill row by row: with 8 columns, cell 10 goes to row 1, column 2.
            grid->addWidget(cell, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
        }
        column->addWidget(cells);
    };
    add_cells(settings_.colors);
    // The second set of colours appears if it has a heading or any cells, and the heading is left
    // out when its label is empty.
    if (!settings_.document_label.empty() || !settings_.document_colors.empty()) {
        if (!settings_.document_label.empty()) {
            auto* label = new QLabel(detail::qstr(settings_.document_label), frame);
            QFont f = label->font();
            f.setBold(true);
            label->setFont(f);
            column->addWidget(label);
        }
        add_cells(settings_.document_colors);
    }
    if (!settings_.other_label.empty()) add_button(settings_.other_label, "other-color", [this] { choose_other(); });
    // Polished (its cells' styles applied) before it is measured: the place depends on its size.
    frame->ensurePolished();
    for (QWidget* child : frame->findChildren<QWidget*>())
        child->ensurePolished();
    frame->adjustSize();
    frame->move(at.x, at.y);
    frame->show();
    // The place is worked out after show(), with the frame at its real size, and the frame moves
    // again only if the requested corner would not do.
    const POINT place =
        platform::ui::PopupPlaceOnScreen(at, SIZE{frame->width(), frame->height()}, anchor_height);
    if (place.x != at.x || place.y != at.y) frame->move(place.x, place.y);
    return TRUE;
}

void ColorPopupMenu::close()
{
    // Hiding runs the frame's hide event and so the closing callback. The frame itself remains
    // until the menu is destroyed.
    if (popup_) popup_->hide();
}

void ColorPopupMenu::choose(COLORREF color)
{
    // The popup closes before the colour is passed on, so the item's button is already up when the
    // owner hears of the change.
    close();
    if (on_color_) on_color_(color);
}

void ColorPopupMenu::choose_other()
{
    // The popup has to be off the screen before the callback runs, as it may open a modal dialog.
    close();
    if (on_other_) on_other_();
}

// ---------------------------------------------------------------------------------------------
// The grid

PropertyGrid::PropertyGrid() = default;

PropertyGrid::~PropertyGrid()
{
    // The window goes from the event loop; the tree must not outlive the items it shows.
    delete view_.data();
    // The window may already have been destroyed along with its parent, so it is tested first.
    if (IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
}

QTreeView* PropertyGrid::view() const
{
    return view_.data();
}

// Searches all descendants of the parent for trees marked with the grid property, which holds the
// grid's address. Create() sets the mark and the grid's destructor deletes the tree, so a mark
// does not outlast its grid.
std::vector<PropertyGrid*> PropertyGrid::GridsIn(const QWidget* parent)
{
    std::vector<PropertyGrid*> grids;
    if (!parent) return grids;
    for (QTreeView* view : parent->findChildren<QTreeView*>())
        if (const QVariant grid = view->property(kGridProperty); grid.isValid())
            grids.push_back(reinterpret_cast<PropertyGrid*>(grid.value<quintptr>()));
    return grids;
}

QWidget* PropertyGrid::widget() const
{
    return hwnd_ ? hwnd_->widget() : nullptr;
}

BOOL PropertyGrid::Create(DWORD style, const RECT& rect, HWND parent, UINT id)
{
    if (hwnd_) return FALSE;
    hwnd_ = platform::ui::create_window(
        parent, rect, style | WS_CHILD,
        [this](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
            // The redraw message is led to SetRedraw(), so code that sends it to the window gets
            // the same deferred rebuild as a direct call.
            if (msg == WM_SETREDRAW) {
                SetRedraw(wp != 0);
                return 0;
            }
            return DefWindowProc(h, msg, wp, lp);
        },
        static_cast<int>(id));
    if (!hwnd_) return FALSE;
    // The parent window receives the change messages, with this id as their WPARAM to tell several
    // grids apart.
    owner_ = parent;
    id_ = id;
    QWidget* w = hwnd_->widget();
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    view_ = new QTreeView(w);
    model_ = new PropertyGridModel(this);
    // The model and the delegate belong to the tree, so they go with it and need no deleting
    // elsewhere.
    model_->setParent(view_);
    view_->setModel(model_);
    view_->setItemDelegate(new PropertyGridDelegate(this, view_));
    view_->setUniformRowHeights(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view_->setAllColumnsShowFocus(true);
    // The grid lays both columns out itself: the hidden header never learns the width it
    // would stretch its last section to.
    view_->header()->setStretchLastSection(false);
    view_->header()->setMinimumSectionSize(1);
    view_->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    // The first width is half the grid but at least 80: a grid 300 wide starts at 150.
    // AdjustLayout() replaces it once the viewport has a size.
    view_->header()->resizeSection(0, std::max(80, (rect.right - rect.left) / 2));
    view_->header()->hide();
    // The frame finds its panes' grids by their trees, to keep their name columns between sessions.
    view_->setProperty(kGridProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // over the line between the columns.
    view_->viewport()->setMouseTracking(true);
    view_->viewport()->installEventFilter(new ViewportFilter(this, view_));
    column->addWidget(view_, 1);

    description_ = new QFrame(w);
    description_->setFrameShape(QFrame::StyledPanel);
    auto* lines = new QVBoxLayout(description_);
    lines->setContentsMargins(6, 4, 6, 4);
    description_title_ = new QLabel(description_);
    QFont bold = description_title_->font();
    bold.setBold(true);
    description_title_->setFont(bold);
    description_text_ = new QLabel(description_);
    description_text_->setWordWrap(true);
    description_text_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lines->addWidget(description_title_);
    lines->addWidget(description_text_, 1);
    // Reserves room for a bold title and about two lines of text, so the area keeps some height
    // for short descriptions.
    description_->setMinimumHeight(3 * w->fontMetrics().height() + 12);
    column->addWidget(description_);
    description_->setVisible(description_area_);

    // This must follow setModel(), which gives the view a new selection model. With the view as
    // context, the connections here end when it is deleted.
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, view_,
                     [this] { update_description(); });
    QObject::connect(view_, &QTreeView::expanded, view_,
                     [this](const QModelIndex& index) { item_expanded(item_of(index)); });
    QObject::connect(view_, &QTreeView::collapsed, view_,
                     [this](const QModelIndex& index) { item_expanded(item_of(index)); });
    // Names shown, gone, renamed, expanded or collapsed change the width the name column needs.
    const auto adjust = [this] { adjust_later(); };
    // Several of these signals can come in one burst, and adjust_later() merges them into a single
    // layout.
    QObject::connect(model_, &QAbstractItemModel::modelReset, view_, adjust);
    QObject::connect(model_, &QAbstractItemModel::rowsInserted, view_, adjust);
    QObject::connect(model_, &QAbstractItemModel::rowsRemoved, view_, adjust);
    QObject::connect(model_, &QAbstractItemModel::dataChanged, view_, adjust);
    QObject::connect(view_, &QTreeView::expanded, view_, adjust);
    QObject::connect(view_, &QTreeView::collapsed, view_, adjust);
    return TRUE;
}

// Adds the item at the end of the top level and returns its index there, or -1 for null. The index
// counts the grid's own items, not rows of the alphabetical list.
int PropertyGrid::AddProperty(std::unique_ptr<PropertyGridProperty> prop, BOOL, BOOL)
{
    if (!prop) return -1;
    PropertyGridProperty* raw = prop.get();
    raw->parent_ = nullptr;
    raw->row_ = GetPropertyCount();
    raw->attach(this);
    const bool notify = incremental();
    if (notify)
        model_->insert_begin(nullptr, raw->row_);
    else
        go_stale();
    items_.push_back(std::move(prop));
    if (notify) {
        model_->insert_end();
        apply_expand_states(raw);
    } else if (model_ && redraw_) {
        rebuild_model();
    }
    return raw->row_;
}

PropertyGridProperty* PropertyGrid::GetProperty(int index) const
{
    return index >= 0 && index < GetPropertyCount() ? items_[static_cast<std::size_t>(index)].get() : nullptr;
}

// Deletes an item at any depth together with its sub-items and sets the caller's pointer to null.
// An item of another grid, or null, is refused with FALSE.
BOOL PropertyGrid::DeleteProperty(PropertyGridProperty*& prop, BOOL, BOOL)
{
    if (!prop || prop->grid_ != this) return FALSE;
    auto& siblings = prop->parent_ ? prop->parent_->subs_ : items_;
    const auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == prop; });
    if (it == siblings.end()) return FALSE;
    const bool notify = incremental();
    if (notify)
        model_->remove_begin(prop);
    else
        go_stale();
    // The item is moved out of the list but kept alive until the model has finished its notice or
    // rebuild, since indexes still carry its address during that time.
    std::unique_ptr<PropertyGridProperty> gone = std::move(*it);
    siblings.erase(it);
    // The rows behind the gap move up by one. They are renumbered before remove_end(), when the
    // view may start asking for them again.
    for (std::size_t i = 0; i < siblings.size(); ++i)
        siblings[i]->row_ = static_cast<int>(i);
    if (notify)
        model_->remove_end();
    else if (model_ && redraw_)
        rebuild_model();
    gone.reset();
    prop = nullptr;
    return TRUE;
}

void PropertyGrid::RemoveAll()
{
    // Unlike single inserts this also works directly in alphabetical mode, because a full reset
    // needs no row numbers.
    const bool reset = model_ && redraw_ && !stale_;
    if (reset)
        model_->reset_begin();
    else
        go_stale();
    // The alphabetical list holds plain pointers into the items, so it is emptied before they are
    // destroyed.
    flat_.clear();
    items_.clear();
    if (reset) model_->reset_end();
    update_description();
}

// Row-by-row notices are possible only when the model's rows are the grid's own lists and it is up
// to date: a model exists, drawing is on, the order is not alphabetical and nothing is stale.
bool PropertyGrid::incremental() const
{
    return model_ && redraw_ && !alphabetic_ && !stale_;
}

void PropertyGrid::go_stale()
{
    if (stale_) return;
    if (!model_) {
        stale_ = true;
        return;
    }
    // The flag is set inside a reset, so the view drops its indexes and finds no rows from then
    // on. Items can then be added or destroyed without the view following a dead pointer.
    model_->reset_begin();
    stale_ = true;
    model_->reset_end();
}

PropertyGridProperty* PropertyGrid::FindItemByData(DWORD_PTR data, BOOL search_sub_items) const
{
    // Searches depth first, an item before its sub-items and its sub-items before the next
    // sibling. When several items carry the same data, the first in that order is returned.
    std::function<PropertyGridProperty*(const std::vector<std::unique_ptr<PropertyGridProperty>>&)> find =
        [&](const auto& list) -> PropertyGridProperty* {
        for (const auto& p : list) {
            if (p->data_ == data) return p.get();
            if (search_sub_items)
                if (auto* found = find(p->subs_)) return found;
        }
        return nullptr;
    };
    return find(items_);
}

void PropertyGrid::ExpandAll(BOOL expand)
{
    std::function<void(std::vector<std::unique_ptr<PropertyGridProperty>>&)> walk = [&](auto& list) {
        for (auto& p : list) {
            // The state is recorded for items that have sub-items at this moment, even without a
            // tree or with drawing off, so the next rebuild can apply it.
            if (!p->subs_.empty()) p->expanded_ = expand != FALSE;
            walk(p->subs_);
        }
    };
    walk(items_);
    if (!view_ || !redraw_) return;
    syncing_ = true;
    if (expand)
        view_->expandAll();
    else
        view_->collapseAll();
    syncing_ = false;
}

void PropertyGrid::EnsureVisible(PropertyGridProperty* prop, BOOL expand_parents)
{
    if (!prop || prop->grid_ != this || !view_) return;
    // Parents are opened through Expand(), which records the wish even if drawing is off and the
    // scrolling below is skipped.
    if (expand_parents)
        for (PropertyGridProperty* p = prop->parent_; p; p = p->parent_)
            p->Expand(TRUE);
    if (redraw_ && showing(prop)) view_->scrollTo(index_of(prop));
}

PropertyGridProperty* PropertyGrid::GetCurSel() const
{
    return view_ && !stale_ ? item_of(view_->currentIndex()) : nullptr;
}

void PropertyGrid::SetCurSel(PropertyGridProperty* prop, BOOL)
{
    if (!view_) return;
    // Null, an item of another grid and an item without a row all clear the selection.
    if (!prop || prop->grid_ != this || !showing(prop)) {
        view_->setCurrentIndex({});
        return;
    }
    view_->setCurrentIndex(index_of(prop));
}

void PropertyGrid::SetAlphabeticMode(BOOL alphabetic)
{
    if ((alphabetic != FALSE) == alphabetic_) return;
    // The selection is read before the grid goes stale, as GetCurSel() returns null from then on.
    // The pointer stays good because switching the order destroys no items. A selected group has
    // no row in the alphabetical list and is not selected again.
    PropertyGridProperty* selected = GetCurSel();
    go_stale();
    alphabetic_ = alphabetic != FALSE;
    if (redraw_) {
        rebuild_model();
        if (selected && showing(selected)) SetCurSel(selected);
    }
}

void PropertyGrid::EnableDescriptionArea(BOOL enable)
{
    description_area_ = enable != FALSE;
    if (description_) description_->setVisible(description_area_);
}

void PropertyGrid::EnableHeaderCtrl(BOOL enable, std::u16string left, std::u16string right)
{
    if (!view_) return;
    model_->header_left = std::move(left);
    model_->header_right = std::move(right);
    model_->header_changed();
    view_->header()->setVisible(enable != FALSE);
}

void PropertyGrid::MarkModifiedProperties(BOOL mark, BOOL redraw)
{
    mark_modified_ = mark != FALSE;
    if (redraw && view_) view_->viewport()->update();
}

void PropertyGrid::SetVSDotNetLook(BOOL set)
{
    // The flatter look indents sub-items less.
    if (view_) view_->setIndentation(set ? 14 : 20);
}

void PropertyGrid::SetLeftColumnWidth(int width)
{
    // Zero, and anything below it, stands for fitting the names; a positive width is kept as the
    // user's choice through later layouts.
    left_width_ = std::max(width, 0);
    AdjustLayout();
}

// Returns the width the column has now, which can differ from the one asked for after
// AdjustLayout() has limited it.
int PropertyGrid::GetLeftColumnWidth() const
{
    return view_ ? view_->header()->sectionSize(0) : 0;
}

void PropertyGrid::adjust_later()
{
    if (adjust_pending_ || !view_) return;
    adjust_pending_ = true;
    // A zero timer runs once control is back in the event loop, when the model change that caused
    // it is complete. The pending flag drops further requests until then, and the view as context
    // cancels the call if the tree goes first.
    QTimer::singleShot(0, view_, [this] { AdjustLayout(); });
}

void PropertyGrid::AdjustLayout()
{
    // Cleared before the early returns, so a layout skipped now does not block later requests.
    adjust_pending_ = false;
    if (!view_ || !model_ || stale_) return;
    const int room = view_->viewport()->width();
    if (room <= 0) return;
    // Each column keeps a little room, the value column enough for a few characters and the
    // item's button.
    const int side = view_->fontMetrics().height() + 4;
    // With a room of 300, a font height of 16 and an average character of 7, the name column keeps
    // 40 and the value column 4 * 7 + 20 = 48. In a very narrow grid each is limited to half the
    // room.
    const int least_name = std::min(40, room / 2);
    const int least_value = std::min(room / 2, 4 * view_->fontMetrics().averageCharWidth() + side);
    int width = left_width_;
    // Fits the columns when no width was set. In a room of 300, names of 120 and values of 150
    // fit, so the name column gets 120. Names of 200 and values of 180 do not: the room left is
    // 120, half is 150, and the larger, 150, is taken.
    if (width <= 0) {
        if (model_->rowCount() == 0) {
            width = room / 2;
        } else {
            // The longest name shown with its indentation, and the longest value with its button.
            const QAbstractItemView* view = view_.data();  // the tree's own measure, with indentation
            // QTreeView makes this function protected, so it is called through the base class,
            // where it is public; the call still reaches the tree's version.
            const int names = view->sizeHintForColumn(0) + 6;
            const int values = view->sizeHintForColumn(1) + side;
            // When both do not fit, both give way, the names down to half the width at most.
            width = names + values <= room ? names : std::max(room - values, std::min(names, room / 2));
        }
    }
    // std::clamp needs its upper bound not to lie below the lower one, which the inner max
    // ensures. In the example above the width stays within 40 and 252.
    width = std::clamp(width, least_name, std::max(least_name, room - least_value));
    QHeaderView* header = view_->header();
    // Sections are resized only on a difference, and the value column takes what remains, so
    // together they fill the viewport exactly.
    if (header->sectionSize(0) != width) header->resizeSection(0, width);
    if (header->sectionSize(1) != room - width) header->resizeSection(1, room - width);
}

void PropertyGrid::SetRedraw(BOOL redraw)
{
    redraw_ = redraw != FALSE;
    if (!widget()) return;
    // The rebuild comes before updates are allowed again, so all the changes made meanwhile appear
    // in one repaint.
    if (redraw_ && stale_) rebuild_model();
    widget()->setUpdatesEnabled(redraw_);
}

// Applies typed text to an item as a user's edit. FALSE means it was refused and the value is as
// before; TRUE means it was accepted, even if it made no difference and no message was sent.
BOOL PropertyGrid::EditItem(PropertyGridProperty* prop, const std::u16string& text)
{
    if (!prop || prop->grid_ != this || prop->group_ || !prop->enabled_) return FALSE;
    const std::u16string before = prop->FormatProperty();
    const Variant old = prop->value_;
    if (!prop->TextToVar(text)) {
        // The value is put back here as well, so an override of TextToVar() that assigned
        // something before failing leaves no trace in it.
        prop->value_ = old;
        MessageBeep(MB_ICONEXCLAMATION);
        prop->Redraw();
        return FALSE;
    }
    prop->Redraw();
    // The owner hears only of real changes, seen in the shown text or the stored value; entering
    // the same value again stays silent. Its handler may delete the item, so prop is not used
    // after this call.
    if (prop->FormatProperty() != before || !same_value(prop->value_, old)) OnPropertyChanged(prop);
    return TRUE;
}

void PropertyGrid::OnPropertyChanged(PropertyGridProperty* prop) const
{
    if (!prop) return;
    // SendMessage() returns after the owner has handled the change, so the item pointer is good
    // when the handler starts. Without a living owner window nothing is sent.
    if (IsWindow(owner_))
        SendMessage(owner_, AFX_WM_PROPERTY_CHANGED, static_cast<WPARAM>(id_), reinterpret_cast<LPARAM>(prop));
}

std::u16string PropertyGrid::description_title() const
{
    return description_title_ ? detail::u16(description_title_->text()) : std::u16string();
}

std::u16string PropertyGrid::description_text() const
{
    return description_text_ ? detail::u16(description_text_->text()) : std::u16string();
}

// Gives an invalid index when the item has no row at present, so callers can hand the result
// straight to the view.
QModelIndex PropertyGrid::index_of(const PropertyGridProperty* prop, int column) const
{
    if (!model_ || !prop || !showing(prop) || stale_) return {};
    return model_->make(prop, column);
}

PropertyGridProperty* PropertyGrid::item_of(const QModelIndex& index) const
{
    // An index of another model carries some other pointer, so its model is compared before the
    // pointer is used. In the stale state the item behind an old index may be gone, hence the
    // null.
    return index.model() == model_ && !stale_ ? PropertyGridModel::item(index) : nullptr;
}

void PropertyGrid::item_changed(PropertyGridProperty* prop)
{
    // With drawing off or the model stale the rows will be read afresh after the rebuild, so there
    // is nothing to announce.
    if (!model_ || !redraw_ || stale_ || !showing(prop)) return;
    model_->changed(prop);
    if (prop == GetCurSel()) update_description();
}

void PropertyGrid::item_expanded(PropertyGridProperty* prop)
{
    if (syncing_ || !prop) return;
    // Both the expanded and the collapsed signal arrive here, so the present state is asked from
    // the view.
    prop->expanded_ = view_->isExpanded(index_of(prop));
}

void PropertyGrid::rebuild_model()
{
    if (!model_) return;
    model_->reset_begin();
    std::function<void(std::vector<std::unique_ptr<PropertyGridProperty>>&)> unlist = [&](auto& list) {
        for (auto& p : list) {
            // All old positions are cleared first, sub-items included: row_of() and showing() take
            // any flat_row_ of 0 or more as a place in the current list.
            p->flat_row_ = -1;
            unlist(p->subs_);
        }
    };
    unlist(items_);
    flat_.clear();
    if (alphabetic_) {
        std::function<void(std::vector<std::unique_ptr<PropertyGridProperty>>&)> collect = [&](auto& list) {
            for (auto& p : list) {
                // Groups are left out and their contents brought up. An item with a value is
                // listed once and not searched further, as its sub-items appear below it as its
                // children.
                if (p->group_)
                    collect(p->subs_);
                else
                    flat_.push_back(p.get());
            }
        };
        collect(items_);
        // Names are compared by character code, so "Zoom" comes before "alpha". The stable sort
        // leaves items of equal name in their order in the tree.
        std::stable_sort(flat_.begin(), flat_.end(), [](auto* a, auto* b) { return a->name_ < b->name_; });
        for (std::size_t i = 0; i < flat_.size(); ++i)
            flat_[i]->flat_row_ = static_cast<int>(i);
    }
    // This must be set before reset_end(), when the view asks for the rows again; it would find
    // none while the flag was still up.
    stale_ = false;
    model_->reset_end();
    apply_expand_states();
    update_description();
}

// Carries the recorded expanded states over to the tree, for one item and all below it or, with
// null, for every item on view. It is needed because a reset makes the view forget what was open.
void PropertyGrid::apply_expand_states(const PropertyGridProperty* root)
{
    if (!view_ || stale_) return;
    syncing_ = true;
    std::function<void(const PropertyGridProperty*)> apply = [&](const PropertyGridProperty* p) {
        if (p->subs_.empty()) return;
        const QModelIndex index = model_->make(p, 0);
        // The view is asked first so that rows already in the right state are left alone.
        if (view_->isExpanded(index) != p->expanded_) view_->setExpanded(index, p->expanded_);
        for (const auto& s : p->subs_)
            apply(s.get());
    };
    if (root)
        apply(root);
    else if (alphabetic_)
        for (const auto* p : flat_)
            apply(p);
    else
        for (const auto& p : items_)
            apply(p.get());
    syncing_ = false;
}

void PropertyGrid::update_description()
{
    if (!description_title_) return;
    const PropertyGridProperty* p = GetCurSel();
    description_title_->setText(p ? detail::qstr(p->name_) : QString());
    description_text_->setText(p ? detail::qstr(p->description_) : QString());
}

// Tells whether the item has a row in the current mode, even if a collapsed parent hides it. In
// alphabetical mode the item or one above it must be listed: for a group holding "Style", which
// holds "Bold", "Style" is listed, "Bold" is found through it, and the group has no row.
bool PropertyGrid::showing(const PropertyGridProperty* prop) const
{
    if (!prop || prop->grid_ != this) return false;
    if (!alphabetic_) return true;
    for (const PropertyGridProperty* p = prop; p; p = p->parent_)
        if (p->flat_row_ >= 0) return true;
    return false;
}

}  // namespace platform::frame
