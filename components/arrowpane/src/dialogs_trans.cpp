// The target layers of a copy or transfer: all other layers, the layers chosen in the list, or a
// new layer made with the system's defaults.
#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/ui/service.h>

#include <presetta/iveltasystem.h>
#include <rostelstore/irostel.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>

#include "arrowpane_strings.h"
#include "dialogs_view.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

using platform::ui::control;
using platform::ui::ControlKind;

// The list box stands between the second and third radio buttons but sets no WS_GROUP, so the
// three buttons stay one group and Windows clears the others when one is picked.
platform::ui::DialogTemplate trans_template()
{
    platform::ui::DialogTemplate t;
    t.caption = strings::kTransCaption;
    t.cx = 200;
    t.cy = 170;
    t.style = WS_POPUP | WS_CAPTION;
    t.controls = {
        control(-1, ControlKind::Static, 7, 7, 186, 8, strings::kTransPrompt),
        control(CTransDlg::kAllLayers, ControlKind::Button, 7, 20, 120, 10, strings::kTransAll,
                BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP),
        control(CTransDlg::kSelectedLayers, ControlKind::Button, 7, 33, 120, 10, strings::kTransSelected,
                BS_AUTORADIOBUTTON),
        control(CTransDlg::kLayerList, ControlKind::ListBox, 17, 46, 176, 80, {},
                LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
        control(CTransDlg::kNewLayer, ControlKind::Button, 7, 130, 120, 10, strings::kTransNew, BS_AUTORADIOBUTTON),
        control(IDOK, ControlKind::Button, 88, 149, 50, 14, strings::kOk, BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 143, 149, 50, 14, strings::kCancel, WS_TABSTOP),
    };
    return t;
}

// COM promises the same IUnknown pointer whichever face of an object is asked, so these results
// can be compared with ==, which pointers to other interfaces do not allow. The reference taken
// here is dropped on return: callers get a borrowed pointer and must not release it.
IUnknown* trans_identity(IUnknown* object)
{
    ComPtr<IUnknown> id;
    if (object) object->QueryInterface(IID_IUnknown, id.put_void());
    return id.get();  // the document keeps its layers alive
}

// The layers of the collection in order, as identities.
std::vector<IUnknown*> trans_layers(IProjLayers* layers)
{
    std::vector<IUnknown*> out;
    SHORT count = 0;
    if (!layers || FAILED(layers->get_Count(&count))) return out;
    for (SHORT i = 0; i < count; ++i) {
        ComPtr<IDispatch> item;
        // An item that fails or comes back null is left out, so the result may be shorter than the
        // count.
        if (SUCCEEDED(layers->Item(i, item.put())) && item) out.push_back(trans_identity(item.get()));
    }
    return out;
}

}  // namespace

CTransDlg::CTransDlg() : Dialog(trans_template()) {}

CTransDlg::~CTransDlg()
{
    // The dialog owns the bitmap put in icons; whoever sets it must not delete it as well.
    if (icons) DeleteObject(icons);
}

BOOL CTransDlg::OnInitDialog()
{
    if (document) {
        ComPtr<IUnknown> all, current;
        layers_ = document.query<IProjLayers>();
        // The document may be the layer collection itself; only when it lacks that face is it
        // asked for a separate one.
        if (!layers_ && SUCCEEDED(document->get_Layers(all.put()))) layers_ = all.query<IProjLayers>();
        document->get_CurrentLayer(current.put());
        current_layer_ = trans_identity(current.get());
    }
    SHORT count = 0;
    if (layers_) layers_->get_Count(&count);
    const HWND list = GetDlgItem(kLayerList);
    // A single layer is the current one, which leaves no other layer to aim at, so only the new
    // layer can be chosen.
    if (count <= 1) {
        mode = 2;
        EnableDlgItem(kAllLayers, false);
        EnableDlgItem(kSelectedLayers, false);
        EnableWindow(list, FALSE);
    } else {
        for (IUnknown* layer : trans_layers(layers_.get())) {
            if (layer == current_layer_) continue;
            // The row needs no text because OnDrawItem paints it from its layer. The layer pointer
            // stored as item data is what both OnDrawItem and OnOK read back.
            const auto at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
            SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(layer));
        }
        // The rows really added decide, as the count may include skipped items. No row forces a
        // new layer; one row, as with two layers of which one is current, makes "all" the same as
        // picking it; two or more keep the mode set before the dialog opened.
        const auto listed = SendMessage(list, LB_GETCOUNT);
        if (listed <= 0)
            mode = 2;
        else if (listed == 1)
            mode = 0;
    }
    CheckRadioButton(kAllLayers, kNewLayer, mode == 0 ? kAllLayers : mode == 1 ? kSelectedLayers : kNewLayer);
    EnableWindow(list, mode == 1);
    CenterDialog(hwnd());
    return TRUE;
}

