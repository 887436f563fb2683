/*
 * Implements the core of two property pages that edit the layers of a document: a plain one with
 * four drawing styles, and an extended one that adds bar, joint and work line settings. A layer's
 * values go from the layer through refresh into members and controls; user input changes them and
 * marks the page dirty, and OnApply writes them back. The initialising flag keeps values set by
 * code from counting as input. The samples are drawn by a COM helper from the members, so a choice
 * is visible before it is applied.
 */
#include "layers_prop.h"

#include <common/stock_frame.h>
#include <platform/com/color.h>
#include <platform/com/runtime.h>
#include <platform/com/variant.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/ui.h>
#include <platform/ui/controls.h>

#include <array>
#include <penline/ids.h>
#include <penline/iqline2.h>
#include <penline/iqrect2.h>
#include <string>
#include <vector>

#include "property_dialog.h"

namespace schedra {

// Named, so that nothing here meets the helpers of the files built beside it.
namespace layers_page {

using platform::ComPtr;
using platform::GdiOwner;
using platform::GdiSelection;
using platform::ui::control;
using platform::ui::ControlKind;
using K = CProjLayersProp2;

constexpr int kLabel = -1;
constexpr int kToolbarHeight = 26;
constexpr int kTextLimit = 4095;
constexpr std::u16string_view kTitle = u"レイヤ";
constexpr std::u16string_view kColorCaption = u"レイヤ色";
constexpr std::u16string_view kCopyFailed = u"コピーに失敗しました";
constexpr std::u16string_view kCopySwitchFailed = u"コピー移動に失敗しました";
// The combo boxes are unsorted and an entry's index is the value stored in the layer, so the order
// in this and the following lists is part of the data: a new text belongs at the end, not in
// between.
constexpr std::array<std::u16string_view, 8> kDateFormats = {
    u"所要/実働/暦日", u"所要/実働", u"所要/暦日", u"実働/暦日", u"所要", u"実働", u"暦日", u"なし"};
constexpr std::array<std::u16string_view, 4> kHolidayStyles = {u"なし", u"点線", u"破線", u"実線"};
constexpr std::array<std::u16string_view, 3> kArrowTypes = {u"標準", u"塗潰し", u"なし"};
constexpr std::array<std::u16string_view, 5> kWidths = {u"極太", u"太い", u"標準", u"細い", u"極細"};
// Runs parallel to kWidths: entry i stands for the bar height at i. OnCommand repeats the length 5
// and the fallback height 50, so a change here must be carried over there.
constexpr std::array<SHORT, 5> kWidthValues = {100, 75, 50, 30, 25};
constexpr std::array<std::u16string_view, 4> kEnds = {u"標準", u"矢形状", u"ラウンド", u"セリフ"};
constexpr std::u16string_view kWorkLineTitle = u"作業線";
constexpr std::u16string_view kJointTooLarge =
    u"指定された結合点サイズは、許容値(50)を超えているため、\n強制的に50へと修正されました。";
constexpr std::u16string_view kJointTooSmall =
    u"指定された結合点サイズは、許容(3)未満のため、\n強制的に0へと修正されました。";
constexpr std::u16string_view kAppName = u"Velta-X";

// Finds the combo box entry for a bar height; 75 gives entry 1.
int width_entry(SHORT height)
{
    for (std::size_t i = 0; i < kWidthValues.size(); ++i)
        if (kWidthValues[i] == height) return static_cast<int>(i);
    // A height outside the table, such as 60, is shown as entry 2, the one for 50. The member
    // keeps 60, and 60 is written back, until the user picks a width.
    return 2;
}

platform::ui::ControlSpec hidden(platform::ui::ControlSpec spec)
{
    spec.hidden = true;
    return spec;
}

// Builds the page in dialog units: first the controls both pages share, then the set for the plain
// or the extended page. Both sets reuse the same identifiers, so the handlers need no second
// mapping, but an identifier missing on one page must be guarded by extended_ in the code.
platform::ui::DialogTemplate layers_template(bool extended)
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    // The sample lists are owner-drawn and multi-column: with items as high as the list
    // (OnMeasureItem) and column widths set in OnInitDialog, the samples stand side by side in one
    // row.
    const DWORD samples = LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN | LBS_NOTIFY | WS_TABSTOP;
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    const DWORD edit = ES_AUTOHSCROLL | WS_TABSTOP;
    const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
    t.controls = {
        control(K::kLayers, ControlKind::ListBox, 7, 22, 104, 104, {},
                LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE),
        control(K::kPreview, ControlKind::Button, 7, 130, 104, 48, {}, BS_OWNERDRAW),
        control(kLabel, ControlKind::Static, 118, 24, 60, 8, u"カレントレイヤ：", SS_LEFT),
        control(K::kNumber, ControlKind::Static, 180, 24, 40, 8, u"No.????", SS_LEFT),
        control(K::kName, ControlKind::Edit, 118, 35, 160, 12, {}, edit, WS_EX_CLIENTEDGE),
        control(K::kShown, ControlKind::Button, 118, 51, 40, 10, u"可視", check),
        control(K::kActualLine, ControlKind::Button, 160, 51, 50, 10, u"進捗線", check),
        hidden(control(K::kColors, ControlKind::Button, 7, 170, 20, 10, u"色", BS_OWNERDRAW)),
        hidden(control(K::kEdit, ControlKind::Button, 30, 170, 20, 10, u"編集", WS_TABSTOP)),
    };
    std::vector<platform::ui::ControlSpec> more;
    if (!extended) {
        more = {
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
        };
    } else {
        // The order matters at the end of this set: UDS_AUTOBUDDY binds the spin control to the
        // control created just before it, so kJointSpin must directly follow kJoint. A control put
        // between them would receive the numbers instead. The heights of the combo boxes include
        // their dropped lists.
        more = {
            control(K::kSlant, ControlKind::Button, 212, 51, 66, 10, u"ネット傾斜", check),
            control(kLabel, ControlKind::Static, 118, 65, 30, 8, u"描画：", SS_LEFT),
            control(K::kStyles, ControlKind::ListBox, 118, 74, 110, 24, {}, samples, WS_EX_CLIENTEDGE),
            control(K::kBarNet, ControlKind::Button, 234, 80, 44, 10, u"同時", check),
            control(kLabel, ControlKind::Static, 118, 103, 24, 8, u"矢印：", SS_LEFT),
            control(K::kArrows, ControlKind::ComboBox, 142, 101, 50, 100, {}, list),
            control(kLabel, ControlKind::Static, 198, 103, 24, 8, u"太さ：", SS_LEFT),
            control(K::kWidth, ControlKind::ComboBox, 222, 101, 56, 100, {}, list),
            control(kLabel, ControlKind::Static, 118, 118, 24, 8, u"左端：", SS_LEFT),
            control(K::kLeftEnd, ControlKind::ComboBox, 142, 116, 50, 100, {}, list),
            control(kLabel, ControlKind::Static, 198, 118, 24, 8, u"右端：", SS_LEFT),
            control(K::kRightEnd, ControlKind::ComboBox, 222, 116, 56, 100, {}, list),
            control(kLabel, ControlKind::Static, 118, 135, 24, 8, u"文字：", SS_LEFT),
            control(K::kTextStyles, ControlKind::ListBox, 142, 131, 136, 20, {}, samples, WS_EX_CLIENTEDGE),
            control(kLabel, ControlKind::Static, 118, 156, 24, 8, u"休日：", SS_LEFT),
            control(K::kHolidays, ControlKind::ComboBox, 142, 154, 50, 100, {}, list),
            control(kLabel, ControlKind::Static, 198, 156, 24, 8, u"日付：", SS_LEFT),
            control(K::kDateFormats, ControlKind::ComboBox, 222, 154, 56, 120, {}, list),
            control(kLabel, ControlKind::Static, 118, 172, 40, 8, u"オフセット：", SS_LEFT),
            control(K::kOffset, ControlKind::Edit, 160, 170, 30, 12, {}, edit, WS_EX_CLIENTEDGE),
            control(K::kJointOn, ControlKind::Button, 196, 171, 54, 10, u"結合点サイズ", check),
            control(K::kJoint, ControlKind::Edit, 250, 170, 20, 12, {}, edit, WS_EX_CLIENTEDGE),
            control(K::kJointSpin, ControlKind::UpDown, 270, 170, 8, 12, {},
                    UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_AUTOBUDDY),
            hidden(control(K::kDefaults, ControlKind::Button, 53, 170, 20, 10, u"デフォルト", BS_OWNERDRAW)),
        };
    }
    // Template order is also the tab order, so the shared controls are reached before those of the
    // chosen set.
    t.controls.insert(t.controls.end(), more.begin(), more.end());
    return t;
}

// The toolbar's pictures, 16 × 15: new, copy, copy and switch, delete, align, colours.
void draw_tool(HDC dc, int left, int index)
{
    // Declared before its selection, so that on return the selection is undone first and the pen
    // is deleted only when no device context holds it. The same order is kept for the other
    // created pens and brushes below.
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
        // Selected only after the two sheets are drawn, so they stay white and the arrow alone is
        // filled.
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
        // The squares start 5 pixels apart: for i = 1 the square goes from left + 6 to left + 11.
        // Brush and selection live for one turn of the loop.
        for (int i = 0; i < 3; ++i) {
            GdiOwner<HBRUSH> b(CreateSolidBrush(colours[i]));
            platform::GdiSelection in(dc, b.get());
            Rectangle(dc, left + 1 + 5 * i, 4, left + 6 + 5 * i, 12);
        }
        break;
    }
    case 9: {  // defaults: a bar with an arrow turning back
        GdiSelection grey(dc, GetStockObject(LTGRAY_BRUSH));
        Rectangle(dc, left + 1, 9, left + 15, 14);
        Arc(dc, left + 3, 1, left + 13, 11, left + 3, 6, left + 13, 6);
        MoveToEx(dc, left + 13, 6, nullptr);
        LineTo(dc, left + 11, 3);
        break;
    }
    // Pictures 6 to 8 have no drawing of their own; they only fill the strip up to picture 9.
    default:
        break;
    }
}

