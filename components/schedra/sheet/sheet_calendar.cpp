// The calendar operations of the sheet face over the band painter.
#include "sheet_calendar.h"

#include <platform/gdi/api.h>

#include <utility>

namespace schedra {

// The saved regions belong to this object. BackupHolidayClip and KeepRegionsOf null the painter's
// handle whenever they take a region, so a region has one owner and is deleted once.
SheetCalendar::~SheetCalendar()
{
    if (saved_a_) DeleteObject(saved_a_);
    if (saved_b_) DeleteObject(saved_b_);
    if (brush_) DeleteObject(brush_);
}

HBRUSH SheetCalendar::holiday_brush(COLORREF color)
{
    // One brush is kept between calls and rebuilt only when the colour changes, so a caller must
    // not delete the returned brush or hold it across a call with another colour.
    if (!brush_ || brush_color_ != color) {
        if (brush_) DeleteObject(brush_);
        brush_ = CreateSolidBrush(color);
        brush_color_ = color;
    }
    return brush_;
}

HRESULT SheetCalendar::CalInit(const SheetCalendarSource& src, SHORT nCalID, SHORT nID, const RECT* prc, LONG bLink,
                               LONG bPrint)
{
    if (bLink && src.cal_set)
        painter_ = std::make_unique<CCalText>(src.scale, src.cal_set);
    else
        painter_ = std::make_unique<CCalText>(nCalID, src.scale);
    platform::DateTime start;
    // Without a time scale, or when GetTime fails, the painter gets a default-constructed start
    // date and CalInit still succeeds.
    if (src.scale) {
        DATE d = 0;
        if (SUCCEEDED(src.scale->GetTime(nID, src.show_holiday ? 1 : 0, &d))) start = platform::DateTime(d);
    }
    RECT band{};
    // The caller's rectangle wins, then the form area when printing; otherwise the band stays an
    // empty rectangle.
    if (prc)
        band = *prc;
    else if (bPrint && src.form_area)
        band = *src.form_area;
    painter_->InitBand(band, src.document, start, src.cal_font_color, bPrint != 0);
    return S_OK;
}

HRESULT SheetCalendar::CalRelease()
{
    painter_.reset();
    return S_OK;
}

HRESULT SheetCalendar::IsDrawLine(SHORT nID, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    if (!painter_) return S_OK;
    painter_->SeekColumn(nID);
    *pVal = painter_->LineAtColumn() ? 1 : 0;
    return S_OK;
}

HRESULT SheetCalendar::GetDateStatus(const SheetCalendarSource& src, SHORT nID, LONG* pbLine, LONG* pbHoliday)
{
    if (!pbLine || !pbHoliday) return E_POINTER;
    // The result can be ignored: pbLine was checked above, and without a painter IsDrawLine has
    // already written 0.
    IsDrawLine(nID, pbLine);
    *pbHoliday = 0;
    if (src.scale) src.scale->get_IsHoliday(nID, pbHoliday);
    return S_OK;
}

// Handles one column per call, so callers repeat it until S_FALSE says the band is finished.
// E_FAIL means CalInit has not made a painter.
template <typename Step>
HRESULT SheetCalendar::column_step(const SheetCalendarSource& src, HDC hdc, LONG bPrint, Step step, bool fill_strip)
{
    if (!painter_) return E_FAIL;
    const bool print = bPrint != 0;
    // Set before IsFinished is asked, so that the end test sees the schedule's right edge on the
    // first printed column too.
    if (print && src.schedule_right) painter_->right_edge = *src.schedule_right;
    if (painter_->IsFinished()) {
        painter_->FinishBand();
        if (fill_strip && hdc) {
            const LONG header = painter_->sheet.ColumnHeaderHeight;
            // PATCOPY uses the brush the caller has selected, as the holiday fill is not selected
            // on this path. With header 40 and band bottom 500 the strip starts at 42, is 458 high
            // and ends at 500.
            PatBlt(hdc, painter_->x, header + 2, painter_->column_width, painter_->band.bottom - header - 2, PATCOPY);
            painter_->DrawTextStep(hdc, print);
        }
        return S_FALSE;
    }
    HBRUSH fill = src.holiday_brush ? src.holiday_brush : holiday_brush(src.holiday_color);
    HGDIOBJ old = hdc ? SelectObject(hdc, fill) : nullptr;
    step(hdc, print);
    painter_->AdvanceColumn();
    // The fill must leave the device context here, because holiday_brush may delete it on the next
    // colour change.
    if (hdc) SelectObject(hdc, old ? old : GetStockObject(WHITE_BRUSH));
    return S_OK;
}

HRESULT SheetCalendar::DrawCalText(const SheetCalendarSource& src, HDC hdc, LONG bPrint)
{
    return column_step(
        src, hdc, bPrint, [this](HDC dc, bool print) { painter_->DrawTextStep(dc, print); }, true);
}

HRESULT SheetCalendar::DrawHoliday(const SheetCalendarSource& src, HDC hdc, LONG bPrint)
{
    return column_step(
        src, hdc, bPrint, [this](HDC dc, bool print) { painter_->DrawHolidayStep(dc, print); }, false);
}

HRESULT SheetCalendar::SelectHolidayClip(HDC hdc, SHORT nMode)
{
    HRGN region = nullptr;
    if (nMode == 1 || nMode == 17)
        region = saved_a_;
    else if (nMode == 2 || nMode == 18)
        region = saved_b_;
    else
        return E_FAIL;
    if (!region || !hdc) return E_FAIL;
    // RGN_DIFF cuts the saved holidays out of the current clip. S_FALSE tells the caller that
    // nothing is left to draw on.
    const int result = ExtSelectClipRgn(hdc, region, RGN_DIFF);
    if (result == ERROR) return E_FAIL;
    return result == NULLREGION ? S_FALSE : S_OK;
}

HRESULT SheetCalendar::BackupHolidayClip()
{
    // A held region A blocks further backups until ReleaseHolidayClip; while only region B is
    // held, a newer B still replaces it.
    if (saved_a_) return S_FALSE;
    if (painter_ && painter_->region_a) {
        saved_a_ = painter_->region_a;
        painter_->region_a = nullptr;
    }
    if (painter_ && painter_->region_b) {
        if (saved_b_) DeleteObject(saved_b_);
        saved_b_ = painter_->region_b;
        painter_->region_b = nullptr;
    }
    return S_OK;
}

HRESULT SheetCalendar::ReleaseHolidayClip()
{
    if (!saved_a_ && !saved_b_) return S_FALSE;
    if (saved_a_) DeleteObject(saved_a_), saved_a_ = nullptr;
    if (saved_b_) DeleteObject(saved_b_), saved_b_ = nullptr;
    // The painter's own regions go as well, otherwise the next backup would bring the released
    // holidays back.
    if (painter_) {
        if (painter_->region_a) DeleteObject(painter_->region_a), painter_->region_a = nullptr;
        if (painter_->region_b) DeleteObject(painter_->region_b), painter_->region_b = nullptr;
    }
    return S_FALSE;
}

void SheetCalendar::KeepRegionsOf(CCalText& painter)
{
    if (!saved_a_)
        std::swap(saved_a_, painter.region_a);
    if (painter.region_b) {
        if (saved_b_) DeleteObject(saved_b_);
        saved_b_ = painter.region_b;
        painter.region_b = nullptr;
    }
}

}  // namespace schedra