// Windows has already checked the clicked button when this runs. A choice that needs listed layers
// while there are none is therefore moved back to the new layer button, so that the buttons and
// mode agree. The list takes input only in mode 1.
void CTransDlg::choose_mode(SHORT chosen)
{
    const HWND list = GetDlgItem(kLayerList);
    if (chosen != 2 && SendMessage(list, LB_GETCOUNT) <= 0) {
        MessageBeep(0);
        chosen = 2;
        CheckRadioButton(kAllLayers, kNewLayer, kNewLayer);
    }
    mode = chosen;
    EnableWindow(list, mode == 1);
}

bool CTransDlg::OnCommand(WORD id, WORD code, HWND control)
{
    switch (id) {
    case kAllLayers:
        choose_mode(0);
        return true;
    case kSelectedLayers:
        choose_mode(1);
        return true;
    case kNewLayer:
        choose_mode(2);
        return true;
    default:
        return Dialog::OnCommand(id, code, control);
    }
}

// A list with fixed-height owner drawing asks for this once, while it is being created and before
// OnInitDialog runs, so the height must not depend on anything set there.
bool CTransDlg::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    if (id != kLayerList || !mis) return false;
    mis->itemHeight = kItemHeight;
    return true;
}

bool CTransDlg::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    // An empty list that has the focus is drawn with itemID -1, and its item data is then no
    // layer.
    if (id != kLayerList || !dis || static_cast<int>(dis->itemID) < 0) return false;
    auto layer = ComPtr<IUnknown>(reinterpret_cast<IUnknown*>(dis->itemData)).query<IProjLayer>();
    HDC dc = dis->hDC;
    const RECT r = dis->rcItem;
    // The row height is also the width of the two leading cells: picture, then colour box, then
    // text. With h = 17 the box runs from 19 to 32 and the name starts at 34, counted from the
    // row's left edge.
    const int h = r.bottom - r.top;
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    if (!layer) return true;
    platform::Bstr name;
    if (auto named = layer.query<IRostel>()) named->get_Name(name.put());
    RECT text = r;
    text.left += 2 * h;
    const std::u16string_view shown = name.get() ? std::u16string_view(name.get()) : std::u16string_view();
    DrawText(dc, reinterpret_cast<LPCWSTR>(shown.data()), static_cast<int>(shown.size()), &text,
             DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    LONG visible = 0;
    layer->get_IsShow(&visible);
    // A hidden layer shows the picture only while its row is selected.
    if ((visible || selected) && icons) {
        HDC pictures = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(pictures, icons);
        BitBlt(dc, r.left + 2, r.top + 1, 16, 15, pictures, 80, 0, SRCCOPY);
        // The bitmap goes back out before its DC is deleted, since it can be selected into only
        // one DC at a time and the next row needs it again.
        SelectObject(pictures, old);
        DeleteDC(pictures);
    }
    OLE_COLOR color = 0;
    layer->get_Color(&color);
    COLORREF rgb = 0;
    // A layer's OLE_COLOR may name a system colour by index, which CreateSolidBrush cannot take;
    // this resolves it to plain RGB. If that fails, rgb stays black.
    OleTranslateColor(color, nullptr, &rgb);
    HBRUSH fill = CreateSolidBrush(rgb);
    HGDIOBJ old_brush = SelectObject(dc, fill);
    Rectangle(dc, r.left + h + 2, r.top + 2, r.left + 2 * h - 2, r.bottom - 2);
    SelectObject(dc, old_brush);
    DeleteObject(fill);
    if (dis->itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
    return true;
}

// Fills targets afresh with borrowed identities, in list or collection order. It can end empty and
// still answer IDOK, for instance in mode 1 with no row selected or when AddLayer fails, so the
// caller has to allow for no target.
void CTransDlg::OnOK()
{
    targets.clear();
    if (mode == 1) {
        const HWND list = GetDlgItem(kLayerList);
        const auto count = SendMessage(list, LB_GETCOUNT);
        // LB_GETSEL answers -1 on an error, so only a positive result counts as selected.
        for (LRESULT i = 0; i < count; ++i)
            if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i)) > 0)
                targets.push_back(reinterpret_cast<IUnknown*>(SendMessage(list, LB_GETITEMDATA, i)));
    } else if (mode == 0) {
        for (IUnknown* layer : trans_layers(layers_.get()))
            if (layer != current_layer_) targets.push_back(layer);
    } else if (document) {
        // A new layer takes the system's defaults for new layers, or the built-in ones.
        SHORT style = 0, text_mode = 2, text_format = 7, holiday = 1;
        if (auto system = document.query<IVeltaSystem>()) {
            SHORT display = 0;
            LONG slant = 1;
            system->get_TextMode(&text_mode);
            system->get_TextFormat(&text_format);
            system->get_HolidayStyle(&holiday);
            system->get_DisplayMode(&display);
            system->get_IsSlant(&slant);
            // A display mode below 2 leaves the choice to the slant flag: 0 when slanted, 1 when
            // not. From 2 upwards the mode is itself the style, so 3 stays 3 whatever the flag
            // says.
            style = display < 2 ? (slant ? 0 : 1) : display;
        }
        ComPtr<IUnknown> made;
        if (SUCCEEDED(document->AddLayer(style, text_mode, text_format, holiday, made.put())) && made)
            targets.push_back(trans_identity(made.get()));
    }
    EndDialog(IDOK);
}

}  // namespace arrowpane