// The lock strip: a closed padlock at x = 0 (a locked layer), an open one at x = 16.
HBITMAP make_locks()
{
    // The bitmap is made from the screen's context, not from `dc`: a new memory context holds a
    // monochrome bitmap, and a bitmap compatible with it would lose the gold.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP strip = CreateCompatibleBitmap(screen, 32, 15);
    ReleaseDC(nullptr, screen);
    // Releases whichever of the two was made. The caller gets null, and draw_layer_item then
    // leaves out the padlock.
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
        // An arc runs counter-clockwise from its start to its end point, so going from the right
        // end to the left one draws the upper half. For k = 1 the picture starts at 16 and its
        // shackle is shifted by another 3 pixels.
        for (int k = 0; k < 2; ++k) {
            const int x = 16 * k;
            Rectangle(dc, x + 3, 7, x + 13, 14);
            // The shackle: closed over the body, or swung open to the right.
            Arc(dc, x + 5 + 3 * k, 1, x + 11 + 3 * k, 10, x + 11 + 3 * k, 6, x + 5 + 3 * k, 6);
        }
    }
    // The selections ended with the block above, so the strip is free again and can be selected
    // into another context when a layer is drawn.
    DeleteDC(dc);
    return strip;
}

// Gives null for a missing collection, for an index the collection refuses and for an element that
// is no layer, so callers need one check only.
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

