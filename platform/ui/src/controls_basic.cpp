// Edit, static, button, up-down, track bar, tab, scroll bar and progress controls.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <deque>
#include <memory>
#include <utility>

#include "controls_internal.h"

#ifdef PLATFORM_UI_HAVE_GDI
#include <platform/gdi.h>
#include <platform/gdi/qt.h>
#endif

namespace platform::ui::detail {

namespace {

// The control id of a combo box's edit field.
constexpr int kComboEditId = 1001;

LPCWSTR text_param(LPARAM lp)
{
    return reinterpret_cast<LPCWSTR>(lp);
}
// Follows the WM_GETTEXT convention: wp is the buffer size in characters and lp the buffer. The
// result is whatever copy_text reports.
LRESULT get_text(const QString& s, WPARAM wp, LPARAM lp)
{
    return copy_text(u16(s), reinterpret_cast<LPWSTR>(lp), static_cast<int>(wp));
}

// ---------------------------------------------------------------------------------------------
// Edit

class EditControl : public Window {
public:
    // ES_MULTILINE decides which of line_ and multi_ is set; the other stays null, and the other
    // methods test them to pick a branch. The casts are unchecked, so the widget must match the
    // style bit, as build_edit ensures by testing the same bit.
    EditControl(QWidget* w, int id, DWORD style, DWORD ex) : Window(w, id, style, ex)
    {
        if (style & ES_MULTILINE) {
            multi_ = static_cast<QPlainTextEdit*>(w);
            QObject::connect(multi_, &QPlainTextEdit::textChanged, [this] { changed(); });
        } else {
            line_ = static_cast<QLineEdit*>(w);
            QObject::connect(line_, &QLineEdit::textChanged, [this] { changed(); });
        }
        apply_style();
    }

    QString text() const { return line_ ? line_->text() : multi_->toPlainText(); }

    // Replaces the whole text. With notify false, silent_ is raised around the change, so
    // changed() returns before it marks the edit modified or tells the parent; the length limit of
    // a multi-line edit is still applied.
    void set_text(const QString& s, bool notify)
    {
        Updating u(this);
        if (!notify) ++silent_;
        if (line_) {
            line_->setText(s);
            // QLineEdit leaves the cursor at the end after setText; moving it to the start makes a
            // long text show its beginning.
            line_->setCursorPosition(0);
        } else {
            multi_->setPlainText(s);
        }
        if (!notify) --silent_;
    }

