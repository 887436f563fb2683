#include "layers_prop.h"

#include <common/stock_frame.h>
#include <platform/com/color.h>
#include <platform/com/runtime.h>
#include <platform/com/variant.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/ui.h>
#include <platform/ui/controls.h>

#include <penline/ids.h>
#include <penline/iqline2.h>

#include <array>
#include <string>

#include "property_dialog.h"

namespace schedra {

// Named, so that nothing here meets the helpers of the files built beside it.
namespace layers_page {

using platform::ComPtr;
using platform::GdiOwner;
using platform::GdiSelection;
using platform::ui::control;
using platform::ui::ControlKind;
using K = CProjLayersProp;

constexpr int kLabel = -1;
constexpr int kToolbarHeight = 26;
constexpr int kTextLimit = 4095;
constexpr std::u16string_view kTitle = u"レイヤ";
constexpr std::u16string_view kColorCaption = u"レイヤ色";
constexpr std::u16string_view kCopyFailed = u"コピーに失敗しました";
constexpr std::u16string_view kCopySwitchFailed = u"コピー移動に失敗しました";
constexpr std::array<std::u16string_view, 8> kDateFormats = {
    u"所要/実働/暦日", u"所要/実働", u"所要/暦日", u"実働/暦日", u"所要", u"実働", u"暦日", u"なし"};
constexpr std::array<std::u16string_view, 4> kHolidayStyles = {u"なし", u"点線", u"破線", u"実線"};
constexpr std::array<std::u16string_view, 3> kArrowTypes = {u"標準", u"塗潰し", u"なし"};

platform::ui::DialogTemplate layers_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    const DWORD samples = LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN | LBS_NOTIFY | WS_TABSTOP;
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    const DWORD edit = ES_AUTOHSCROLL | WS_TABSTOP;
    auto colors = control(K::kColors, ControlKind::Button, 7, 170, 20, 10, u"色", BS_OWNERDRAW);
    colors.hidden = true;
    auto edit_button = control(K::kEdit, ControlKind::Button, 30, 170, 20, 10, u"編集", WS_TABSTOP);
    edit_button.hidden = true;
    t.controls = {
        control(K::kLayers, ControlKind::ListBox, 7, 22, 104, 104, {},
                LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE),
        control(K::kPreview, ControlKind::Button, 7, 130, 104, 48, {}, BS_OWNERDRAW),
        control(kLabel, ControlKind::Static, 118, 24, 60, 8, u"カレントレイヤ：", SS_LEFT),
        control(K::kNumber, ControlKind::Static, 180, 24, 40, 8, u"No.????", SS_LEFT),
        control(K::kName, ControlKind::Edit, 118, 35, 160, 12, {}, edit, WS_EX_CLIENTEDGE),
        control(K::kShown, ControlKind::Button, 118, 51, 50, 10, u"可視", BS_AUTOCHECKBOX | WS_TABSTOP),
        control(K::kActualLine, ControlKind::Button, 172, 51, 60, 10, u"進捗線", BS_AUTOCHECKBOX | WS_TABSTOP),
        control(kLabel, ControlKind::Static, 118, 65, 30, 8, u"描画：", SS_LEFT),
        control(K::kStyles, ControlKind::ListBox, 118, 75, 160, 26, {}, samples, WS_EX_CLIENTEDGE),
        control(kLabel, ControlKind::Static, 118, 104, 30, 8, u"文字：", SS_LEFT),
        control(K::kTextStyles, ControlKind::ListBox, 118, 114, 160, 26, {}, samples, WS_EX_CLIENTEDGE),
        control(kLabel, ControlKind::Static, 118, 146, 24, 8, u"休日：", SS_LEFT),
        control(K::kHolidays, ControlKind::ComboBox, 142, 144, 50, 100, {}, list),
        control(kLabel, ControlKind::Static, 198, 146, 24, 8, u"日付：", SS_LEFT),
        control(K::kDateFormats, ControlKind::ComboBox, 222, 144, 56, 120, {}, list),
        control(kLabel, ControlKind::Static, 118, 164, 40, 8, u"オフセット：", SS_LEFT),
        control(K::kOffset, ControlKind::Edit, 160, 162, 32, 12, {}, edit, WS_EX_CLIENTEDGE),
        control(kLabel, ControlKind::Static, 198, 164, 24, 8, u"矢印：", SS_LEFT),
        control(K::kArrows, ControlKind::ComboBox, 222, 162, 56, 100, {}, list),
        colors,
        edit_button,
    };
    return t;
}

// The toolbar's pictures, 16 × 15: new, copy, copy and switch, delete, align, colours.
void draw_tool(HDC dc, int left, int index)
{
    GdiOwner<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(40, 40, 40)));
    platform::GdiSelection pen_in(dc, pen.get());
    platform::GdiSelection white(dc, GetStockObject(WHITE_BRUSH));
    const auto sheet = [&](int x, int y) { Rectangle(dc, left + x, y, left + x + 9, y + 11); };
    switch (index) {
    case 0:
        sheet(3, 2);
        break;
    case 1:
        sheet(1, 1);
        sheet(6, 4);
        break;
    case 2: {
        sheet(1, 1);
        sheet(6, 4);
        platform::GdiSelection black(dc, GetStockObject(BLACK_BRUSH));
        const POINT arrow[] = {{left + 9, 8}, {left + 15, 11}, {left + 9, 14}};
        Polygon(dc, arrow, 3);
        break;
    }
    case 3: {
        GdiOwner<HPEN> red(CreatePen(PS_SOLID, 2, RGB(200, 30, 30)));
        platform::GdiSelection red_in(dc, red.get());
        MoveToEx(dc, left + 3, 3, nullptr);
        LineTo(dc, left + 13, 13);
        MoveToEx(dc, left + 13, 3, nullptr);
        LineTo(dc, left + 3, 13);
        break;
    }
    case 4:
        for (int y : {3, 7, 11}) {
            MoveToEx(dc, left + 2, y, nullptr);
            LineTo(dc, left + 14, y);
        }
        break;
    case 5: {
        const COLORREF colours[] = {RGB(220, 40, 40), RGB(40, 160, 60), RGB(40, 80, 220)};
        for (int i = 0; i < 3; ++i) {
            GdiOwner<HBRUSH> b(CreateSolidBrush(colours[i]));
            platform::GdiSelection in(dc, b.get());
            Rectangle(dc, left + 1 + 5 * i, 4, left + 6 + 5 * i, 12);
        }
        break;
    }
    default:
        break;
    }
}

