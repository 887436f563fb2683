/*
 * Fills a frame window's Qt status bar with texts, progress bars and sliders, and finds them again
 * by number. The add functions record each widget in elements_, and the setters, getters and
 * update pass look it up there. Create has to succeed first, because the add functions use bar_
 * unchecked. User changes to a slider go to the frame as WM_COMMAND, while state comes back
 * through update_command_ui, for which Create registers the object with the frame.
 */
#include <platform/frame/status_bar.h>
#include <platform/ui/window.h>

#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QSlider>
#include <QStatusBar>

#include "text.h"

namespace platform::frame {

StatusBar::~StatusBar()
{
    // Create registered this object with the frame, which must not call it after its end.
    if (frame_) frame_->remove_command_ui_client(this);
}

BOOL StatusBar::Create(FrameWindow* frame)
{
    if (!frame || !frame->main_window()) return FALSE;
    frame_ = frame;
    // QMainWindow makes its status bar on the first request and owns it, so the destructor here
    // leaves bar_ alone.
    bar_ = frame->main_window()->statusBar();
    bar_->setSizeGripEnabled(false);
    frame->add_command_ui_client(this);
    return TRUE;
}

void StatusBar::AddPane(UINT id, std::u16string text, std::u16string label)
{
    auto* l = new QLabel(detail::qstr(text), bar_);
    l->setAccessibleName(detail::qstr(label));
    l->setObjectName(QString::number(id));
    // Stretch 1 lets these panes share the free width, while progress bars keep their fixed size.
    bar_->addWidget(l, 1);
    elements_[id] = l;
}

void StatusBar::AddProgressBar(UINT id, int width, int height, std::u16string label)
{
    auto* p = new QProgressBar(bar_);
    p->setFixedSize(width, height);
    p->setTextVisible(false);
    p->setRange(0, 100);
    p->setValue(0);
    p->setAccessibleName(detail::qstr(label));
    p->setObjectName(QString::number(id));
    bar_->addWidget(p);
    elements_[id] = p;
}

void StatusBar::AddExtendedPane(UINT id, std::u16string text, std::u16string widest, std::u16string label)
{
    auto* l = new QLabel(detail::qstr(text), bar_);
    l->setAlignment(Qt::AlignCenter);
    // The room is measured from the widest expected text plus 8 pixels, so that the pane keeps its
    // width while shorter texts come and go.
    l->setMinimumWidth(QFontMetrics(l->font()).horizontalAdvance(detail::qstr(widest)) + 8);
    l->setAccessibleName(detail::qstr(label));
    l->setObjectName(QString::number(id));
    // Permanent widgets stand at the far end of the bar, and temporary status messages do not
    // cover them.
    bar_->addPermanentWidget(l);
    elements_[id] = l;
}

void StatusBar::AddSlider(UINT id, int width, int min, int max, int pos, std::u16string label, bool zoom_buttons)
{
    auto* s = new QSlider(Qt::Horizontal, bar_);
    s->setRange(min, max);
    s->setValue(pos);
    s->setFixedWidth(width);
    s->setAccessibleName(detail::qstr(label));
    s->setObjectName(QString::number(id));
    // Connected after setValue, so the starting position sends no command. The message carries
    // only the id; a handler reads the position with GetSliderPos.
    QObject::connect(s, &QSlider::valueChanged, s, [this, id] {
        if (frame_) SendMessage(frame_->hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
    });
    elements_[id] = s;
    if (!zoom_buttons) {
        bar_->addPermanentWidget(s);
        return;
    }
    auto* holder = new QWidget(bar_);
    // update_command_ui recognises the row by this name: for id 7 it is "7-row".
    holder->setObjectName(QStringLiteral("%1-row").arg(id));
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // About a nineteenth of the range for each click, but at least 1: a range of 0 to 100 gives 5,
    // and 0 to 10 would give 0 and is raised to 1.
    const int step = std::max(1, (max - min) / 19);
    // The signs are text, so that they take the look's text colour.
    auto button = [&](const char* name, const QString& sign, int delta) {
        auto* b = new QToolButton(holder);
        b->setObjectName(QStringLiteral("%1-%2").arg(id).arg(QLatin1String(name)));
        b->setAutoRaise(true);
        b->setAutoRepeat(true);
        b->setText(sign);
        b->setAccessibleName(sign);
        // QSlider keeps the value within its range. A real change emits valueChanged and so sends
        // the same command as dragging; at the end of the range nothing is sent.
        QObject::connect(b, &QToolButton::clicked, s, [s, delta] { s->setValue(s->value() + delta); });
        return b;
    };
    row->addWidget(button("out", QStringLiteral("−"), -step));
    // The row becomes the slider's parent, which is where update_command_ui looks for it.
    s->setParent(holder);
    row->addWidget(s);
    row->addWidget(button("in", QStringLiteral("+"), step));
    bar_->addPermanentWidget(holder);
}

QWidget* StatusBar::element(UINT id) const
{
    auto it = elements_.find(id);
    return it == elements_.end() ? nullptr : it->second;
}

BOOL StatusBar::SetPaneText(UINT id, std::u16string_view text)
{
    // The cast gives null both for an unknown id and for an element of another kind, so either
    // returns FALSE.
    auto* l = qobject_cast<QLabel*>(element(id));
    if (!l) return FALSE;
    l->setText(detail::qstr(text));
    return TRUE;
}

std::u16string StatusBar::GetPaneText(UINT id) const
{
    auto* l = qobject_cast<QLabel*>(element(id));
    return l ? detail::u16(l->text()) : std::u16string();
}

BOOL StatusBar::SetProgress(UINT id, int pos, int max)
{
    auto* p = qobject_cast<QProgressBar*>(element(id));
    if (!p) return FALSE;
    // A negative max keeps the present maximum. The maximum goes first because QProgressBar
    // ignores a value outside its range: with a maximum of 100, position 150 of 200 would be
    // dropped.
    if (max >= 0) p->setMaximum(max);
    p->setValue(pos);
    return TRUE;
}

int StatusBar::GetProgress(UINT id) const
{
    auto* p = qobject_cast<QProgressBar*>(element(id));
    return p ? p->value() : -1;
}

BOOL StatusBar::SetSliderPos(UINT id, int pos)
{
    auto* s = qobject_cast<QSlider*>(element(id));
    if (!s) return FALSE;
    // Blocks valueChanged, so a position set by the program does not come back to the frame as a
    // user's command.
    const QSignalBlocker block(s);
    s->setValue(pos);
    return TRUE;
}

int StatusBar::GetSliderPos(UINT id) const
{
    auto* s = qobject_cast<QSlider*>(element(id));
    return s ? s->value() : -1;
}

bool StatusBar::IsElementEnabled(UINT id) const
{
    QWidget* w = element(id);
    // A widget inside a disabled parent counts as disabled, so this also holds for a slider whose
    // whole row was disabled.
    return w && w->isEnabled();
}

void StatusBar::update_command_ui(CommandTarget& target)
{
    for (auto& [id, w] : elements_) {
        // Each element asks the command routing for its state under its own id. Only what a
        // handler set is applied; the rest stays as it was.
        CommandUI ui(id);
        // Plain texts need no handler; they stay enabled.
        route_update(target, ui, false);
        if (ui.enable_set()) {
            // A slider with zoom buttons is enabled or disabled with its buttons: the whole row.
            QWidget* row = w->parentWidget();
            const bool with_buttons = row && row->objectName() == QStringLiteral("%1-row").arg(id);
            (with_buttons ? row : w)->setEnabled(ui.enabled());
        }
        if (ui.text_set())
            if (auto* l = qobject_cast<QLabel*>(w)) l->setText(detail::qstr(ui.text()));
    }
}

}  // namespace platform::frame
