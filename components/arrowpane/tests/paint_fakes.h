/*
 * Lets a paint test see what a view asked for without comparing pixels. PaintRecordingHelper
 * writes selected calls into a log shared by its instances and then forwards them, so the drawing
 * still happens; PaintSheet draws nothing, answers from plain fields and keeps a log of its own.
 * The print classes hand back whatever the test stored in their fields. A test fills the fields,
 * and the helper's two static pointers, before the view asks for anything. Log entries are plain
 * strings in call order, so an expected sequence can be compared as text.
 */
#pragma once
// Stand-ins the paint tests set around a view: a draw helper that notes what the painters ask of
// it before handing each call to the real one, a sheet geometry that notes its calendar and
// holiday calls, a document face with a print range and header rows, a print range of a fixed
// rectangle and a print form that takes the display's resolution.
#include <common/testing/face_stubs.h>
#include <platform/com.h>
#include <platform/com/object.h>
#include <platform/gdi/api.h>

#include <penline/iqline.h>
#include <penline/iveltadrawhelper.h>
#include <schedra/iplanwork.h>
#include <schedra/iprintrange.h>
#include <schedra/iqsheetdc.h>
#include <schedra/not_implemented_faces.h>
#include <span>
#include <string>
#include <vector>

#include "view_layout.h"

namespace arrowpane_test {

// Colons join the two coordinates because log entries separate their arguments with commas: the
// point (220, 140) becomes "220:140" and still reads as one argument.
inline std::string pt_text(POINT p)
{
    return std::to_string(p.x) + ":" + std::to_string(p.y);
}
// Left, top, right and bottom in that order, so {4, 104, 500, 116} gives "4:104:500:116". A null
// pointer gives the word "null", which keeps a call without a rectangle apart from one with an
// empty rectangle, "0:0:0:0".
inline std::string rect_text(const RECT* r)
{
    return r ? std::to_string(r->left) + ":" + std::to_string(r->top) + ":" + std::to_string(r->right) + ":" +
                   std::to_string(r->bottom)
             : "null";
}
// The window origin's y of a context, when it is moved: "@y".
inline std::string origin_text(HDC dc)
{
    // The same logical coordinates land elsewhere on the device once the window origin moves, so
    // drawing entries carry this suffix. An origin of y 40 gives "@40" and one of -20 gives
    // "@-20"; y 0 or a null context adds nothing. A horizontal shift is not reported.
    POINT origin{0, 0};
    if (dc) GetWindowOrgEx(dc, &origin);
    return origin.y ? "@" + std::to_string(origin.y) : std::string();
}
inline std::string wide_text(LPCWSTR s)
{
    std::string out;
    for (; s && *s; ++s)
        out.push_back(*s < 128 ? static_cast<char>(*s) : '?');
    return out;
}

// The real document's own sheet in the figures the paint tests draw on: 100 columns of 20
// pixels, 10 rows of 20, an item area 200 wide and a header 40 high.
inline void paint_real_sheet(IUnknown* doc)
{
    platform::ComPtr<IQSheetDC> sheet;
    // A null document, or one without a sheet interface, is passed over silently. The test then
    // runs on whatever figures the sheet already had, so unexpected coordinates may start here.
    if (!doc || FAILED(doc->QueryInterface(IID_IQSheetDC, sheet.put_void()))) return;
    // Together the figures make a grid of 100 * 20 = 2000 pixels by 10 * 20 = 200, beginning 200
    // pixels from the left and 40 from the top. Expected coordinates in tests depend on these
    // numbers, so changing one here moves them.
    sheet->put_Columns(0, 100);
    sheet->put_Rows(0, 10);
    sheet->put_ColumnUnitWidth(0, 20);
    sheet->put_RowUnitHeight(0, 20);
    sheet->put_RowHeaderWidth(0, 200);
    sheet->put_ColumnHeaderHeight(0, 40);
}

// The real draw helper with a log of its drawing calls and of the settings painters change.
class PaintRecordingHelper final : public platform::ComObject<PaintRecordingHelper, IVeltaDrawHelper> {
public:
    // Shared by all instances, because the view creates the helper itself and the test never gets
    // to hand it a log. The pointer does not own the vector: set it back to null before the vector
    // goes out of scope. While it is null, calls are forwarded without a note.
    static inline std::vector<std::string>* log = nullptr;
    // Read once per helper, in create. Changing it later affects helpers made afterwards but not
    // those already handed out.
    static inline IVeltaDrawHelper* real = nullptr;
    // Has the form of a COM creation function, so it can stand in for the real helper's class. The
    // real pointer must be set by then, since the new helper copies it here and forwards to it
    // without a check.
    static HRESULT create(IUnknown* outer, REFIID riid, void** ppv)
    {
        if (outer) return CLASS_E_NOAGGREGATION;
        auto made = make();
        made->inner = platform::ComPtr<IVeltaDrawHelper>(real);
        // The caller's reference comes from QueryInterface, which also decides the result: an
        // interface the helper lacks gives that error and no object.
        return made->QueryInterface(riid, ppv);
    }
    // Called before the forward, so an entry appears even when the real helper then fails. It
    // records what was asked, not what was drawn.
    void note(const std::string& what)
    {
        if (log) log->push_back(what);
    }
    // The real helper works on itself, not through this wrapper. Calls it makes to its own methods
    // while drawing therefore leave no entries; the log holds what came in from outside.
    platform::ComPtr<IVeltaDrawHelper> inner;

