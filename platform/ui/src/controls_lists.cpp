// Combo box, extended combo box and list box, and owner drawing of their items.
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstring>

#include "controls_internal.h"
#include "imagelist_impl.h"

#ifdef PLATFORM_UI_HAVE_GDI
#include <platform/gdi.h>
#include <platform/gdi/qt.h>
#endif

namespace platform::ui::detail {

namespace {

// These roles follow kItemDataRole (0x0101), so they run from 0x0102 to 0x0105. They live on the
// same combo items as that value and must stay distinct from it and from one another, or one
// setItemData would overwrite another field.
constexpr int kIndentRole = 0x0100 + 2;
constexpr int kImageRole = 0x0100 + 3;
constexpr int kSelImageRole = 0x0100 + 4;
constexpr int kOverlayRole = 0x0100 + 5;

// The pointer is passed on without a copy, so the caller's text has to stay valid until qstr has
// converted it.
LPCWSTR list_text_param(LPARAM lp)
{
    return reinterpret_cast<LPCWSTR>(lp);
}

// Index of the first item after `start` (wrapping) whose text starts with (or equals) `s`,
// compared without case; -1 when there is none.
int find_text(const QStringList& items, int start, const QString& s, bool exact)
{
    const int n = static_cast<int>(items.size());
    if (n == 0) return -1;
    // The item at `start` is tested last, not first, so repeated searches step through the
    // matches. With n = 5 and start = 3 the order is 4, 0, 1, 2, 3. A start of -1 begins at item
    // 0; a start of n - 1 gives from = n, which the modulo below turns into 0; a start outside the
    // list also begins at 0.
    const int from = (start < -1 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (from + k) % n;
        const QString& t = items[i];
        const bool hit = exact ? t.compare(s, Qt::CaseInsensitive) == 0 : t.startsWith(s, Qt::CaseInsensitive);
        if (hit) return i;
    }
    return -1;
}

// Holds one height for all items and turns each paint call into a WM_DRAWITEM message. The control
// is referred to by a plain pointer and is not owned.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(Window* control, UINT ctl_type, QObject* parent)
        : QStyledItemDelegate(parent), control_(control), type_(ctl_type)
    {}
    // Used until measure_owner_draw or an item height message stores another value.
    int item_height = 16;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
#ifdef PLATFORM_UI_HAVE_GDI
        // The delegate belongs to a Qt parent, not to the control, so the pointer is checked
        // before it is followed. With no control or no parent window the item gets the standard
        // drawing.
        HWND parent = IsWindow(control_) ? control_->parent() : nullptr;
        if (parent) {
            UINT state = 0;
            if (option.state & QStyle::State_Selected) state |= ODS_SELECTED;
            if (option.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
            if (!(option.state & QStyle::State_Enabled)) state |= ODS_DISABLED;
            // The DC is made for the painter of this one paint call and deleted as soon as the
            // message returns, so the parent must not keep it.
            HDC dc = platform::CreateDCForPainter(painter);
            const QRect r = option.rect;
            // QRect::right() and bottom() name the last pixel inside, while a RECT ends one past
            // it, hence the + 1. A row at left 0 with width 100 has right() = 99 and is sent as
            // right = 100. The item's own value travels along as the last member.
            DRAWITEMSTRUCT dis{type_,
                               static_cast<UINT>(control_->id()),
                               static_cast<UINT>(index.row()),
                               ODA_DRAWENTIRE,
                               state,
                               control_,
                               dc,
                               RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1},
                               static_cast<ULONG_PTR>(index.data(kItemDataRole).toULongLong())};
            const LRESULT handled =
                SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(control_->id()), reinterpret_cast<LPARAM>(&dis));
            DeleteDC(dc);
            // A nonzero answer means the parent has painted the item. Zero falls through to the
            // standard drawing below.
            if (handled) return;
        }
#endif
        QStyledItemDelegate::paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // The width still comes from the item or its text; the height is forced so that rows keep
        // the measured height whatever font or icon they have.
        s.setHeight(item_height);
        return s;
    }

private:
    Window* control_;
    UINT type_;
};

// Draws the items of an extended combo box with their image and indent.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o(option);
        // Each indent level moves the left edge by 10 pixels while the right edge stays, so an
        // indent of 2 takes 20 pixels off the item's width. An item without an indent reads as 0
        // and is not moved.
        o.rect.adjust(index.data(kIndentRole).toInt() * 10, 0, 0, 0);
        QStyledItemDelegate::paint(painter, o, index);
    }
};

// ---------------------------------------------------------------------------------------------
// Combo box

