#include "net_prop_page.h"

#include <platform/com/memory.h>
#include <platform/ui/controls.h>
#include <platform/ui/ime.h>
#include <platform/web/webview2.h>

namespace schedra {

namespace net_page {

constexpr std::u16string_view kBlankPage = u"about:blank";
constexpr std::u16string_view kStartPage = u"velta://start/";

bool equal_ignoring_case(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

constexpr int kToolbarId = 1000;

}  // namespace net_page

void CImeControl::SetIme(HWND box, bool open)
{
    if (HIMC context = ImmGetContext(box)) {
        ImmSetOpenStatus(context, open ? TRUE : FALSE);
        ImmReleaseContext(box, context);
    }
}

platform::ComPtr<IUnknown> BrowserLinkOf(IUnknown* object)
{
    platform::ComPtr<ICoreWebView2_3> browser;
    if (object) object->QueryInterface(IID_ICoreWebView2_3, browser.put_void());
    return platform::ComPtr<IUnknown>(browser.get());
}

std::u16string CurrentBrowserAddress(IUnknown* browser)
{
    platform::ComPtr<ICoreWebView2_3> view;
    if (!browser || FAILED(browser->QueryInterface(IID_ICoreWebView2_3, view.put_void())) || !view) return {};
    LPWSTR source = nullptr;
    if (FAILED(view->get_Source(&source)) || !source) return {};
    std::u16string address(source);
    CoTaskMemFree(source);
    if (net_page::equal_ignoring_case(address, net_page::kBlankPage)) address = net_page::kStartPage;
    return address;
}

HWND CreatePageToolbar(HWND page, int height, HIMAGELIST images, std::span<const PageToolButton> buttons)
{
    RECT client{};
    GetClientRect(page, &client);
    HWND bar = CreateWindowEx(0, u"ToolbarWindow32", nullptr, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS,
                              0, 0, client.right - client.left, height, page,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(net_page::kToolbarId)));
    if (!bar) return nullptr;
    SendMessage(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    if (images) SendMessage(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    for (const PageToolButton& b : buttons) {
        TBBUTTON tb{};
        tb.iBitmap = b.command ? b.image : 0;
        tb.idCommand = b.command;
        tb.fsState = TBSTATE_ENABLED;
        tb.fsStyle = b.command ? BTNS_BUTTON : BTNS_SEP;
        const std::u16string tip(b.tip);
        tb.iString = b.command && !tip.empty() ? reinterpret_cast<INT_PTR>(tip.c_str()) : 0;
        SendMessage(bar, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&tb));
    }
    return bar;
}

void EnablePageTool(HWND page, int command, bool enable)
{
    HWND bar = GetDlgItem(page, net_page::kToolbarId);
    if (!bar) return;
    SendMessage(bar, TB_ENABLEBUTTON, static_cast<WPARAM>(command), TRUE);
    SendMessage(bar, TB_INDETERMINATE, static_cast<WPARAM>(command), enable ? 0 : 1);
}

bool IsPageToolEnabled(HWND page, int command)
{
    HWND bar = GetDlgItem(page, net_page::kToolbarId);
    return bar && SendMessage(bar, TB_ISBUTTONENABLED, static_cast<WPARAM>(command), 0) &&
           !SendMessage(bar, TB_ISBUTTONINDETERMINATE, static_cast<WPARAM>(command), 0);
}

}  // namespace schedra