    // Plain reads and a number of settings, this one included, pass straight through without a
    // note. A test that needs to see one of them must add a note call, which also lengthens the
    // sequences other tests expect.
    HRESULT STDMETHODCALLTYPE get_NodeRadius(SHORT* pVal) override { return inner->get_NodeRadius(pVal); }
    HRESULT STDMETHODCALLTYPE put_NodeRadius(SHORT newVal) override { return inner->put_NodeRadius(newVal); }
    HRESULT STDMETHODCALLTYPE get_WaveHeight(SHORT* pVal) override { return inner->get_WaveHeight(pVal); }
    HRESULT STDMETHODCALLTYPE put_WaveHeight(SHORT newVal) override { return inner->put_WaveHeight(newVal); }
    HRESULT STDMETHODCALLTYPE get_ArrowLength(SHORT* pVal) override { return inner->get_ArrowLength(pVal); }
    HRESULT STDMETHODCALLTYPE put_ArrowLength(SHORT newVal) override { return inner->put_ArrowLength(newVal); }
    HRESULT STDMETHODCALLTYPE get_ArrowDegree(SHORT* pVal) override { return inner->get_ArrowDegree(pVal); }
    HRESULT STDMETHODCALLTYPE put_ArrowDegree(SHORT newVal) override { return inner->put_ArrowDegree(newVal); }
    HRESULT STDMETHODCALLTYPE get_ArrowType(SHORT* pVal) override { return inner->get_ArrowType(pVal); }
    HRESULT STDMETHODCALLTYPE put_ArrowType(SHORT newVal) override
    {
        // The settings that are noted share the log with the drawing calls, so a test can check
        // that a setting was changed before the shape it applies to, and put back afterwards.
        note("put_ArrowType(" + std::to_string(newVal) + ")");
        return inner->put_ArrowType(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_LineStyle(SHORT* pVal) override { return inner->get_LineStyle(pVal); }
    HRESULT STDMETHODCALLTYPE put_LineStyle(SHORT newVal) override
    {
        note("put_LineStyle(" + std::to_string(newVal) + ")");
        return inner->put_LineStyle(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_LineShape(SHORT* pVal) override { return inner->get_LineShape(pVal); }
    HRESULT STDMETHODCALLTYPE put_LineShape(SHORT newVal) override { return inner->put_LineShape(newVal); }
    // Forwarded without an entry, unlike DrawQLine2 below. An empty log therefore does not prove
    // that nothing was drawn.
    HRESULT STDMETHODCALLTYPE DrawLine(HDC hDC, POINT pt1, POINT pt2, SHORT nLineStyle) override
    {
        return inner->DrawLine(hDC, pt1, pt2, nLineStyle);
    }
    HRESULT STDMETHODCALLTYPE DrawArrow(HDC hDC, POINT pt1, POINT pt2, SHORT nLineStyle, LONG bNode,
                                        LONG bAccoss) override
    {
        return inner->DrawArrow(hDC, pt1, pt2, nLineStyle, bNode, bAccoss);
    }
    HRESULT STDMETHODCALLTYPE DrawArrowHead(HDC hDC, POINT pt1, POINT pt2, SHORT nArrowType) override
    {
        return inner->DrawArrowHead(hDC, pt1, pt2, nArrowType);
    }
    HRESULT STDMETHODCALLTYPE DrawFrame(HDC hDC, RECT* lprc) override { return inner->DrawFrame(hDC, lprc); }
    HRESULT STDMETHODCALLTYPE DrawShapeSample(HDC hDC, RECT* lprc, SHORT nDispMode) override
    {
        return inner->DrawShapeSample(hDC, lprc, nDispMode);
    }
    HRESULT STDMETHODCALLTYPE get_DispMode(SHORT* pVal) override { return inner->get_DispMode(pVal); }
    HRESULT STDMETHODCALLTYPE put_DispMode(SHORT newVal) override { return inner->put_DispMode(newVal); }
    HRESULT STDMETHODCALLTYPE DrawActivity(HDC hDC, POINT pt1, POINT pt2, LONG bAcross) override
    {
        return inner->DrawActivity(hDC, pt1, pt2, bAcross);
    }
    HRESULT STDMETHODCALLTYPE DrawNode(HDC hDC, SHORT nNodeStyle, POINT pt, SHORT nDispMode) override
    {
        // A node of style 1 at (220, 140) in mode 0 gives "DrawNode(1,220:140,0)", and with the
        // window origin at y 40 "DrawNode(1,220:140,0)@40". The suffix stands outside the brackets
        // so that it isn't taken for an argument.
        note("DrawNode(" + std::to_string(nNodeStyle) + "," + pt_text(pt) + "," + std::to_string(nDispMode) + ")" +
             origin_text(hDC));
        return inner->DrawNode(hDC, nNodeStyle, pt, nDispMode);
    }
    HRESULT STDMETHODCALLTYPE get_PrintImage(LONG* pVal) override { return inner->get_PrintImage(pVal); }
    HRESULT STDMETHODCALLTYPE put_PrintImage(LONG newVal) override { return inner->put_PrintImage(newVal); }
    HRESULT STDMETHODCALLTYPE DrawNullFormSample(HDC hDC, RECT* lprc) override
    {
        return inner->DrawNullFormSample(hDC, lprc);
    }
    HRESULT STDMETHODCALLTYPE DrawShapeSampleEx(HDC hDC, RECT* lprc, SHORT nDispMode, SHORT nTextMode,
                                                SHORT nTextFormat, SHORT nLeaderType, SHORT nLeaderStyle,
                                                SHORT nLeaderAlign) override
    {
        return inner->DrawShapeSampleEx(hDC, lprc, nDispMode, nTextMode, nTextFormat, nLeaderType, nLeaderStyle,
                                        nLeaderAlign);
    }
    HRESULT STDMETHODCALLTYPE DrawSelectedCircle(HDC hDC, RECT* lprc) override
    {
        return inner->DrawSelectedCircle(hDC, lprc);
    }
    HRESULT STDMETHODCALLTYPE DrawLeaderSample(HDC hDC, RECT* lprc, POINT ptTo, SHORT nTextMode, SHORT nType,
                                               SHORT nStyle, SHORT nAlign) override
    {
        return inner->DrawLeaderSample(hDC, lprc, ptTo, nTextMode, nType, nStyle, nAlign);
    }
    HRESULT STDMETHODCALLTYPE get_UnitWidth(LONG* pVal) override { return inner->get_UnitWidth(pVal); }
    HRESULT STDMETHODCALLTYPE put_UnitWidth(LONG newVal) override { return inner->put_UnitWidth(newVal); }
    HRESULT STDMETHODCALLTYPE get_UnitHeight(LONG* pVal) override { return inner->get_UnitHeight(pVal); }
    HRESULT STDMETHODCALLTYPE put_UnitHeight(LONG newVal) override { return inner->put_UnitHeight(newVal); }
    HRESULT STDMETHODCALLTYPE get_ArrowColor(OLE_COLOR* pVal) override { return inner->get_ArrowColor(pVal); }
    HRESULT STDMETHODCALLTYPE put_ArrowColor(OLE_COLOR newVal) override
    {
        // The colour is written as a decimal number with red in the lowest byte: RGB(255, 0, 0)
        // reads 255 and RGB(0, 0, 255) reads 16711680.
        note("put_ArrowColor(" + std::to_string(newVal) + ")");
        return inner->put_ArrowColor(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_ArrowWeight(SHORT* pVal) override { return inner->get_ArrowWeight(pVal); }
    HRESULT STDMETHODCALLTYPE put_ArrowWeight(SHORT newVal) override { return inner->put_ArrowWeight(newVal); }
    HRESULT STDMETHODCALLTYPE DrawQLine(HDC hDC, POINT pt1, POINT pt2, IUnknown* pLine) override
    {
        return inner->DrawQLine(hDC, pt1, pt2, pLine);
    }
    HRESULT STDMETHODCALLTYPE CreateActivityRgn(HDC hDC, POINT pt1, POINT pt2, HRGN* phRgn) override
    {
        return inner->CreateActivityRgn(hDC, pt1, pt2, phRgn);
    }
    HRESULT STDMETHODCALLTYPE CreateNodeRgn(HDC hDC, SHORT nStyle, POINT pt, SHORT nDispMode, HRGN* phRgn) override
    {
        return inner->CreateNodeRgn(hDC, nStyle, pt, nDispMode, phRgn);
    }
    HRESULT STDMETHODCALLTYPE DrawAttrText(HDC hDC, RECT* prc, LPWSTR pText, SHORT nAlign, LONG fVert,
                                           SHORT nTextStyle) override
    {
        // The rectangle is read before the call is forwarded, so the entry shows the one the
        // painter passed in, even if the real helper were to change it.
        note("DrawAttrText(" + rect_text(prc) + "," + wide_text(pText) + "," + std::to_string(nAlign) + "," +
             std::to_string(fVert) + "," + std::to_string(nTextStyle) + ")" + origin_text(hDC));
        return inner->DrawAttrText(hDC, prc, pText, nAlign, fVert, nTextStyle);
    }
    HRESULT STDMETHODCALLTYPE DrawLeader(HDC hDC, RECT* lprcText, POINT ptTo, SHORT nTextMode, SHORT nType,
                                         SHORT nStyle, SHORT nAlign) override
    {
        note("DrawLeader(" + rect_text(lprcText) + "," + pt_text(ptTo) + "," + std::to_string(nTextMode) + "," +
             std::to_string(nType) + "," + std::to_string(nStyle) + "," + std::to_string(nAlign) + ")" +
             origin_text(hDC));
        return inner->DrawLeader(hDC, lprcText, ptTo, nTextMode, nType, nStyle, nAlign);
    }
    HRESULT STDMETHODCALLTYPE DrawComment(HDC hDC, RECT* prc, SHORT nLeftLim, SHORT nRightLim) override
    {
        note("DrawComment(" + rect_text(prc) + "," + std::to_string(nLeftLim) + "," + std::to_string(nRightLim) + ")" +
             origin_text(hDC));
        return inner->DrawComment(hDC, prc, nLeftLim, nRightLim);
    }
    HRESULT STDMETHODCALLTYPE SelectQLine(HDC hDC, IQLine* pLine, LONG_PTR* pholdpn) override
    {
        return inner->SelectQLine(hDC, pLine, pholdpn);
    }
    HRESULT STDMETHODCALLTYPE SelectQRect(HDC hDC, IQRect* pRect, LONG_PTR* pholdpn, LONG_PTR* pholdbr) override
    {
        return inner->SelectQRect(hDC, pRect, pholdpn, pholdbr);
    }
    HRESULT STDMETHODCALLTYPE PtOnLine(POINT pt1, POINT pt2, SHORT nWeight, POINT pt) override
    {
        return inner->PtOnLine(pt1, pt2, nWeight, pt);
    }
    HRESULT STDMETHODCALLTYPE MultiLineTextOut(HDC hDC, LPWSTR lpsz, SHORT nLen, RECT* prc, SHORT nAlign,
                                               SHORT nLineHeight) override
    {
        return inner->MultiLineTextOut(hDC, lpsz, nLen, prc, nAlign, nLineHeight);
    }
    HRESULT STDMETHODCALLTYPE get_IsStartNodeOffset(LONG* pVal) override { return inner->get_IsStartNodeOffset(pVal); }
    HRESULT STDMETHODCALLTYPE put_IsStartNodeOffset(LONG newVal) override
    {
        note("put_IsStartNodeOffset(" + std::to_string(newVal) + ")");
        return inner->put_IsStartNodeOffset(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_IsEndNodeOffset(LONG* pVal) override { return inner->get_IsEndNodeOffset(pVal); }
    HRESULT STDMETHODCALLTYPE put_IsEndNodeOffset(LONG newVal) override
    {
        note("put_IsEndNodeOffset(" + std::to_string(newVal) + ")");
        return inner->put_IsEndNodeOffset(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_LeftLim(SHORT* pVal) override { return inner->get_LeftLim(pVal); }
    HRESULT STDMETHODCALLTYPE put_LeftLim(SHORT newVal) override { return inner->put_LeftLim(newVal); }
    HRESULT STDMETHODCALLTYPE get_RightLim(SHORT* pVal) override { return inner->get_RightLim(pVal); }
    HRESULT STDMETHODCALLTYPE put_RightLim(SHORT newVal) override { return inner->put_RightLim(newVal); }
    HRESULT STDMETHODCALLTYPE get_BarHeight1(SHORT* pVal) override { return inner->get_BarHeight1(pVal); }
    HRESULT STDMETHODCALLTYPE put_BarHeight1(SHORT newVal) override { return inner->put_BarHeight1(newVal); }
    HRESULT STDMETHODCALLTYPE get_BarHeight2(SHORT* pVal) override { return inner->get_BarHeight2(pVal); }
    HRESULT STDMETHODCALLTYPE put_BarHeight2(SHORT newVal) override { return inner->put_BarHeight2(newVal); }
    HRESULT STDMETHODCALLTYPE get_BarOffset(SHORT* pVal) override { return inner->get_BarOffset(pVal); }
    HRESULT STDMETHODCALLTYPE put_BarOffset(SHORT newVal) override { return inner->put_BarOffset(newVal); }
    HRESULT STDMETHODCALLTYPE DrawQLine2(HDC hDC, POINT pt1, POINT pt2, IUnknown* pLine2) override
    {
        // The line object is left out of the entry. Two lines of different look between the same
        // points give equal entries.
        note("DrawQLine2(" + pt_text(pt1) + "," + pt_text(pt2) + ")" + origin_text(hDC));
        return inner->DrawQLine2(hDC, pt1, pt2, pLine2);
    }
    HRESULT STDMETHODCALLTYPE get_STDx(LONG* pVal) override { return inner->get_STDx(pVal); }
    HRESULT STDMETHODCALLTYPE put_STDx(LONG newVal) override { return inner->put_STDx(newVal); }
    HRESULT STDMETHODCALLTYPE get_STDy(LONG* pVal) override { return inner->get_STDy(pVal); }
    HRESULT STDMETHODCALLTYPE put_STDy(LONG newVal) override { return inner->put_STDy(newVal); }
    HRESULT STDMETHODCALLTYPE get_SelectedQLine2(IUnknown** pVal) override { return inner->get_SelectedQLine2(pVal); }
    HRESULT STDMETHODCALLTYPE put_SelectedQLine2(IUnknown* newVal) override
    {
        return inner->put_SelectedQLine2(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_SelectedQRect2(IUnknown** pVal) override { return inner->get_SelectedQRect2(pVal); }
    HRESULT STDMETHODCALLTYPE put_SelectedQRect2(IUnknown* newVal) override
    {
        return inner->put_SelectedQRect2(newVal);
    }
    HRESULT STDMETHODCALLTYPE DrawShapeSample2(HDC hDC, RECT* lprc, SHORT nDispMode) override
    {
        return inner->DrawShapeSample2(hDC, lprc, nDispMode);
    }
    HRESULT STDMETHODCALLTYPE DrawShapeSample2Ex(HDC hDC, RECT* lprc, SHORT nDispMode, SHORT nTextMode,
                                                 SHORT nTextFormat, SHORT nLeaderType, SHORT nLeaderStyle,
                                                 SHORT nLeaderAlign) override
    {
        return inner->DrawShapeSample2Ex(hDC, lprc, nDispMode, nTextMode, nTextFormat, nLeaderType, nLeaderStyle,
                                         nLeaderAlign);
    }
    // Leaves no entry, although DrawComment does; with the activities it is the other way round,
    // where DrawActivity2 is noted and DrawActivity is not.
    HRESULT STDMETHODCALLTYPE DrawComment2(HDC hDC, RECT* prc, SHORT nLeftLim, SHORT nRightLim) override
    {
        return inner->DrawComment2(hDC, prc, nLeftLim, nRightLim);
    }
    HRESULT STDMETHODCALLTYPE DrawActivity2(HDC hDC, POINT pt1, POINT pt2, LONG bAcross) override
    {
        note("DrawActivity2(" + pt_text(pt1) + "," + pt_text(pt2) + "," + std::to_string(bAcross) + ")" +
             origin_text(hDC));
        return inner->DrawActivity2(hDC, pt1, pt2, bAcross);
    }
    HRESULT STDMETHODCALLTYPE get_IsSlant(LONG* pVal) override { return inner->get_IsSlant(pVal); }
    HRESULT STDMETHODCALLTYPE put_IsSlant(LONG newVal) override { return inner->put_IsSlant(newVal); }
    HRESULT STDMETHODCALLTYPE get_HideType(SHORT* pVal) override { return inner->get_HideType(pVal); }
    HRESULT STDMETHODCALLTYPE put_HideType(SHORT newVal) override
    {
        note("put_HideType(" + std::to_string(newVal) + ")");
        return inner->put_HideType(newVal);
    }
    HRESULT STDMETHODCALLTYPE CreateActivityRgnEx(HDC hDC, POINT pt1, POINT pt2, SHORT nWeight, HRGN* phRgn) override
    {
        return inner->CreateActivityRgnEx(hDC, pt1, pt2, nWeight, phRgn);
    }
    HRESULT STDMETHODCALLTYPE CreateNodeRgnEx(HDC hDC, SHORT nStyle, POINT pt, SHORT nDispMode, SHORT nWeight,
                                              HRGN* phRgn) override
    {
        return inner->CreateNodeRgnEx(hDC, nStyle, pt, nDispMode, nWeight, phRgn);
    }
    HRESULT STDMETHODCALLTYPE get_IsBarNet(LONG* pVal) override { return inner->get_IsBarNet(pVal); }
    HRESULT STDMETHODCALLTYPE put_IsBarNet(LONG newVal) override { return inner->put_IsBarNet(newVal); }
    HRESULT STDMETHODCALLTYPE DrawHalfNode(HDC hDC, SHORT nNodeStyle, POINT pt, SHORT nDispMode,
                                           SHORT nHalfCode) override
    {
        note("DrawHalfNode(" + std::to_string(nNodeStyle) + "," + pt_text(pt) + "," + std::to_string(nDispMode) + "," +
             std::to_string(nHalfCode) + ")" + origin_text(hDC));
        return inner->DrawHalfNode(hDC, nNodeStyle, pt, nDispMode, nHalfCode);
    }
    HRESULT STDMETHODCALLTYPE SetHDC(HDC hDC) override
    {
        // A handle's value differs from run to run, so the entry says just whether a context was
        // set ("dc") or taken away ("none").
        note("SetHDC(" + std::string(hDC ? "dc" : "none") + ")");
        return inner->SetHDC(hDC);
    }
};

// A sheet geometry of fixed figures and item rows that notes its calendar and holiday calls.
class PaintSheet final : public platform::ComObject<PaintSheet, schedra::QSheetDCNotImpl<IQSheetDC>> {
public:
    // The getters below read these figures on each call, so a test can change one between two
    // paints. The view may hold its own copy of a figure, which then has to be changed as well.
    arrowpane::SheetFigures f;
    // Heights are counted in rows, not pixels, with one entry per item. The length of this vector
    // is also the item count the sheet reports.
    std::vector<SHORT> heights;
    std::vector<LONG> visible;  // per row; rows past the end are visible
    // Belongs to this sheet, unlike the helper's static log, and nothing here empties it. A test
    // that looks at a second pass clears it first.
    std::vector<std::string> calls;
    int holidays = 2;   // DrawHoliday answers S_OK this often per calendar pass
    int cal_texts = 3;  // DrawCalText likewise
    // Both counters start at zero and are filled by CalInit. Drawing before CalInit is refused at
    // once, which makes a forgotten CalInit visible.
    int holiday_left = 0, text_left = 0;

    // The comma operator stores the figure first and then yields S_OK as the result. The first
    // argument is ignored, so the answer is the same whatever is passed there, and the output
    // pointer must not be null.
    HRESULT get_Columns(LONG, LONG* p) override { return *p = f.columns, S_OK; }
    HRESULT get_Rows(LONG, LONG* p) override { return *p = f.rows, S_OK; }
    HRESULT get_RowHeaderWidth(LONG, LONG* p) override { return *p = f.row_header_width, S_OK; }
    HRESULT get_ColumnHeaderHeight(LONG, LONG* p) override { return *p = f.column_header_height, S_OK; }
    HRESULT get_ColumnUnitWidth(LONG, LONG* p) override { return *p = f.column_width, S_OK; }
    HRESULT get_RowUnitHeight(LONG, LONG* p) override { return *p = f.row_height, S_OK; }
    HRESULT get_UnitPerPage(LONG* p) override { return *p = f.unit_per_page, S_OK; }
    HRESULT get_LeftColumn(LONG, LONG* p) override { return *p = f.left_column, S_OK; }
    HRESULT get_RightColumn(LONG, LONG* p) override { return *p = f.right_column, S_OK; }
    HRESULT get_TopRow(LONG, LONG* p) override { return *p = f.top_row, S_OK; }
    HRESULT get_BottomRow(LONG, LONG* p) override { return *p = f.bottom_row, S_OK; }
    HRESULT get_ItemFieldWidth(LONG, LONG* p) override { return *p = f.item_field_width, S_OK; }
    HRESULT get_ItemCount(SHORT* p) override { return *p = static_cast<SHORT>(heights.size()), S_OK; }
    HRESULT get_ItemHeight(SHORT i, SHORT* p) override
    {
        // An index outside the list leaves the output untouched, so a caller that ignores the
        // result goes on with its own old value.
        if (i < 0 || i >= static_cast<SHORT>(heights.size())) return E_INVALIDARG;
        return *p = heights[i], S_OK;
    }
    // Unlike the height, visibility answers for any index: a negative one or one past the end
    // counts as visible. Tests that hide nothing can leave the vector empty.
    HRESULT get_ItemVisibility(SHORT i, LONG* p) override
    {
        *p = i >= 0 && i < static_cast<SHORT>(visible.size()) ? visible[i] : 1;
        return S_OK;
    }
    // Success with a null string, which COM treats as an empty text; the font below is likewise
    // null with success. Callers have to cope with both.
    HRESULT get_ItemText(SHORT, SHORT, BSTR* p) override { return *p = nullptr, S_OK; }
    HRESULT get_ItemFont(SHORT, IFontDisp** p) override { return *p = nullptr, S_OK; }
    HRESULT get_ItemFontColor(SHORT, OLE_COLOR* p) override { return *p = 0, S_OK; }
    platform::ComPtr<IUnknown> line;  // every row's line attribute, when set
    HRESULT get_ItemLine(SHORT, IUnknown** p) override { return line.copy_to(p); }
    // Turns an item index and a pixel offset into a y position. With heights {2, 3, 1}, a header
    // of 40, rows of 20 and top row 1, item 2 with offset 5 gives 40 + (5 - 1) * 20 + 5 = 125.
    // Rows scrolled past give positions above the header's lower edge. Hidden items still count
    // with their full height.
    HRESULT _SHtoLP(SHORT dir, LONG seg, LONG off, LONG* pos, LONG) override
    {
        // One direction is served; for others the output stays unwritten.
        if (dir != 1) return E_NOTIMPL;
        LONG rows = 0;
        // An index past the end adds up the rows there are, so it gives the lower edge of the last
        // item. A negative index counts no rows.
        for (LONG i = 0; i < seg && i < static_cast<LONG>(heights.size()); ++i)
            rows += heights[i];
        *pos = f.column_header_height + (rows - f.top_row) * f.row_height + off;
        return S_OK;
    }
    HRESULT CalInit(SHORT, SHORT first, RECT* rc, LONG, LONG) override
    {
        calls.push_back("CalInit(" + std::to_string(first) + "," + rect_text(rc) + ")");
        // Refilled on each CalInit, so a second calendar pass gets the same run of answers as the
        // first.
        holiday_left = holidays;
        text_left = cal_texts;
        return S_OK;
    }
    HRESULT CalRelease() override { return calls.push_back("CalRelease"), S_OK; }
    HRESULT DrawHoliday(HDC, RECT*, LONG) override
    {
        calls.push_back("DrawHoliday");
        // The decrement comes after the test: with holidays at 2 the answers are S_OK, S_OK,
        // S_FALSE. A loop that runs until it is refused therefore ends, and leaves three entries,
        // the refused call included. Further calls take the counter below zero and stay refused.
        return holiday_left-- > 0 ? S_OK : S_FALSE;
    }
    HRESULT DrawCalText(HDC, RECT*, LONG) override
    {
        calls.push_back("DrawCalText");
        // Ends with a failure code where DrawHoliday ends with S_FALSE, so a caller that tests
        // with FAILED stops here but would not stop there. With cal_texts at 3 the fourth call is
        // the first refused.
        return text_left-- > 0 ? S_OK : E_FAIL;
    }
    // The clip calls change no clipping and just leave entries, which lets a test see that saving,
    // selecting and releasing happen in pairs and in order around the holiday drawing.
    HRESULT _backupHolidayClip() override { return calls.push_back("backup"), S_OK; }
    HRESULT _releaseHolidayClip() override { return calls.push_back("release"), S_OK; }
    HRESULT SelectHolidayClip(HDC, SHORT mode) override
    {
        return calls.push_back("SelectHolidayClip(" + std::to_string(mode) + ")"), S_OK;
    }
    SHORT found_index = -1;  // what FindItemIndex answers for every row object
    SHORT FindItemIndex(IUnknown*) override { return found_index; }
};

// A print range of a fixed rectangle.
class PaintRange final : public platform::ComObject<PaintRange, face_stubs::PrintRangeStub> {
public:
    RECT rect{0, 0, 0, 0};
    // The first argument is ignored, so the same rectangle is answered whatever is asked for. The
    // four outputs are written without a check and must not be null.
    HRESULT STDMETHODCALLTYPE GetRangeRect(LONG, LONG* l, LONG* t, LONG* r, LONG* b) override
    {
        *l = rect.left, *t = rect.top, *r = rect.right, *b = rect.bottom;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE _isMinerManagedRange(LONG, LONG) override { return E_NOTIMPL; }
};

// A print form as far as the view uses it: it takes the display's resolution as "Dpi".
class PaintForm final : public platform::ComObject<PaintForm, IDispatch> {
public:
    LONG dpi = 0;
    // Counts accepted values alone; a refused Invoke changes neither field. It tells a form that
    // was given 0 from one that was given nothing.
    int puts = 0;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        // The count is tested first, so the name is not read when there is none. The comparison is
        // exact, including case: "dpi" is unknown here. On refusal the id is left unwritten.
        if (count != 1 || std::u16string_view(reinterpret_cast<const char16_t*>(names[0])) != u"Dpi")
            return DISP_E_UNKNOWNNAME;
        // The number has no meaning outside this class; it just has to match the one Invoke tests.
        ids[0] = 7;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override
    {
        // The put flag is tested as a bit, so a call that combines it with another flag passes
        // too. Reading the property back is refused in the same way as an unknown id.
        if (id != 7 || !(flags & DISPATCH_PROPERTYPUT) || !params || params->cArgs != 1) return DISP_E_MEMBERNOTFOUND;
        // No conversion is attempted: a resolution sent as VT_I2 is refused, which pins the caller
        // to a 32-bit integer.
        if (params->rgvarg[0].vt != VT_I4) return DISP_E_TYPEMISMATCH;
        dpi = params->rgvarg[0].lVal;
        ++puts;
        return S_OK;
    }
};

// A document face with the print settings a test gives it; everything else is refused.
class PaintPlan final
    : public platform::ComObject<PaintPlan, platform::DispatchImpl<PaintPlan, schedra::PlanworkNotImpl<IPlanwork>>> {
public:
    // The table has no entries, so the settings below are reached through IPlanwork itself and not
    // by dispatch number.
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }
    SHORT header = -1, footer = -1, view_mode = 0;
    // Held as plain IUnknown, so a test can put in PaintRange and PaintForm or a real object. The
    // plan keeps a reference, and the object lives at least as long as it is set here.
    platform::ComPtr<IUnknown> range;
    platform::ComPtr<IUnknown> form;
    HRESULT get_PrintHeaderPosition(SHORT* p) override { return *p = header, S_OK; }
    HRESULT get_PrintFooterPosition(SHORT* p) override { return *p = footer, S_OK; }
    HRESULT get_CurrentRange(IUnknown** p) override { return range.copy_to(p); }
    HRESULT get_Form(IUnknown** p) override { return form.copy_to(p); }
    HRESULT get_ViewMode(SHORT* p) override { return *p = view_mode, S_OK; }
};

}  // namespace arrowpane_test