void add_entries(HWND combo, auto const& names)
{
    for (std::u16string_view name : names) {
        // Copied because the message needs a terminated text, which a string_view does not
        // promise. The combo box keeps its own copy, so the local one may go.
        const std::u16string text(name);
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

}  // namespace layers_page

// Makes the lock strip and the drawing helper, which do not depend on the document; everything
// read from the document waits for OnInitDialog. A failed creation leaves helper_ null: the
// samples then stay undrawn, but the values can still be edited. COM must be initialised on the
// thread before a page is constructed.
template <typename Derived>
LayersPageCore<Derived>::LayersPageCore(bool extended)
    : Base(layers_page::layers_template(extended), std::u16string(layers_page::kTitle),
           extended ? std::u16string() : std::u16string(layers_page::kTitle)),
      extended_(extended), locks_(layers_page::make_locks())
{
    CoCreateInstance(CLSID_VeltaDrawHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaDrawHelper, helper_.put_void());
}

// The page owns both the lock strip and the image list; a toolbar does not destroy the list it was
// given.
template <typename Derived> LayersPageCore<Derived>::~LayersPageCore()
{
    if (locks_) DeleteObject(locks_);
    if (tool_images_) ImageList_Destroy(tool_images_);
}

// In each entry the first number is the picture's index in draw_tool and the second the command
// that OnCommand receives. Entries with picture -1 and command 0 separate the groups.
template <typename Derived> void LayersPageCore<Derived>::create_tools()
{
    std::vector<PageToolButton> buttons = {
        {0, kNew, u"新規作成"},
        {1, kCopy, u"コピー"},
        {2, kCopySwitch, u"コピー移動"},
        {3, kDelete, u"削除"},
        {-1, 0, {}},
        {4, kAlign, u"表示揃"},
        {-1, 0, {}},
    };
    if (extended_) {
        buttons.push_back({5, kWorkLine, u"作業線"});
        buttons.push_back({9, kDefaults, u"初期値"});
    } else {
        buttons.push_back({5, kColors, u"色"});
    }
    // Ten pictures, because the highest index used is 9. A new picture above that needs a larger
    // count here and a case in draw_tool.
    tool_images_ = CreatePageImages(16, 15, 10, &layers_page::draw_tool);
    toolbar_ = this->create_toolbar(layers_page::kToolbarHeight, tool_images_, buttons);
}

// Reloads layer_ and index_ from the document. Both are cleared first, so that without a current
// layer the page holds null and -1 and not the layer it showed before.
template <typename Derived> void LayersPageCore<Derived>::read_current_from_document()
{
    layer_ = nullptr;
    index_ = -1;
    if (!document_) return;
    ComPtr<IUnknown> current;
    document_->get_CurrentLayer(current.put());
    if (current) layer_ = current.template query<IProjLayer>();
    if (layers_ && layer_) layers_->FindIndex(layer_.get(), &index_);
}

// Switches the joint size field and its spin control together. Turning off also writes 0 into the
// field; turning on leaves the number alone, so a caller with a size to show sets it afterwards,
// as OnInitDialog does.
template <typename Derived> void LayersPageCore<Derived>::show_joint(bool on)
{
    if (!on) this->SetDlgItemInt(kJoint, 0);
    this->EnableDlgItem(kJoint, on);
    this->EnableDlgItem(kJointSpin, on);
}

// Order matters: the document's interfaces and current layer come first, then the combo box
// entries and samples, and last refill_layers and refresh, which select among them. The
// initialising flag covers it all, because filling controls sends the same notifications as
// typing.
template <typename Derived> BOOL LayersPageCore<Derived>::OnInitDialog()
{
    this->begin_initialising();
    document_ = this->template first_object<IPlanwork>();
    if (document_) {
        // All three are faces of the one document object; each may be null when the document lacks
        // it and is checked where it is used.
        system_ = document_.template query<IVeltaSystem>();
        layers_ = document_.template query<IProjLayers>();
        draw_attr_ = document_.template query<IVeltaDrawAttr>();
        read_current_from_document();
        if (extended_ && draw_attr_) draw_attr_->get_NodeRadius(&joint_);
        // The joint size belongs to the document, not to a layer, so it is read once here and not
        // in refresh.
        joint_on_ = joint_ > 0 ? 1 : 0;
    }
    create_tools();
    layers_page::add_entries(this->GetDlgItem(kHolidays), layers_page::kHolidayStyles);
    layers_page::add_entries(this->GetDlgItem(kDateFormats), layers_page::kDateFormats);
    layers_page::add_entries(this->GetDlgItem(kArrows), layers_page::kArrowTypes);
    if (extended_) {
        layers_page::add_entries(this->GetDlgItem(kWidth), layers_page::kWidths);
        layers_page::add_entries(this->GetDlgItem(kLeftEnd), layers_page::kEnds);
        layers_page::add_entries(this->GetDlgItem(kRightEnd), layers_page::kEnds);
        // The low word is the upper limit and the high word the lower one, so the range is 0 to
        // kMaxJoint. It has to include 0, the value for no joint.
        this->SendDlgItemMessage(kJointSpin, UDM_SETRANGE, 0, MAKELPARAM(layers_page::K::kMaxJoint, 0));
        if (!document_) {
            for (int id : {kJointOn, kJoint, kJointSpin})
                this->ShowDlgItem(id, false);
        } else {
            this->CheckDlgButton(kJointOn, joint_on_ ? BST_CHECKED : BST_UNCHECKED);
            show_joint(joint_on_ != 0);
            if (joint_on_) this->SetDlgItemInt(kJoint, joint_);
        }
    }
    // Network and bar side by side on the layer page; the four drawing styles on the list page.
    const int styles = extended_ ? 2 : 4;
    // Divides each list's width evenly: a list 320 pixels wide gets columns of 160 for two samples
    // and of 80 for four. The text styles are four on both pages.
    for (int id : {kStyles, kTextStyles}) {
        HWND samples = this->GetDlgItem(id);
        RECT client{};
        GetClientRect(samples, &client);
        const int count = id == kStyles ? styles : 4;
        SendMessage(samples, LB_SETCOLUMNWIDTH, static_cast<WPARAM>((client.right - client.left) / count), 0);
        // The lists hold no strings, so the last argument is stored as the item's data. The
        // extended page stores 0 and 2 for its two drawing styles; drawing and selection go by the
        // item's position.
        for (int i = 0; i < count; ++i)
            SendMessage(samples, LB_ADDSTRING, 0, static_cast<LPARAM>(id == kStyles && extended_ ? 2 * i : i));
    }
    // Limits typing only. A longer text set by code is still accepted, which is why OnCommand cuts
    // the name again.
    this->SendDlgItemMessage(kName, EM_LIMITTEXT, layers_page::kTextLimit);
    // A page without a document has nothing to show or edit.
    if (!document_) {
        for (int id : {kLayers, kName, kShown, kActualLine, kStyles, kTextStyles, kHolidays, kDateFormats, kOffset,
                       kArrows, kSlant, kBarNet, kWidth, kLeftEnd, kRightEnd})
            this->EnableDlgItem(id, false);
        for (int command : {kNew, kCopy, kCopySwitch, kDelete, kAlign, kColors, kDefaults})
            this->enable_tool(command, false);
    }
    // Fills the list before refresh; with no current layer, index_ is -1 and nothing is selected.
    refill_layers();
    refresh();
    this->end_initialising();
    return TRUE;
}

// Deleting and aligning need a second layer: with one layer, or without a collection, both
// commands are off. Called after each change of the list, as the count may have crossed that
// limit.
template <typename Derived> void LayersPageCore<Derived>::update_tools()
{
    SHORT count = 0;
    if (layers_) layers_->get_Count(&count);
    this->enable_tool(kDelete, count >= 2);
    this->enable_tool(kAlign, count >= 2);
}

// Rebuilds the list with one blank entry per layer. The entries carry neither text nor data:
// draw_layer_item fetches the layer by the entry's position, so the enumeration has to yield as
// many layers, in the same order, as Item does by index.
template <typename Derived> void LayersPageCore<Derived>::refill_layers()
{
    HWND list = this->GetDlgItem(kLayers);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    if (auto all = layers_ ? layers_.template query<IEnumVARIANT>() : ComPtr<IEnumVARIANT>()) {
        all->Reset();
        for (;;) {
            platform::Variant v;
            ULONG fetched = 0;
            if (all->Next(1, v.put(), &fetched) != S_OK || fetched == 0) break;
            IUnknown* unk = v.get().vt == VT_DISPATCH ? v.get().pdispVal : v.get().punkVal;
            ComPtr<IProjLayer> layer;
            // Elements that are no layers get no entry.
            if (unk && SUCCEEDED(unk->QueryInterface(IID_IProjLayer, layer.put_void())) && layer)
                SendMessage(list, LB_ADDSTRING, 0, 0);
        }
    }
    // An index_ of -1 clears the selection. Setting it by message sends no LBN_SELCHANGE, so
    // layer_selected does not run from here.
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index_), 0);
    update_tools();
}