// With its list dropped an editable box still types into its edit field, as on the desktop: the
// list keeps only the keys that move through it (each move puts the item's text in the field),
// every other key and all input-method text go to the field, and Return or Escape close the list
// and reach the field, where the box's owner sees them.
class Combo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Called with true at the start of every showPopup and with false at the end of every
    // hidePopup. It may be empty, and ComboControl sets it to send CBN_DROPDOWN and CBN_CLOSEUP.
    std::function<void(bool)> on_popup;
    void showPopup() override
    {
        // Reported before the list is shown, so that an owner that fills the box on CBN_DROPDOWN
        // has its items in place when the popup is laid out.
        if (on_popup) on_popup(true);
        QComboBox::showPopup();
        if (lineEdit() && view()) {
            // Done after the base call, when the view sits in its popup and window() therefore
            // gives the popup rather than the dialog. Both are tapped, since a key may arrive at
            // either. The taps are children of what they watch and go away with it.
            if (!list_tapped_) {
                list_tapped_ = true;
                QWidget* list = view();
                list->setAttribute(Qt::WA_InputMethodEnabled);
                new EventTap(list, [this](QEvent* e) { return list_event(e, false); });
                new EventTap(list->window(), [this](QEvent* e) { return list_event(e, true); });
            }
            // The field keeps the keyboard while the list shows: typed and composed text go in.
            lineEdit()->setFocus(Qt::OtherFocusReason);
        }
    }
    void hidePopup() override
    {
        // The list is closed first, so an owner that asks for the dropped state on CBN_CLOSEUP
        // finds it closed.
        QComboBox::hidePopup();
        if (on_popup) on_popup(false);
    }

private:
    // Keeps a second opening from adding another pair of event filters to the same list.
    bool list_tapped_ = false;

    static bool list_key(int key)
    {
        // Home, End, Left and Right are not among these keys, so they move the caret in the edit
        // field even while the list is open.
        return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    }

    // Input reaching the dropped list (its view or the popup around it); true when it was handed on.
    bool list_event(QEvent* e, bool container)
    {
        // A box without an edit field keeps Qt's normal list handling for every event.
        QLineEdit* field = lineEdit();
        if (!field) return false;
        switch (e->type()) {
        case QEvent::ShortcutOverride:
            // Asked before each key press whether the key is wanted: Return would otherwise be
            // taken here by the list itself, which closes and puts the item it points at in the
            // field over what was typed. Every key but the list's own goes to the field below.
            if (list_key(static_cast<QKeyEvent*>(e)->key())) return false;
            // Once the override is accepted, Qt delivers the key as an ordinary KeyPress, which
            // the next case hands to the field.
            e->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (list_key(ke->key())) {
                // Moving keys are acted on once, as a press at the view itself. Their releases,
                // and the ones that reach the popup around it, take the normal path.
                if (container || e->type() != QEvent::KeyPress) return false;
                // The list moves first; the field then shows the item the list now points at.
                QAbstractItemView* list = view();
                // Calling event() directly skips the event filters; sendEvent would come back into
                // this function and recurse without end. The cast is needed because event() is
                // public in QObject but protected in the view class.
                static_cast<QObject*>(list)->event(e);  // past this filter
                // setText changes only what the field shows. It leaves the box's current index
                // alone and does not raise textEdited, so this line causes neither CBN_SELCHANGE
                // nor CBN_EDITCHANGE.
                if (list->currentIndex().isValid()) field->setText(list->currentIndex().data().toString());
                return true;
            }
            const bool ends = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter || ke->key() == Qt::Key_Escape;
            QKeyEvent copy(ke->type(), ke->key(), ke->modifiers(), ke->text(), ke->isAutoRepeat(), ke->count());
            // Only the press of Return, Enter or Escape closes the list. Their release, like any
            // other key, is simply passed on, so one keystroke does not close twice.
            if (!ends || e->type() != QEvent::KeyPress) {
                QCoreApplication::sendEvent(field, &copy);
                return true;
            }
            // Closing the list must not put the item it points at over what was typed.
            const QString typed = field->text();
            hidePopup();
            if (field->text() != typed) field->setText(typed);
            // The key is sent last, after the list is closed and the text restored, so code that
            // reacts to Return in the field reads the final text. If "12" was typed while the list
            // pointed at "10", it reads "12".
            QCoreApplication::sendEvent(field, &copy);
            return true;
        }
        case QEvent::InputMethod:
            // Through the box, which notes the composition and hands the text to its field.
            QCoreApplication::sendEvent(this, e);
            return true;
        // An input method asks where the caret is and what text surrounds it. The answers have to
        // come from the field, because that is where the composed text lands.
        case QEvent::InputMethodQuery:
            QCoreApplication::sendEvent(field, e);
            return true;
        default:
            return false;
        }
    }
};