    // Carries the style bits over to the widget. It runs from the constructor and again on each
    // style change, so every setting has to be written in both directions, on and off.
    void apply_style()
    {
        const DWORD s = style();
        // ES_RIGHT wins when both alignment bits are set, and left is what remains when neither
        // is.
        Qt::Alignment align = (s & ES_RIGHT) ? Qt::AlignRight : (s & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
        if (line_) {
            line_->setAlignment(align | Qt::AlignVCenter);
            line_->setReadOnly(s & ES_READONLY);
            line_->setEchoMode((s & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
            // The validator is a child of the line edit, which therefore frees it. The pattern
            // also matches empty text, so a user can delete every digit.
            if (s & ES_NUMBER)
                line_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), line_));
            else if (line_->validator())
                line_->setValidator(nullptr);
        } else {
            multi_->setReadOnly(s & ES_READONLY);
            QTextOption opt = multi_->document()->defaultTextOption();
            opt.setAlignment(align);
            multi_->document()->setDefaultTextOption(opt);
            multi_->setLineWrapMode((s & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
            multi_->setVerticalScrollBarPolicy((s & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            multi_->setHorizontalScrollBarPolicy((s & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            // Tab moves on to the next control instead of putting a tab character into the text.
            multi_->setTabChangesFocus(true);
        }
    }
    // The argument is ignored because apply_style reads style() again, so the new bits have to be
    // stored before this is called. EM_SETREADONLY relies on this route to reach the widget.
    void on_style_changed(DWORD) override { apply_style(); }

    // Returning true consumes the event; false leaves it to the Qt widget. The focus and colour
    // steps only observe, so they let the event go on.
    bool on_event(QEvent* e) override
    {
        if (e->type() == QEvent::InputMethod) {
            // The preedit text is noted before the event may be set aside, so the record of the
            // composition is current even when the text itself has to wait.
            ime_note_preedit(this, static_cast<QInputMethodEvent*>(e)->preeditString());
            if (keep_input_method_text(e)) return true;
        }
        if (multi_ && e->type() == QEvent::KeyPress && !(style() & ES_READONLY) && !translate_input()) {
            // Ctrl+Return starts a new line in a multi-line edit, as it does on the desktop (an
            // edit that translates its input does so when the key is replayed).
            auto* ke = static_cast<QKeyEvent*>(e);
            if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
                (ke->modifiers() & Qt::ControlModifier)) {
                multi_->insertPlainText(QStringLiteral("\n"));
                return true;
            }
        }
        if (e->type() == QEvent::Show) apply_control_colors(this, WM_CTLCOLOREDIT, widget());
        if (e->type() == QEvent::FocusIn) notify_command(EN_SETFOCUS);
        if (e->type() == QEvent::FocusOut) notify_command(EN_KILLFOCUS);
        return false;
    }

    // An edit that translates its input (a caller running its own loop over the edit's messages)
    // keeps each Qt event behind them and answers the event's first dispatched message by
    // replaying the event, so that typing and clicking still edit. An event whose first message
    // the caller kept back is not replayed (a key the caller took types no character), and events
    // whose messages were never dispatched are dropped when a later message is answered.
    void on_input_translated(const QEvent* event, UINT msg, WPARAM wp, bool first) override
    {
        // One Qt event can yield several messages; a key press may give WM_KEYDOWN and then
        // WM_CHAR. The first opens an entry holding a clone, since Qt's event does not outlive its
        // delivery, and later ones join that entry. Testing for an empty queue as well keeps
        // back() valid.
        if (first || kept_.empty()) kept_.push_back(KeptInput{std::unique_ptr<QEvent>(event->clone()), {}});
        kept_.back().pending.emplace_back(msg, wp);
    }

    // Text from an input method arrives as a Qt event of its own, while the keys typed before it
    // still wait in the caller's queue. Applied at once, it would land before them (or be read
    // back before them), so while earlier input is unanswered it is kept behind it as a message
    // of its own, answered like the keys. A composition finished on request goes in at once.
    bool keep_input_method_text(QEvent* e)
    {
        // The text is applied at once unless all of this holds: input is being translated, earlier
        // input is still waiting, no composition is being finished on request, and a message loop
        // is running that can bring the posted message back.
        if (!translate_input() || kept_.empty() || ime_finishing() || !in_message_loop()) return false;
        // The entry waits for a single message with wParam 0. The post below must use the same
        // message and the same wParam, because replay compares both for anything that is not a
        // mouse message.
        kept_.push_back(KeptInput{std::unique_ptr<QEvent>(e->clone()), {{WM_IME_COMPOSITION, 0}}});
        PostMessage(this, WM_IME_COMPOSITION, 0, 0);
        return true;
    }

    // Handles what the window procedure passes on. Input messages are answered by replaying their
    // Qt event, text and selection messages act on whichever widget exists, and the rest goes to
    // Window.
    LRESULT default_proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        // The two ranges rely on the message numbers being contiguous: WM_KEYDOWN, WM_KEYUP and
        // WM_CHAR for keys, and WM_MOUSEMOVE through WM_MOUSEWHEEL for the mouse. They return 0
        // even when no kept event matches.
        if ((msg >= WM_KEYDOWN && msg <= WM_CHAR) || (msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL) ||
            msg == WM_IME_COMPOSITION) {
            replay(msg, wp);
            return 0;
        }
        switch (msg) {
        case WM_SETTEXT:
            // A single-line edit reports text set by its owner like typed text; a multi-line
            // one does not.
            set_text(qstr(text_param(lp)), line_ != nullptr);
            return TRUE;
        case WM_GETTEXT:
            return get_text(text(), wp, lp);
        case WM_GETTEXTLENGTH:
            // The length is in UTF-16 units and leaves out the terminating null, so a caller needs
            // a buffer one larger.
            return text().size();
        case EM_LIMITTEXT: {
            // Zero and anything above 0x7FFFFFFE both mean the largest limit, while 10 stays 10. A
            // line edit enforces the limit itself; for a multi-line edit changed() does so at the
            // next text change.
            const int limit = wp == 0 || wp > 0x7FFFFFFE ? 0x7FFFFFFE : static_cast<int>(wp);
            limit_ = limit;
            if (line_) line_->setMaxLength(limit);
            return 0;
        }
        case EM_GETLIMITTEXT:
            return limit_;
        case EM_SETREADONLY: {
            // Only the style bit is altered here; on_style_changed then passes it to the widget,
            // so the style and the widget's read-only state stay together.
            const DWORD s = wp ? (style() | ES_READONLY) : (style() & ~ES_READONLY);
            change_style(GWL_STYLE, s);
            return TRUE;
        }
        case EM_SETSEL:
            // Going through INT_PTR keeps the sign of wp, so a start of -1 reaches set_sel as -1
            // and removes the selection.
            return set_sel(static_cast<int>(static_cast<INT_PTR>(wp)), static_cast<int>(lp));
        case EM_GETSEL: {
            auto [start, end] = sel();
            // Either pointer may be null, and the caller then relies on the packed result. That
            // result has 16 bits for each end, so position 70000 reads as 4464 there, while the
            // pointers receive the full value.
            if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(start);
            if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(end);
            return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
        }
        case EM_REPLACESEL: {
            // Inserting replaces the selection, or adds at the cursor if there is none. silent_ is
            // not raised, so the change is reported through changed() like typing.
            const QString s = qstr(text_param(lp));
            if (line_)
                line_->insert(s);
            else
                multi_->insertPlainText(s);
            return 0;
        }
        case EM_GETMODIFY:
            return modified_ ? TRUE : FALSE;
        case EM_SETMODIFY:
            modified_ = wp != 0;
            return 0;
        case EM_GETLINECOUNT:
            // Counts the document's blocks, so a paragraph wrapped over several rows counts once.
            // The result is at least 1, even for empty text.
            return line_ ? 1 : std::max(1, multi_->document()->blockCount());
        default:
            return Window::default_proc(msg, wp, lp);
        }
    }

private:
    // One Qt event together with the messages made from it, in the order they were made. The entry
    // stays queued until its last message is answered or a later message passes it by.
    struct KeptInput {
        std::unique_ptr<QEvent> event;
        std::deque<std::pair<UINT, WPARAM>> pending;  // its messages not answered yet
        // Set when the first message is answered, so the event's remaining messages do not apply
        // it a second time.
        bool replayed = false;
        // Set when a message is answered while an earlier one of the same event is still waiting.
        // The caller kept that earlier one back, so the event must not take effect.
        bool skipped = false;
    };

    // Answers one dispatched message. For a key with WM_KEYDOWN and WM_CHAR pending, WM_KEYDOWN
    // replays the event and leaves WM_CHAR, which then just clears the entry. If only WM_CHAR
    // arrives, WM_KEYDOWN was held back, so the entry is marked skipped and nothing is typed.
    void replay(UINT msg, WPARAM wp)
    {
        // Mouse messages are matched by kind alone: their key flags change with the buttons.
        const bool mouse = msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL;
        const auto answered = [&](const std::pair<UINT, WPARAM>& m) {
            return m.first == msg && (mouse || m.second == wp);
        };
        const auto find_in = [&](KeptInput& k) { return std::find_if(k.pending.begin(), k.pending.end(), answered); };
        // Entries ahead of the match belong to events whose messages did not come back, so they
        // are dropped. A message that matches no entry empties the queue.
        while (!kept_.empty() && find_in(kept_.front()) == kept_.front().pending.end())
            kept_.pop_front();
        if (kept_.empty()) return;
        KeptInput& k = kept_.front();
        const auto at = find_in(k);
        if (at != k.pending.begin()) k.skipped = true;
        // Removes the answered message along with those before it, since messages come back in
        // order and the earlier ones can no longer be expected.
        k.pending.erase(k.pending.begin(), at + 1);
        // The event is taken out into a local because the pop below destroys the entry, and the
        // reference k with it.
        std::unique_ptr<QEvent> event;
        if (!k.replayed && !k.skipped) {
            k.replayed = true;
            event = k.pending.empty() ? std::move(k.event) : std::unique_ptr<QEvent>(k.event->clone());
        }
        // The queue is brought up to date before the event is sent. Sending it can notify the
        // parent and lead back into this window, which must not find the finished entry still
        // waiting.
        if (k.pending.empty()) kept_.pop_front();
        if (!event) return;
        // The edit's own handling, without translating the event once more.
        const bool translating = translate_input();
        // With translation off, the event takes the ordinary path through on_event: Ctrl+Return
        // inserts its line break there, and input method text is not set aside again.
        set_translate_input(false);
        auto* area = multi_ ? static_cast<QAbstractScrollArea*>(multi_) : nullptr;
        // A wheel event is a pointer event too, but not a QMouseEvent, so it must be excluded
        // before the cast below.
        if (area && event->isPointerEvent() && event->type() != QEvent::Wheel) {
            // The text area's mouse handling sits on its viewport.
            auto* me = static_cast<QMouseEvent*>(event.get());
            // The kept position is relative to the edit, while the viewport expects its own
            // coordinates, which differ by the frame. The global position needs no mapping.
            QMouseEvent moved(me->type(), area->viewport()->mapFrom(area, me->position().toPoint()),
                              me->globalPosition(), me->button(), me->buttons(), me->modifiers());
            QCoreApplication::sendEvent(area->viewport(), &moved);
        } else {
            QCoreApplication::sendEvent(widget(), event.get());
        }
        set_translate_input(translating);
    }

    // Runs on every textChanged signal, whatever caused it. It first enforces the multi-line
    // limit, then decides whether the change marks the edit modified and whether the parent hears
    // of it.
    void changed()
    {
        // The limit comes before the silent_ test, so it also covers text set without notice. With
        // a limit of 5, "abcdefg" and the cursor at 7 become "abcde" with the cursor at 5.
        if (multi_ && limit_ > 0 && multi_->toPlainText().size() > limit_) {
            QTextCursor c = multi_->textCursor();
            const int pos = c.position();
            Updating u(this);
            // setPlainText below emits textChanged and enters this method again. The raised
            // counter makes that inner call return early, so one edit gives one pair of
            // notifications.
            ++silent_;
            multi_->setPlainText(multi_->toPlainText().left(limit_));
            // The cursor is fetched anew because replacing the text resets the old one; it is then
            // put back as near to its former place as the shorter text allows.
            c = multi_->textCursor();
            c.setPosition(std::min(pos, limit_));
            multi_->setTextCursor(c);
            --silent_;
        }
        if (silent_) return;
        // A change made under an Updating guard, such as WM_SETTEXT, may still be reported, but it
        // does not count as a modification by the user.
        if (!updating()) modified_ = true;
        // EN_UPDATE goes out before EN_CHANGE, the order in which Win32 edit controls send them.
        notify_command(EN_UPDATE);
        notify_command(EN_CHANGE);
    }

    // Selects from start to end, with the cursor left at end. A start of -1 only drops the
    // selection and leaves the text alone.
    LRESULT set_sel(int start, int end)
    {
        const int len = static_cast<int>(text().size());
        if (start == -1) {  // remove the selection
            if (line_)
                line_->deselect();
            else {
                QTextCursor c = multi_->textCursor();
                c.clearSelection();
                multi_->setTextCursor(c);
            }
            return TRUE;
        }
        // A negative or too large end means the end of the text. In a text of 10 characters, (0,
        // -1) selects everything and (4, 50) selects from 4 to 10.
        if (end < 0 || end > len) end = len;
        start = std::clamp(start, 0, len);
        if (line_) {
            // QLineEdit takes a start and a length rather than two positions, so the end is
            // converted; 4 to 10 becomes a length of 6.
            line_->setSelection(start, end - start);
        } else {
            QTextCursor c = multi_->textCursor();
            c.setPosition(start);
            c.setPosition(end, QTextCursor::KeepAnchor);
            multi_->setTextCursor(c);
        }
        return TRUE;
    }

    // Returns the selection as start and end, or the cursor position twice if nothing is selected.
    // QLineEdit reports -1 as its selection start in that case, hence the separate test;
    // QTextCursor already gives its position for both.
    std::pair<int, int> sel() const
    {
        if (line_) {
            if (!line_->hasSelectedText()) return {line_->cursorPosition(), line_->cursorPosition()};
            return {line_->selectionStart(), line_->selectionEnd()};
        }
        const QTextCursor c = multi_->textCursor();
        return {c.selectionStart(), c.selectionEnd()};
    }

    QLineEdit* line_ = nullptr;
    QPlainTextEdit* multi_ = nullptr;
    int limit_ = 0x7FFFFFFE;
    // A depth rather than a flag, because trimming in changed() can happen inside a silent
    // set_text. Notifications resume when it is back at zero.
    int silent_ = 0;
    // Backs EM_GETMODIFY and EM_SETMODIFY. Only changes outside an Updating guard set it, and only
    // EM_SETMODIFY clears it.
    bool modified_ = false;
    // Waiting input, oldest first. It must keep the order in which the messages were made, because
    // replay works from the front.
    std::deque<KeptInput> kept_;
};

// ---------------------------------------------------------------------------------------------
// Static

class StaticControl : public Window {
public:
    // The widget may be a plain QFrame, as for an etched line. The cast then gives null and the
    // label setup is skipped.
    StaticControl(QWidget* w, int id, DWORD style, DWORD ex) : Window(w, id, style, ex)
    {
        label_ = qobject_cast<QLabel*>(w);
        if (label_) {
            // The type is a value within a masked field, not a set of flags, so it is compared as
            // a whole.
            const DWORD kind = style & SS_TYPEMASK;
            label_->setAlignment((kind == SS_RIGHT    ? Qt::AlignRight
                                  : kind == SS_CENTER ? Qt::AlignHCenter
                                                      : Qt::AlignLeft) |
                                 ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
            // Only the three plain text types wrap; every other type keeps its text on one line
            // unless the text itself has breaks.
            label_->setWordWrap(kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT);
            // Without this QLabel guesses the format, and text that looks like markup would be
            // shown as rich text.
            label_->setTextFormat(Qt::PlainText);
            if (style & SS_SUNKEN) label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        }
    }
    bool on_event(QEvent* e) override
    {
        // The parent is asked again on each paint, so an answer that changes with the program's
        // state shows up at the next repaint.
        if (e->type() == QEvent::Show || e->type() == QEvent::Paint)
            apply_control_colors(this, WM_CTLCOLORSTATIC, widget());
        if (style() & SS_NOTIFY) {
            if (e->type() == QEvent::MouseButtonRelease) notify_command(STN_CLICKED);
            if (e->type() == QEvent::MouseButtonDblClick) notify_command(STN_DBLCLK);
        }
        return false;
    }
    LRESULT default_proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        switch (msg) {
        case WM_SETTEXT:
            // The text is kept exactly as given, because WM_GETTEXT must return it in that form
            // while the label shows the converted one. It is kept even when there is no label to
            // show it.
            text_ = qstr(text_param(lp));
            if (label_) label_->setText(plain_menu_text(u16(text_)));
            return TRUE;
        case WM_GETTEXT:
            return get_text(text_, wp, lp);
        case WM_GETTEXTLENGTH:
            return text_.size();
        default:
            return Window::default_proc(msg, wp, lp);
        }
    }

private:
    QLabel* label_ = nullptr;
    QString text_;
};

// ---------------------------------------------------------------------------------------------
// Buttons

// Check boxes and radio buttons without the "auto" styles keep their state until their owner
// changes it.
template <typename Base> class ManualButton : public Base {
public:
    using Base::Base;
    // True for the styles without "auto"; build_button sets it right after creating the widget.
    bool manual = false;

protected:
    // Qt calls this on a click, before it emits clicked. Skipping the base leaves the check mark
    // alone, yet BN_CLICKED still goes out, and the owner can answer with BM_SETCHECK, which does
    // not pass through here.
    void nextCheckState() override
    {
        if (!manual) Base::nextCheckState();
    }
};

#ifdef PLATFORM_UI_HAVE_GDI
// A push button whose painting is handed to the parent: each paint event becomes a WM_DRAWITEM
// message that carries a device context over Qt's painter.
class OwnerDrawButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Null until build_button has made the window around this widget, since that window needs the
    // widget to exist first.
    Window* window = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        HWND parent = window ? window->parent() : nullptr;
        // With no window yet, or no parent to ask, the button draws itself as an ordinary push
        // button.
        if (!parent) return QPushButton::paintEvent(e);
        QPainter painter(this);
        HDC dc = platform::CreateDCForPainter(&painter);
        UINT state = 0;
        if (isDown() || isChecked()) state |= ODS_SELECTED;
        if (!isEnabled()) state |= ODS_DISABLED;
        if (hasFocus()) state |= ODS_FOCUS;
        // The structure lives on the stack and the context belongs to this paint event, so the
        // message has to be sent, not posted: both are gone once this method returns.
        DRAWITEMSTRUCT dis{ODT_BUTTON, static_cast<UINT>(window->id()), 0, ODA_DRAWENTIRE, state, window,
                           dc,         RECT{0, 0, width(), height()},   0};
        SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(window->id()), reinterpret_cast<LPARAM>(&dis));
        // The context draws through the painter, so it is released while the painter still exists.
        DeleteDC(dc);
    }
};
#endif

// Serves both real buttons and group boxes. The builders pass one or the other, so one of button_
// and group_ is null and each use has to be tested.
class ButtonControl : public Window {
public:
    ButtonControl(QWidget* w, int id, DWORD style, DWORD ex) : Window(w, id, style, ex)
    {
        button_ = qobject_cast<QAbstractButton*>(w);
        group_ = qobject_cast<QGroupBox*>(w);
        if (button_) {
            // Listens to clicked rather than toggled, because Qt does not emit clicked when the
            // state is set by code. BM_SETCHECK therefore causes no BN_CLICKED.
            QObject::connect(button_, &QAbstractButton::clicked, [this] {
                if (!updating()) notify_command(BN_CLICKED);
            });
        }
    }
    DWORD type() const { return style() & BS_TYPEMASK; }
    bool on_event(QEvent* e) override
    {
        // These extra notifications are opt-in through BS_NOTIFY, whereas BN_CLICKED is sent
        // without it. The events themselves still go on to the button.
        if (style() & BS_NOTIFY) {
            if (e->type() == QEvent::FocusIn) notify_command(BN_SETFOCUS);
            if (e->type() == QEvent::FocusOut) notify_command(BN_KILLFOCUS);
            if (e->type() == QEvent::MouseButtonDblClick) notify_command(BN_DBLCLK);
        }
        return false;
    }
    LRESULT default_proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        switch (msg) {
        case WM_SETTEXT:
            // The window keeps the text as given; the button shows it in Qt's access-key form.
            text_ = qstr(text_param(lp));
            if (button_) button_->setText(mnemonic_text(text_param(lp)));
            if (group_) group_->setTitle(mnemonic_text(text_param(lp)));
            return TRUE;
        case WM_GETTEXT:
            return get_text(text_, wp, lp);
        case WM_GETTEXTLENGTH:
            return text_.size();
        case BM_GETCHECK: {
            // Push-like check boxes and radio buttons have two states only. A group box or a
            // button that cannot be checked reads as unchecked.
            if (auto* cb = qobject_cast<QCheckBox*>(button_)) {
                switch (cb->checkState()) {
                case Qt::Checked:
                    return BST_CHECKED;
                case Qt::PartiallyChecked:
                    return BST_INDETERMINATE;
                default:
                    return BST_UNCHECKED;
                }
            }
            return button_ && button_->isCheckable() && button_->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        }
        case BM_SETCHECK: {
            if (!button_ || !button_->isCheckable()) return 0;
            Updating u(this);
            if (auto* cb = qobject_cast<QCheckBox*>(button_)) {
                // An indeterminate request on a two-state box falls back to checked, because
                // partially checked exists only with the three-state styles.
                cb->setCheckState(wp == BST_CHECKED         ? Qt::Checked
                                  : wp == BST_INDETERMINATE ? (cb->isTristate() ? Qt::PartiallyChecked : Qt::Checked)
                                                            : Qt::Unchecked);
                return 0;
            }
            // Unchecking one radio button of an exclusive group needs the group's permission.
            QButtonGroup* g = button_->group();
            const bool exclusive = g && g->exclusive();
            // The group's exclusive setting is lifted only for this one change and restored
            // straight after, so the group may be left with no button checked.
            if (exclusive && wp == BST_UNCHECKED) g->setExclusive(false);
            button_->setChecked(wp == BST_CHECKED);
            if (exclusive && wp == BST_UNCHECKED) g->setExclusive(true);
            return 0;
        }
        case BM_GETSTATE: {
            // The check state and the two flags share one value: a checked button that is held
            // down and has the focus gives 1 + 4 + 8 = 13.
            LRESULT s = SendMessage(this, BM_GETCHECK, 0, 0);
            if (button_ && button_->isDown()) s |= 0x0004;
            if (button_ && button_->hasFocus()) s |= 0x0008;
            return s;
        }
        case BM_SETSTATE:
            // Changes only the pressed look; no click is reported.
            if (button_) button_->setDown(wp != 0);
            return 0;
        case BM_CLICK:
            // Runs Qt's full click, so the state advances as it would for a user and BN_CLICKED
            // follows. A disabled button ignores the message.
            if (button_ && button_->isEnabled()) button_->click();
            return 0;
        default:
            return Window::default_proc(msg, wp, lp);
        }
    }

private:
    QAbstractButton* button_ = nullptr;
    QString text_;
    QGroupBox* group_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Up-down

class UpDownControl : public Window {
public:
    // Builds two arrow buttons that fill the widget, and a repeat timer. All of them are children
    // of the widget and go with it, so the raw pointers need no cleanup.
    UpDownControl(QWidget* w, int id, DWORD style, DWORD ex) : Window(w, id, style, ex)
    {
        const bool horz = style & UDS_HORZ;
        up_ = new QToolButton(w);
        down_ = new QToolButton(w);
        up_->setObjectName("up");
        down_->setObjectName("down");
        up_->setArrowType(horz ? Qt::RightArrow : Qt::UpArrow);
        down_->setArrowType(horz ? Qt::LeftArrow : Qt::DownArrow);
        repeat_ = new QTimer(w);
        // Press starts the timer with a 500 ms delay; each tick then sets 100 ms, so holding an
        // arrow steps once, pauses, and runs on. If neither arrow is down any more, the timer
        // stops itself.
        QObject::connect(repeat_, &QTimer::timeout, [this] {
            if (up_->isDown())
                step(+1);
            else if (down_->isDown())
                step(-1);
            else
                repeat_->stop();
            repeat_->setInterval(100);
        });
        for (QToolButton* b : {up_, down_}) {
            // Clicking an arrow must not take the focus away from the buddy, where the user may be
            // typing.
            b->setFocusPolicy(Qt::NoFocus);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        }
        QBoxLayout* layout = horz ? static_cast<QBoxLayout*>(new QHBoxLayout(w)) : new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // Horizontally the decreasing arrow comes first, on the left; vertically the increasing
        // arrow comes first, on top.
        if (horz) {
            layout->addWidget(down_);
            layout->addWidget(up_);
        } else {
            layout->addWidget(up_);
            layout->addWidget(down_);
        }
        // A press steps at once and again while the arrow is held; the release ends the scroll.
        QObject::connect(up_, &QToolButton::pressed, [this] { press(+1); });
        QObject::connect(down_, &QToolButton::pressed, [this] { press(-1); });
        QObject::connect(up_, &QToolButton::released, [this] { release(); });
        QObject::connect(down_, &QToolButton::released, [this] { release(); });
    }