// Loads the current layer into the members and then shows them. Edits not yet applied are
// overwritten, so callers that must keep them call Apply first. Without a layer the old values
// stay on display.
template <typename Derived> void LayersPageCore<Derived>::refresh()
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
    if (extended_) {
        l->get_IsSlant(&slant_);
        l->get_IsBarNet(&bar_net_);
        l->get_BarHeight1(&bar_height_);
        l->get_BarLeft(&bar_left_);
        l->get_BarRight(&bar_right_);
        // Cleared first, so that a layer without a work line does not keep the one of the layer
        // shown before; the samples then fall back to the document's first box.
        work_line_ = nullptr;
        l->get_DrawAttribute(0, work_line_.put());
        if (helper_) helper_->put_IsSlant(slant_);
        // The layer page offers the network and the bar only.
        activity_style_ = activity_style_ > 1 ? 2 : 0;
    }
    // Layers count from 0 inside and from 1 on the page: index 0 reads "No.1". The text is plain
    // ASCII, so widening it character by character is enough.
    const std::string number = "No." + std::to_string(index_ + 1);
    number_.assign(number.begin(), number.end());
    // Showing the values must not count as the user's changes.
    const bool was = this->initialising();
    this->begin_initialising();
    this->SetDlgItemText(kName, name_);
    this->SetDlgItemText(kNumber, number_);
    // The extended list has two entries for the styles 0 and 2, hence the division: style 2
    // selects entry 1. On the plain page the style is the position.
    this->SendDlgItemMessage(kStyles, LB_SETCURSEL,
                             static_cast<WPARAM>(extended_ ? activity_style_ / 2 : activity_style_));
    this->SendDlgItemMessage(kTextStyles, LB_SETCURSEL, static_cast<WPARAM>(text_style_));
    this->SendDlgItemMessage(kHolidays, CB_SETCURSEL, static_cast<WPARAM>(holiday_style_));
    this->SendDlgItemMessage(kDateFormats, CB_SETCURSEL, static_cast<WPARAM>(date_format_));
    this->SendDlgItemMessage(kArrows, CB_SETCURSEL, static_cast<WPARAM>(arrow_type_));
    this->CheckDlgButton(kShown, shown_ ? BST_CHECKED : BST_UNCHECKED);
    this->CheckDlgButton(kActualLine, actual_line_ ? BST_CHECKED : BST_UNCHECKED);
    if (extended_) {
        this->SendDlgItemMessage(kWidth, CB_SETCURSEL, static_cast<WPARAM>(layers_page::width_entry(bar_height_)));
        this->SendDlgItemMessage(kLeftEnd, CB_SETCURSEL, static_cast<WPARAM>(bar_left_));
        this->SendDlgItemMessage(kRightEnd, CB_SETCURSEL, static_cast<WPARAM>(bar_right_));
        this->CheckDlgButton(kSlant, slant_ ? BST_CHECKED : BST_UNCHECKED);
        this->CheckDlgButton(kBarNet, bar_net_ ? BST_CHECKED : BST_UNCHECKED);
    }
    this->SetDlgItemInt(kOffset, offset_);
    if (!was) this->resume_handling();
    if (extended_) {
        repaint(kTextStyles);
        repaint(kStyles);
    }
    repaint(kPreview);
    update_tools();
}

// Paints at once instead of waiting for the next paint message, so the samples follow each choice
// directly.
template <typename Derived> void LayersPageCore<Derived>::repaint(int id)
{
    if (HWND w = this->GetDlgItem(id)) {
        InvalidateRect(w, nullptr, TRUE);
        UpdateWindow(w);
    }
}

