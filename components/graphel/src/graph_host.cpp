/*
 * Lets a form host the graph: describes it, attaches it to a document, moves its settings through
 * a stream and draws it into a rectangle of the form. The objects hold nothing but a reference to
 * the graph and forward identity and reference counting to its controlling unknown, so they have
 * no lifetime of their own. Drawing runs under the graph lock: rebuild, background and title, then
 * a placeholder when no sheet is attached, or else the clipped chart. A new document, or settings
 * loaded while one is attached, go through Detach first and Attach afterwards.
 */
#include "graph_host.h"

#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>

#include "graph_format.h"
#include "graph_lock.h"
#include "q_graph.h"

namespace graphel {

namespace {

HRESULT put_text(BSTR* out, std::u16string_view text)
{
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
    return S_OK;
}

// The title font selected for one drawing step, with its size in whole points.
class TitleFont {
public:
    TitleFont(HDC dc, IFontDisp* font) : dc_(dc)
    {
        platform::ComPtr<IFont> face;
        if (!font || FAILED(font->QueryInterface(IID_IFont, face.put_void())) || !face) return;
        CY size{};
        // CY counts ten-thousandths, so 9.75 points arrive as 97500 and give 9. Without a usable
        // font points stays 0 and the context keeps the font it had.
        if (SUCCEEDED(face->get_Size(&size))) points = static_cast<int>(size.int64 / 10000);
        HFONT handle = nullptr;
        if (SUCCEEDED(face->get_hFont(&handle)) && handle) previous_ = SelectObject(dc, handle);
    }
    ~TitleFont()
    {
        // The handle belongs to the font object, so it is deselected here and not deleted.
        if (previous_) SelectObject(dc_, previous_);
    }
    TitleFont(const TitleFont&) = delete;
    TitleFont& operator=(const TitleFont&) = delete;
    int points = 0;

private:
    HDC dc_;
    HGDIOBJ previous_ = nullptr;
};

}  // namespace

// ---- IQSysObj ----

HRESULT GraphSysObj::QueryInterface(REFIID riid, void** ppv) { return graph_.controlling_unknown()->QueryInterface(riid, ppv); }
ULONG GraphSysObj::AddRef() { return graph_.controlling_unknown()->AddRef(); }
ULONG GraphSysObj::Release() { return graph_.controlling_unknown()->Release(); }

HRESULT GraphSysObj::GetClassInfo(BSTR* pTypeName, BSTR* pExtension, BSTR* pDisplayName)
{
    // Checked together before the first allocation, so a refused call leaves no string for the
    // caller to free.
    if (!pTypeName || !pExtension || !pDisplayName) return E_POINTER;
    put_text(pTypeName, u"VeltaX.Histgram");
    put_text(pExtension, u".veltax");
    put_text(pDisplayName, u"ＶＥＬＴＡ－Ｘの資源/累積線");
    return S_OK;
}

HRESULT GraphSysObj::GetSysInfo(SHORT, SHORT* pKind, BSTR* pCaption, LONG* pHostValue)
{
    if (!pKind || !pCaption || !pHostValue) return E_POINTER;
    *pKind = 10;
    *pHostValue = 1;
    return put_text(pCaption, u"資源/累積線");
}

HRESULT GraphSysObj::GetSysPages(SHORT, CAUUID* pPages, SHORT* pReserved)
{
    if (!pPages) return E_POINTER;
    if (pReserved) *pReserved = 0;
    platform::ComPtr<ISpecifyPropertyPages> pages;
    if (SUCCEEDED(graph_.controlling_unknown()->QueryInterface(IID_ISpecifyPropertyPages, pages.put_void())) && pages)
        return pages->GetPages(pPages);
    // Without property pages the answer is an empty list and success, so the caller can walk and
    // free it like a filled one.
    pPages->cElems = 0;
    pPages->pElems = nullptr;
    return S_OK;
}

HRESULT GraphSysObj::UpdateSystem(SHORT)
{
    graph_.Rebuild();
    graph_.Repaint();
    return S_OK;
}

HRESULT GraphSysObj::GetHostUnknown(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    if (!graph_.sheet_) return S_FALSE;
    return graph_.sheet_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnk));
}

HRESULT GraphSysObj::SetGraphelUnknown(IUnknown* pDocUnk)
{
    // Set before Attach, so the graph is already in its printing state when it meets the new
    // document. A null document leaves it detached with the setting still on.
    graph_.settings().IsPrinting = 1;
    if (const HRESULT hr = graph_.Detach(); FAILED(hr)) return hr;
    return pDocUnk ? graph_.Attach(pDocUnk) : S_OK;
}

