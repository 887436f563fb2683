#include "font_page.h"

#include <platform/text/compare.h>
#include <platform/text/convert.h>
#include <platform/ui.h>

#include <cmath>
#include <stockpage/stockpage.h>

#include "stockpage_strings.h"

namespace stockpage {

using namespace platform::ui;
using platform::ComPtr;

namespace {

constexpr const char16_t* kSizes[] = {u"6",  u"8",  u"10", u"11", u"12", u"14", u"16",
                                      u"18", u"20", u"24", u"28", u"32", u"48", u"72"};
constexpr SHORT kCharsetDefault = 1;
constexpr SHORT kWeightBold = 700;
constexpr SHORT kWeightNormal = 400;

DialogTemplate font_template()
{
    DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.controls = {
        control(FontPage::kList, ControlKind::ListBox, 7, 7, 142, 171, {},
                LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
                WS_EX_CLIENTEDGE),
        control(FontPage::kFace, ControlKind::ComboBox, 156, 7, 122, 120, {},
                CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
        control(FontPage::kBold, ControlKind::Button, 156, 26, 60, 10, text::kBold, BS_AUTOCHECKBOX | WS_TABSTOP),
        control(FontPage::kItalic, ControlKind::Button, 218, 26, 60, 10, text::kItalic, BS_AUTOCHECKBOX | WS_TABSTOP),
        control(FontPage::kUnderline, ControlKind::Button, 156, 40, 60, 10, text::kUnderline,
                BS_AUTOCHECKBOX | WS_TABSTOP),
        control(FontPage::kStrikeout, ControlKind::Button, 218, 40, 60, 10, text::kStrikeout,
                BS_AUTOCHECKBOX | WS_TABSTOP),
        control(FontPage::kSizeLabel, ControlKind::Static, 156, 58, 30, 10, text::kSize),
        control(FontPage::kSize, ControlKind::ComboBox, 188, 56, 50, 120, {}, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
        control(FontPage::kPointLabel, ControlKind::Static, 242, 58, 36, 10, text::kPoint),
        control(FontPage::kPreview, ControlKind::ListBox, 156, 76, 122, 102, {},
                LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE),
    };
    t.controls.back().disabled = true;
    return t;
}

// The digits at the start of a text, as the size box is read: "12pt" gives 12, "" gives 0.
int leading_int(std::u16string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    long long value = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        value = value * 10 + (s[i] - u'0');
        if (value > 0x7FFFFFFF) return 0;
    }
    return static_cast<int>(negative ? -value : value);
}

struct FontFacts {
    std::u16string name;
    int points = 0;
    bool bold = false, italic = false, underline = false, strike = false;
};

bool facts_of(IFontDisp* disp, FontFacts& f)
{
    if (!disp) return false;
    auto font = ComPtr<IFontDisp>(disp).query<IFont>();
    if (!font) return false;
    BSTR name = nullptr;
    font->get_Name(&name);
    f.name = std::u16string(platform::bstr_view(name));
    SysFreeString(name);
    CY size{};
    font->get_Size(&size);
    f.points = static_cast<int>(std::llround(static_cast<double>(size.int64) / 10000.0));
    BOOL b = FALSE;
    font->get_Bold(&b);
    f.bold = b;
    b = FALSE;
    font->get_Italic(&b);
    f.italic = b;
    b = FALSE;
    font->get_Underline(&b);
    f.underline = b;
    b = FALSE;
    font->get_Strikethrough(&b);
    f.strike = b;
    return true;
}

bool same_font(const FontFacts& a, const FontFacts& b)
{
    return platform::collate(a.name, b.name) == 0 && a.points == b.points && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strike == b.strike;
}

std::u16string combo_text(const Dialog& dlg, int id, WORD code)
{
    // A selection change is read from the list: the edit part still shows the old text.
    if (code == CBN_SELCHANGE) {
        const auto index = dlg.SendDlgItemMessage(id, CB_GETCURSEL);
        if (index >= 0) {
            const auto len = dlg.SendDlgItemMessage(id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
            if (len >= 0 && len < 4096) {
                std::u16string text(static_cast<std::size_t>(len) + 1, u'\0');
                dlg.SendDlgItemMessage(id, CB_GETLBTEXT, static_cast<WPARAM>(index),
                                       reinterpret_cast<LPARAM>(text.data()));
                text.resize(static_cast<std::size_t>(len));
                return text;
            }
        }
    }
    return dlg.GetDlgItemText(id);
}

}  // namespace

FontPage::FontPage()
    : ListedPropertyPage(font_template(), text::kFontTitle, text::kFontDoc, AliasKind::Font)
{}

ComPtr<IFontDisp> FontPage::font_of(const std::u16string& name) const
{
    const auto it = values_.find(name);
    return it == values_.end() ? ComPtr<IFontDisp>() : it->second;
}

BOOL FontPage::OnInitDialog()
{
    filling_ = true;
    list_properties(CLSID_StockFontPage, [](const VARIANT& value) {
        ComPtr<IFontDisp> font;
        if ((value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) && value.punkVal)
            value.punkVal->QueryInterface(IID_IFontDisp, font.put_void());
        return font;
    });
    SendDlgItemMessage(kPreview, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text::kSample));
    for (const char16_t* size : kSizes)
        SendDlgItemMessage(kSize, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size));
    fill_faces();
    filling_ = false;
    return TRUE;
}

void FontPage::fill_faces()
{
    HDC screen = CreateCompatibleDC(nullptr);
    if (!screen) return;
    struct Context {
        FontPage* page;
    } context{this};
    EnumFontFamiliesW(
        screen, nullptr,
        [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM data) -> int {
            // Raster and device fonts do not scale; the page offers outline faces only.
            if (type == RASTER_FONTTYPE || type == DEVICE_FONTTYPE || !lf) return 1;
            auto* page = reinterpret_cast<Context*>(data)->page;
            const LPARAM face = reinterpret_cast<LPARAM>(lf->lfFaceName);
            if (page->SendDlgItemMessage(kFace, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), face) == CB_ERR)
                page->SendDlgItemMessage(kFace, CB_ADDSTRING, 0, face);
            return 1;
        },
        reinterpret_cast<LPARAM>(&context));
    DeleteDC(screen);
}