    // buddy_ is not owned and its window may be gone, so it is checked on each use. Other methods
    // should go through here rather than read the field.
    HWND buddy() const { return IsWindow(buddy_) ? buddy_ : nullptr; }

    void press(int direction)
    {
        step(direction);
        // step sends messages to the parent, whose handler may destroy this control. The timer is
        // touched only if the window still exists.
        if (IsWindow(this)) repeat_->start(500);
    }
    // Qt has already cleared the arrow's down state when it emits released, so end_scroll passes
    // its own check and reports the end.
    void release()
    {
        repeat_->stop();
        end_scroll();
    }

    // Attaches b and returns the previous buddy. As the style bits ask, it then places the two
    // side by side, takes over the arrow keys and writes the position into the buddy. A null b
    // just detaches.
    HWND set_buddy(HWND b)
    {
        HWND old = buddy();
        buddy_ = b;
        if (!IsWindow(b)) return old;
        QWidget* bw = b->widget();
        QWidget* self = widget();
        // Alignment works on geometries in parent coordinates, so it makes sense only when both
        // widgets have the same parent.
        if ((style() & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) && bw->parentWidget() == self->parentWidget()) {
            const QRect g = bw->geometry();
            const int w = std::max(self->width(), 12);
            if (style() & UDS_ALIGNRIGHT) {
                // The space comes out of the buddy: with the buddy at x 10, 100 wide, and an
                // up-down 16 wide, the buddy shrinks to 84 and the arrows sit at x 94. The buddy
                // keeps at least one pixel.
                bw->setGeometry(g.x(), g.y(), std::max(g.width() - w, 1), g.height());
                self->setGeometry(g.x() + std::max(g.width() - w, 1), g.y(), w, g.height());
            } else {
                bw->setGeometry(g.x() + w, g.y(), std::max(g.width() - w, 1), g.height());
                self->setGeometry(g.x(), g.y(), w, g.height());
            }
        }
        if (style() & UDS_ARROWKEYS) {
            new EventTap(bw, [this, b](QEvent* e) {
                // The tap remembers the buddy it was made for, so one left on a former buddy
                // ignores its keys.
                if (e->type() != QEvent::KeyPress || buddy() != b) return false;
                const int key = static_cast<QKeyEvent*>(e)->key();
                if (key == Qt::Key_Up) {
                    step(+1);
                    // A key has no release signal from an arrow button, so the end of the scroll
                    // is reported right after the step.
                    end_scroll();
                    return true;
                }
                if (key == Qt::Key_Down) {
                    step(-1);
                    end_scroll();
                    return true;
                }
                return false;
            });
        }
        if (style() & UDS_SETBUDDYINT) write_buddy();
        return old;
    }