// Moves the page and the document to the layer picked in the list. The return value is also
// OnCommand's answer for the notification; false means no switch took place.
template <typename Derived> bool LayersPageCore<Derived>::layer_selected()
{
    const auto at = static_cast<int>(this->SendDlgItemMessage(kLayers, LB_GETCURSEL));
    // On the extended page a click on the layer already shown changes nothing, so nothing is
    // applied or written back.
    if (extended_ && (at < 0 || at == index_)) return false;
    // Must come before index_ and layer_ change: OnApply writes the members to layer_, and after
    // the switch the old layer's pending values would land in the new one.
    this->Apply();
    if (at < 0 || !layers_ || !document_) return false;
    index_ = static_cast<SHORT>(at);
    layer_ = layers_page::layer_at(layers_.get(), index_);
    document_->put_CurrentLayer(layer_.get());
    if (!extended_) {
        document_->RequestNotify(nullptr, -5);
        refresh();
        return true;
    }
    // The layer page writes the shown layer's values back at once (a drawing style it cannot
    // show is stored as the one it shows).
    refresh();
    // The page is marked first, so that the following Apply has a change to store.
    this->mark_dirty();
    this->Apply();
    return true;
}

// Adds a layer that starts with the system's display settings, or with the fixed values below when
// the document has no system interface. The current layer stays the same; only the list is
// rebuilt.
template <typename Derived> bool LayersPageCore<Derived>::new_layer()
{
    if (!document_) return false;
    SHORT style = 0, text = 2, date = 7, holiday = 1;
    LONG slant = 1;
    if (system_) {
        system_->get_DisplayMode(&style);
        system_->get_TextMode(&text);
        system_->get_TextFormat(&date);
        system_->get_HolidayStyle(&holiday);
        system_->get_IsSlant(&slant);
        // Below 2 the slant setting decides between the two network styles: a display mode of 1
        // with slant on becomes 0, and 0 with slant off becomes 1. Modes from 2 up are kept.
        if (style < 2) style = slant ? 0 : 1;
    }
    ComPtr<IUnknown> added;
    document_->AddLayer(style, text, date, holiday, added.put());
    document_->NotifyChanged();
    refill_layers();
    return true;
}

// Clones the current layer and inserts the clone into the document, and makes it the current one
// on request. A failed clone is reported in a message box and leaves the document as it was.
template <typename Derived> bool LayersPageCore<Derived>::copy_layer(bool switch_to_copy)
{
    if (!document_ || !layer_) return false;
    // Stores pending edits before cloning, so that the copy contains them and they are not lost
    // when refresh loads the copy. A plain copy takes the layer as last stored; the edits stay
    // pending on the page.
    if (switch_to_copy) this->Apply();
    ComPtr<IUnknown> copy;
    layer_->Clone(copy.put());
    if (!copy) {
        const std::u16string text(switch_to_copy ? layers_page::kCopySwitchFailed : layers_page::kCopyFailed),
            caption(layers_page::kTitle);
        MessageBoxW(this->hwnd(), text.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP);
        return false;
    }
    // The clone is tied to the document before the document takes it into its collection.
    if (auto copied = copy.template query<IProjLayer>()) copied->put_Document(document_.get());
    document_->InsertLayer(copy.get());
    if (!switch_to_copy) {
        document_->NotifyChanged();
        refill_layers();
        return true;
    }
    document_->put_CurrentLayer(copy.get());
    document_->RequestNotify(nullptr, -5);
    // Comes before refill_layers, which selects index_; the other way round the list would still
    // mark the source layer.
    read_current_from_document();
    refill_layers();
    refresh();
    return true;
}

template <typename Derived> bool LayersPageCore<Derived>::delete_layer()
{
    if (!document_ || !layer_) return false;
    // Only S_OK counts as deleted. With another answer, success codes included, the page keeps
    // showing the layer.
    if (document_->DeleteLayer(layer_.get(), 1) != S_OK) return false;
    // layer_ still refers to the deleted layer here, so the document is asked for its new current
    // one before the list and the fields are rebuilt.
    read_current_from_document();
    refill_layers();
    refresh();
    return true;
}

template <typename Derived> bool LayersPageCore<Derived>::align_layers()
{
    if (!document_ || !layer_) return false;
    // The document receives the layer object itself, so the values on the page have to be in it
    // before it serves as the pattern for the others.
    this->Apply();
    document_->SetLayersProperty(layer_.get(), 1);
    return true;
}

template <typename Derived> void LayersPageCore<Derived>::edit_colors()
{
    if (!document_ || !layer_) return;
    platform::Bstr aliases = MakeLayerColorAliasText();
    // Holds a borrowed pointer; layer_ keeps the object alive while the frame is open.
    IUnknown* objects[] = {layer_.get()};
    ComPtr<IUnknown> context;
    layer_->get_Document(context.put());
    const CLSID color_page = common::kStockPageLibraryClass;
    const std::u16string caption(layers_page::kColorCaption);
    common::ShowStockPropertyFrame(this->hwnd(), caption.c_str(), objects, 1, &color_page, 1, context.get(),
                                   aliases.get(), nullptr);
    // The list draws each layer's colour square, so it is painted anew. The page is marked as
    // changed whichever way the frame was closed.
    repaint(kLayers);
    this->mark_dirty();
}

// Opens the work line's own property window. Without a work line, or with one that is no box,
// nothing happens. Only S_OK marks the page, but the samples are repainted either way.
template <typename Derived> void LayersPageCore<Derived>::edit_work_line()
{
    auto box = work_line_ ? work_line_.template query<IQRect2>() : ComPtr<IQRect2>();
    if (!box) return;
    platform::Bstr title(layers_page::kWorkLineTitle);
    if (box->ShowProperty(this->hwnd(), title.get()) == S_OK) this->mark_dirty();
    repaint(kStyles);
    repaint(kTextStyles);
    repaint(kPreview);
}