void FontPage::show_selected_font()
{
    const int index = selected();
    if (index < 0) return;
    FontFacts f;
    if (!facts_of(values_[names_[static_cast<std::size_t>(index)]].get(), f)) f = FontFacts{};
    filling_ = true;
    const LPARAM face = reinterpret_cast<LPARAM>(f.name.c_str());
    const auto at = SendDlgItemMessage(kFace, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), face);
    SendDlgItemMessage(kFace, CB_SETCURSEL, static_cast<WPARAM>(at));
    SetDlgItemInt(kSize, f.points);
    CheckDlgButton(kBold, f.bold ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kItalic, f.italic ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kUnderline, f.underline ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kStrikeout, f.strike ? BST_CHECKED : BST_UNCHECKED);
    filling_ = false;
    InvalidateRect(GetDlgItem(kPreview), nullptr, TRUE);
}

bool FontPage::OnCommand(WORD id, WORD code, HWND control)
{
    if (id == kList && code == LBN_SELCHANGE) {
        show_selected_font();
        return true;
    }
    const bool face_change = id == kFace && code == CBN_SELCHANGE;
    const bool size_change = id == kSize && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE);
    const bool style_change =
        (id == kBold || id == kItalic || id == kUnderline || id == kStrikeout) && code == BN_CLICKED;
    if (face_change || size_change || style_change) {
        if (!filling_) font_controls_changed(id, code);
        return true;
    }
    return PropertyPageImpl::OnCommand(id, code, control);
}