    // One click of an arrow: direction +1 for the up (right) arrow. The proposed change goes to
    // the parent first (UDN_DELTAPOS), which may alter or refuse it.
    void step(int direction)
    {
        // Typed text in the buddy is taken in first, so the step starts from what the user sees.
        // If it is no valid number, the last good position is used.
        read_buddy();
        int delta = direction * inc_;
        // The up arrow moves toward upper_, even if that is the smaller number. In the default
        // range from 100 to 0, up at position 5 proposes 4.
        if (lower_ > upper_) delta = -delta;
        NMUPDOWN nm{};
        nm.iPos = pos_;
        nm.iDelta = delta;
        // A non-zero answer refuses the step. Otherwise the parent may have rewritten nm.iDelta,
        // which is why the sum below uses it rather than delta.
        if (notify(nm.hdr, UDN_DELTAPOS) != 0) return;
        // The notification runs the parent's code, which may have destroyed this control.
        if (!IsWindow(this)) return;
        const int lo = std::min(lower_, upper_), hi = std::max(lower_, upper_);
        // The sum is made in 64 bits, since a delta supplied by the parent could overflow an int.
        long long next = static_cast<long long>(pos_) + nm.iDelta;
        if (next < lo || next > hi) {
            // Wrapping goes to the opposite end and drops the excess: in 0 to 10, a step of 3 from
            // 9 gives 0. Without UDS_WRAP it stops at 10.
            if (style() & UDS_WRAP)
                next = next < lo ? hi : lo;
            else
                next = std::clamp<long long>(next, lo, hi);
        }
        pos_ = static_cast<int>(next);
        // The buddy is written before the scroll message goes out, so a parent that reads the
        // buddy in its handler finds the new number.
        if (style() & UDS_SETBUDDYINT) write_buddy();
        if (HWND p = parent())
            SendMessage(p, (style() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                        MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos_)), reinterpret_cast<LPARAM>(this));
    }