template <typename Derived> void LayersPageCore<Derived>::reset_to_defaults()
{
    // Pending edits are stored before the layer's draw attributes are cleared.
    this->Apply();
    if (layer_) layer_->_clearDrawAttribute();
    if (document_) document_->NotifyChanged();
    this->mark_dirty();
}

// Handles the notifications of controls and toolbar. A case that breaks out of the switch has
// taken a user's change and ends in mark_dirty; a case that returns decides that for itself. While
// initialising, known notifications are swallowed with true and change nothing, and a code the
// case does not want returns false.
template <typename Derived> bool LayersPageCore<Derived>::OnCommand(WORD id, WORD code, HWND control)
{
    if (id == kName && code == EN_SETFOCUS) {
        this->OpenIme(this->GetDlgItem(kName));
        return true;
    }
    if (id == kOffset && code == EN_SETFOCUS) {
        this->CloseIme(this->GetDlgItem(kOffset));
        return true;
    }
    const bool clicked = code == BN_CLICKED;
    switch (id) {
    case kNew:
    case kCopy:
    case kCopySwitch:
    case kDelete:
    case kAlign: {
        // Other codes under these identifiers are left to the caller; the toolbar commands count
        // only as clicks.
        if (!clicked) return false;
        if (this->initialising()) return true;
        bool changed = false;
        if (id == kNew) changed = new_layer();
        if (id == kCopy) changed = copy_layer(false);
        if (id == kCopySwitch) changed = copy_layer(true);
        if (id == kDelete) changed = delete_layer();
        if (id == kAlign) changed = align_layers();
        // The layer page counts a change of the document as its own, so that OK keeps it.
        if (extended_ && changed) this->mark_dirty();
        return true;
    }
    case kColors:  // the work line on the layer page
        if (!clicked) return false;
        if (this->initialising()) return true;
        if (extended_)
            edit_work_line();
        else
            edit_colors();
        return true;
    case kPreview:
        if (!clicked || !extended_) return false;
        if (!this->initialising()) edit_work_line();
        return true;
    case kDefaults:
        if (!clicked || !extended_) return false;
        if (!this->initialising()) reset_to_defaults();
        return true;
    case kEdit:
        return clicked;
    case kLayers:
        if (code != LBN_SELCHANGE) return false;
        if (this->initialising()) return true;
        return layer_selected();
    case kStyles:
    case kTextStyles: {
        if (code != LBN_SELCHANGE) return false;
        if (this->initialising()) return true;
        // The position is the style on the plain page; the extended page doubles it, so its second
        // entry means style 2.
        const auto at = static_cast<SHORT>(this->SendDlgItemMessage(id, LB_GETCURSEL));
        if (id == kStyles)
            activity_style_ = extended_ ? static_cast<SHORT>(2 * at) : at;
        else
            text_style_ = at;
        repaint(kPreview);
        break;
    }
    case kDateFormats:
    case kHolidays:
    case kArrows: {
        if (code != CBN_SELCHANGE) return false;
        if (this->initialising()) return true;
        // All three boxes store the entry's index unchanged, so one case serves them and the
        // identifier picks the member.
        const auto at = static_cast<SHORT>(this->SendDlgItemMessage(id, CB_GETCURSEL));
        (id == kDateFormats ? date_format_ : id == kHolidays ? holiday_style_ : arrow_type_) = at;
        if (extended_ && id == kArrows) {
            repaint(kStyles);
            repaint(kTextStyles);
        }
        repaint(kPreview);
        break;
    }
    case kWidth:
    case kLeftEnd:
    case kRightEnd: {
        if (code != CBN_SELCHANGE || !extended_) return false;
        if (this->initialising()) return true;
        // Kept as an int so that CB_ERR (-1), the answer without a selection, can be tested below:
        // it gives height 50 or end shape 0.
        const auto at = static_cast<int>(this->SendDlgItemMessage(id, CB_GETCURSEL));
        if (id == kWidth)
            bar_height_ = at >= 0 && at < 5 ? layers_page::kWidthValues[static_cast<std::size_t>(at)] : 50;
        else
            (id == kLeftEnd ? bar_left_ : bar_right_) = static_cast<SHORT>(at >= 0 && at <= 3 ? at : 0);
        // The helper gets the new values before the repaints, which draw with them.
        give_bar_settings();
        repaint(kStyles);
        repaint(kPreview);
        break;
    }
    case kSlant:
        if (!clicked || !extended_) return false;
        if (this->initialising()) return true;
        slant_ = this->IsDlgButtonChecked(kSlant) == BST_CHECKED ? 1 : 0;
        repaint(kStyles);
        repaint(kTextStyles);
        repaint(kPreview);
        break;
    case kJointOn: {
        if (!clicked || !extended_) return false;
        if (this->initialising()) return true;
        show_joint(this->IsDlgButtonChecked(kJointOn) == BST_CHECKED);
        break;
    }
    case kJoint:
        // The size is not read here, only marked as changed: read_joint takes it on applying, so a
        // half-typed number is not corrected while the user types.
        if (code != EN_UPDATE || !extended_) return false;
        if (this->initialising()) return true;
        break;
    case kOffset:
        if (code != EN_UPDATE) return false;
        if (this->initialising()) return true;
        // Read as a signed number, so a negative offset is kept.
        offset_ = static_cast<SHORT>(this->GetDlgItemInt(kOffset, nullptr, true));
        break;
    case kName:
        if (code != EN_CHANGE) return false;
        if (this->initialising()) return true;
        // The layer is renamed at once; its entry in the list follows while the user types.
        name_ = this->GetDlgItemText(kName).substr(0, layers_page::kTextLimit);
        // Writing the name before the repaint matters, because the list reads its texts from the
        // layers. It also means that the new name is in the layer before the page is applied.
        if (layer_) {
            platform::Bstr name(name_);
            layer_->put_Name(name.get());
        }
        repaint(kLayers);
        break;
    // These check boxes have no member to update here; OnApply reads their state.
    case kShown:
    case kActualLine:
    case kBarNet:
        if (!clicked) return false;
        if (this->initialising()) return true;
        break;
    default:
        return Base::OnCommand(id, code, control);
    }
    // Reached only by cases that took a real change.
    this->mark_dirty();
    return true;
}

