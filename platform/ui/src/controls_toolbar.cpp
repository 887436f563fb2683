// Toolbar: buttons by command id that report a click to the parent as WM_COMMAND, check and
// check-group buttons, drop-down buttons (TBN_DROPDOWN), and the indeterminate state that the
// suite's pages use to disable a button.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <vector>

#include "controls_internal.h"
#include "imagelist_impl.h"

#ifdef PLATFORM_UI_HAVE_GDI
#include <platform/gdi/qt.h>
#endif

namespace platform::ui::detail {

namespace {

class ToolbarControl : public Window {
public:
    struct Button {
        TBBUTTON tb;
        QAction* action;
    };

    ToolbarControl(QWidget* w, int id, DWORD style, DWORD ex)
        : Window(w, id, style, ex), bar_(static_cast<QToolBar*>(w))
    {
        bar_->setMovable(false);
        bar_->setFloatable(false);
        bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }

    int index_of(int command) const
    {
        for (size_t i = 0; i < buttons_.size(); ++i)
            if (buttons_[i].tb.idCommand == command && !(buttons_[i].tb.fsStyle & BTNS_SEP)) return static_cast<int>(i);
        return -1;
    }

    void apply_state(Button& b)
    {
        const BYTE s = b.tb.fsState;
        Updating u(this);
        b.action->setEnabled((s & TBSTATE_ENABLED) && !(s & TBSTATE_INDETERMINATE));
        b.action->setVisible(!(s & TBSTATE_HIDDEN));
        if (b.action->isCheckable()) b.action->setChecked(s & TBSTATE_CHECKED);
    }

    QIcon icon(int image) const
    {
        if (!image_list_valid(images_) || image < 0) return {};
        return QIcon(images_->pixmap(image));
    }

    bool insert(int at, const TBBUTTON& tb)
    {
        at = std::clamp(at, 0, static_cast<int>(buttons_.size()));
        QAction* before = at < static_cast<int>(buttons_.size()) ? buttons_[static_cast<size_t>(at)].action : nullptr;
        QAction* a = nullptr;
        if (tb.fsStyle & BTNS_SEP) {
            a = bar_->insertSeparator(before);
        } else {
            a = new QAction(bar_);
            a->setIcon(icon(tb.iBitmap));
            if (tb.iString != 0 && !IS_INTRESOURCE(reinterpret_cast<LPCWSTR>(tb.iString)))
                a->setText(mnemonic_text(view_of(reinterpret_cast<LPCWSTR>(tb.iString))));
            a->setCheckable(tb.fsStyle & BTNS_CHECK);
            if ((tb.fsStyle & BTNS_CHECKGROUP) == BTNS_CHECKGROUP) {
                if (!group_) {
                    group_ = new QActionGroup(bar_);
                    group_->setExclusive(true);
                }
                group_->addAction(a);
            }
            bar_->insertAction(before, a);
            const int command = tb.idCommand;
            QObject::connect(a, &QAction::triggered, [this, command](bool checked) {
                if (updating()) return;
                const int i = index_of(command);
                if (i >= 0) {
                    auto& b = buttons_[static_cast<size_t>(i)];
                    b.tb.fsState = static_cast<BYTE>(checked ? (b.tb.fsState | TBSTATE_CHECKED)
                                                             : (b.tb.fsState & ~TBSTATE_CHECKED));
                }
                if (HWND p = parent())
                    SendMessage(p, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), BN_CLICKED),
                                reinterpret_cast<LPARAM>(this));
            });
            if (tb.fsStyle & (BTNS_DROPDOWN | BTNS_WHOLEDROPDOWN)) {
                if (auto* tbtn = qobject_cast<QToolButton*>(bar_->widgetForAction(a))) {
                    auto* menu = new QMenu(tbtn);
                    tbtn->setMenu(menu);
                    tbtn->setPopupMode((tb.fsStyle & BTNS_WHOLEDROPDOWN) ? QToolButton::InstantPopup
                                                                         : QToolButton::MenuButtonPopup);
                    QObject::connect(menu, &QMenu::aboutToShow, [this, command, tbtn] { drop_down(command, tbtn); });
                }
            }
        }
        a->setData(tb.idCommand);
        buttons_.insert(buttons_.begin() + at, Button{tb, a});
        apply_state(buttons_[static_cast<size_t>(at)]);
        return true;
    }

    // The parent shows its own menu under the button.
    void drop_down(int command, QToolButton* button)
    {
        const int i = index_of(command);
        if (i < 0) return;
        NMTOOLBAR nm{};
        nm.iItem = command;
        nm.tbButton = buttons_[static_cast<size_t>(i)].tb;
        const QRect r = button->geometry();
        nm.rcButton = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        notify(nm.hdr, TBN_DROPDOWN);
    }

    LRESULT set_flag(WPARAM command, BYTE flag, bool on)
    {
        const int i = index_of(static_cast<int>(command));
        if (i < 0) return FALSE;
        auto& b = buttons_[static_cast<size_t>(i)];
        b.tb.fsState = static_cast<BYTE>(on ? (b.tb.fsState | flag) : (b.tb.fsState & ~flag));
        apply_state(b);
        return TRUE;
    }
    LRESULT has_flag(WPARAM command, BYTE flag) const
    {
        const int i = index_of(static_cast<int>(command));
        return i >= 0 && (buttons_[static_cast<size_t>(i)].tb.fsState & flag) ? TRUE : FALSE;
    }