class ComboControl : public Window {
public:
    // The widget must be a Combo, as build_combo makes it, because the cast is not checked. One
    // class serves both kinds of box, and `extended` switches on the CBEM_ messages and the
    // indented drawing.
    ComboControl(QWidget* w, int id, DWORD style, DWORD ex, bool extended)
        : Window(w, id, style, ex), combo_(static_cast<Combo*>(w)), extended_(extended)
    {
        // The low two style bits hold the kind as a number, not as separate flags.
        // CBS_DROPDOWNLIST is 3, so testing for the bits of CBS_SIMPLE (1) or CBS_DROPDOWN (2)
        // with & would wrongly make it editable.
        const DWORD kind = style & 0x3;
        combo_->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
        // Without this, Return in the edit field would make Qt add the typed text to the list as a
        // new item.
        combo_->setInsertPolicy(QComboBox::NoInsert);
        combo_->setMaxVisibleItems(12);
        // Selection changes the user makes (keys or the list) are reported; the owner's own
        // changes run under Updating and are not.
        QObject::connect(combo_, &QComboBox::currentIndexChanged, [this](int) {
            if (!updating()) notify_command(CBN_SELCHANGE);
        });
        // Qt raises this for any choice the user makes, even of the item already selected, so
        // CBN_SELENDOK can arrive without a CBN_SELCHANGE.
        QObject::connect(combo_, &QComboBox::activated, [this](int) {
            if (!updating()) notify_command(CBN_SELENDOK);
        });
        // The edit field exists only once setEditable(true) has run, so this block has to come
        // after it.
        if (combo_->lineEdit()) {
            QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, [this] {
                if (updating()) return;
                notify_command(CBN_EDITUPDATE);
                notify_command(CBN_EDITCHANGE);
            });
            // This tap only watches: it returns false so that the field still handles its focus
            // changes and keys.
            new EventTap(combo_->lineEdit(), [this](QEvent* e) {
                if (e->type() == QEvent::FocusIn) notify_command(CBN_SETFOCUS);
                if (e->type() == QEvent::FocusOut) notify_command(CBN_KILLFOCUS);
                if (extended_ && e->type() == QEvent::KeyPress) queue_end_key(static_cast<QKeyEvent*>(e));
                return false;
            });
        }
        combo_->on_popup = [this](bool open) { notify_command(open ? CBN_DROPDOWN : CBN_CLOSEUP); };
        if (extended_) combo_->setItemDelegate(new IndentDelegate(combo_));
        // Comes after the indent delegate on purpose: a box that is both extended and owner-drawn
        // ends up with the owner-draw delegate. The combo is the parent of both, so both are
        // deleted with it.
        if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
            delegate_ = static_cast<OwnerDrawDelegate*>(make_owner_draw_delegate(this, ODT_COMBOBOX, combo_));
            combo_->setItemDelegate(delegate_);
        }
    }

    // The edit field takes its keys itself; a caller running its own message loop over the box
    // (an in-place name box) still sees Return and Escape there, as it would on the desktop.
    void queue_end_key(const QKeyEvent* ke)
    {
        // Without a caller's message loop nobody would take the message off the queue, so none is
        // put there.
        if (!in_message_loop()) return;
        const int key = ke->key();
        // Return and the keypad's Enter both become VK_RETURN. Any other key gives 0 and is
        // dropped on the next line.
        const UINT vk = key == Qt::Key_Escape ? VK_ESCAPE : (key == Qt::Key_Return || key == Qt::Key_Enter) ? VK_RETURN : 0;
        if (!vk) return;
        const QPoint g = QCursor::pos();
        // The message is addressed to the edit field's window, not the box. It is an extra copy
        // for the loop; the key event itself carries on to the field.
        enqueue(MSG{window_from_widget(combo_->lineEdit()), WM_KEYDOWN, vk, 0, 0, {g.x(), g.y()}});
    }

    bool on_event(QEvent* e) override
    {
        // The box hands input-method text on to its edit field directly, past the field's own
        // event handling: what is being composed is noted for the field here.
        if (e->type() == QEvent::InputMethod && combo_->lineEdit())
            if (HWND edit = window_from_widget(combo_->lineEdit()))
                ime_note_preedit(edit, static_cast<QInputMethodEvent*>(e)->preeditString());
        // An editable box takes the focus itself and hands it on to its field (which focuses
        // through the box), so its focus is reported here too.
        if (e->type() == QEvent::FocusIn) notify_command(CBN_SETFOCUS);
        if (e->type() == QEvent::FocusOut) notify_command(CBN_KILLFOCUS);
        return false;
    }

    QStringList texts() const
    {
        QStringList l;
        for (int i = 0; i < combo_->count(); ++i)
            l << combo_->itemText(i);
        return l;
    }

    // Returns the position really used: an index below 0 or above the count appends. Callers must
    // use this result for later changes to the item.
    int insert(int index, const QString& text, ULONG_PTR data)
    {
        if (index < 0 || index > combo_->count()) index = combo_->count();
        // Qt selects the first item by itself when an empty box receives one. The index from
        // before the insertion shows whether that happened, so that it can be undone below.
        const int current = combo_->currentIndex();
        combo_->insertItem(index, text);
        combo_->setItemData(index, QVariant::fromValue<qulonglong>(data), kItemDataRole);
        // Adding items never selects one.
        if (current < 0 && combo_->currentIndex() >= 0) combo_->setCurrentIndex(-1);
        return index;
    }

    // Gives an empty icon when there is no valid image list or the image index is negative. An
    // overlay of 0 means none.
    QIcon icon_for(int image, int overlay) const
    {
        if (!image_list_valid(image_list_) || image < 0) return {};
        QPixmap pm = image_list_->pixmap(image);
        if (overlay > 0) {
            const QPixmap ov = image_list_->overlay_pixmap(overlay);
            if (!ov.isNull()) {
                // The overlay is painted into a local pixmap. QPixmap detaches when painted on, so
                // the picture in the image list is unchanged.
                QPainter p(&pm);
                p.drawPixmap(0, 0, ov);
            }
        }
        return QIcon(pm);
    }

    LRESULT insert_ex(const COMBOBOXEXITEMW* item)
    {
        if (!item) return -1;
        // LPSTR_TEXTCALLBACKW is a marker value and not the address of a string, so it must not be
        // read. Such an item starts with empty text.
        const QString text =
            (item->mask & CBEIF_TEXT) && item->pszText != LPSTR_TEXTCALLBACKW ? qstr(item->pszText) : QString();
        const int at = insert(static_cast<int>(item->iItem), text, (item->mask & CBEIF_LPARAM) ? item->lParam : 0);
        // Uses the position returned by insert, since iItem may have been -1 to append.
        set_ex(at, item);
        return at;
    }

    // Changes only the fields named in the mask and keeps the rest. `at` must be an existing item;
    // callers check it or take it from insert.
    void set_ex(int at, const COMBOBOXEXITEMW* item)
    {
        if (item->mask & CBEIF_TEXT && item->pszText != LPSTR_TEXTCALLBACKW)
            combo_->setItemText(at, qstr(item->pszText));
        if (item->mask & CBEIF_LPARAM)
            combo_->setItemData(at, QVariant::fromValue<qulonglong>(static_cast<ULONG_PTR>(item->lParam)),
                                kItemDataRole);
        if (item->mask & CBEIF_INDENT) combo_->setItemData(at, item->iIndent, kIndentRole);
        if (item->mask & CBEIF_IMAGE) combo_->setItemData(at, item->iImage, kImageRole);
        if (item->mask & CBEIF_SELECTEDIMAGE) combo_->setItemData(at, item->iSelectedImage, kSelImageRole);
        if (item->mask & CBEIF_OVERLAY) combo_->setItemData(at, item->iOverlay, kOverlayRole);
        // Last, because the icon is built from both the image and the overlay, and either may just
        // have changed.
        refresh_icon(at);
    }

    void refresh_icon(int at)
    {
        // An item that was never given an image has an invalid value here, which is different from
        // image 0, and gets an empty icon.
        const QVariant img = combo_->itemData(at, kImageRole);
        combo_->setItemIcon(at, img.isValid() ? icon_for(img.toInt(), combo_->itemData(at, kOverlayRole).toInt())
                                              : QIcon());
    }

    LRESULT default_proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        // In force for the whole call, so selection changes caused by a message are not reported
        // back to the owner as user actions. Opening and closing the list is still reported,
        // because on_popup does not test it.
        Updating u(this);
        // Counted before the message acts, so the range checks below refer to the list as the
        // caller knew it. Messages that return a new count ask again.
        const int n = combo_->count();
        // Going through the signed type makes a caller's (WPARAM)-1 arrive as -1. For some
        // messages wp is not an index, and those read it directly.
        const int index = static_cast<int>(static_cast<INT_PTR>(wp));
        switch (msg) {
        case WM_SETTEXT:
            if (combo_->lineEdit()) {
                combo_->lineEdit()->setText(qstr(list_text_param(lp)));
                return TRUE;
            }
            return CB_ERR;
        case WM_GETTEXT:
            return copy_text(u16(combo_->currentText()), reinterpret_cast<LPWSTR>(lp), static_cast<int>(wp));
        case WM_GETTEXTLENGTH:
            return combo_->currentText().size();
        case CB_ADDSTRING: {
            const QString s = qstr(list_text_param(lp));
            int at = n;
            // A linear search for the first item that sorts after the new text, so equal texts
            // keep their order of arrival. Adding "bear" to "apple", "Bear", "cat" passes the
            // first two and inserts at 2. It relies on the existing items being in order;
            // CB_INSERTSTRING does not sort.
            if (style() & CBS_SORT) {
                at = 0;
                while (at < n && combo_->itemText(at).compare(s, Qt::CaseInsensitive) <= 0)
                    ++at;
            }
            return insert(at, s, 0);
        }
        case CB_INSERTSTRING:
            return insert(index < 0 ? n : index, qstr(list_text_param(lp)), 0);
        case CB_DELETESTRING:
            if (index < 0 || index >= n) return CB_ERR;
            combo_->removeItem(index);
            return combo_->count();
        case CB_RESETCONTENT:
            combo_->clear();
            if (combo_->lineEdit()) combo_->lineEdit()->clear();
            return 0;
        case CB_GETCOUNT:
            return n;
        case CB_GETCURSEL:
            // Qt's -1 for no selection is the same value as CB_ERR, so no conversion is needed.
            return combo_->currentIndex();
        case CB_SETCURSEL:
            // An index of -1 is the normal way to clear the selection, and it too is answered with
            // CB_ERR. The edit field is emptied so that it does not go on showing the old item.
            if (index < 0 || index >= n) {
                combo_->setCurrentIndex(-1);
                if (combo_->lineEdit()) combo_->lineEdit()->clear();
                return CB_ERR;
            }
            combo_->setCurrentIndex(index);
            return index;
        case CB_GETLBTEXT:
            if (index < 0 || index >= n) return CB_ERR;
            // The message carries no buffer size: the caller must provide room for the text and
            // its terminator. "Red" writes 4 units and returns 3. With a null buffer only the
            // length is returned.
            if (lp) {
                const std::u16string t = u16(combo_->itemText(index));
                std::copy(t.begin(), t.end(), reinterpret_cast<LPWSTR>(lp));
                reinterpret_cast<LPWSTR>(lp)[t.size()] = u'\0';
            }
            return combo_->itemText(index).size();
        case CB_GETLBTEXTLEN:
            return index < 0 || index >= n ? CB_ERR : combo_->itemText(index).size();
        case CB_SETITEMDATA:
            if (index < 0 || index >= n) return CB_ERR;
            combo_->setItemData(index, QVariant::fromValue<qulonglong>(static_cast<ULONG_PTR>(lp)), kItemDataRole);
            return TRUE;
        case CB_GETITEMDATA:
            if (index < 0 || index >= n) return CB_ERR;
            return static_cast<LRESULT>(combo_->itemData(index, kItemDataRole).toULongLong());
        case CB_FINDSTRING:
            return find_text(texts(), index, qstr(list_text_param(lp)), false);
        case CB_FINDSTRINGEXACT:
            return find_text(texts(), index, qstr(list_text_param(lp)), true);
        case CB_SELECTSTRING: {
            const int i = find_text(texts(), index, qstr(list_text_param(lp)), false);
            // Without a match the current selection stays as it was and -1 is returned.
            if (i >= 0) combo_->setCurrentIndex(i);
            return i;
        }
        case CB_LIMITTEXT:
            // A limit of 0 lifts the restriction by setting a very large maximum, because a
            // maximum length of 0 would let nothing be typed.
            if (combo_->lineEdit()) combo_->lineEdit()->setMaxLength(wp == 0 ? 0x7FFFFFFE : static_cast<int>(wp));
            return TRUE;
        case CB_SHOWDROPDOWN:
            if (wp)
                combo_->showPopup();
            else
                combo_->hidePopup();
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return combo_->view() && combo_->view()->isVisible() ? TRUE : FALSE;
        case CB_SETITEMHEIGHT:
            // Without an owner-draw delegate the height follows the font and the message changes
            // nothing. There is one height for the whole box, so wp is not looked at.
            if (delegate_) delegate_->item_height = static_cast<int>(lp);
            return 0;
        case CB_GETITEMHEIGHT:
            return delegate_ ? delegate_->item_height : combo_->fontMetrics().height() + 2;
        case CB_SETEDITSEL:
            if (combo_->lineEdit()) {
                // The two halves are read as signed 16-bit numbers, so 0xFFFF means -1. A start of
                // -1 removes the selection, and an end of -1 or past the text means its end. For
                // "Hello", 0 and -1 select 5 characters; 2 and 4 select 2.
                const int s = static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lp)));
                const int e = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lp)));
                const int len = static_cast<int>(combo_->lineEdit()->text().size());
                if (s < 0)
                    combo_->lineEdit()->deselect();
                else
                    combo_->lineEdit()->setSelection(s, (e < 0 || e > len ? len : e) - s);
            }
            return TRUE;
        case CB_SETDROPPEDWIDTH:
            if (combo_->view()) combo_->view()->setMinimumWidth(static_cast<int>(wp));
            return static_cast<LRESULT>(wp);
        default:
            break;
        }
        // The CBEM_ numbers lie in the WM_USER range, where other controls give them other
        // meanings, so they are understood only by an extended box.
        if (extended_) {
            switch (msg) {
            case CBEM_INSERTITEMW:
                return insert_ex(reinterpret_cast<const COMBOBOXEXITEMW*>(lp));
            case CBEM_SETITEMW: {
                auto* item = reinterpret_cast<const COMBOBOXEXITEMW*>(lp);
                if (!item) return FALSE;
                // A negative iItem refers to the selected item. If nothing is selected, `at` stays
                // -1 and the next line refuses.
                const int at = item->iItem < 0 ? combo_->currentIndex() : static_cast<int>(item->iItem);
                if (at < 0 || at >= n) return FALSE;
                set_ex(at, item);
                return TRUE;
            }
            case CBEM_GETITEMW: {
                auto* item = reinterpret_cast<COMBOBOXEXITEMW*>(lp);
                if (!item) return FALSE;
                const int at = item->iItem < 0 ? combo_->currentIndex() : static_cast<int>(item->iItem);
                if (at < 0 || at >= n) return FALSE;
                // On this message the text pointer is an output buffer of cchTextMax units
                // supplied by the caller, unlike when an item is inserted or set.
                if (item->mask & CBEIF_TEXT) copy_text(u16(combo_->itemText(at)), item->pszText, item->cchTextMax);
                if (item->mask & CBEIF_LPARAM)
                    item->lParam = static_cast<LPARAM>(combo_->itemData(at, kItemDataRole).toULongLong());
                // A field that was never set on the item reads as 0 here and in the lines below.
                if (item->mask & CBEIF_INDENT) item->iIndent = combo_->itemData(at, kIndentRole).toInt();
                if (item->mask & CBEIF_IMAGE) item->iImage = combo_->itemData(at, kImageRole).toInt();
                if (item->mask & CBEIF_SELECTEDIMAGE)
                    item->iSelectedImage = combo_->itemData(at, kSelImageRole).toInt();
                if (item->mask & CBEIF_OVERLAY) item->iOverlay = combo_->itemData(at, kOverlayRole).toInt();
                return TRUE;
            }
            case CBEM_SETIMAGELIST: {
                HIMAGELIST old = image_list_;
                // A handle that is not a valid image list counts as none, so later code has just
                // null to deal with.
                image_list_ =
                    image_list_valid(reinterpret_cast<HIMAGELIST>(lp)) ? reinterpret_cast<HIMAGELIST>(lp) : nullptr;
                if (image_list_) combo_->setIconSize(QSize(image_list_->width(), image_list_->height()));
                // Icons are finished pixmaps made from the previous list, so each must be built
                // anew. With no list they become empty.
                for (int i = 0; i < n; ++i)
                    refresh_icon(i);
                // The previous list is handed back and not destroyed; it remains the caller's.
                return reinterpret_cast<LRESULT>(old);
            }
            case CBEM_GETIMAGELIST:
                return reinterpret_cast<LRESULT>(image_list_);
            case CBEM_GETCOMBOCONTROL:
                // The extended box and the combo inside it are one window here, so the control
                // answers with itself. The cast to HWND comes first so that the number is the
                // address of an HWND.
                return reinterpret_cast<LRESULT>(static_cast<HWND>(this));
            case CBEM_GETEDITCONTROL:
                return combo_->lineEdit() ? reinterpret_cast<LRESULT>(static_cast<HWND>(combo_edit_control(combo_->lineEdit())))
                                          : 0;
            default:
                break;
            }
        }
        return Window::default_proc(msg, wp, lp);
    }

    OwnerDrawDelegate* delegate() const { return delegate_; }