// The lock strip: a closed padlock at x = 0 (a locked layer), an open one at x = 16.
HBITMAP make_locks()
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP strip = CreateCompatibleBitmap(screen, 32, 15);
    ReleaseDC(nullptr, screen);
    if (!dc || !strip) {
        if (dc) DeleteDC(dc);
        if (strip) DeleteObject(strip);
        return nullptr;
    }
    {
        platform::GdiSelection bitmap(dc, strip);
        const RECT all{0, 0, 32, 15};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        GdiOwner<HBRUSH> gold(CreateSolidBrush(RGB(230, 180, 40)));
        platform::GdiSelection brush(dc, gold.get());
        platform::GdiSelection pen(dc, GetStockObject(BLACK_PEN));
        for (int k = 0; k < 2; ++k) {
            const int x = 16 * k;
            Rectangle(dc, x + 3, 7, x + 13, 14);
            // The shackle: closed over the body, or swung open to the right.
            Arc(dc, x + 5 + 3 * k, 1, x + 11 + 3 * k, 10, x + 11 + 3 * k, 6, x + 5 + 3 * k, 6);
        }
    }
    DeleteDC(dc);
    return strip;
}

void add_entries(HWND combo, auto const& names)
{
    for (std::u16string_view name : names) {
        const std::u16string text(name);
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

ComPtr<IProjLayer> layer_at(IProjLayers* layers, SHORT index)
{
    ComPtr<IDispatch> item;
    if (!layers || FAILED(layers->Item(index, item.put())) || !item) return {};
    return item.query<IProjLayer>();
}

std::u16string layer_name(IProjLayer* layer)
{
    platform::Bstr name;
    if (layer) layer->get_Name(name.put());
    return name.str();
}

}  // namespace layers_page

CProjLayersProp::CProjLayersProp()
    : NetPropPage(layers_page::layers_template(), std::u16string(layers_page::kTitle),
                  std::u16string(layers_page::kTitle)),
      locks_(layers_page::make_locks())
{
    CoCreateInstance(CLSID_VeltaDrawHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaDrawHelper, helper_.put_void());
}

CProjLayersProp::~CProjLayersProp()
{
    if (locks_) DeleteObject(locks_);
    if (tool_images_) ImageList_Destroy(tool_images_);
}

void CProjLayersProp::create_tools()
{
    const PageToolButton buttons[] = {
        {0, kNew, u"新規作成"}, {1, kCopy, u"コピー"}, {2, kCopySwitch, u"コピー移動"}, {3, kDelete, u"削除"},
        {-1, 0, {}},          {4, kAlign, u"表示揃"}, {-1, 0, {}},                     {5, kColors, u"色"},
    };
    tool_images_ = CreatePageImages(16, 15, 6, &layers_page::draw_tool);
    toolbar_ = create_toolbar(layers_page::kToolbarHeight, tool_images_, buttons);
}

void CProjLayersProp::read_current_from_document()
{
    layer_ = nullptr;
    index_ = -1;
    if (!document_) return;
    ComPtr<IUnknown> current;
    document_->get_CurrentLayer(current.put());
    if (current) layer_ = current.query<IProjLayer>();
    if (layers_ && layer_) layers_->FindIndex(layer_.get(), &index_);
}

BOOL CProjLayersProp::OnInitDialog()
{
    begin_initialising();
    document_ = first_object<IPlanwork>();
    if (document_) {
        system_ = document_.query<IVeltaSystem>();
        layers_ = document_.query<IProjLayers>();
        draw_attr_ = document_.query<IVeltaDrawAttr>();
        read_current_from_document();
    }
    create_tools();
    layers_page::add_entries(GetDlgItem(kHolidays), layers_page::kHolidayStyles);
    layers_page::add_entries(GetDlgItem(kDateFormats), layers_page::kDateFormats);
    layers_page::add_entries(GetDlgItem(kArrows), layers_page::kArrowTypes);
    for (int id : {kStyles, kTextStyles}) {
        HWND samples = GetDlgItem(id);
        RECT client{};
        GetClientRect(samples, &client);
        SendMessage(samples, LB_SETCOLUMNWIDTH, static_cast<WPARAM>((client.right - client.left) / 4), 0);
        for (int i = 0; i < 4; ++i)
            SendMessage(samples, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
    }
    SendDlgItemMessage(kName, EM_LIMITTEXT, layers_page::kTextLimit);
    // A page without a document has nothing to show or edit.
    if (!document_) {
        for (int id : {kLayers, kName, kShown, kActualLine, kStyles, kTextStyles, kHolidays, kDateFormats, kOffset,
                       kArrows})
            EnableDlgItem(id, false);
        for (int command : {kNew, kCopy, kCopySwitch, kDelete, kAlign, kColors})
            enable_tool(command, false);
    }
    refill_layers();
    refresh();
    end_initialising();
    return TRUE;
}

void CProjLayersProp::update_tools()
{
    SHORT count = 0;
    if (layers_) layers_->get_Count(&count);
    enable_tool(kDelete, count >= 2);
    enable_tool(kAlign, count >= 2);
}

void CProjLayersProp::refill_layers()
{
    HWND list = GetDlgItem(kLayers);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    if (auto all = layers_ ? layers_.query<IEnumVARIANT>() : ComPtr<IEnumVARIANT>()) {
        all->Reset();
        for (;;) {
            platform::Variant v;
            ULONG fetched = 0;
            if (all->Next(1, v.put(), &fetched) != S_OK || fetched == 0) break;
            IUnknown* unk = v.get().vt == VT_DISPATCH ? v.get().pdispVal : v.get().punkVal;
            ComPtr<IProjLayer> layer;
            if (unk && SUCCEEDED(unk->QueryInterface(IID_IProjLayer, layer.put_void())) && layer)
                SendMessage(list, LB_ADDSTRING, 0, 0);
        }
    }
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index_), 0);
    update_tools();
}

