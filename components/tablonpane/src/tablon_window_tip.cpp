#include "tablon_window_tip.h"

#include <platform/ui/controls.h>
#include <platform/ui/menu.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <array>
#include <string>

#include "tablonpane_strings.h"

namespace tablonpane {

namespace {

constexpr BYTE kVirt = FVIRTKEY | FNOINVERT;
constexpr UINT kVkF6 = 0x75, kVkF7 = 0x76;

constexpr std::array<ACCEL, 16> kAccelerators = {{
    {kVirt | FCONTROL, 'C', 57634},
    {kVirt | FCONTROL, VK_INSERT, 57634},
    {kVirt | FSHIFT, VK_DELETE, 57635},
    {kVirt | FCONTROL, 'X', 57635},
    {kVirt, VK_DELETE, 32783},
    {kVirt, kVkF7, 32784},
    {kVirt | FCONTROL, 'V', 57637},
    {kVirt | FSHIFT, VK_INSERT, 57637},
    {kVirt | FCONTROL | FSHIFT, 'V', 57639},
    {kVirt, VK_RETURN, 32782},
    {kVirt | FCONTROL, 'Y', 57644},
    {kVirt | FALT, VK_BACK, 57643},
    {kVirt | FCONTROL, 'Z', 57643},
    {kVirt, VK_F12, 32767},
    {kVirt, kVkF6, 57680},
    {kVirt | FSHIFT, kVkF6, 57681},
}};

// The module-wide buffer of the tip text (256 characters).
std::array<char16_t, 256>& tip_buffer()
{
    static std::array<char16_t, 256> buffer{};
    return buffer;
}

TOOLINFOW tool_of(HWND owner)
{
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    info.hwnd = owner;
    info.uId = 0;
    info.lpszText = LPSTR_TEXTCALLBACKW;
    return info;
}

}  // namespace

std::span<const ACCEL> view_accelerator_entries()
{
    return kAccelerators;
}

HACCEL CreateViewAccelerators()
{
    return CreateAcceleratorTable(kAccelerators.data(), static_cast<int>(kAccelerators.size()));
}

bool CursorTip::create(HWND owner)
{
    destroy();
    // A popup with an empty title, at the default place and size. The platform's tip windows
    // live under a parent window: the control's own.
    tip_ = CreateWindowEx(0, u"tooltips_class32", u"", WS_POPUP, 0, 0, 0, 0, owner, nullptr);
    if (!tip_) return false;
    owner_ = owner;
    TOOLINFOW info = tool_of(owner);
    if (!SendMessage(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info))) {
        destroy();
        return false;
    }
    activate(false);
    return true;
}

void CursorTip::destroy()
{
    if (tip_ && IsWindow(tip_)) DestroyWindow(tip_);
    tip_ = nullptr;
    owner_ = nullptr;
    shown_ = false;
}

void CursorTip::activate(bool on)
{
    if (!tip_) return;
    TOOLINFOW info = tool_of(owner_);
    SendMessage(tip_, TTM_TRACKACTIVATE, on ? TRUE : FALSE, reinterpret_cast<LPARAM>(&info));
    shown_ = on;
}

void CursorTip::follow(bool over_paper, bool enabled, POINT screen)
{
    if (!tip_) return;
    if (enabled && over_paper) {
        if (!shown_) activate(true);
        SendMessage(tip_, TTM_TRACKPOSITION, 0,
                    MAKELPARAM(static_cast<WORD>(screen.x + 15), static_cast<WORD>(screen.y + 15)));
    } else if (shown_) {
        activate(false);
    }
}

LPWSTR CursorTip::text_for(POINT paper)
{
    auto& buffer = tip_buffer();
    std::u16string text(strings::kCursorTipPrefix);
    text += u"(";
    for (const LONG v : {paper.x, paper.y}) {
        const std::string digits = std::to_string(v);
        text.append(digits.begin(), digits.end());
        text += u",";
    }
    text.back() = u')';
    const size_t n = std::min(text.size(), buffer.size() - 1);
    std::copy_n(text.begin(), n, buffer.begin());
    buffer[n] = 0;
    return reinterpret_cast<LPWSTR>(buffer.data());
}

}  // namespace tablonpane
