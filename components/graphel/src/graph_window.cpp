// The window side of the graph control: its messages and context menu, the painting of the
// control with the caption beside the chart, the property frame and the page list it announces.
#include <common/stock_frame.h>
#include <platform/com/enum.h>
#include <platform/com/memory.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>
#include <platform/ui.h>
#include <platform/ui/menu.h>

#include <penline/ids.h>

#include "graph_format.h"
#include "graph_lock.h"
#include "graph_strings.h"
#include "q_graph.h"

namespace graphel {

namespace {

// The print-form draw objects' custom-element page, the stock frame's colour and font pages and
// the platform's stock colour and font pages.
constexpr CLSID kDrawObjPropEx = make_guid("7598CB97-E00C-11D2-80C2-00104B115836");
constexpr CLSID kStd64ColorProp = make_guid("5D196C19-5CC5-465E-BD67-21247C98D5FD");
constexpr CLSID kStd64FontProp = make_guid("18667C73-B079-4F29-8328-BF900CD2FBB6");
constexpr CLSID kStockColorPage = make_guid("7EBDAAE1-8120-11CF-899F-00AA00688B10");
constexpr CLSID kStockFontPage = make_guid("7EBDAAE0-8120-11CF-899F-00AA00688B10");

// The context menu's one command.
constexpr UINT kPropertyCommand = 32768;

const GraphPropertyEntry kPropertyMap[] = {
    {DISPID_UNKNOWN, &kDrawObjPropEx},
    {39, &CLSID_QGraphDispProp},  // DisplayStyle
    {DISPID_UNKNOWN, &CLSID_QLine2Prop},
    {40, &CLSID_QGraphDataProp},  // ContentType
    {4, &CLSID_QGraphDataProp},   // IsReferenceProj
    {12, &CLSID_QGraphDataProp},  // LowerLimitValue
    {13, &CLSID_QGraphDataProp},  // UpperLimitValue
    {5, &CLSID_QGraphGageProp},   // CurveGage
    {6, &CLSID_QGraphGageProp},   // CurveGageAlign
    {43, &CLSID_QGraphGageProp},  // DataGage
    {44, &CLSID_QGraphGageProp},  // DataGageAlign
    {8, &kStockColorPage},        // Color
    {10, &kStockColorPage},       // LowerLimit
    {11, &kStockColorPage},       // UpperLimit
    {24, &kStockColorPage},       // FrameColor
    {17, &kStockFontPage},        // TitleFont
    {18, &kStockFontPage},        // GageFont
};

const CLSID kFramePages[] = {CLSID_QGraphDispProp, CLSID_QGraphDataProp, CLSID_QGraphGageProp,
                             CLSID_QLine2Prop,     kStd64ColorProp,      kStd64FontProp};

GraphFrameShower& frame_shower()
{
    static GraphFrameShower shower;
    return shower;
}

// Opens the property frame the way a container would: through the graph's host class face.
void show_property_of(IUnknown* graph, HWND window)
{
    platform::ComPtr<IQSysClass> host;
    if (SUCCEEDED(graph->QueryInterface(IID_IQSysClass, host.put_void())) && host) host->ShowProperty(window);
}

}  // namespace

void SetGraphFrameForTests(GraphFrameShower shower)
{
    frame_shower() = std::move(shower);
}

std::span<const GraphPropertyEntry> GraphPropertyMap()
{
    return kPropertyMap;
}

std::span<const CLSID> GraphFramePages()
{
    return kFramePages;
}

// ---- messages ----

bool CQGraph::on_message(HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT& result)
{
    switch (msg) {
    case WM_RBUTTONDOWN: {
        // The menu offers the property command alone; the frame opens however the menu closed.
        HMENU menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING, kPropertyCommand, strings::kPropertyCommand);
        POINT at{0, 0};
        GetCursorPos(&at);
        TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, hwnd, nullptr);
        DestroyMenu(menu);
        show_property_of(controlling_unknown(), hwnd);
        result = 0;
        return true;
    }
    case WM_LBUTTONDBLCLK:
        show_property_of(controlling_unknown(), hwnd);
        result = 0;
        return true;
    case WM_DESTROY:
        Detach();
        result = 0;
        return true;
    default:
        return false;
    }
}

// ---- the property frame ----