void CProjLayersProp::refresh()
{
    if (!layers_ || !layer_) return;
    IProjLayer* l = layer_.get();
    name_ = layers_page::layer_name(l);
    l->get_IsLock(&locked_);
    l->get_IsShow(&shown_);
    l->get_ActivityStyle(&activity_style_);
    l->get_TextStyle(&text_style_);
    l->get_DateFormat(&date_format_);
    l->get_HolidayStyle(&holiday_style_);
    l->get_IsActualLine(&actual_line_);
    l->get_Offset(&offset_);
    l->get_ArrowType(&arrow_type_);
    const std::string number = "No." + std::to_string(index_ + 1);
    number_.assign(number.begin(), number.end());
    // Showing the name must not write it back while the page fills its controls.
    const bool was = initialising();
    begin_initialising();
    SetDlgItemText(kName, name_);
    SetDlgItemText(kNumber, number_);
    SendDlgItemMessage(kStyles, LB_SETCURSEL, static_cast<WPARAM>(activity_style_));
    SendDlgItemMessage(kTextStyles, LB_SETCURSEL, static_cast<WPARAM>(text_style_));
    SendDlgItemMessage(kHolidays, CB_SETCURSEL, static_cast<WPARAM>(holiday_style_));
    SendDlgItemMessage(kDateFormats, CB_SETCURSEL, static_cast<WPARAM>(date_format_));
    SendDlgItemMessage(kArrows, CB_SETCURSEL, static_cast<WPARAM>(arrow_type_));
    CheckDlgButton(kShown, shown_ ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kActualLine, actual_line_ ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(kOffset, offset_);
    if (!was) resume_handling();
    repaint(kPreview);
    update_tools();
}

void CProjLayersProp::repaint(int id)
{
    if (HWND w = GetDlgItem(id)) {
        InvalidateRect(w, nullptr, TRUE);
        UpdateWindow(w);
    }
}

void CProjLayersProp::layer_selected()
{
    Apply();
    const auto at = static_cast<int>(SendDlgItemMessage(kLayers, LB_GETCURSEL));
    if (at < 0 || !layers_ || !document_) return;
    index_ = static_cast<SHORT>(at);
    layer_ = layers_page::layer_at(layers_.get(), index_);
    document_->put_CurrentLayer(layer_.get());
    document_->RequestNotify(nullptr, -5);
    refresh();
}

void CProjLayersProp::new_layer()
{
    if (!document_) return;
    SHORT style = 0, text = 2, date = 7, holiday = 1;
    LONG slant = 1;
    if (system_) {
        system_->get_DisplayMode(&style);
        system_->get_TextMode(&text);
        system_->get_TextFormat(&date);
        system_->get_HolidayStyle(&holiday);
        system_->get_IsSlant(&slant);
        if (style < 2) style = slant ? 0 : 1;
    }
    ComPtr<IUnknown> added;
    document_->AddLayer(style, text, date, holiday, added.put());
    document_->NotifyChanged();
    refill_layers();
}

void CProjLayersProp::copy_layer(bool switch_to_copy)
{
    if (!document_ || !layer_) return;
    if (switch_to_copy) Apply();
    ComPtr<IUnknown> copy;
    layer_->Clone(copy.put());
    if (!copy) {
        const std::u16string text(switch_to_copy ? layers_page::kCopySwitchFailed : layers_page::kCopyFailed),
            caption(layers_page::kTitle);
        MessageBoxW(hwnd(), text.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP);
        return;
    }
    if (auto copied = copy.query<IProjLayer>()) copied->put_Document(document_.get());
    document_->InsertLayer(copy.get());
    if (!switch_to_copy) {
        document_->NotifyChanged();
        refill_layers();
        return;
    }
    document_->put_CurrentLayer(copy.get());
    document_->RequestNotify(nullptr, -5);
    read_current_from_document();
    refill_layers();
    refresh();
}

void CProjLayersProp::delete_layer()
{
    if (!document_ || !layer_) return;
    if (document_->DeleteLayer(layer_.get(), 1) != S_OK) return;
    read_current_from_document();
    refill_layers();
    refresh();
}

void CProjLayersProp::align_layers()
{
    if (!document_ || !layer_) return;
    Apply();
    document_->SetLayersProperty(layer_.get(), 1);
}

void CProjLayersProp::edit_colors()
{
    if (!document_ || !layer_) return;
    platform::Bstr aliases = MakeLayerColorAliasText();
    IUnknown* objects[] = {layer_.get()};
    ComPtr<IUnknown> context;
    layer_->get_Document(context.put());
    const CLSID color_page = common::kStockPageLibraryClass;
    const std::u16string caption(layers_page::kColorCaption);
    common::ShowStockPropertyFrame(hwnd(), caption.c_str(), objects, 1, &color_page, 1, context.get(), aliases.get(),
                                   nullptr);
    repaint(kLayers);
    mark_dirty();
}

bool CProjLayersProp::OnCommand(WORD id, WORD code, HWND control)
{
    if (id == kName && code == EN_SETFOCUS) {
        OpenIme(GetDlgItem(kName));
        return true;
    }
    if (id == kOffset && code == EN_SETFOCUS) {
        CloseIme(GetDlgItem(kOffset));
        return true;
    }
    const bool clicked = code == BN_CLICKED;
    switch (id) {
    case kNew:
    case kCopy:
    case kCopySwitch:
    case kDelete:
    case kAlign:
    case kColors:
        if (!clicked) return false;
        if (initialising()) return true;
        if (id == kNew) new_layer();
        if (id == kCopy) copy_layer(false);
        if (id == kCopySwitch) copy_layer(true);
        if (id == kDelete) delete_layer();
        if (id == kAlign) align_layers();
        if (id == kColors) edit_colors();
        return true;
    case kEdit:
        return clicked;
    case kLayers:
        if (code != LBN_SELCHANGE) return false;
        if (initialising()) return true;
        layer_selected();
        return true;
    case kStyles:
    case kTextStyles:
        if (code != LBN_SELCHANGE) return false;
        if (initialising()) return true;
        (id == kStyles ? activity_style_ : text_style_) = static_cast<SHORT>(SendDlgItemMessage(id, LB_GETCURSEL));
        repaint(kPreview);
        break;
    case kDateFormats:
    case kHolidays:
    case kArrows: {
        if (code != CBN_SELCHANGE) return false;
        if (initialising()) return true;
        const auto at = static_cast<SHORT>(SendDlgItemMessage(id, CB_GETCURSEL));
        (id == kDateFormats ? date_format_ : id == kHolidays ? holiday_style_ : arrow_type_) = at;
        repaint(kPreview);
        break;
    }
    case kOffset:
        if (code != EN_UPDATE) return false;
        if (initialising()) return true;
        offset_ = static_cast<SHORT>(GetDlgItemInt(kOffset, nullptr, true));
        break;
    case kName:
        if (code != EN_CHANGE) return false;
        if (initialising()) return true;
        // The layer is renamed at once; its entry in the list follows while the user types.
        name_ = GetDlgItemText(kName).substr(0, layers_page::kTextLimit);
        if (layer_) {
            platform::Bstr name(name_);
            layer_->put_Name(name.get());
        }
        repaint(kLayers);
        break;
    case kShown:
    case kActualLine:
        if (!clicked) return false;
        if (initialising()) return true;
        break;
    default:
        return NetPropPage::OnCommand(id, code, control);
    }
    mark_dirty();
    return true;
}

bool CProjLayersProp::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    if (msg == WM_CTLCOLORLISTBOX) {
        const HWND list = reinterpret_cast<HWND>(lp);
        if (list && (list == GetDlgItem(kStyles) || list == GetDlgItem(kTextStyles))) {
            result = reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
            return true;
        }
    }
    return NetPropPage::OnMessage(msg, wp, lp, result);
}