private:
    Combo* combo_;
    bool extended_;
    // Borrowed from the caller. icon_for checks its validity again at each use, since the caller
    // may destroy it in the meantime.
    HIMAGELIST image_list_ = nullptr;
    // Null unless the box has an owner-draw style; the combo widget owns it.
    OwnerDrawDelegate* delegate_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// List box

class ListBoxControl : public Window {
public:
    ListBoxControl(QWidget* w, int id, DWORD style, DWORD ex)
        : Window(w, id, style, ex), list_(static_cast<QListWidget*>(w))
    {
        // The order decides when several styles are set: no selection wins over extended, and
        // extended over multiple.
        if (style & LBS_NOSEL)
            list_->setSelectionMode(QAbstractItemView::NoSelection);
        else if (style & LBS_EXTENDEDSEL)
            list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        else if (style & LBS_MULTIPLESEL)
            list_->setSelectionMode(QAbstractItemView::MultiSelection);
        else
            list_->setSelectionMode(QAbstractItemView::SingleSelection);
        list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Lets the view measure one item and use that size for the others, which is valid as long
        // as the rows share one height, as they do with the single item_height.
        list_->setUniformItemSizes(true);
        if (style & LBS_MULTICOLUMN) {
            // Items run down a column and continue in the next one; the list scrolls sideways.
            list_->setFlow(QListView::TopToBottom);
            list_->setWrapping(true);
            list_->setResizeMode(QListView::Adjust);
            list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
            delegate_ = static_cast<OwnerDrawDelegate*>(make_owner_draw_delegate(this, ODT_LISTBOX, list_));
            list_->setItemDelegate(delegate_);
        }
        // Painting of a scrolling view arrives at its viewport, not at the list widget. The parent
        // is asked for colours before each paint, and returning false lets that paint go ahead.
        new EventTap(list_->viewport(), [this](QEvent* e) {
            if (e->type() == QEvent::Paint) apply_control_colors(this, WM_CTLCOLORLISTBOX, list_);
            return false;
        });
        QObject::connect(list_, &QListWidget::itemSelectionChanged, [this] {
            // Written as this->style() because plain `style` would name the constructor's
            // parameter, which the lambda does not capture.
            if (!updating() && (this->style() & LBS_NOTIFY)) notify_command(LBN_SELCHANGE);
        });
        QObject::connect(list_, &QListWidget::itemDoubleClicked, [this] {
            if (this->style() & LBS_NOTIFY) notify_command(LBN_DBLCLK);
        });
        // A clicked item that stands partly outside comes into view with the click, as a list
        // box scrolls it; the view's own scroll would come a double click's time later, while
        // the list already answers with the new selection.
        QObject::connect(list_, &QAbstractItemView::pressed, [this](const QModelIndex& index) {
            if (index.isValid()) list_->scrollTo(index, QAbstractItemView::EnsureVisible);
        });
    }