    // Tells the parent that scrolling is over. While either arrow is still held the message is
    // left out, as more steps may follow.
    void end_scroll()
    {
        if (up_->isDown() || down_->isDown()) return;
        if (HWND p = parent())
            SendMessage(p, (style() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                        MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(pos_)), reinterpret_cast<LPARAM>(this));
    }

    LRESULT default_proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        switch (msg) {
        case UDM_SETRANGE:
            // The low word is the upper bound and the high word the lower one, both signed 16-bit,
            // so either may be negative and the lower may exceed the upper.
            upper_ = static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lp)));
            lower_ = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lp)));
            clamp_pos();
            return 0;
        case UDM_GETRANGE:
            return MAKELONG(static_cast<WORD>(upper_), static_cast<WORD>(lower_));
        case UDM_SETRANGE32:
            lower_ = static_cast<int>(static_cast<INT_PTR>(wp));
            upper_ = static_cast<int>(lp);
            clamp_pos();
            return 0;
        case UDM_GETRANGE32:
            if (wp) *reinterpret_cast<int*>(wp) = lower_;
            if (lp) *reinterpret_cast<int*>(lp) = upper_;
            return 0;
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            const int old = pos_;
            // The short form holds a signed 16-bit value in the low word, so 0xFFFF means -1; the
            // 32-bit form uses the whole value.
            pos_ = msg == UDM_SETPOS ? static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lp))) : static_cast<int>(lp);
            clamp_pos();
            if (style() & UDS_SETBUDDYINT) write_buddy();
            return old;
        }
        case UDM_GETPOS: {
            const bool ok = read_buddy();
            // The high word is an error flag: 1 when the buddy's text is not a number in range.
            // The low word then still carries the last good position.
            return MAKELONG(static_cast<WORD>(pos_), ok ? 0 : 1);
        }
        case UDM_GETPOS32: {
            const bool ok = read_buddy();
            // The flag reports failure, so it is the reverse of ok.
            if (lp) *reinterpret_cast<BOOL*>(lp) = ok ? FALSE : TRUE;
            return pos_;
        }
        case UDM_SETBUDDY:
            return reinterpret_cast<LRESULT>(set_buddy(reinterpret_cast<HWND>(wp)));
        case UDM_GETBUDDY:
            return reinterpret_cast<LRESULT>(buddy());
        case UDM_SETACCEL: {
            auto* acc = reinterpret_cast<const UDACCEL*>(lp);
            if (!acc || wp == 0) return FALSE;
            // The first increment is the one a single click uses.
            inc_ = static_cast<int>(std::max<UINT>(acc[0].nInc, 1));
            return TRUE;
        }
        case UDM_GETACCEL: {
            // Only the single click increment is kept, so one entry is written and the count
            // returned is 1.
            if (wp >= 1 && lp) *reinterpret_cast<UDACCEL*>(lp) = UDACCEL{0, static_cast<UINT>(inc_)};
            return 1;
        }
        default:
            return Window::default_proc(msg, wp, lp);
        }
    }

private:
    // std::clamp needs its bounds in order, and the range may run downwards, hence the min and
    // max.
    void clamp_pos() { pos_ = std::clamp(pos_, std::min(lower_, upper_), std::max(lower_, upper_)); }

    // Takes the position from the buddy's text. It returns false, leaving pos_ as it was, if the
    // text is no number or is out of range. With no buddy or no UDS_SETBUDDYINT, pos_ itself
    // counts and the result is true.
    bool read_buddy()
    {
        if (!(style() & UDS_SETBUDDYINT) || !buddy()) return true;
        QString t = qstr(window_text(buddy())).trimmed();
        // Undoes the grouping that write_buddy applies: "1,234" becomes 1234.
        t.remove(',');
        bool ok = false;
        const int v = t.toInt(&ok);
        if (!ok) return false;
        if (v < std::min(lower_, upper_) || v > std::max(lower_, upper_)) return false;
        pos_ = v;
        return true;
    }

    void write_buddy()
    {
        if (!buddy()) return;
        // The English locale is fixed on purpose for this round trip: its group separator is the
        // comma, the one character read_buddy strips.
        QString s = (style() & UDS_NOTHOUSANDS) ? QString::number(pos_) : QLocale(QLocale::English).toString(pos_);
        set_window_text(buddy(), u16(s));
    }

    QToolButton* up_;
    QToolButton* down_;
    QTimer* repeat_;
    HWND buddy_ = nullptr;
    int lower_ = 100;  // the default range runs from 100 down to 0
    int upper_ = 0;
    int pos_ = 0;
    int inc_ = 1;
};

// ---------------------------------------------------------------------------------------------
// Track bar and scroll bar: both report through WM_HSCROLL/WM_VSCROLL to the parent.

WORD scroll_code(int action)
{
    // Steps that add to the value map to the "down" codes. Horizontal bars use the same codes,
    // because in Win32 SB_LINERIGHT and SB_LINEDOWN are the same number, as are the other left and
    // right pairs.
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return SB_ENDSCROLL;
    }
}