bool CProjLayersProp::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    if (!mis) return NetPropPage::OnMeasureItem(id, mis);
    if (id == kLayers) {
        mis->itemHeight = kLayerItemHeight;
        return true;
    }
    if (id == kStyles || id == kTextStyles) {
        RECT client{};
        GetClientRect(GetDlgItem(id), &client);
        mis->itemHeight = static_cast<UINT>(client.bottom - client.top);
        return true;
    }
    return NetPropPage::OnMeasureItem(id, mis);
}

void CProjLayersProp::draw_layer_item(const DRAWITEMSTRUCT& dis)
{
    const int index = static_cast<int>(dis.itemID);
    if (index < 0) return;
    const auto layer = layers_page::layer_at(layers_.get(), static_cast<SHORT>(index));
    if (!layer) return;
    HDC dc = dis.hDC;
    const RECT& r = dis.rcItem;
    const int h = r.bottom - r.top;
    LONG locked = 0;
    OLE_COLOR colour = 0;
    layer->get_IsLock(&locked);
    layer->get_Color(&colour);
    COLORREF square = 0;
    if (FAILED(OleTranslateColor(colour, nullptr, &square))) square = 0;
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const COLORREF old_text = SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT text{r.left + 2 * h, r.top, r.right, r.bottom};
    const std::u16string name = layers_page::layer_name(layer.get());
    DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, old_text);
    if (locks_) {
        HDC strip = CreateCompatibleDC(dc);
        if (strip) {
            {
                platform::GdiSelection bitmap(strip, locks_);
                BitBlt(dc, r.left + 2, r.top + 1, 16, 15, strip, locked ? 0 : 16, 0, SRCCOPY);
            }
            DeleteDC(strip);
        }
    }
    platform::GdiOwner<HBRUSH> fill(CreateSolidBrush(square));
    platform::GdiSelection brush(dc, fill.get());
    Rectangle(dc, r.left + h + 2, r.top + 2, r.left + 2 * h - 2, r.top + h - 2);
}