template <typename Derived> bool LayersPageCore<Derived>::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    // The spin control asks before it moves, so the coming position is worked out as iPos +
    // iDelta: at 1 with a step of -1 it is 0, and the joint is switched off.
    if (extended_ && nm && id == kJointSpin && nm->code == UDN_DELTAPOS) {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(nm);
        if (!this->initialising() && change->iPos + change->iDelta < 1) {
            // Below one there is no joint: the size goes off.
            this->CheckDlgButton(kJointOn, BST_UNCHECKED);
            // Checking a button by code sends no click, so the field and the spin control have to
            // be switched here too.
            show_joint(false);
        }
        if (!this->initialising()) this->mark_dirty();
        // Zero lets the spin control carry out the step.
        result = 0;
        return true;
    }
    return Base::OnNotify(id, nm, result);
}

template <typename Derived> bool LayersPageCore<Derived>::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    if (msg == WM_CTLCOLORLISTBOX) {
        const HWND list = reinterpret_cast<HWND>(lp);
        if (list && (list == this->GetDlgItem(kStyles) || list == this->GetDlgItem(kTextStyles))) {
            // A stock brush belongs to the system, so it can be handed out on each message without
            // being released.
            result = reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
            return true;
        }
    }
    return Base::OnMessage(msg, wp, lp, result);
}

template <typename Derived> bool LayersPageCore<Derived>::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    if (!mis) return Base::OnMeasureItem(id, mis);
    if (id == kLayers) {
        mis->itemHeight = kLayerItemHeight;
        return true;
    }
    if (id == kStyles || id == kTextStyles) {
        RECT client{};
        GetClientRect(this->GetDlgItem(id), &client);
        // An item as high as the whole list leaves room for one row, so the next sample goes into
        // the next column.
        mis->itemHeight = static_cast<UINT>(client.bottom - client.top);
        return true;
    }
    return Base::OnMeasureItem(id, mis);
}

// Draws one entry from the layer at the same position: padlock, colour square, name. The item's
// height h sets the columns: with h = 20 the square goes from 22 to 38 and the name starts at 40,
// counted from the left edge.
template <typename Derived> void LayersPageCore<Derived>::draw_layer_item(const DRAWITEMSTRUCT& dis)
{
    const int index = static_cast<int>(dis.itemID);
    // A list box without entries asks for item -1 to show its focus; there is no layer behind it.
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
    // A colour that cannot be translated is drawn black.
    if (FAILED(OleTranslateColor(colour, nullptr, &square))) square = 0;
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const COLORREF old_text = SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT text{r.left + 2 * h, r.top, r.right, r.bottom};
    const std::u16string name = layers_page::layer_name(layer.get());
    DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // The context belongs to the list box, so its text colour is put back; OnDrawItem does the
    // same for the background mode.
    SetTextColor(dc, old_text);
    if (locks_) {
        HDC strip = CreateCompatibleDC(dc);
        if (strip) {
            {
                platform::GdiSelection bitmap(strip, locks_);
                // Copies the left half of the strip for a locked layer and the right half, from x
                // = 16, for an open one.
                BitBlt(dc, r.left + 2, r.top + 1, 16, 15, strip, locked ? 0 : 16, 0, SRCCOPY);
            }
            DeleteDC(strip);
        }
    }
    platform::GdiOwner<HBRUSH> fill(CreateSolidBrush(square));
    platform::GdiSelection brush(dc, fill.get());
    Rectangle(dc, r.left + h + 2, r.top + 2, r.left + 2 * h - 2, r.top + h - 2);
}

// Gives the helper the document's line or box for a drawing style. Styles 0 and 1 are lines, 2 and
// 3 boxes, and the odd ones use entry 4 of their collection: style 3 takes box 4. A style outside
// 0 to 3 leaves the helper's last selection. The caller must have checked draw_attr_ and helper_,
// as draw_sample does.
template <typename Derived> bool LayersPageCore<Derived>::select_attribute(SHORT style)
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
    if (auto attr = document_ ? document_.template query<IVeltaDrawAttr>() : ComPtr<IVeltaDrawAttr>()) {
        // Here the end shapes come from the document and not from the page, whose members for them
        // are loaded on the extended page only.
        SHORT left = 0, right = 0;
        attr->get_BarLeft(&left);
        attr->get_BarRight(&right);
        helper_->put_LeftLim(left);
        helper_->put_RightLim(right);
    }
    helper_->put_ArrowType(arrow_type_);
    return true;
}

// Hands the helper the values held by the page, which may not be applied yet, so that the samples
// show them.
template <typename Derived> void LayersPageCore<Derived>::give_bar_settings()
{
    if (!helper_) return;
    helper_->put_BarHeight1(bar_height_);
    helper_->put_LeftLim(bar_left_);
    helper_->put_RightLim(bar_right_);
    helper_->put_ArrowType(arrow_type_);
}

