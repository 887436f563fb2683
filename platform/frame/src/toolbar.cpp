/*
 * Runs a Qt toolbar whose buttons send WM_COMMAND to an owner window. LoadToolBar makes one action
 * for each id, and buttons_ ties the id to that action and to a combo box or menu given later. So
 * Create comes first, then LoadToolBar, and only then the calls that change a button, since they
 * look it up by id. The update pass goes the other way: it asks the command target for each
 * button's state and applies it to the action.
 */
#include <platform/frame/toolbar.h>
#include <platform/ui/menu.h>
#include <platform/ui/qt.h>
#include <platform/ui/window.h>

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <functional>

#include "text.h"

namespace platform::frame {

namespace {
// Travels in the high word of WPARAM and tells a choice from the list apart from Enter, which
// sends 0.
inline constexpr WORD kComboSelChange = 1;  // CBN_SELCHANGE

// Runs its action for Enter pressed in the watched widget, and takes the key.
class EnterKeyFilter : public QObject {
public:
    EnterKeyFilter(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Qt reports the main Return key and the keypad's Enter as two different keys.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                action_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};
}

ToolBar::~ToolBar()
{
    if (frame_) frame_->remove_command_ui_client(this);
    // The bar owns the menus handed over in SetMenuButton, so they end with it.
    for (auto& b : buttons_)
        if (b.menu) DestroyMenu(b.menu);
}

BOOL ToolBar::Create(HWND parent, HWND owner, CommandTarget* target, FrameWindow* frame, UINT id)
{
    hwnd_ = platform::ui::create_window(parent, RECT{0, 0, 100, 26}, WS_CHILD | WS_VISIBLE, {}, static_cast<int>(id));
    if (!hwnd_) return FALSE;
    // The owner gets the commands; the parent only holds the window. The two may differ.
    owner_ = owner;
    target_ = target;
    frame_ = frame;
    auto* layout = new QVBoxLayout(hwnd_->widget());
    layout->setContentsMargins(0, 0, 0, 0);
    bar_ = new QToolBar(hwnd_->widget());
    bar_->setMovable(false);
    bar_->setIconSize(QSize(16, 16));
    layout->addWidget(bar_);
    if (frame_) frame_->add_command_ui_client(this);
    return TRUE;
}

BOOL ToolBar::LoadToolBar(const std::vector<UINT>& ids, HIMAGELIST images)
{
    if (!bar_) return FALSE;
    // Counts buttons only, since a separator has no picture: for the ids 10, separator, 11 the
    // images are 0 and 1.
    int image = 0;
    for (UINT id : ids) {
        if (id == ID_SEPARATOR) {
            bar_->addSeparator();
            continue;
        }
        QAction* a = bar_->addAction(QString());
        a->setObjectName(QString::number(id));
        if (images)
            if (const QImage* img = platform::ui::image_list_image(images, image)) a->setIcon(QPixmap::fromImage(*img));
        ++image;
        // The handler keeps the id and not a pointer to the Button, because buttons_ may move its
        // elements as it grows.
        QObject::connect(a, &QAction::triggered, bar_, [this, id] { click(id); });
        buttons_.push_back({id, a});
    }
    return TRUE;
}

// The pointer is good only until buttons_ grows again, so use it at once and do not store it.
ToolBar::Button* ToolBar::find(UINT id)
{
    for (auto& b : buttons_)
        if (b.id == id) return &b;
    return nullptr;
}

const ToolBar::Button* ToolBar::find(UINT id) const
{
    return const_cast<ToolBar*>(this)->find(id);
}

void ToolBar::SetButtonTooltip(UINT id, std::u16string_view tip)
{
    if (Button* b = find(id)) b->action->setToolTip(detail::qstr(tip));
}

void ToolBar::SetButtonText(UINT id, std::u16string_view text)
{
    if (Button* b = find(id)) b->action->setText(platform::ui::mnemonic_text(text));
}

int ToolBar::GetCount() const
{
    return static_cast<int>(buttons_.size());
}

QComboBox* ToolBar::ReplaceWithCombo(UINT id, int width, const std::vector<std::u16string>& items, int selected)
{
    return replace_with_combo(id, width, items, selected, false);
}

QComboBox* ToolBar::ReplaceWithEditCombo(UINT id, int width, const std::vector<std::u16string>& items, int selected)
{
    return replace_with_combo(id, width, items, selected, true);
}

QComboBox* ToolBar::replace_with_combo(UINT id, int width, const std::vector<std::u16string>& items, int selected,
                                       bool editable)
{
    Button* b = find(id);
    // An unknown id gives null. A button that already has a combo box returns that one, and the
    // new items, width and selection are ignored.
    if (!b || b->combo) return b ? b->combo : nullptr;
    auto* combo = new QComboBox(bar_);
    combo->setObjectName(QString::number(id));
    combo->setFixedWidth(width);
    if (editable) {
        combo->setEditable(true);
        // The owner decides what a typed text does (and whether the list keeps it); no completion
        // turns Enter into a choice from the list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        // Enter is taken in the box itself: the line edit lets it on to the combo box, which hands
        // it to the line edit again, and one Enter would be reported twice. A box clicked into
        // keeps the focus itself and hands its keys to the line edit directly, past the line
        // edit's filters: the box watches for Enter too.
        auto* enter = new EnterKeyFilter(combo, [this, id, combo] {
            if (IsWindow(owner_))
                SendMessage(owner_, WM_COMMAND, MAKEWPARAM(id, 0),
                            reinterpret_cast<LPARAM>(platform::ui::attach_window(combo)));
        });
        combo->lineEdit()->installEventFilter(enter);
        combo->installEventFilter(enter);
    }
    for (const auto& s : items)
        combo->addItem(detail::qstr(s));
    combo->setCurrentIndex(selected);
    // The old action marks the place in the bar, so the combo box goes in before that action is
    // removed.
    QAction* replacement = bar_->insertWidget(b->action, combo);
    bar_->removeAction(b->action);
    b->action->deleteLater();
    // From here on enabling by id acts on the combo box's action; the old one is deleted from the
    // event loop along with its click connection.
    b->action = replacement;
    b->combo = combo;
    // activated comes only from the user, also when the same item is chosen again; setCurrentIndex
    // in code sends no command. LPARAM carries the combo box's window.
    QObject::connect(combo, &QComboBox::activated, combo, [this, id, combo] {
        if (IsWindow(owner_))
            SendMessage(owner_, WM_COMMAND, MAKEWPARAM(id, kComboSelChange),
                        reinterpret_cast<LPARAM>(platform::ui::attach_window(combo)));
    });
    return combo;
}

QComboBox* ToolBar::GetCombo(UINT id) const
{
    const Button* b = find(id);
    return b ? b->combo : nullptr;
}

// On success the bar takes over the menu, and a different one set before is destroyed. On FALSE
// the menu stays with the caller.
BOOL ToolBar::SetMenuButton(UINT id, HMENU menu)
{
    Button* b = find(id);
    if (!b || !IsMenu(menu)) return FALSE;
    if (b->menu && b->menu != menu) DestroyMenu(b->menu);
    b->menu = menu;
    if (auto* tb = qobject_cast<QToolButton*>(bar_->widgetForAction(b->action)))
        tb->setPopupMode(QToolButton::InstantPopup);
    return TRUE;
}

void ToolBar::click(UINT id)
{
    Button* b = find(id);
    // A disabled button or an owner that is gone makes the click do nothing.
    if (!b || !b->action->isEnabled() || !IsWindow(owner_)) return;
    if (b->menu) {
        // The menu opens below the button; its updates run first, as for any popup.
        QWidget* w = bar_->widgetForAction(b->action);
        const QPoint at = w ? w->mapToGlobal(QPoint(0, w->height())) : QPoint();
        if (frame_) frame_->update_menu(b->menu);
        // With these flags the choice comes back as the return value and is not sent by the menu
        // itself, so the owner gets exactly one command, from the line below. Closing the menu
        // without a choice gives 0 and sends nothing.
        const UINT chosen = TrackPopupMenu(b->menu, TPM_RETURNCMD | TPM_NONOTIFY, at.x(), at.y(), 0, owner_, nullptr);
        if (chosen) SendMessage(owner_, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
        return;
    }
    SendMessage(owner_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void ToolBar::SetHeight(int height)
{
    // The bar and the window around it are fixed to the same height, so neither cuts off or
    // outgrows the other.
    if (bar_) bar_->setFixedHeight(height);
    if (IsWindow(hwnd_)) hwnd_->widget()->setFixedHeight(height);
}

int ToolBar::CalcFixedHeight() const
{
    if (!bar_) return 0;
    // Equal limits mean that a height was fixed, as SetHeight does, and the real height counts.
    // Otherwise the bar's preferred height is used.
    return bar_->minimumHeight() == bar_->maximumHeight() ? bar_->height() : bar_->sizeHint().height();
}

bool ToolBar::IsButtonEnabled(UINT id) const
{
    const Button* b = find(id);
    return b && b->action->isEnabled();
}

bool ToolBar::IsButtonChecked(UINT id) const
{
    const Button* b = find(id);
    return b && b->action->isChecked();
}

void ToolBar::update_command_ui(CommandTarget& target)
{
    // The target given to Create takes precedence over the one passed in by the caller.
    CommandTarget& t = target_ ? *target_ : target;
    for (auto& b : buttons_) {
        CommandUI ui(b.id);
        // Combo boxes and menu buttons stay usable without a handler of their own.
        route_update(t, ui, !b.combo && !b.menu);
        if (ui.enable_set()) b.action->setEnabled(ui.enabled());
        if (ui.check_set() || ui.radio_set()) {
            // A check mark wins over a radio mark when both are set. Any check value but 0 shows
            // as checked, so 2 looks the same as 1.
            const bool on = ui.check_set() ? ui.check() != 0 : ui.radio();
            // Actions start out not checkable and become so once a handler sets a mark. setChecked
            // does not emit triggered, so the update sends no command.
            b.action->setCheckable(true);
            b.action->setChecked(on);
        }
        if (ui.text_set()) b.action->setText(platform::ui::mnemonic_text(ui.text()));
    }
}

}  // namespace platform::frame