bool CProjLayersProp::select_attribute(SHORT style)
{
    static constexpr SHORT kIndex[] = {0, 4, 0, 4};
    if (style < 0 || style > 3) return false;
    ComPtr<IUnknown> attribute;
    if (style < 2) {
        draw_attr_->get_QLines(kIndex[style], attribute.put());
        helper_->put_SelectedQLine2(attribute.get());
        return true;
    }
    draw_attr_->get_QRects(kIndex[style], attribute.put());
    helper_->put_SelectedQRect2(attribute.get());
    // The bar's end shapes and the arrow of the page.
    if (auto attr = document_ ? document_.query<IVeltaDrawAttr>() : ComPtr<IVeltaDrawAttr>()) {
        SHORT left = 0, right = 0;
        attr->get_BarLeft(&left);
        attr->get_BarRight(&right);
        helper_->put_LeftLim(left);
        helper_->put_RightLim(right);
    }
    helper_->put_ArrowType(arrow_type_);
    return true;
}

void CProjLayersProp::draw_sample(int id, const DRAWITEMSTRUCT& dis)
{
    if (!helper_ || !system_ || !draw_attr_) return;
    HDC dc = dis.hDC;
    RECT r{dis.rcItem.left + 2, dis.rcItem.top + 2, dis.rcItem.right - 2, dis.rcItem.bottom - 2};
    {
        RECT framed = r;
        helper_->DrawFrame(dc, &framed);
    }
    const int inset = id == kPreview ? 10 : 5;
    r = RECT{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    const auto item = static_cast<SHORT>(dis.itemID);
    if (id == kStyles) {
        select_attribute(item);
        RECT sample = r;
        helper_->DrawShapeSample2(dc, &sample, item);
    } else if (id == kTextStyles) {
        helper_->put_ArrowType(arrow_type_);
        ComPtr<IUnknown> line;
        draw_attr_->get_QLines(0, line.put());
        helper_->put_SelectedQLine2(line.get());
        RECT sample = r;
        helper_->DrawShapeSample2Ex(dc, &sample, 0, item, -1, -1, -1, -1);
    } else {
        if (activity_style_ == 0 || activity_style_ == 1) helper_->put_ArrowType(arrow_type_);
        select_attribute(activity_style_);
        RECT sample = r;
        helper_->DrawShapeSample2Ex(dc, &sample, activity_style_, text_style_, date_format_, -1, -1, -1);
    }
    if (id != kPreview && (dis.itemState & ODS_SELECTED)) {
        RECT circled = r;
        helper_->DrawSelectedCircle(dc, &circled);
    }
    SetBkMode(dc, old_mode);
}

bool CProjLayersProp::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    if (!dis) return NetPropPage::OnDrawItem(id, dis);
    if (id == kLayers) {
        const int old_mode = SetBkMode(dis->hDC, TRANSPARENT);
        draw_layer_item(*dis);
        SetBkMode(dis->hDC, old_mode);
        return true;
    }
    if (id == kStyles || id == kTextStyles || id == kPreview) {
        if (id != kPreview && static_cast<int>(dis->itemID) < 0) return true;
        draw_sample(id, *dis);
        return true;
    }
    return NetPropPage::OnDrawItem(id, dis);
}

HRESULT CProjLayersProp::OnApply()
{
    shown_ = IsDlgButtonChecked(kShown) == BST_CHECKED ? 1 : 0;
    actual_line_ = IsDlgButtonChecked(kActualLine) == BST_CHECKED ? 1 : 0;
    if (IProjLayer* l = layer_.get()) {
        platform::Bstr name(name_);
        l->put_Name(name.get());
        l->put_ActivityStyle(activity_style_);
        l->put_TextStyle(text_style_);
        l->put_DateFormat(date_format_);
        l->put_HolidayStyle(holiday_style_);
        l->put_Offset(offset_);
        l->put_ArrowType(arrow_type_);
        l->put_IsShow(shown_);
        l->put_IsActualLine(actual_line_);
    }
    return S_OK;
}

}  // namespace schedra