    LRESULT default_proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        switch (msg) {
        case TB_BUTTONSTRUCTSIZE:
        case TB_SETBUTTONSIZE:
        case TB_AUTOSIZE:
        case TB_SETEXTENDEDSTYLE:
            return 0;
        case TB_SETBITMAPSIZE:
            bitmap_cx_ = LOWORD(static_cast<DWORD_PTR>(lp));
            bitmap_cy_ = HIWORD(static_cast<DWORD_PTR>(lp));
            bar_->setIconSize(QSize(bitmap_cx_, bitmap_cy_));
            return TRUE;
        case TB_SETIMAGELIST: {
            HIMAGELIST old = images_;
            images_ = image_list_valid(reinterpret_cast<HIMAGELIST>(lp)) ? reinterpret_cast<HIMAGELIST>(lp) : nullptr;
            if (images_) bar_->setIconSize(QSize(images_->width(), images_->height()));
            for (auto& b : buttons_)
                if (!(b.tb.fsStyle & BTNS_SEP)) b.action->setIcon(icon(b.tb.iBitmap));
            return reinterpret_cast<LRESULT>(old);
        }
        case TB_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(images_);
        case TB_ADDBITMAP: {
#ifdef PLATFORM_UI_HAVE_GDI
            auto* ab = reinterpret_cast<const TBADDBITMAP*>(lp);
            if (!ab || ab->hInst) return -1;
            const QImage* img = platform::BitmapImage(reinterpret_cast<HBITMAP>(ab->nID));
            if (!img) return -1;
            if (!image_list_valid(images_)) {
                own_images_ = ImageList_Create(bitmap_cx_, bitmap_cy_, ILC_COLOR24 | ILC_MASK, 8, 8);
                images_ = own_images_;
            }
            // The button face colour of toolbar bitmaps is their transparent colour.
            const int first = images_->add(*img, nullptr, RGB(0xC0, 0xC0, 0xC0));
            for (auto& b : buttons_)
                if (!(b.tb.fsStyle & BTNS_SEP)) b.action->setIcon(icon(b.tb.iBitmap));
            return first;
#else
            return -1;
#endif
        }
        case TB_ADDBUTTONSW: {
            auto* tb = reinterpret_cast<const TBBUTTON*>(lp);
            if (!tb) return FALSE;
            for (WPARAM i = 0; i < wp; ++i)
                insert(static_cast<int>(buttons_.size()), tb[i]);
            return TRUE;
        }
        case TB_INSERTBUTTONW: {
            auto* tb = reinterpret_cast<const TBBUTTON*>(lp);
            return tb && insert(static_cast<int>(static_cast<INT_PTR>(wp)), *tb) ? TRUE : FALSE;
        }
        case TB_DELETEBUTTON: {
            if (wp >= buttons_.size()) return FALSE;
            auto it = buttons_.begin() + static_cast<std::ptrdiff_t>(wp);
            bar_->removeAction(it->action);
            it->action->deleteLater();
            buttons_.erase(it);
            return TRUE;
        }
        case TB_BUTTONCOUNT:
            return static_cast<LRESULT>(buttons_.size());
        case TB_COMMANDTOINDEX:
            return index_of(static_cast<int>(wp));
        case TB_GETBUTTON: {
            auto* out = reinterpret_cast<TBBUTTON*>(lp);
            if (!out || wp >= buttons_.size()) return FALSE;
            *out = buttons_[wp].tb;
            return TRUE;
        }
        case TB_ENABLEBUTTON:
            return set_flag(wp, TBSTATE_ENABLED, LOWORD(static_cast<DWORD_PTR>(lp)) != 0);
        case TB_CHECKBUTTON:
            return set_flag(wp, TBSTATE_CHECKED, LOWORD(static_cast<DWORD_PTR>(lp)) != 0);
        case TB_PRESSBUTTON:
            return set_flag(wp, TBSTATE_PRESSED, LOWORD(static_cast<DWORD_PTR>(lp)) != 0);
        case TB_HIDEBUTTON:
            return set_flag(wp, TBSTATE_HIDDEN, LOWORD(static_cast<DWORD_PTR>(lp)) != 0);
        case TB_INDETERMINATE:
            return set_flag(wp, TBSTATE_INDETERMINATE, LOWORD(static_cast<DWORD_PTR>(lp)) != 0);
        case TB_ISBUTTONENABLED:
            return has_flag(wp, TBSTATE_ENABLED);
        case TB_ISBUTTONCHECKED:
            return has_flag(wp, TBSTATE_CHECKED);
        case TB_ISBUTTONINDETERMINATE:
            return has_flag(wp, TBSTATE_INDETERMINATE);
        case TB_GETSTATE: {
            const int i = index_of(static_cast<int>(wp));
            return i < 0 ? -1 : buttons_[static_cast<size_t>(i)].tb.fsState;
        }
        case TB_SETSTATE: {
            const int i = index_of(static_cast<int>(wp));
            if (i < 0) return FALSE;
            buttons_[static_cast<size_t>(i)].tb.fsState = static_cast<BYTE>(LOWORD(static_cast<DWORD_PTR>(lp)));
            apply_state(buttons_[static_cast<size_t>(i)]);
            return TRUE;
        }
        default:
            return Window::default_proc(msg, wp, lp);
        }
    }

    ~ToolbarControl() override
    {
        if (own_images_) ImageList_Destroy(own_images_);
    }

private:
    QToolBar* bar_;
    std::vector<Button> buttons_;
    QActionGroup* group_ = nullptr;
    HIMAGELIST images_ = nullptr;
    HIMAGELIST own_images_ = nullptr;
    int bitmap_cx_ = 16, bitmap_cy_ = 15;
};

}  // namespace

Window* build_toolbar(const ControlArgs& a)
{
    auto* bar = new QToolBar(a.parent);
    return make_window<ToolbarControl>(bar, a.id, a.style, a.ex_style);
}

}  // namespace platform::ui::detail