    // False for a list without selection as well as for the multiple kinds, so those answer the
    // single-selection messages in the same way.
    bool single() const { return list_->selectionMode() == QAbstractItemView::SingleSelection; }
    // Such a list stores the caller's number in place of text. The lp of its add and insert
    // messages is then that number and must not be read as a string pointer.
    bool owner_data() const
    {
        return (style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) && !(style() & LBS_HASSTRINGS);
    }

    QStringList texts() const
    {
        QStringList l;
        for (int i = 0; i < list_->count(); ++i)
            l << list_->item(i)->text();
        return l;
    }

    // `at` must lie between 0 and the count; the callers make sure of it. The item is created
    // without a list because naming one would append it at once, and insertItem then takes
    // ownership.
    int insert(int at, LPARAM lp)
    {
        auto* item = new QListWidgetItem();
        if (owner_data())
            item->setData(kItemDataRole, QVariant::fromValue<qulonglong>(static_cast<ULONG_PTR>(lp)));
        else
            item->setText(qstr(list_text_param(lp)));
        // Until a column width has been set, an owner-drawn item is as wide as the viewport at the
        // moment it is added.
        if (delegate_)
            item->setSizeHint(
                QSize(column_width_ > 0 ? column_width_ : list_->viewport()->width(), delegate_->item_height));
        list_->insertItem(at, item);
        return at;
    }

