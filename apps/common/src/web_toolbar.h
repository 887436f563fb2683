#pragma once
// The navigation toolbar of the editors' web companion windows (back, forward, the address box,
// reload, stop and the start buttons) and the placing of the browser under it. Each program
// keeps its own buttons, pictures, addresses and commands; the bar lays itself out the same way
// in both.
#include <platform/frame/toolbar.h>

#include <QIcon>
#include <QSize>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "webview2_exports.h"

class QComboBox;

namespace apps_common {

class WebToolBar : public platform::frame::ToolBar {
public:
    struct Button {
        UINT id;                // platform::frame::ID_SEPARATOR for a separator
        const char16_t* label;  // the button's text and tip (null: neither)
    };
    struct Spec {
        UINT resource;                          // the toolbar's id
        std::span<const Button> buttons;        // in order; the address box's place among them
        std::function<QIcon(UINT id)> picture;  // a button's picture (a null icon: none)
        QSize icon_size;                        // empty: the toolbar's own size
        UINT address_id;                        // the button the address box stands in for
        const char16_t* address_tip;
        int min_box_width;
        // The room kept right of the stretched box: `spare_buttons` buttons of the icon width
        // and `button_pad` pixels each (a button without a widget counts as one of them).
        int button_pad;
        int spare_buttons;
    };

    // The toolbar in `window` (its commands go to `target`), showing pictures only, with the
    // address box listing `addresses` (the first selected); false when the bar or the box
    // could not be made.
    bool Create(HWND window, platform::frame::CommandTarget* target, platform::frame::FrameWindow* frame,
                const Spec& spec, const std::vector<std::u16string>& addresses);
    // The address box (none before the bar is made).
    QComboBox* AddressBox() const;
    // The bar across the top of `window` at its own height, the address box taking the width
    // the buttons leave (never less than its least width), the browser in the rest.
    void Layout(HWND window, WebView2Wrapper* browser);
    // The box selects the address, taking it into its list when it is not there yet.
    void ShowAddress(std::u16string_view address);
    const std::u16string& shown() const { return shown_; }
    // A command of the address box: a choice from the list (CBN_SELCHANGE) goes to the chosen
    // address; Enter (0) to the typed one, which joins the list once `navigate` took it.
    void OnAddressCommand(WORD code, const std::function<bool(std::u16string_view)>& navigate);

private:
    Spec spec_{};
    std::u16string shown_;
};

// A text the browser handed out, taken over (and freed).
std::u16string WebTakeText(LPWSTR text);
// The window a browser serves (its user data).
template <typename Window> Window* WebWindowOf(WebView2Wrapper* browser)
{
    return browser ? static_cast<Window*>(webview2_getUserData(browser)) : nullptr;
}

}  // namespace apps_common
