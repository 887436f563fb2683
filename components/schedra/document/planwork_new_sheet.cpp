// A new project's sheet: its first layer and its item rows, the screen metrics that follow the
// print form's schedule area, and the check whether the schedule fits into a resized area.
#include <chronoruler/iqtimescale.h>
#include <penline/ids.h>
#include <penline/iqline2.h>
#include <platform/com/color.h>
#include <platform/com/runtime.h>
#include <platform/text/number.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltasystem.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprojlayer.h>
#include <schedra/ids.h>
#include <schedra/iprojlayers.h>

#include <algorithm>

#include "class_cache.h"
#include "form_area.h"
#include "planwork.h"
#include "schedra_strings.h"
#include "sheet_rows.h"

namespace schedra {

using platform::ComPtr;

namespace {

// Paper size a form that does not answer is taken to have (A4 landscape, 0.1 mm).
constexpr LONG kDefaultPaperWidth = 2970, kDefaultPaperHeight = 2100;

// A row separator line: solid, width 1, in the colour of 3D faces, of the extended type.
ComPtr<IUnknown> new_row_line()
{
    ComPtr<IQLine2> line;
    if (FAILED(CreateKeptClassInstance(CLSID_QLine2, IID_IQLine2, line.put_void())) || !line)
        return {};
    line->SetProperty(0, 1, GetSysColor(COLOR_3DFACE));
    line->put_IsExType(1);
    line->UpdateCache();
    return line.query<IUnknown>();
}

}  // namespace

void CPlanwork::append_item_rows(IUnknown* root)
{
    ComPtr<IEnumVARIANT> children = root ? ComPtr<IUnknown>(root).query<IEnumVARIANT>() : ComPtr<IEnumVARIANT>();
    if (!children) return;
    if (!sheet_.items) sheet_.items = std::make_unique<SheetRowList>();
    SHORT fields = 0;
    if (field_set_) field_set_->get_Count(&fields);
    const std::vector<std::u16string> texts(fields > 1 ? fields - 1 : 0);
    children->Reset();
    for (;;) {
        bool at_end = false;
        const ComPtr<IUnknown> child = NextEnumeratedMember(children.get(), at_end);
        if (at_end) break;
        auto row = CreateItemRow();
        row->height = 2;
        if (child && child.query<IDispatch>()) row->item = child;
        row->line = new_row_line();
        row->texts = texts;
        sheet_.items->push_back(std::move(row));
    }
}

void CPlanwork::set_system(IVeltaSystem* system)
{
    system_ = ComPtr<IVeltaSystem>(system);
}

HRESULT CPlanwork::get_PageSetMode(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = page_set_mode_;
    return S_OK;
}

HRESULT CPlanwork::put_PageSetMode(SHORT newVal)
{
    if (newVal < 0 || newVal > 4) return E_INVALIDARG;
    page_set_mode_ = newVal;
    return S_OK;
}

void CPlanwork::DeriveScreenMetrics(bool layers_numbered)
{
    if (!layers_numbered) InitLayerID();
    FitDisplayModeToTimeUnit();
    if (page_set_mode_ != 0) return;
    auto& s = sheet_;
    const LONG f0 = GetItemFieldUnits(false), f1 = GetItemFieldUnits(true);
    const RECT r = GetFormAreaRect();
    const SIZE cell = GetScreenCellSize();
    s.screen.ptOrg.x = cell.cx * f0 + r.left;
    s.screen.ptOrg.y = GetCalRowCount() * (cell.cy + 2) + r.top;
    if (s.screen.szUnit.cx == 0) s.screen.szUnit.cx = std::max<LONG>(1, AdjustUnitCount(cell.cx)) * s.unit_factor;
    s.screen.szUnit.cy = cell.cy + 2;
    s.raw_item_field_width = GetPrintCellSize().cx * f1;
    LONG u = 0;
    get_MinColumnUnitWidth(1, &u);
    if (unit_per_page_ > 0) u = (r.right - r.left - s.raw_item_field_width) / unit_per_page_;
    s.print.rad = u;
}

HRESULT CPlanwork::_checkXDC(LONG nWidth, LONG nHeight)
{
    if (!form_) return S_FALSE;
    const SIZE paper = ReadFormPaper(form_.get()).value_or(SIZE{kDefaultPaperWidth, kDefaultPaperHeight});
    const LONG pw_paper = paper.cx, ph_paper = paper.cy;
    if (pw_paper == 0 || ph_paper == 0) return S_FALSE;
    const RECT r = GetFormAreaRect();
    const LONG width = MulDiv(r.right - r.left, nWidth, pw_paper);
    const LONG height = MulDiv(r.bottom - r.top, nHeight, ph_paper);
    sheet_.BuildRowStarts();
    sheet_.BuildPrintRowStarts();
    const LONG f1 = GetItemFieldUnits(true);
    const SIZE cell = GetPrintCellSize();
    const LONG step = AdjustUnitCount(cell.cx) * sheet_.unit_factor;
    const LONG free_width = width - cell.cx * f1;
    const LONG free_height = height - GetCalRowCount() * (cell.cy + 2);
    if (free_width < 1 || free_height < 1) return S_FALSE;
    LONG needed = step * 6;
    if (page_set_mode_ == 1) needed = unit_per_page_;
    if (page_set_mode_ == 3 || page_set_mode_ == 4) needed = 6;
    return free_width >= needed ? S_OK : S_FALSE;
}

HRESULT CPlanwork::_updateXDC()
{
    RecalcSheetLayout();
    return S_OK;
}

// The layer of a new sheet is made and added as the layer management makes and adds any new layer.
ComPtr<IProjLayer> CPlanwork::CreateLayer(SHORT act_style, SHORT text_style, SHORT date_format, SHORT holiday_style)
{
    return make_managed_layer(act_style, text_style, date_format, holiday_style);
}

ComPtr<IProjLayer> CPlanwork::AddNewLayer(SHORT act_style, SHORT text_style, SHORT date_format, SHORT holiday_style)
{
    ComPtr<IProjLayer> layer;
    add_new_layer(act_style, text_style, date_format, holiday_style, layer);
    return layer;
}

void CPlanwork::SetCurrentLayer(IUnknown* layer)
{
    SHORT at = -1;
    if (!layer || !layers_ || layers_->FindIndex(layer, &at) != S_OK) return;
    ComPtr<IProjLayer> face;
    if (FAILED(layer->QueryInterface(IID_IProjLayer, face.put_void())) || !face) return;
    current_layer_ = face;
}

int CPlanwork::InitNewSheet()
{
    SHORT act_style = 0, text_style = 2, date_format = 7, holiday_style = 1;
    if (system_) {
        SHORT display = 0;
        LONG slant = 1;
        system_->get_DisplayMode(&display);
        system_->get_TextMode(&text_style);
        system_->get_TextFormat(&date_format);
        system_->get_HolidayStyle(&holiday_style);
        system_->get_IsSlant(&slant);
        // The two network displays are told apart by the slant; the others are taken as they are.
        act_style = display < 2 ? (slant ? 0 : 1) : display;
    }
    ComPtr<IProjLayer> layer = AddNewLayer(act_style, text_style, date_format, holiday_style);
    if (!layer) return 0;
    SetCurrentLayer(layer.query<IUnknown>().get());
    // The layer list keeps its own current layer, which the layer tabs show.
    if (layers_) layers_->put_Current(layer.query<IUnknown>().get());

    if (sheet_.items)
        sheet_.items->clear();
    else
        sheet_.items = std::make_unique<SheetRowList>();
    sheet_.print_rows.reset();
    sheet_.print_map.clear();

    ComPtr<IUnknown> root;
    if (items_) items_->get_Root(root.put());
    append_item_rows(root.get());
    sheet_.BuildRowStarts();
    if (time_scale_) time_scale_->GetTimeCount(is_show_holiday_, &sheet_.screen.pt1.x);
    sheet_.screen.rad = 3;
    // A new sheet shows its item area open, with the item names in their columns.
    is_item_expand_ = 1;
    RecalcColumnUnitWidth();
    DeriveScreenMetrics();
    return 1;
}

}  // namespace schedra