    void set_column_width(int w)
    {
        // Remembered so that a later change of the item height can rebuild the grid with the same
        // width.
        column_width_ = w;
        const int h = delegate_ ? delegate_->item_height : list_->fontMetrics().height() + 2;
        list_->setGridSize(QSize(w, h));
    }

    LRESULT default_proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        Updating u(this);
        const int n = list_->count();
        const int index = static_cast<int>(static_cast<INT_PTR>(wp));
        auto valid = [n](int i) { return i >= 0 && i < n; };
        switch (msg) {
        case LB_ADDSTRING: {
            int at = n;
            // Items that hold only a number have no text to compare, so they are appended even in
            // a sorted list.
            if ((style() & LBS_SORT) && !owner_data()) {
                const QString s = qstr(list_text_param(lp));
                at = 0;
                while (at < n && list_->item(at)->text().compare(s, Qt::CaseInsensitive) <= 0)
                    ++at;
            }
            return insert(at, lp);
        }
        case LB_INSERTSTRING:
            return insert(index < 0 || index > n ? n : index, lp);
        case LB_DELETESTRING:
            if (!valid(index)) return LB_ERR;
            // takeItem removes the item from the list and gives up ownership, so it has to be
            // deleted here.
            delete list_->takeItem(index);
            return list_->count();
        case LB_RESETCONTENT:
            list_->clear();
            return 0;
        case LB_GETCOUNT:
            return n;
        case LB_GETCURSEL:
            // With single selection the selected row counts, not the current one, because a row
            // can be current without being selected. The other modes answer with the current row,
            // or -1 when there is none.
            if (single()) {
                const auto sel = list_->selectedItems();
                return sel.isEmpty() ? LB_ERR : list_->row(sel.first());
            }
            return list_->currentRow();
        case LB_SETCURSEL:
            if (!single()) return LB_ERR;
            list_->clearSelection();
            if (!valid(index)) {
                // Clearing the current row along with the selection keeps the caret messages from
                // still naming the old row. The result is LB_ERR even when the caller passed -1 on
                // purpose.
                list_->setCurrentRow(-1, QItemSelectionModel::Clear);
                return LB_ERR;
            }
            list_->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
            return index;
        case LB_SETSEL: {
            if (single()) return LB_ERR;
            // This message has its parameters the other way round: wp says whether to select and
            // lp is the item, with -1 for every item.
            const int i = static_cast<int>(lp);
            if (i == -1) {
                for (int k = 0; k < n; ++k)
                    list_->item(k)->setSelected(wp != 0);
                return 0;
            }
            if (!valid(i)) return LB_ERR;
            list_->item(i)->setSelected(wp != 0);
            return 0;
        }
        case LB_GETSEL:
            return valid(index) ? (list_->item(index)->isSelected() ? 1 : 0) : LB_ERR;
        case LB_GETSELCOUNT:
            return single() ? LB_ERR : list_->selectedItems().size();
        case LB_GETSELITEMS: {
            if (single()) return LB_ERR;
            auto* out = reinterpret_cast<int*>(lp);
            int count = 0;
            // Here `index` is the number of entries the caller's array can hold, not an item. With
            // rows 1, 4 and 6 selected and room for 2, it writes 1 and 4 and returns 2.
            for (int k = 0; k < n && count < index; ++k)
                if (list_->item(k)->isSelected()) {
                    if (out) out[count] = k;
                    ++count;
                }
            return count;
        }
        case LB_GETTEXT: {
            if (!valid(index)) return LB_ERR;
            if (owner_data()) {
                const ULONG_PTR d = list_->item(index)->data(kItemDataRole).toULongLong();
                // The stored number is copied as bytes, since the buffer is declared as text and
                // may not be aligned for a ULONG_PTR. The buffer must have room for
                // sizeof(ULONG_PTR) bytes, the length LB_GETTEXTLEN gives.
                if (lp) std::memcpy(reinterpret_cast<void*>(lp), &d, sizeof d);
                return sizeof d;
            }
            const std::u16string t = u16(list_->item(index)->text());
            if (lp) {
                std::copy(t.begin(), t.end(), reinterpret_cast<LPWSTR>(lp));
                reinterpret_cast<LPWSTR>(lp)[t.size()] = u'\0';
            }
            return static_cast<LRESULT>(t.size());
        }
        case LB_GETTEXTLEN:
            if (!valid(index)) return LB_ERR;
            return owner_data() ? static_cast<LRESULT>(sizeof(ULONG_PTR)) : list_->item(index)->text().size();
        case LB_SETITEMDATA:
            if (!valid(index)) return LB_ERR;
            list_->item(index)->setData(kItemDataRole, QVariant::fromValue<qulonglong>(static_cast<ULONG_PTR>(lp)));
            // An owner-drawn item may look different with its new value, so the list is painted
            // again.
            list_->viewport()->update();
            return TRUE;
        case LB_GETITEMDATA:
            if (!valid(index)) return LB_ERR;
            return static_cast<LRESULT>(list_->item(index)->data(kItemDataRole).toULongLong());
        case LB_FINDSTRING:
            return find_text(texts(), index, qstr(list_text_param(lp)), false);
        case LB_FINDSTRINGEXACT:
            return find_text(texts(), index, qstr(list_text_param(lp)), true);
        case LB_SELECTSTRING: {
            const int i = find_text(texts(), index, qstr(list_text_param(lp)), false);
            // In a list with multiple selection the match is returned but the selection is left
            // alone.
            if (i >= 0 && single()) list_->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
            return i;
        }
        case LB_SETCOLUMNWIDTH:
            set_column_width(static_cast<int>(wp));
            return 0;
        case LB_SETITEMHEIGHT:
            if (delegate_) {
                // Only the low word of lp is the height, and at least 1 is kept so that rows do
                // not vanish: a request for 0 gives 1.
                delegate_->item_height = std::max(1, static_cast<int>(LOWORD(static_cast<DWORD_PTR>(lp))));
                // Items received the old height in their size hint when they were added, so each
                // is updated while its width is kept.
                for (int k = 0; k < n; ++k)
                    list_->item(k)->setSizeHint(QSize(list_->item(k)->sizeHint().width(), delegate_->item_height));
                // A grid fixes the cell size whatever the items ask for, so it too must be given
                // the new height.
                if (column_width_ > 0) set_column_width(column_width_);
            }
            return 0;
        case LB_GETITEMHEIGHT:
            return delegate_ ? delegate_->item_height : list_->fontMetrics().height() + 2;
        case LB_GETTOPINDEX: {
            // The topmost item is the one under a point just inside the viewport's corner. An
            // empty list has none there and answers 0.
            const QModelIndex top = list_->indexAt(QPoint(1, 1));
            return top.isValid() ? top.row() : 0;
        }
        case LB_SETTOPINDEX:
            if (!valid(index)) return LB_ERR;
            list_->scrollToItem(list_->item(index), QAbstractItemView::PositionAtTop);
            return 0;
        case LB_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lp);
            if (!valid(index) || !r) return LB_ERR;
            QRect q = list_->visualItemRect(list_->item(index));
            // The item's rectangle is relative to the viewport, while the caller expects the
            // control's coordinates. With the viewport at (1, 1), a first row of 100 by 16 becomes
            // left 1, top 1, right 101, bottom 17.
            q.translate(list_->viewport()->pos());
            *r = RECT{q.left(), q.top(), q.right() + 1, q.bottom() + 1};
            return 1;
        }
        case LB_SETCARETINDEX:
            if (!valid(index)) return LB_ERR;
            // With single selection the caret and the selection move together. Otherwise NoUpdate
            // moves the caret and leaves the selected rows as they are.
            list_->setCurrentRow(index, single() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
            return 0;
        case LB_GETCARETINDEX:
            return list_->currentRow();
        default:
            return Window::default_proc(msg, wp, lp);
        }
    }

    OwnerDrawDelegate* delegate() const { return delegate_; }