HRESULT GraphSysObj::LoadPropertyStream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    // This reference keeps the document alive while the graph is detached, so that it can be
    // attached again below.
    platform::ComPtr<IUnknown> document = graph_.document_;
    if (!document) {
        // A detached graph still reads its settings, so that what follows it in the form's
        // stream stays in step and an undone edit gets its settings back.
        return graph_.load_stream(pStm);
    }
    if (const HRESULT hr = graph_.Detach(); FAILED(hr)) return hr;
    if (const HRESULT hr = graph_.load_stream(pStm); FAILED(hr)) {
        // The graph goes back to its document even after a failed load; the caller gets the load's
        // error, whatever this Attach answers.
        graph_.Attach(document.get());
        return hr;
    }
    const HRESULT hr = graph_.Attach(document.get());
    return FAILED(hr) ? hr : S_OK;
}

HRESULT GraphSysObj::SavePropertyStream(IStream* pStm, BOOL)
{
    if (!pStm) return E_POINTER;
    // The form's save is not the graph's own: its changed flags stay as they were.
    return graph_.save_stream(pStm, FALSE);
}

HRESULT GraphSysObj::DrawSystem(SHORT, HDC hDC, RECT* pRect, SHORT)
{
    if (!hDC || !pRect) return S_OK;
    // Held from the rebuild to the end of drawing, so no other thread's accumulation can come
    // between the two.
    std::lock_guard lock(GraphLock());
    graph_.Rebuild();
    const GraphSettings& s = graph_.settings();
    const RECT area = *pRect;
    if (s.Background) FillRect(hDC, &area, GetSysColorBrush(COLOR_WINDOW));
    const DWORD type = GetObjectType(hDC);
    const bool meta = type == OBJ_ENHMETADC || type == OBJ_METADC;
    const int old_mode = SetBkMode(hDC, TRANSPARENT);
    graph_.chart_rect() = area;
    if (s.Background && !s.IsReferenceProj) {
        TitleFont font(hDC, graph_.title_font_.get());
        TextOutW(hDC, area.left + 2, area.top + 2, reinterpret_cast<LPCWSTR>(s.ResName.c_str()),
                 static_cast<int>(s.ResName.size()));
    }
    if (!graph_.sheet_) {
        static constexpr std::u16string_view kPlaceholder = u"資源／累積線";
        TitleFont font(hDC, graph_.title_font_.get());
        const int height = font.points > 0 ? font.points : 18;
        if (meta) {
            const TextAnchor anchor = MetaTextAnchor(area, DT_CENTER | DT_VCENTER, height);
            const UINT old_align = SetTextAlign(hDC, TA_LEFT | TA_TOP);
            ExtTextOutW(hDC, anchor.x, anchor.y, 0, nullptr, reinterpret_cast<LPCWSTR>(kPlaceholder.data()),
                        static_cast<UINT>(kPlaceholder.size()), nullptr);
            SetTextAlign(hDC, old_align);
        } else {
            RECT box = area;
            DrawTextW(hDC, reinterpret_cast<LPCWSTR>(kPlaceholder.data()), static_cast<int>(kPlaceholder.size()), &box,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        SetBkMode(hDC, old_mode);
        return S_OK;
    }

    const LONG printing = s.IsPrinting;
    const int saved = SaveDC(hDC);
    // The clip takes in the percentage labels beside and over the chart.
    RECT clip = area;
    int label_height = graph_.row_unit_height();
    platform::ComPtr<IFont> gauge;
    if (graph_.gage_font_ && SUCCEEDED(graph_.gage_font_->QueryInterface(IID_IFont, gauge.put_void())) && gauge) {
        CY size{};
        gauge->get_Size(&size);
        // A 9 point scale font gives 14; without a scale font the row unit height above stands in.
        label_height = static_cast<int>(size.int64 / 10000) + 5;
    }
    if (s.IsShowCurveGage && s.DisplayStyle == 0) {
        clip.top -= label_height;
        clip.bottom += label_height;
        // These alignments put the percentage labels to the right of the chart's end, where
        // PercentLabelBox also sends values above 5. A label height of 14 makes room for 70 units.
        if (s.CurveGageAlign <= 2 || s.CurveGageAlign > 5) clip.right += 5 * label_height;
    }
    // Intersecting can narrow the clip the form has set but not widen it, so the enlarged
    // rectangle helps only where the form leaves room.
    IntersectClipRect(hDC, clip.left, clip.top, clip.right, clip.bottom);
    if (!s.IsMapped) {
        LONG item_field = 0;
        graph_.sheet_->get_ItemFieldWidth(printing, &item_field);
        // The sheet's whole width is fitted to the area: 30 columns of 20 with an item field of
        // 100 make the span 0 to 700. A mapped chart sets no spans and gives up height at its base
        // instead.
        const int source = graph_.unit_per_page() * graph_.column_unit_width() + item_field;
        graph_.SetHorizontalSpans(0, source, area.left, area.right, item_field);
    } else {
        graph_.chart_rect().bottom -= BaseLift(printing);
    }
    graph_.Draw(hDC);
    RestoreDC(hDC, saved);
    // TRANSPARENT was set before SaveDC, so RestoreDC leaves it in force and the caller's mode
    // needs a call of its own.
    SetBkMode(hDC, old_mode);
    return S_OK;
}

// Takes BaseOffset rows from the bottom upwards: footer rows, then body rows, then header rows,
// all using up the same n. A hidden body row adds no height and costs no count. With BaseOffset 2,
// no header or footer, a unit of 20 and rows 5 to 9 one unit high, of which 9 is hidden, rows 8
// and 7 give a lift of 40. Without a project both positions stay 0 and just the body counts.
LONG GraphSysObj::BaseLift(LONG printing)
{
    IQSheetDC* sheet = graph_.sheet_.get();
    int n = graph_.settings().BaseOffset;
    if (!sheet || n <= 0) return 0;
    LONG first = 0, last = 0;
    sheet->get_TopRow(printing, &first);
    sheet->get_BottomRow(printing, &last);
    SHORT header = 0, footer = 0, count = 0;
    if (graph_.project_) {
        graph_.project_->get_PrintHeaderPosition(&header);
        graph_.project_->get_PrintFooterPosition(&footer);
    }
    sheet->get_ItemCount(&count);
    const LONG unit = graph_.row_unit_height();
    LONG lift = 0;
    auto row_height = [&](LONG row) {
        SHORT h = 0;
        sheet->get_ItemHeight(static_cast<SHORT>(row), &h);
        return h * unit;
    };
    if (header > 0 && first < header) first = header + 1;
    if (footer > 0) {
        if (last > footer) last = footer - 1;
        for (LONG row = count - 1; row >= footer && n > 0; --row, --n) lift += row_height(row);
    }
    for (LONG row = last; row >= first && n > 0; --row) {
        LONG visible = 0;
        sheet->get_ItemVisibility(static_cast<SHORT>(row), &visible);
        if (visible) {
            lift += row_height(row);
            --n;
        }
    }
    if (header > 0)
        for (LONG row = header; row >= 0 && n > 0; --row, --n) lift += row_height(row);
    return lift;
}

// ---- IQSysClass ----

HRESULT GraphSysClass::QueryInterface(REFIID riid, void** ppv) { return graph_.controlling_unknown()->QueryInterface(riid, ppv); }
ULONG GraphSysClass::AddRef() { return graph_.controlling_unknown()->AddRef(); }
ULONG GraphSysClass::Release() { return graph_.controlling_unknown()->Release(); }

HRESULT GraphSysClass::ShowProperty(HWND hWnd) { return graph_.ShowProperty(hWnd); }

HRESULT GraphSysClass::SetDrawObject(IUnknown* pDrawObj)
{
    // Dropped before the query, so a refused object leaves the graph with none instead of the old
    // one.
    graph_.draw_object_ = nullptr;
    if (!pDrawObj) return S_OK;
    platform::ComPtr<IQDrawObj> draw;
    const HRESULT hr = pDrawObj->QueryInterface(IID_IQDrawObj, draw.put_void());
    if (SUCCEEDED(hr) && draw) graph_.draw_object_ = draw;
    return hr;
}

// ---- IAdviseSink ----

HRESULT GraphAdviseSink::QueryInterface(REFIID riid, void** ppv) { return graph_.controlling_unknown()->QueryInterface(riid, ppv); }
ULONG GraphAdviseSink::AddRef() { return graph_.controlling_unknown()->AddRef(); }
ULONG GraphAdviseSink::Release() { return graph_.controlling_unknown()->Release(); }

void GraphAdviseSink::OnDataChange(FORMATETC*, STGMEDIUM*)
{
    graph_.Rebuild();
    graph_.Repaint();
}

void GraphAdviseSink::OnViewChange(DWORD, LONG)
{
    graph_.ReadLeftColumn();
    graph_.Repaint();
}

}  // namespace graphel