HRESULT CQGraph::ShowProperty(HWND hWnd)
{
    HWND owner = hWnd ? hWnd : GetActiveWindow();
    // Cancel puts back everything the JSON form holds, as it was when the frame opened.
    platform::Bstr backup;
    if (const HRESULT hr = GetJson(backup.put()); FAILED(hr)) return hr;
    IUnknown* self = controlling_unknown();
    IUnknown* objects[] = {self};
    const auto show = frame_shower() ? frame_shower() : GraphFrameShower(&common::ShowStockPropertyFrame);
    const HRESULT hr =
        show(owner, strings::kFrameCaption, objects, 1, kFramePages, static_cast<ULONG>(std::size(kFramePages)), self,
             strings::kColorAliases, strings::kFontAliases);
    if (hr == S_FALSE) {
        SetJson(backup.get());
        OnChanged(-1);
    }
    return hr;
}

HRESULT CQGraph::GetPages(CAUUID* pPages)
{
    if (!pPages) return E_POINTER;
    std::vector<GUID> pages;
    for (const GraphPropertyEntry& entry : kPropertyMap)
        if (std::find(pages.begin(), pages.end(), *entry.page) == pages.end()) pages.push_back(*entry.page);
    return platform::fill_cauuid(pPages, pages.data(), static_cast<ULONG>(pages.size()));
}

HRESULT CQGraph::MapPropertyToPage(DISPID dispID, CLSID* pClsid)
{
    if (!pClsid) return E_POINTER;
    *pClsid = CLSID{};
    for (const GraphPropertyEntry& entry : kPropertyMap) {
        if (entry.dispid == DISPID_UNKNOWN || entry.dispid != dispID) continue;
        *pClsid = *entry.page;
        return S_OK;
    }
    return E_INVALIDARG;
}

// ---- painting ----

std::u16string CQGraph::CaptionText() const
{
    const GraphSettings& s = settings();
    if (s.IsProgress) return strings::kProgressCaption;
    std::u16string text = strings::kTargetPrefix;
    text += s.ResName == kUnsetResource ? std::u16string(strings::kAllActivities) : s.ResName;
    if (s.ContentType != 0 && s.ContentType != 1) return text;
    const bool amount = s.ContentType == 1;
    double total = 0;
    const auto& all = layers();
    if (s.IsLayerSep && s.DisplayStyle == 0) {
        for (const auto& layer : all)
            if (layer->IsShow) total += amount ? layer->AmountTotal : static_cast<double>(layer->UnitTotal);
    } else if (!all.empty()) {
        total = amount ? all.back()->AmountTotal : static_cast<double>(all.back()->UnitTotal);
    }
    text += u"\r\n";
    text += amount ? strings::kTotalCost : strings::kTotalDays;
    text += FormatNumber(total, 0, 0, 0, u"-", u",", amount ? strings::kCurrency : u"", u"").text;
    return text;
}

HRESULT CQGraph::OnDraw(platform::ui::ATL_DRAWINFO& di)
{
    // A detached graph has no sheet to lay its chart over: it draws nothing at all.
    if (!di.prcBounds || !di.hdcDraw || !sheet_ || !project_) return S_OK;
    HDC dc = di.hdcDraw;
    std::lock_guard lock(GraphLock());
    const RECT bounds{static_cast<LONG>(di.prcBounds->left), static_cast<LONG>(di.prcBounds->top),
                      static_cast<LONG>(di.prcBounds->right), static_cast<LONG>(di.prcBounds->bottom)};
    if (settings().Background) {
        HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
        FillRect(dc, &bounds, brush);
        DeleteObject(brush);
    }
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    chart_rect() = bounds;
    Draw(dc);

    HGDIOBJ previous_font = nullptr;
    platform::ComPtr<IFont> font;
    if (title_font_ && SUCCEEDED(title_font_->QueryInterface(IID_IFont, font.put_void())) && font) {
        HFONT hfont = nullptr;
        if (SUCCEEDED(font->get_hFont(&hfont)) && hfont) previous_font = SelectObject(dc, hfont);
    }
    const std::u16string caption = CaptionText();
    RECT strip{bounds.left + 2, bounds.top + 2, static_cast<LONG>(row_header_width()) - 2, bounds.bottom - 2};
    DrawTextW(dc, caption.c_str(), -1, &strip, DT_WORDBREAK | DT_LEFT | DT_TOP | DT_NOPREFIX);
    if (previous_font) SelectObject(dc, previous_font);
    SetBkMode(dc, old_mode);
    return S_OK;
}

}  // namespace graphel