private:
    QListWidget* list_;
    OwnerDrawDelegate* delegate_ = nullptr;
    // 0 means that no column width has been set.
    int column_width_ = 0;
};

}  // namespace

// The result must be an OwnerDrawDelegate, because both control constructors cast it back without
// a check. `parent` owns it.
QStyledItemDelegate* make_owner_draw_delegate(Window* control, UINT ctl_type, QObject* parent)
{
    return new OwnerDrawDelegate(control, ctl_type, parent);
}
void set_owner_draw_item_height(QStyledItemDelegate* d, int h)
{
    // Any other kind of delegate, or null, is ignored. The height is held to at least 1, as
    // elsewhere.
    if (auto* o = dynamic_cast<OwnerDrawDelegate*>(d)) o->item_height = std::max(1, h);
}
int owner_draw_item_height(QStyledItemDelegate* d)
{
    auto* o = dynamic_cast<OwnerDrawDelegate*>(d);
    // 0 tells the caller that this is not an owner-draw delegate, since a height stored by the
    // setter above is at least 1.
    return o ? o->item_height : 0;
}

void measure_owner_draw(HWND control)
{
    OwnerDrawDelegate* d = nullptr;
    UINT type = 0;
    if (auto* lb = dynamic_cast<ListBoxControl*>(control)) {
        d = lb->delegate();
        type = ODT_LISTBOX;
    } else if (auto* cb = dynamic_cast<ComboControl*>(control)) {
        d = cb->delegate();
        type = ODT_COMBOBOX;
    }
    // Covers other kinds of control as well as list and combo boxes without an owner-draw style:
    // there is nothing to measure, and the parent is not asked.
    if (!d) return;
    HWND parent = control->parent();
    if (!parent) return;
    // The parent is asked once, for item 0, and its answer serves for all items. The height is
    // filled in beforehand from the font, so a parent that ignores the message leaves a usable
    // value: a font 14 pixels high gives 16.
    MEASUREITEMSTRUCT mis{type,
                          static_cast<UINT>(control->id()),
                          0,
                          static_cast<UINT>(control->widget()->width()),
                          static_cast<UINT>(control->widget()->fontMetrics().height() + 2),
                          0};
    SendMessage(parent, WM_MEASUREITEM, static_cast<WPARAM>(control->id()), reinterpret_cast<LPARAM>(&mis));
    d->item_height = std::max<int>(1, static_cast<int>(mis.itemHeight));
}

Window* build_combo(const ControlArgs& a, bool extended)
{
    // It has to be a Combo and not a plain QComboBox, because ComboControl casts to it and sets
    // its on_popup.
    auto* c = new Combo(a.parent);
    return make_window<ComboControl>(c, a.id, a.style, a.ex_style, extended);
}

Window* build_list_box(const ControlArgs& a)
{
    auto* l = new QListWidget(a.parent);
    return make_window<ListBoxControl>(l, a.id, a.style, a.ex_style);
}

}  // namespace platform::ui::detail
