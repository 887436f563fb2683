// The document's calendar operations of the sheet face: the band painter, the date-line and
// holiday questions and the saved holiday clip regions.
#include <platform/com/color.h>

#include "planwork.h"

namespace schedra {

SheetCalendarSource CPlanwork::calendar_source()
{
    SheetCalendarSource src;
    src.document = self();
    src.scale = time_scale_.get();
    src.cal_set = cal_set_.get();
    src.show_holiday = is_show_holiday_ != 0;
    // Read through the face, so that the colours are the ones the properties keep.
    OLE_COLOR color = 0;
    if (SUCCEEDED(get_CalFontColor(&color))) OleTranslateColor(color, nullptr, &src.cal_font_color);
    color = holiday_color_;
    get_Holiday_Color(&color);
    OleTranslateColor(color, nullptr, &src.holiday_color);
    src.holiday_brush = HolidayBrush();
    // The print band ends at the chart's right edge of the last drawing into the form.
    if (draw_state_.chartRight > draw_state_.rowHeaderWidth) src.schedule_right = draw_state_.chartRight;
    return src;
}

HRESULT CPlanwork::CalInit(SHORT nCalID, SHORT nID, RECT* prc, LONG bLink, LONG bPrint)
{
    SheetCalendarSource src = calendar_source();
    // A print band without a rectangle of its own lies in the form's schedule area.
    if (bPrint && !prc) {
        const RECT area = GetFormAreaRect();
        if (area.right > area.left && area.bottom > area.top) src.form_area = area;
    }
    return calendar_.CalInit(src, nCalID, nID, prc, bLink, bPrint);
}

HRESULT CPlanwork::CalRelease()
{
    return calendar_.CalRelease();
}

HRESULT CPlanwork::get_IsDrawLine(SHORT nID, LONG* pVal)
{
    return calendar_.IsDrawLine(nID, pVal);
}

HRESULT CPlanwork::GetDateStatus(SHORT nID, LONG* pbLine, LONG* pbHoliday)
{
    return calendar_.GetDateStatus(calendar_source(), nID, pbLine, pbHoliday);
}

HRESULT CPlanwork::DrawCalText(HDC hDC, RECT*, LONG bPrint)
{
    return calendar_.DrawCalText(calendar_source(), hDC, bPrint);
}

HRESULT CPlanwork::DrawHoliday(HDC hDC, RECT*, LONG bPrint)
{
    return calendar_.DrawHoliday(calendar_source(), hDC, bPrint);
}

HRESULT CPlanwork::SelectHolidayClip(HDC hDC, SHORT nMode)
{
    return calendar_.SelectHolidayClip(hDC, nMode);
}

HRESULT CPlanwork::_backupHolidayClip()
{
    return calendar_.BackupHolidayClip();
}

HRESULT CPlanwork::_releaseHolidayClip()
{
    return calendar_.ReleaseHolidayClip();
}

}  // namespace schedra
