// Tooltip windows: tools over windows or rectangles of them, shown by Qt's tooltip mechanism
// when the mouse rests there, and tracking tooltips that their owner moves and shows itself.
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

#include <vector>

#include "controls_internal.h"

namespace platform::ui::detail {

namespace {

class ToolTipControl : public Window {
public:
    struct Tool {
        TOOLINFOW info;
        std::u16string text;
        bool callback;
    };

    ToolTipControl(QWidget* w, int id, DWORD style, DWORD ex)
        : Window(w, id, style, ex), label_(static_cast<QLabel*>(w))
    {
        label_->setTextFormat(Qt::PlainText);
        label_->setMargin(2);
        label_->setFrameStyle(QFrame::Box | QFrame::Plain);
        label_->setAutoFillBackground(true);
        label_->setPalette(QToolTip::palette());
        label_->hide();
    }

    Tool* find(const TOOLINFOW* ti)
    {
        if (!ti) return nullptr;
        for (auto& t : tools_)
            if (t.info.hwnd == ti->hwnd && t.info.uId == ti->uId) return &t;
        return nullptr;
    }

    // The text of a tool, asking its window when the text is supplied on demand.
    QString text_of(Tool& t)
    {
        if (!t.callback) return qstr(t.text);
        NMTTDISPINFOW di{};
        di.hdr.hwndFrom = this;
        di.hdr.idFrom = t.info.uId;
        di.hdr.code = TTN_GETDISPINFOW;
        di.uFlags = t.info.uFlags;
        di.lParam = t.info.lParam;
        HWND target = IsWindow(t.info.hwnd) ? t.info.hwnd : parent();
        if (target) SendMessage(target, WM_NOTIFY, static_cast<WPARAM>(t.info.uId), reinterpret_cast<LPARAM>(&di));
        if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACKW && !IS_INTRESOURCE(di.lpszText)) return qstr(di.lpszText);
        di.szText[79] = 0;
        return QString::fromUtf16(di.szText);
    }

    // Non-tracking tools show over their window (or its rectangle) when the mouse rests there.
    void watch(Tool& t)
    {
        if ((t.info.uFlags & TTF_TRACK) || !IsWindow(t.info.hwnd)) return;
        HWND owner = t.info.hwnd;
        const UINT_PTR uid = t.info.uId;
        new EventTap(owner->widget(), [this, owner, uid](QEvent* e) {
            if (e->type() != QEvent::ToolTip || !IsWindow(this) || !active_) return false;
            TOOLINFOW key{};
            key.hwnd = owner;
            key.uId = uid;
            Tool* tool = find(&key);
            if (!tool) return false;
            auto* he = static_cast<QHelpEvent*>(e);
            const RECT& r = tool->info.rect;
            if (!(tool->info.uFlags & TTF_IDISHWND) &&
                !QRect(r.left, r.top, r.right - r.left, r.bottom - r.top).contains(he->pos()))
                return false;
            QToolTip::showText(he->globalPos(), text_of(*tool), owner->widget());
            return true;
        });
    }

    void show_tracking()
    {
        Tool* t = nullptr;
        for (auto& tool : tools_)
            if (tool.info.hwnd == tracked_.hwnd && tool.info.uId == tracked_.uId) t = &tool;
        if (!t || !tracking_) {
            label_->hide();
            return;
        }
        label_->setText(text_of(*t));
        label_->adjustSize();
        QPoint at(track_x_, track_y_);
        if (!(t->info.uFlags & TTF_ABSOLUTE)) at += QPoint(0, 20);  // below the pointer
        label_->move(at);
        label_->show();
        label_->raise();
    }

    LRESULT default_proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        auto* ti = reinterpret_cast<TOOLINFOW*>(lp);
        switch (msg) {
        case TTM_ADDTOOLW: {
            if (!ti || find(ti)) return FALSE;
            Tool t{*ti, {}, ti->lpszText == LPSTR_TEXTCALLBACKW};
            if (!t.callback && ti->lpszText && !IS_INTRESOURCE(ti->lpszText)) t.text = ti->lpszText;
            t.info.lpszText = nullptr;
            tools_.push_back(t);
            watch(tools_.back());
            return TRUE;
        }
        case TTM_DELTOOLW: {
            Tool* t = find(ti);
            if (!t) return 0;
            tools_.erase(tools_.begin() + (t - tools_.data()));
            show_tracking();
            return 0;
        }
        case TTM_GETTOOLINFOW: {
            Tool* t = find(ti);
            if (!t) return FALSE;
            LPWSTR buffer = ti->lpszText;
            *ti = t->info;
            ti->lpszText = buffer;
            if (buffer && !t->callback) copy_text(t->text, buffer, 80);
            return TRUE;
        }
        case TTM_UPDATETIPTEXTW: {
            Tool* t = find(ti);
            if (!t) return 0;
            t->callback = ti->lpszText == LPSTR_TEXTCALLBACKW;
            t->text = !t->callback && ti->lpszText && !IS_INTRESOURCE(ti->lpszText) ? std::u16string(ti->lpszText)
                                                                                    : std::u16string();
            if (label_->isVisible()) show_tracking();
            return 0;
        }
        case TTM_TRACKACTIVATE:
            tracking_ = wp != 0;
            if (ti) tracked_ = *ti;
            show_tracking();
            return 0;
        case TTM_TRACKPOSITION:
            track_x_ = static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lp)));
            track_y_ = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lp)));
            if (tracking_) show_tracking();
            return 0;
        case TTM_ACTIVATE:
            active_ = wp != 0;
            if (!active_) label_->hide();
            return 0;
        case TTM_POP:
            label_->hide();
            return 0;
        case TTM_SETMAXTIPWIDTH: {
            const int old = max_width_;
            max_width_ = static_cast<int>(lp);
            label_->setWordWrap(max_width_ > 0);
            if (max_width_ > 0) label_->setMaximumWidth(max_width_);
            return old;
        }
        case WM_GETTEXT:
            return copy_text(u16(label_->text()), reinterpret_cast<LPWSTR>(lp), static_cast<int>(wp));
        case WM_GETTEXTLENGTH:
            return label_->text().size();
        default:
            return Window::default_proc(msg, wp, lp);
        }
    }

private:
    QLabel* label_;
    std::vector<Tool> tools_;
    TOOLINFOW tracked_{};
    bool tracking_ = false;
    bool active_ = true;
    int track_x_ = 0, track_y_ = 0;
    int max_width_ = -1;
};

}  // namespace

Window* build_tooltip(const ControlArgs& a)
{
    // A window of its own, owned by the parent's top-level window.
    auto* label = new QLabel(a.parent ? a.parent->window() : nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    return make_window<ToolTipControl>(label, a.id, a.style, a.ex_style);
}

}  // namespace platform::ui::detail