class SliderControl : public Window {
public:
    // Serves both QSlider and QScrollBar through their common base. scroll_bar must tell the truth
    // about the widget, because default_proc casts to QSlider when it is false.
    SliderControl(QWidget* w, int id, DWORD style, DWORD ex, bool vertical, bool scroll_bar)
        : Window(w, id, style, ex), slider_(static_cast<QAbstractSlider*>(w)), vertical_(vertical),
          scroll_bar_(scroll_bar)
    {
        QObject::connect(slider_, &QAbstractSlider::actionTriggered, [this](int action) {
            if (action == QAbstractSlider::SliderNoAction) return;
            // The new position is known but not yet applied; apply it so that the parent
            // reads it when it hears of the move.
            if (!scroll_bar_) {
                Updating u(this);
                slider_->setValue(slider_->sliderPosition());
            }
            send(scroll_code(action), slider_->sliderPosition());
            // Keys and page clicks are complete in one action, so their end is sent at once.
            // During a drag the end waits for sliderReleased.
            if (action != QAbstractSlider::SliderMove && !slider_->isSliderDown()) send(SB_ENDSCROLL, 0);
        });
        QObject::connect(slider_, &QAbstractSlider::sliderReleased, [this] {
            send(SB_THUMBPOSITION, slider_->sliderPosition());
            send(SB_ENDSCROLL, 0);
        });
    }
    void send(WORD code, int pos)
    {
        HWND target = parent();
        if (!target) return;
        // Only the two thumb codes carry a position, cut to 16 bits. For larger values the parent
        // can ask the control, through TBM_GETPOS or SIF_TRACKPOS.
        const WORD hi = (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) ? static_cast<WORD>(pos) : 0;
        SendMessage(target, vertical_ ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, hi), reinterpret_cast<LPARAM>(this));
    }
    LRESULT default_proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        Updating u(this);
        if (scroll_bar_) {
            switch (msg) {
            case SBM_SETPOS: {
                const int old = slider_->value();
                slider_->setValue(static_cast<int>(static_cast<INT_PTR>(wp)));
                return old;
            }
            case SBM_GETPOS:
                return slider_->value();
            case SBM_SETRANGE:
                slider_->setRange(static_cast<int>(static_cast<INT_PTR>(wp)), static_cast<int>(lp));
                return slider_->value();
            case SBM_GETRANGE:
                if (wp) *reinterpret_cast<int*>(wp) = slider_->minimum();
                // Turns the slider's maximum back into the caller's: a maximum of 90 with a page
                // of 10 gives 90 + 10 - 1 = 99. Without a page it is returned unchanged.
                if (lp) *reinterpret_cast<int*>(lp) = slider_->maximum() + page_ - (page_ > 0 ? 1 : 0);
                return 0;
            case SBM_SETSCROLLINFO: {
                auto* si = reinterpret_cast<const SCROLLINFO*>(lp);
                if (!si) return 0;
                // Starts from the current range in the caller's terms, so a call that sets only
                // the page or the position keeps the old bounds.
                int lo = slider_->minimum(), hi = slider_->maximum() + page_ - (page_ > 0 ? 1 : 0);
                if (si->fMask & SIF_RANGE) {
                    lo = si->nMin;
                    hi = si->nMax;
                }
                if (si->fMask & SIF_PAGE) page_ = static_cast<int>(si->nPage);
                // The thumb can reach max - page + 1 when a page is set.
                slider_->setRange(lo, std::max(lo, hi - std::max(page_ - 1, 0)));
                slider_->setPageStep(std::max(page_, 1));
                // The position comes last, so it is limited by the new range and not by the old
                // one.
                if (si->fMask & SIF_POS) slider_->setValue(si->nPos);
                return slider_->value();
            }
            case SBM_GETSCROLLINFO: {
                auto* si = reinterpret_cast<SCROLLINFO*>(lp);
                if (!si) return FALSE;
                if (si->fMask & SIF_RANGE) {
                    si->nMin = slider_->minimum();
                    si->nMax = slider_->maximum() + std::max(page_ - 1, 0);
                }
                if (si->fMask & SIF_PAGE) si->nPage = static_cast<UINT>(page_);
                if (si->fMask & SIF_POS) si->nPos = slider_->value();
                // While the parent handles a scroll message, the slider position is already the
                // new one and the value still the previous one, so the two fields can differ.
                if (si->fMask & SIF_TRACKPOS) si->nTrackPos = slider_->sliderPosition();
                return TRUE;
            }
            default:
                break;
            }
        } else {
            auto* s = static_cast<QSlider*>(slider_);
            switch (msg) {
            case TBM_GETPOS:
                return slider_->value();
            case TBM_SETPOS:
                slider_->setValue(static_cast<int>(lp));
                return 0;
            case TBM_GETRANGEMIN:
                return slider_->minimum();
            case TBM_GETRANGEMAX:
                return slider_->maximum();
            case TBM_SETRANGE:
                // The low word is the minimum and the high word the maximum, both signed. This is
                // the opposite order to UDM_SETRANGE.
                slider_->setRange(static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lp))),
                                  static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lp))));
                return 0;
            case TBM_SETRANGEMIN:
                slider_->setMinimum(static_cast<int>(lp));
                return 0;
            case TBM_SETRANGEMAX:
                slider_->setMaximum(static_cast<int>(lp));
                return 0;
            case TBM_SETTICFREQ:
                s->setTickInterval(static_cast<int>(wp));
                return 0;
            case TBM_SETPAGESIZE: {
                const int old = slider_->pageStep();
                slider_->setPageStep(static_cast<int>(lp));
                return old;
            }
            case TBM_GETPAGESIZE:
                return slider_->pageStep();
            case TBM_SETLINESIZE: {
                const int old = slider_->singleStep();
                slider_->setSingleStep(static_cast<int>(lp));
                return old;
            }
            case TBM_GETLINESIZE:
                return slider_->singleStep();
            default:
                break;
            }
        }
        return Window::default_proc(msg, wp, lp);
    }

private:
    QAbstractSlider* slider_;
    bool vertical_;
    bool scroll_bar_;
    // The page size given by the caller; 0 means none was set, and the slider's maximum is then
    // the caller's maximum.
    int page_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Tab control

// The tab control's window: its row of tabs across the top, at the tabs' own height, and the rest
// of the window left to the pages shown over it. (A tab bar as tall as the window stretches its
// scroll buttons over the whole height and hides the last tab behind them.)
class TabFrame : public QWidget {
public:
    explicit TabFrame(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this))
    {
        bar_->setDrawBase(true);
        bar_->setExpanding(false);
    }
    QTabBar* bar() const { return bar_; }
    // After a resize or a change of the tabs: the row keeps the tabs' height.
    void place_bar() { bar_->setGeometry(0, 0, width(), std::min(height(), bar_->sizeHint().height())); }

protected:
    // The bar is in no layout, so nothing else would adjust its width when the window changes
    // size.
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        place_bar();
    }

private:
    QTabBar* bar_;
};

class TabControl : public Window {
public:
    // frame_ is declared before bar_ and so is initialised first, which the initialiser of bar_
    // depends on. The widget has to be a TabFrame, as build_tab provides.
    TabControl(QWidget* w, int id, DWORD style, DWORD ex)
        : Window(w, id, style, ex), frame_(static_cast<TabFrame*>(w)), bar_(frame_->bar())
    {
        // Found by the control's id as the window is.
        bar_->setObjectName(w->objectName());
        // Qt has already switched when this signal comes. Going from tab 0 to 2, the bar is put
        // back to 0, the owner is asked with TCN_SELCHANGING, and only then is 2 selected and
        // TCN_SELCHANGE sent. A refusal leaves tab 0 in place.
        QObject::connect(bar_, &QTabBar::currentChanged, [this](int index) {
            if (updating() || reverting_) return;
            NMHDR nm{};
            // The owner may refuse to leave the current tab.
            {
                Updating u(this);
                reverting_ = true;
                // Restoring the old tab first lets the owner read the tab being left with
                // TCM_GETCURSEL during its handler.
                bar_->setCurrentIndex(current_);
                reverting_ = false;
            }
            // With no tab selected before, there is nothing to leave, so the question is skipped.
            if (current_ >= 0 && notify(nm, TCN_SELCHANGING) != 0) return;
            {
                Updating u(this);
                bar_->setCurrentIndex(index);
            }
            // Updated before the notification, so whatever the owner does in its handler starts
            // from the new tab.
            current_ = index;
            notify(nm, TCN_SELCHANGE);
        });
    }
    LRESULT default_proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        // Changes made by messages also raise currentChanged; under this guard the handler ignores
        // them, so the owner is told only of the user's choices.
        Updating u(this);
        const LRESULT result = tab_message(msg, wp, lp);
        // These messages can change the height the row of tabs asks for, so the bar is placed
        // again after them.
        if (msg == TCM_INSERTITEMW || msg == TCM_SETITEMW || msg == TCM_DELETEITEM || msg == TCM_DELETEALLITEMS)
            frame_->place_bar();
        return result;
    }