void FontPage::font_controls_changed(WORD id, WORD code)
{
    const int index = selected();
    if (index < 0) return;
    const std::u16string face = id == kFace ? combo_text(*this, kFace, code) : combo_text(*this, kFace, 0);
    // Without a face there is no font to make; the property keeps the one it has.
    if (face.empty()) return;
    const std::u16string size_text = id == kSize ? combo_text(*this, kSize, code) : GetDlgItemText(kSize);

    FONTDESC desc{};
    desc.cbSizeofstruct = 40;
    desc.lpstrName = const_cast<LPOLESTR>(face.c_str());
    desc.cySize.int64 = static_cast<LONGLONG>(leading_int(size_text)) * 10000;
    desc.sWeight = IsDlgButtonChecked(kBold) == BST_CHECKED ? kWeightBold : kWeightNormal;
    desc.sCharset = kCharsetDefault;
    desc.fItalic = IsDlgButtonChecked(kItalic) == BST_CHECKED;
    desc.fUnderline = IsDlgButtonChecked(kUnderline) == BST_CHECKED;
    desc.fStrikethrough = IsDlgButtonChecked(kStrikeout) == BST_CHECKED;
    ComPtr<IFontDisp> made;
    if (FAILED(OleCreateFontIndirect(&desc, IID_IFontDisp, made.put_void())) || !made) return;

    ComPtr<IFontDisp>& current = values_[names_[static_cast<std::size_t>(index)]];
    FontFacts now, next;
    facts_of(made.get(), next);
    if (current && facts_of(current.get(), now) && same_font(now, next)) return;
    current = made;
    InvalidateRect(GetDlgItem(kList), nullptr, TRUE);
    InvalidateRect(GetDlgItem(kPreview), nullptr, TRUE);
    SetDirty(true);
}

bool FontPage::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    if (!mis) return false;
    if (id == kList) {
        mis->itemHeight = kItemHeight;
        return true;
    }
    if (id == kPreview) {
        RECT client{};
        GetClientRect(GetDlgItem(kPreview), &client);
        mis->itemHeight = static_cast<UINT>(std::max<LONG>(client.bottom - client.top, 1));
        return true;
    }
    return false;
}

bool FontPage::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    if (!dis) return false;
    if (id == kList) {
        draw_item(dis);
        return true;
    }
    if (id == kPreview) {
        draw_preview(dis);
        return true;
    }
    return false;
}

void FontPage::draw_item(DRAWITEMSTRUCT* dis)
{
    const RECT& r = dis->rcItem;
    const int third = r.left + (r.right - r.left) / 3;
    COLORREF ink = 0;
    const std::u16string* name = draw_item_label(dis, third, ink);
    if (!name) return;
    FontFacts f;
    if (facts_of(values_[*name].get(), f)) {
        const std::u16string label = f.name + u" " + platform::utf8_to_utf16(std::to_string(f.points)) + u"pt";
        draw_line_text(dis->hDC, label, deflated(RECT{third, r.top, r.right, r.bottom}, 10, 2), ink, DT_LEFT);
    }
}

void FontPage::draw_preview(DRAWITEMSTRUCT* dis)
{
    RECT client{};
    GetClientRect(GetDlgItem(kPreview), &client);
    fill_solid(dis->hDC, client, RGB(0xFF, 0xFF, 0xFF));
    const int index = selected();
    if (index < 0) return;
    auto font = values_[names_[static_cast<std::size_t>(index)]];
    auto ifont = font ? font.query<IFont>() : ComPtr<IFont>();
    HFONT hfont = nullptr;
    if (ifont) ifont->get_hFont(&hfont);
    HGDIOBJ old = hfont ? SelectObject(dis->hDC, hfont) : nullptr;
    const int old_mode = SetBkMode(dis->hDC, TRANSPARENT);
    const COLORREF old_ink = SetTextColor(dis->hDC, RGB(0, 0, 0));
    DrawTextW(dis->hDC, text::kSample, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dis->hDC, old_ink);
    SetBkMode(dis->hDC, old_mode);
    if (old) SelectObject(dis->hDC, old);
}

HRESULT FontPage::OnApply()
{
    if (selected() < 0) return S_FALSE;
    const auto disp = first_dispatch(objects());
    if (!disp) return S_OK;
    for (const auto& [name, font] : values_) {
        if (!font) continue;
        DISPID id = DISPID_UNKNOWN;
        if (FAILED(dispid_of(disp.get(), name, id))) continue;
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_DISPATCH;
        value.pdispVal = font.get();
        if (FAILED(put_property(disp.get(), id, value, DISPATCH_PROPERTYPUTREF)))
            put_property(disp.get(), id, value, DISPATCH_PROPERTYPUT);
    }
    return S_OK;
}

}  // namespace stockpage