// Draws a sample of the extended page: frame, shape, and a mark around the selected one. Called
// through draw_sample only, which has checked helper_, system_ and draw_attr_; they are used here
// without a test.
template <typename Derived> void LayersPageCore<Derived>::draw_extended_sample(int id, const DRAWITEMSTRUCT& dis)
{
    HDC dc = dis.hDC;
    RECT r{dis.rcItem.left + 2, dis.rcItem.top + 2, dis.rcItem.right - 2, dis.rcItem.bottom - 2};
    {
        // The helper takes the rectangle by pointer, so each call gets a copy and `r` stays as
        // computed.
        RECT framed = r;
        helper_->DrawFrame(dc, &framed);
    }
    const int inset = id == kPreview ? 10 : 5;
    r = RECT{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    // The layer's work line, or the document's first box without one.
    ComPtr<IUnknown> attribute = work_line_;
    if (!attribute) draw_attr_->get_QRects(0, attribute.put());
    helper_->put_IsSlant(slant_);
    const auto as_line = [&] { helper_->put_SelectedQLine2(attribute.get()); };
    const auto as_box = [&] { helper_->put_SelectedQRect2(attribute.get()); };
    RECT sample = r;
    if (id == kStyles) {
        // Goes by position: entry 1 is the bar, drawn as shape 2, and entry 0 the network, drawn
        // as shape 0.
        const bool bar = dis.itemID == 1;
        helper_->put_ArrowType(arrow_type_);
        bar ? as_box() : as_line();
        give_bar_settings();
        helper_->DrawShapeSample2(dc, &sample, bar ? 2 : 0);
    } else if (id == kTextStyles) {
        helper_->put_ArrowType(arrow_type_);
        as_line();
        give_bar_settings();
        helper_->DrawShapeSample2Ex(dc, &sample, 0, static_cast<SHORT>(dis.itemID), -1, -1, -1, -1);
    } else {
        // The preview follows the members and not an item: a style of 2 or more draws the bar,
        // with the chosen text style and date format.
        const bool bar = activity_style_ >= 2;
        if (!bar) helper_->put_ArrowType(arrow_type_);
        bar ? as_box() : as_line();
        give_bar_settings();
        helper_->DrawShapeSample2Ex(dc, &sample, bar ? 2 : 0, text_style_, date_format_, -1, -1, -1);
    }
    // The preview is a button, for which ODS_SELECTED means pressed, so it gets no mark.
    if (id != kPreview && (dis.itemState & ODS_SELECTED)) {
        RECT circled = r;
        helper_->DrawSelectedCircle(dc, &circled);
    }
    SetBkMode(dc, old_mode);
}

template <typename Derived> void LayersPageCore<Derived>::draw_sample(int id, const DRAWITEMSTRUCT& dis)
{
    // Without the helper, the system or the draw attributes the sample stays blank; OnDrawItem
    // still reports it as handled.
    if (!helper_ || !system_ || !draw_attr_) return;
    if (extended_) {
        draw_extended_sample(id, dis);
        return;
    }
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
        // On the plain page the item's position is the drawing style itself, so it serves both to
        // choose the attribute and to name the shape.
        select_attribute(item);
        RECT sample = r;
        helper_->DrawShapeSample2(dc, &sample, item);
    } else if (id == kTextStyles) {
        helper_->put_ArrowType(arrow_type_);
        ComPtr<IUnknown> line;
        // All text style samples use the document's first line, so they differ in their text style
        // only.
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

template <typename Derived> bool LayersPageCore<Derived>::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    if (!dis) return Base::OnDrawItem(id, dis);
    if (id == kLayers) {
        const int old_mode = SetBkMode(dis->hDC, TRANSPARENT);
        draw_layer_item(*dis);
        SetBkMode(dis->hDC, old_mode);
        return true;
    }
    if (id == kStyles || id == kTextStyles || id == kPreview) {
        // An empty list has no sample to draw. The preview is let through, since a button's itemID
        // has no meaning.
        if (id != kPreview && static_cast<int>(dis->itemID) < 0) return true;
        draw_sample(id, *dis);
        return true;
    }
    return Base::OnDrawItem(id, dis);
}

// Reads the joint size for storing and forces it into the permitted range, with a message for each
// correction: with limits 3 and 50, an entry of 60 becomes 50 and an entry of 2 becomes 0. Returns
// 0 when the box is unchecked.
template <typename Derived> SHORT LayersPageCore<Derived>::read_joint()
{
    joint_on_ = this->IsDlgButtonChecked(kJointOn) == BST_CHECKED ? 1 : 0;
    if (!joint_on_) return 0;
    joint_ = static_cast<SHORT>(this->GetDlgItemInt(kJoint, nullptr, true));
    const std::u16string caption(layers_page::kAppName);
    if (joint_ > kMaxJoint) {
        joint_ = kMaxJoint;
        const std::u16string text(layers_page::kJointTooLarge);
        MessageBoxW(this->hwnd(), text.c_str(), caption.c_str(), MB_OK);
    }
    // A size below the minimum turns the joint off instead of being raised to the minimum. Only
    // the members change here; the check box and the field keep what the user entered.
    if (joint_ < kMinJoint) {
        joint_on_ = 0;
        joint_ = 0;
        const std::u16string text(layers_page::kJointTooSmall);
        MessageBoxW(this->hwnd(), text.c_str(), caption.c_str(), MB_OK);
    }
    return joint_;
}

// Reads the check boxes that have no handler of their own and writes all members to the current
// layer. Without a layer the layer part is skipped, but the extended page still stores the joint
// size. layer_selected relies on this writing to the layer that was current before the switch.
template <typename Derived> HRESULT LayersPageCore<Derived>::OnApply()
{
    shown_ = this->IsDlgButtonChecked(kShown) == BST_CHECKED ? 1 : 0;
    actual_line_ = this->IsDlgButtonChecked(kActualLine) == BST_CHECKED ? 1 : 0;
    if (extended_) bar_net_ = this->IsDlgButtonChecked(kBarNet) == BST_CHECKED ? 1 : 0;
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
        if (extended_) {
            l->put_BarHeight1(bar_height_);
            l->put_BarLeft(bar_left_);
            l->put_BarRight(bar_right_);
            l->put_IsSlant(slant_);
            l->put_IsBarNet(bar_net_);
            l->put_DrawAttribute(0, work_line_.get());
        }
    }
    // The plain page ends here: it has no joint size and does not notify the document.
    if (!extended_) return S_OK;
    // The joint size goes to the document, so it holds for all layers. read_joint may open a
    // message box, by which time the layer's values are already written.
    if (draw_attr_) draw_attr_->put_NodeRadius(read_joint());
    if (document_) document_->NotifyChanged();
    return S_OK;
}

// The member functions are defined in this source file only, so both pages are instantiated here.
// A further page class built on this core needs a line of its own, or its members are not found
// when linking.
template class LayersPageCore<CProjLayersProp>;
template class LayersPageCore<CProjLayersProp2>;

}  // namespace schedra
