// The web companion windows' toolbar (see web_toolbar.h).
#include "web_toolbar.h"

#include <platform/ui/window.h>

#include <QAction>
#include <QComboBox>
#include <QToolBar>

#include <algorithm>

namespace apps_common {

namespace {

constexpr WORD kComboSelChange = 1;  // CBN_SELCHANGE

}  // namespace

bool WebToolBar::Create(HWND window, platform::frame::CommandTarget* target, platform::frame::FrameWindow* frame,
                        const Spec& spec, const std::vector<std::u16string>& addresses)
{
    // Kept because AddressBox and Layout read the address id and the sizes later. The copied span
    // still points at the caller's buttons; the later methods do not read it.
    spec_ = spec;
    if (!ToolBar::Create(window, window, target, frame, spec.resource)) return false;
    std::vector<UINT> ids;
    for (const Button& b : spec.buttons)
        ids.push_back(b.id);
    LoadToolBar(ids);
    for (const Button& b : spec.buttons) {
        if (!b.label) continue;
        SetButtonText(b.id, b.label);
        SetButtonTooltip(b.id, b.label);
    }
    if (QToolBar* qbar = bar()) {
        qbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        if (!spec.icon_size.isEmpty()) qbar->setIconSize(spec.icon_size);
        // An action is paired with its button through its object name, the id in decimal.
        // Separators and the address button are passed over, and a null icon leaves the action's
        // picture as it was.
        if (spec.picture)
            for (QAction* action : qbar->actions())
                for (const Button& b : spec.buttons)
                    if (b.id != platform::frame::ID_SEPARATOR && b.id != spec.address_id &&
                        action->objectName() == QString::number(b.id))
                        if (QIcon icon = spec.picture(b.id); !icon.isNull()) action->setIcon(icon);
    }
    // This comes after LoadToolBar, as the box replaces the button loaded under address_id. When
    // it fails the result is false although the bar itself already exists.
    QComboBox* box = ReplaceWithEditCombo(spec.address_id, spec.min_box_width, addresses, 0);
    if (!box) return false;
    if (spec.address_tip) box->setToolTip(QString::fromStdU16String(spec.address_tip));
    return true;
}

QComboBox* WebToolBar::AddressBox() const
{
    return GetCombo(spec_.address_id);
}

void WebToolBar::Layout(HWND window, WebView2Wrapper* browser)
{
    if (!IsWindow(window)) return;
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    int top = 0;
    if (IsWindow(hwnd())) {
        top = CalcFixedHeight();
        MoveWindow(hwnd(), 0, 0, width, top, TRUE);
        if (QComboBox* box = AddressBox(); box && bar()) {
            QToolBar* qbar = bar();
            // With 24 pixel icons and a pad of 8, a button counts as 32. In a window 800 wide,
            // with 160 taken by the others and one spare button, the box gets 800 - 160 - 32 =
            // 608.
            const int button = qbar->iconSize().width() + spec_.button_pad;
            int others = 0;
            for (QAction* action : qbar->actions()) {
                QWidget* w = qbar->widgetForAction(action);
                // The box's own width is what is being worked out, so it must not count among the
                // others.
                if (w == box) continue;
                others += w ? w->sizeHint().width() : button;
            }
            box->setFixedWidth(std::max(spec_.min_box_width, width - others - spec_.spare_buttons * button));
        }
    }
    // Without a toolbar window top is still 0 and the browser fills the client area. The height is
    // held at 0 when the window is lower than the bar.
    if (browser) browser->move(0, top, width, std::max(0, height - top));
}

void WebToolBar::ShowAddress(std::u16string_view address)
{
    // Stored before the box is looked up, so shown() is right even when there is no box.
    shown_ = address;
    QComboBox* box = AddressBox();
    if (!box) return;
    const QString text = QString::fromUtf16(address.data(), static_cast<qsizetype>(address.size()));
    // Qt's default search is exact and case-sensitive, so addresses differing only in case become
    // separate entries.
    int at = box->findText(text);
    if (at < 0) {
        box->addItem(text);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

void WebToolBar::OnAddressCommand(WORD code, const std::function<bool(std::u16string_view)>& navigate)
{
    QComboBox* box = AddressBox();
    if (!box) return;
    // The chosen text is already in the list, so the result of navigate does not matter here.
    if (code == kComboSelChange) {
        navigate(box->currentText().toStdU16String());
        return;
    }
    const QString typed = box->currentText();
    if (typed.isEmpty() || !navigate(typed.toStdU16String())) return;
    // Reached only when navigate accepted the text, so refused input stays out of the list; the
    // search prevents a second copy.
    if (box->findText(typed) < 0) box->addItem(typed);
}

std::u16string WebTakeText(LPWSTR text)
{
    // The copy must be made before the memory is freed. The caller must not use the pointer
    // afterwards.
    std::u16string out = text ? std::u16string(text) : std::u16string();
    webview2_freeMemory(text);
    return out;
}

}  // namespace apps_common
