#pragma once
// Following a hyperlink stored in a document. A project or item file may name any address; the
// only ones followed are web pages (http and https), which go to the desktop's browser. Anything
// else (file:, ssh:, a program's own scheme) could run or open something on the user's machine,
// so it is refused with a message that shows the address, never merely asked about. Every view
// that follows stored links goes through here. Header-only: its users link the UI layer.
#include <common/web_search.h>
#include <platform/ui/service.h>

#include <functional>
#include <string>
#include <string_view>

namespace common {

namespace strings {
inline constexpr char16_t kHyperlinkRefused[] =
    u"このアドレスは開けません。開くことができるのは Web ページ (http, https) のアドレスだけです。\n\n";
inline constexpr char16_t kHyperlinkCaption[] = u"ハイパーリンク";
}  // namespace strings

// An http or https address without control characters (which could carry a second request).
inline bool HyperlinkMayBeFollowed(std::u16string_view address)
{
    for (char16_t c : address)
        if (c < 0x20 || c == 0x7F) return false;
    return IsWebAddress(address);
}

// Follows a stored hyperlink: a web page goes to `open` (the desktop's browser when none is
// given) and answers S_OK, or E_FAIL when it was not taken; any other address is refused with a
// message box over `owner` that shows it, and answers S_FALSE. An empty address does nothing
// (S_FALSE).
inline HRESULT FollowHyperlink(HWND owner, std::u16string_view address,
                               const std::function<bool(std::u16string_view)>& open = {})
{
    if (address.empty()) return S_FALSE;
    if (!HyperlinkMayBeFollowed(address)) {
        // Control characters are shown as spaces: the message shows the address, not its effect.
        std::u16string shown(address);
        for (char16_t& c : shown)
            if (c < 0x20 || c == 0x7F) c = u' ';
        const std::u16string text = std::u16string(strings::kHyperlinkRefused) + shown;
        ::MessageBoxW(owner, text.c_str(), strings::kHyperlinkCaption, MB_OK | MB_ICONEXCLAMATION);
        return S_FALSE;
    }
    const bool taken = open ? open(address) : platform::ui::service().open_address(address);
    return taken ? S_OK : E_FAIL;
}

}  // namespace common