private:
    LRESULT tab_message(UINT msg, WPARAM wp, LPARAM lp)
    {
        switch (msg) {
        case TCM_GETITEMCOUNT:
            return bar_->count();
        case TCM_INSERTITEMW: {
            auto* item = reinterpret_cast<const TCITEMW*>(lp);
            if (!item) return -1;
            // An index past the end appends: with 3 tabs, 99 becomes 3.
            const int index = std::clamp(static_cast<int>(wp), 0, bar_->count());
            const int at = bar_->insertTab(index, (item->mask & TCIF_TEXT) ? qstr(item->pszText) : QString());
            // The owner's value travels in the tab's data, so it moves with the tab when others
            // are inserted or removed. TCM_GETITEMW reads it back.
            bar_->setTabData(at, QVariant::fromValue<qlonglong>((item->mask & TCIF_PARAM) ? item->lParam : 0));
            // Qt selects the first tab by itself and shifts the index when a tab goes in before
            // the current one. As the signal handler is muted here, current_ has to be copied
            // over.
            current_ = bar_->currentIndex();
            return at;
        }
        case TCM_SETITEMW: {
            auto* item = reinterpret_cast<const TCITEMW*>(lp);
            const int i = static_cast<int>(wp);
            if (!item || i < 0 || i >= bar_->count()) return FALSE;
            if (item->mask & TCIF_TEXT) bar_->setTabText(i, qstr(item->pszText));
            if (item->mask & TCIF_PARAM) bar_->setTabData(i, QVariant::fromValue<qlonglong>(item->lParam));
            return TRUE;
        }
        case TCM_GETITEMW: {
            auto* item = reinterpret_cast<TCITEMW*>(lp);
            const int i = static_cast<int>(wp);
            if (!item || i < 0 || i >= bar_->count()) return FALSE;
            if (item->mask & TCIF_TEXT) copy_text(u16(bar_->tabText(i)), item->pszText, item->cchTextMax);
            if (item->mask & TCIF_PARAM) item->lParam = static_cast<LPARAM>(bar_->tabData(i).toLongLong());
            return TRUE;
        }
        case TCM_DELETEITEM: {
            const int i = static_cast<int>(wp);
            if (i < 0 || i >= bar_->count()) return FALSE;
            bar_->removeTab(i);
            // Removing a tab can change the selected index, or leave -1 if it was the last, so
            // current_ follows the bar again.
            current_ = bar_->currentIndex();
            return TRUE;
        }
        case TCM_DELETEALLITEMS:
            while (bar_->count() > 0)
                bar_->removeTab(0);
            current_ = -1;
            return TRUE;
        case TCM_GETCURSEL:
            return bar_->currentIndex();
        case TCM_SETCURSEL: {
            const int old = bar_->currentIndex();
            const int i = static_cast<int>(wp);
            // A bad index leaves the selection as it is and returns -1; -1 is also the result when
            // no tab was selected before.
            if (i < 0 || i >= bar_->count()) return -1;
            bar_->setCurrentIndex(i);
            current_ = i;
            return old;
        }
        default:
            return Window::default_proc(msg, wp, lp);
        }
    }

    TabFrame* frame_;
    QTabBar* bar_;
    // The selection last accepted, which the handler returns to while it asks the owner; -1 stands
    // for no tab. Each path that changes the bar's tab must keep it in step.
    int current_ = -1;
    bool reverting_ = false;
};

// ---------------------------------------------------------------------------------------------
// Progress

class ProgressControl : public Window {
public:
    ProgressControl(QWidget* w, int id, DWORD style, DWORD ex)
        : Window(w, id, style, ex), bar_(static_cast<QProgressBar*>(w))
    {
        bar_->setRange(0, 100);
        bar_->setValue(0);
        bar_->setTextVisible(false);
    }
    LRESULT default_proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        // Read before any change, since several messages return the position from before the call.
        const int old = bar_->value();
        switch (msg) {
        case PBM_SETRANGE:
            bar_->setRange(LOWORD(static_cast<DWORD_PTR>(lp)), HIWORD(static_cast<DWORD_PTR>(lp)));
            return MAKELONG(0, 100);
        case PBM_SETRANGE32:
            bar_->setRange(static_cast<int>(wp), static_cast<int>(lp));
            return 0;
        case PBM_SETPOS:
            // QProgressBar ignores a value outside its range, so without clamping an excessive
            // position would leave the bar where it was instead of at its end.
            bar_->setValue(std::clamp(static_cast<int>(wp), bar_->minimum(), bar_->maximum()));
            return old;
        case PBM_DELTAPOS:
            // The delta may be negative; the sum is held within the range.
            bar_->setValue(std::clamp(old + static_cast<int>(wp), bar_->minimum(), bar_->maximum()));
            return old;
        case PBM_SETSTEP: {
            const int s = step_;
            step_ = static_cast<int>(wp);
            return s;
        }
        case PBM_STEPIT: {
            int next = old + step_;
            // Passing the end starts over with the excess: in 0 to 100, a step of 10 from 95 makes
            // 105 and then 5.
            if (next > bar_->maximum()) next = bar_->minimum() + (next - bar_->maximum());
            // Still needed after the wrap, for a step longer than the whole range or a negative
            // one.
            bar_->setValue(std::clamp(next, bar_->minimum(), bar_->maximum()));
            return old;
        }
        case PBM_GETPOS:
            return old;
        default:
            return Window::default_proc(msg, wp, lp);
        }
    }

private:
    QProgressBar* bar_;
    int step_ = 10;
};

}  // namespace

