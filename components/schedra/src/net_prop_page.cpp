/*
 * Builds the toolbar, picture lists, browser address and heading menu that pages derived from
 * NetPropPage draw on. The functions keep no state of their own: each works on the window,
 * document or object handed to it. The heading functions form a chain: CurrentSubMaster and
 * SubMasterRoot find the source to begin with, CreateHeadingMenu offers the choices,
 * ChooseHeadingSource turns the chosen command back into a source, and RefillHeadingBox shows its
 * names. Menu and choice are tied by kHeadingFirstMaster, so both must count the masters in the
 * same order.
 */
#include "net_prop_page.h"

#include <platform/com/memory.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/ui/controls.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/ime.h>
#include <platform/ui/menu.h>
#include <platform/web/webview2.h>

#include <schedra/iplanwork.h>
#include <schedra/isubitems.h>

#include "item_helpers.h"
#include "schedra_strings.h"

namespace schedra {

namespace net_page {

constexpr std::u16string_view kBlankPage = u"about:blank";
constexpr std::u16string_view kStartPage = u"velta://start/";

// Folds A to Z alone, which is enough for the ASCII constant it is used with: "About:Blank"
// matches "about:blank", while letters outside ASCII must be identical.
bool equal_ignoring_case(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Must stay equal to NetPropPage::kToolbar, by which a page recognises the toolbar's notices.
constexpr int kToolbarId = 1000;

}  // namespace net_page

void CImeControl::SetIme(HWND box, bool open)
{
    // A window without an input context is left as it is; a context obtained here has to be
    // released to the same window.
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
    // get_Source hands over memory from the COM task allocator, so the text is copied before the
    // buffer is freed.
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
    // Tells the control which TBBUTTON layout is in use; it has to come before the first button is
    // added.
    SendMessage(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    if (images) SendMessage(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    for (const PageToolButton& b : buttons) {
        TBBUTTON tb{};
        tb.iBitmap = b.command ? b.image : 0;
        tb.idCommand = b.command;
        tb.fsState = TBSTATE_ENABLED;
        tb.fsStyle = b.command ? b.style : BTNS_SEP;
        // A string_view need not end in a null, which the toolbar expects, so the tip gets a
        // terminated copy that lives through the message.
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
    // The button stays enabled for the control, and the indeterminate state alone marks it
    // unusable; IsPageToolEnabled therefore tests both states.
    SendMessage(bar, TB_ENABLEBUTTON, static_cast<WPARAM>(command), TRUE);
    SendMessage(bar, TB_INDETERMINATE, static_cast<WPARAM>(command), enable ? 0 : 1);
}

bool IsPageToolEnabled(HWND page, int command)
{
    HWND bar = GetDlgItem(page, net_page::kToolbarId);
    return bar && SendMessage(bar, TB_ISBUTTONENABLED, static_cast<WPARAM>(command), 0) &&
           !SendMessage(bar, TB_ISBUTTONINDETERMINATE, static_cast<WPARAM>(command), 0);
}

HIMAGELIST CreatePageImages(int cx, int cy, int count, void (*draw)(HDC dc, int left, int index))
{
    constexpr COLORREF kKey = RGB(255, 0, 255);
    HIMAGELIST list = ImageList_Create(cx, cy, ILC_COLOR24 | ILC_MASK, count, 0);
    if (!list) return nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC because a fresh memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would lose the colours.
    HBITMAP strip = CreateCompatibleBitmap(screen, cx * count, cy);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, strip);
    {
        platform::GdiOwner<HBRUSH> key(CreateSolidBrush(kKey));
        const RECT all{0, 0, cx * count, cy};
        FillRect(dc, &all, key.get());
    }
    // Picture i starts at i * cx, so with cx 16 index 2 covers x 32 to 47; draw has to keep within
    // its cell or it paints over a neighbour.
    for (int i = 0; i < count; ++i)
        draw(dc, i * cx, i);
    // The strip must be out of the DC before the image list reads it.
    SelectObject(dc, old);
    DeleteDC(dc);
    // The list cuts the strip by its own picture width: 48 pixels at cx 16 give three images. It
    // copies the pixels, so the strip can be deleted afterwards.
    ImageList_AddMasked(list, strip, kKey);
    DeleteObject(strip);
    return list;
}

HIMAGELIST CreateItemImages()
{
    return CreatePageImages(16, 16, 3, [](HDC dc, int left, int index) {
        // Index 0 stays plain key colour and so comes out fully transparent.
        if (index == 0) return;
        platform::GdiOwner<HBRUSH> brush(CreateSolidBrush(index == 1 ? RGB(255, 255, 255) : RGB(240, 200, 80)));
        platform::GdiSelection selected(dc, brush.get());
        if (index == 1) {
            Rectangle(dc, left + 3, 1, left + 13, 15);
        } else {
            Rectangle(dc, left + 1, 4, left + 15, 14);
            Rectangle(dc, left + 1, 2, left + 7, 5);
        }
    });
}

SHORT CurrentSubMaster(IUnknown* document)
{
    platform::ComPtr<ISubItems> subs;
    // ChooseHeadingSource also stores -1 for the main entry, so "no list" and "main heading" look
    // the same to callers.
    SHORT id = -1;
    if (document && SUCCEEDED(document->QueryInterface(IID_ISubItems, subs.put_void())) && subs)
        subs->get_SubMasterID(&id);
    return id;
}

platform::ComPtr<IUnknown> SubMasterRoot(IUnknown* document, SHORT index)
{
    platform::ComPtr<ISubItems> subs;
    if (!document || index < 0 || FAILED(document->QueryInterface(IID_ISubItems, subs.put_void())) || !subs) return {};
    platform::ComPtr<IDispatch> master;
    if (FAILED(subs->Item(index, master.put())) || !master) return {};
    return GetItemDocumentRoot(master.get());
}

void FillHeadingBox(HWND box, IUnknown* source)
{
    if (!box) return;
    SendMessage(box, CB_RESETCONTENT, 0, 0);
    if (!source) return;
    int index = 0;
    FillItemComboEx(box, source, index, 0);
    // Names from the subtree are enough; the fallback below is for a box that is still empty.
    if (SendMessage(box, CB_GETCOUNT, 0, 0) > 0) return;
    // A source without children is itself the only name offered.
    std::u16string name = GetItemName(source);
    COMBOBOXEXITEMW entry{};
    entry.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_OVERLAY | CBEIF_INDENT;
    entry.iItem = 0;
    entry.pszText = name.data();
    // These are indexes into CreateItemImages, the same picture whether or not the entry is
    // selected.
    entry.iImage = entry.iSelectedImage = IsItemLeaf(source) ? 1 : 2;
    entry.iOverlay = 2;
    SendMessage(box, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
}

void RefillHeadingBox(HWND box, IUnknown* source)
{
    if (!box) return;
    // Read before the filling, because FillHeadingBox resets the box.
    const std::u16string text = platform::ui::window_text(box);
    FillHeadingBox(box, source);
    SetWindowText(box, text.c_str());
}

HMENU CreateHeadingMenu(IUnknown* document, IUnknown* heading_object, IUnknown* source)
{
    if (!document) return nullptr;
    HMENU menu = CreatePopupMenu();
    if (!menu) return nullptr;
    // Compares the pointers as they are held. Two nulls do not match, so without a source no entry
    // is checked.
    const auto same = [](IUnknown* a, IUnknown* b) { return a && b && a == b; };
    const std::u16string main_name(strings::kHeadingMainEntry);
    AppendMenu(menu, MF_STRING | (same(heading_object, source) ? MF_CHECKED : 0), kHeadingMain, main_name.c_str());
    // The masters in the order of the document's sub-item list.
    platform::ComPtr<IPlanwork> plan;
    platform::ComPtr<IUnknown> list;
    platform::ComPtr<IEnumVARIANT> masters;
    if (SUCCEEDED(document->QueryInterface(IID_IPlanwork, plan.put_void())) && plan) plan->get_SubItems(list.put());
    // A document that gives no list through IPlanwork may itself be the sub-item list.
    if (!list) document->QueryInterface(IID_ISubItems, list.put_void());
    if (list) list->QueryInterface(IID_IEnumVARIANT, masters.put_void());
    if (!masters) return menu;
    masters->Reset();
    for (int k = 0; k < kHeadingMaxMasters; ++k) {
        VARIANT v;
        VariantInit(&v);
        ULONG fetched = 0;
        if (masters->Next(1, &v, &fetched) != S_OK || fetched == 0) break;
        const platform::ComPtr<IUnknown> root = GetItemDocumentRoot(v.punkVal);  // the entry is borrowed
        const std::u16string name = GetItemName(root.get());
        // The third master (k = 2) gets command 32944, and ChooseHeadingSource subtracts
        // kHeadingFirstMaster to get 2 back.
        AppendMenu(menu, MF_STRING | (same(root.get(), source) ? MF_CHECKED : 0),
                   static_cast<UINT_PTR>(kHeadingFirstMaster + k), name.c_str());
    }
    return menu;
}

bool ChooseHeadingSource(int command, IUnknown* document, IUnknown* heading_object, platform::ComPtr<IUnknown>& source)
{
    if (command < kHeadingMain || command > kHeadingLast) return false;
    platform::ComPtr<ISubItems> subs;
    if (document) document->QueryInterface(IID_ISubItems, subs.put_void());
    if (command == kHeadingMain) {
        if (subs) subs->put_SubMasterID(-1);
        source = platform::ComPtr<IUnknown>(heading_object);
        return true;
    }
    const auto k = static_cast<SHORT>(command - kHeadingFirstMaster);
    platform::ComPtr<IDispatch> master;
    // Neither the document nor the source has been touched yet, so a refused master leaves both as
    // they were.
    if (!subs || FAILED(subs->Item(k, master.put())) || !master) return false;
    source = GetItemDocumentRoot(master.get());
    subs->put_SubMasterID(k);
    return true;
}

}  // namespace schedra