// Asks the parent for the control's colours the Win32 way. The parent gets a device context to set
// the text colour on and returns a background brush; both answers are then moved into the target's
// palette.
void apply_control_colors(Window* control, UINT msg, QWidget* target)
{
#ifdef PLATFORM_UI_HAVE_GDI
    HWND parent = control->parent();
    if (!parent) return;
    // Nothing is drawn on this image; a single pixel is enough to give the parent a context to
    // work with.
    QImage probe(1, 1, QImage::Format_RGB32);
    HDC dc = platform::CreateDCForPaintDevice(&probe);
    if (!dc) return;
    // Kept for comparison: a text colour the parent did not touch must not replace the one in the
    // palette.
    const COLORREF text_before = GetTextColor(dc);
    auto* brush = reinterpret_cast<HBRUSH>(
        SendMessage(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    const COLORREF text = GetTextColor(dc);
    DeleteDC(dc);
    QPalette pal = target->palette();
    // Edits and list boxes paint with Base and Text, other controls with Window and WindowText, so
    // the colours have to go to the matching pair.
    const QPalette::ColorRole back =
        msg == WM_CTLCOLORLISTBOX || msg == WM_CTLCOLOREDIT ? QPalette::Base : QPalette::Window;
    const QPalette::ColorRole fore =
        msg == WM_CTLCOLORLISTBOX || msg == WM_CTLCOLOREDIT ? QPalette::Text : QPalette::WindowText;
    if (brush) {
        LOGBRUSH lb{};
        // Only a solid brush has one colour that a palette entry can take; for any other the
        // background stays as it is. The brush belongs to the parent and is not deleted here.
        if (GetObject(brush, sizeof lb, &lb) == sizeof lb && lb.lbStyle == BS_SOLID)
            pal.setColor(back, QColor(GetRValue(lb.lbColor), GetGValue(lb.lbColor), GetBValue(lb.lbColor)));
    }
    if (text != text_before) pal.setColor(fore, QColor(GetRValue(text), GetGValue(text), GetBValue(text)));
    // Only a real change is applied, so that asking again on every paint does not loop.
    if (pal != target->palette()) {
        // A label does not fill its own background, so the Window colour would not show without
        // this. Controls using Base paint that themselves.
        target->setAutoFillBackground(back == QPalette::Window);
        target->setPalette(pal);
    }
#else
    (void)control, (void)msg, (void)target;
#endif
}

// The widget class follows ES_MULTILINE, the same bit the EditControl constructor uses for its
// casts.
Window* build_edit(const ControlArgs& a)
{
    QWidget* w = (a.style & ES_MULTILINE) ? static_cast<QWidget*>(new QPlainTextEdit(a.parent))
                                          : static_cast<QWidget*>(new QLineEdit(a.parent));
    auto* c = make_window<EditControl>(w, a.id, a.style, a.ex_style);
    // The first text is set silently, so the parent gets no EN_CHANGE during creation and the edit
    // starts out unmodified.
    c->set_text(qstr(a.text), false);
    return c;
}

// Wraps the line edit a combo box already has. A later call finds the existing window and returns
// it, so the widget does not get a second one.
Window* combo_edit_control(QLineEdit* edit)
{
    if (HWND known = window_from_widget(edit)) return known;
    return make_window<EditControl>(edit, kComboEditId, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL), 0);
}

Window* build_static(const ControlArgs& a)
{
    QWidget* w;
    // An etched line has no text to show, so a plain frame is enough; StaticControl then finds no
    // label.
    if ((a.style & SS_TYPEMASK) == SS_ETCHEDHORZ) {
        auto* f = new QFrame(a.parent);
        f->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        w = f;
    } else {
        w = new QLabel(a.parent);
    }
    auto* c = make_window<StaticControl>(w, a.id, a.style, a.ex_style);
    std::u16string t(a.text);
    // The text goes in as a message, so the control stores it for WM_GETTEXT as well as showing
    // it. The local copy keeps the buffer alive and null-terminated during the call.
    c->dispatch(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
    return c;
}

Window* build_group_box(const ControlArgs& a)
{
    auto* g = new QGroupBox(qstr(a.text), a.parent);
    // The controls inside a group box are its siblings in Win32, not its children. Mouse events
    // pass through the box, and lowering it keeps it from covering them.
    g->setAttribute(Qt::WA_TransparentForMouseEvents);
    g->lower();
    return make_window<ButtonControl>(g, a.id, (a.style & ~BS_TYPEMASK) | BS_GROUPBOX, a.ex_style);
}

// Picks the Qt class from the type bits, then wraps it in a ButtonControl. Push-like check and
// radio styles become checkable push buttons, and unknown types end up as plain ones.
Window* build_button(const ControlArgs& a)
{
    const DWORD type = a.style & BS_TYPEMASK;
    if (type == BS_GROUPBOX) return build_group_box(a);
    QAbstractButton* b = nullptr;
    const QString text = qstr(a.text);
    const bool push_like = a.style & BS_PUSHLIKE;
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        if (push_like) {
            auto* pb = new ManualButton<QPushButton>(text, a.parent);
            pb->setCheckable(true);
            pb->manual = type == BS_CHECKBOX || type == BS_3STATE;
            b = pb;
        } else {
            auto* cb = new ManualButton<QCheckBox>(text, a.parent);
            cb->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
            cb->manual = type == BS_CHECKBOX || type == BS_3STATE;
            b = cb;
        }
        break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        if (push_like) {
            auto* pb = new ManualButton<QPushButton>(text, a.parent);
            pb->setCheckable(true);
            pb->manual = type == BS_RADIOBUTTON;
            b = pb;
        } else {
            auto* rb = new ManualButton<QRadioButton>(text, a.parent);
            // Qt would otherwise make all radio buttons under one parent exclusive, although a
            // dialog may hold several independent sets.
            rb->setAutoExclusive(false);
            rb->manual = type == BS_RADIOBUTTON;
            b = rb;
        }
        break;
    case BS_OWNERDRAW: {
#ifdef PLATFORM_UI_HAVE_GDI
        auto* ob = new OwnerDrawButton(text, a.parent);
        b = ob;
        auto* c = make_window<ButtonControl>(b, a.id, a.style, a.ex_style);
        // The button needs its window to find the parent and the control id when painting, and it
        // can be set only now that the window exists.
        ob->window = c;
        std::u16string t(a.text);
        c->dispatch(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
        return c;
#else
        b = new QPushButton(text, a.parent);
        break;
#endif
    }
    default: {
        auto* pb = new QPushButton(text, a.parent);
        // Inside a dialog Qt makes push buttons auto-default, so the default would follow the
        // focus. Here only BS_DEFPUSHBUTTON makes a button the default.
        pb->setAutoDefault(false);
        pb->setDefault(type == BS_DEFPUSHBUTTON);
        b = pb;
        break;
    }
    }
    auto* c = make_window<ButtonControl>(b, a.id, a.style, a.ex_style);
    // The text goes through the window, which keeps it and shows it in Qt's access-key form.
    std::u16string t(a.text);
    c->dispatch(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
    return c;
}

Window* build_up_down(const ControlArgs& a)
{
    auto* w = new QWidget(a.parent);
    return make_window<UpDownControl>(w, a.id, a.style, a.ex_style);
}

// Does nothing unless the window is an up-down with UDS_AUTOBUDDY and there is a previous control,
// so it can be called for any pair of neighbours.
void attach_auto_buddy(HWND up_down, HWND previous)
{
    auto* ud = dynamic_cast<UpDownControl*>(up_down);
    if (ud && previous && (ud->style() & UDS_AUTOBUDDY)) ud->set_buddy(previous);
}

Window* build_track_bar(const ControlArgs& a)
{
    const bool vertical = a.style & TBS_VERT;
    auto* s = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, a.parent);
    // The minimum sits at the top of a vertical track bar.
    if (vertical) s->setInvertedAppearance(true);
    s->setRange(0, 100);
    // TBS_NOTICKS takes precedence over TBS_BOTH when both are given.
    s->setTickPosition((a.style & TBS_NOTICKS) ? QSlider::NoTicks
                       : (a.style & TBS_BOTH)  ? QSlider::TicksBothSides
                                               : QSlider::TicksBelow);
    s->setTickInterval(1);
    return make_window<SliderControl>(s, a.id, a.style, a.ex_style, vertical, false);
}

Window* build_scroll_bar(const ControlArgs& a)
{
    const bool vertical = a.style & SBS_VERT;
    auto* s = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, a.parent);
    // The range is empty at first, so there is nothing to scroll until the owner sets one.
    s->setRange(0, 0);
    return make_window<SliderControl>(s, a.id, a.style, a.ex_style, vertical, true);
}

Window* build_tab(const ControlArgs& a)
{
    return make_window<TabControl>(new TabFrame(a.parent), a.id, a.style, a.ex_style);
}

Window* build_progress(const ControlArgs& a)
{
    return make_window<ProgressControl>(new QProgressBar(a.parent), a.id, a.style, a.ex_style);
}

}  // namespace platform::ui::detail
