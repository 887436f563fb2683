#pragma once
// The calendar operations of the document's sheet face: one band painter at a time, the holiday
// regions saved from it for later drawings to keep clear of, and the per-column questions about
// date lines and holidays. The document holds one and forwards its IQSheetDC members here.
#include <memory>
#include <optional>

#include "cal_text.h"

namespace schedra {

// What the operations read from the document at each call.
struct SheetCalendarSource {
    IUnknown* document = nullptr;  // the controlling unknown, handed to the painter
    IQTimeScale* scale = nullptr;
    IQCalSet* cal_set = nullptr;
    bool show_holiday = true;
    COLORREF cal_font_color = 0;
    COLORREF holiday_color = 0xC0C0FF;
    // The print form's area and the right edge of its schedule area, when the sheet layout
    // knows them.
    std::optional<RECT> form_area;
    std::optional<LONG> schedule_right;
    // The document's holiday fill; without one a brush of holiday_color.
    HBRUSH holiday_brush = nullptr;
};

class SheetCalendar {
public:
    SheetCalendar() = default;
    ~SheetCalendar();
    SheetCalendar(const SheetCalendar&) = delete;
    SheetCalendar& operator=(const SheetCalendar&) = delete;

    HRESULT CalInit(const SheetCalendarSource& src, SHORT nCalID, SHORT nID, const RECT* prc, LONG bLink, LONG bPrint);
    HRESULT CalRelease();
    HRESULT IsDrawLine(SHORT nID, LONG* pVal);
    HRESULT GetDateStatus(const SheetCalendarSource& src, SHORT nID, LONG* pbLine, LONG* pbHoliday);
    HRESULT DrawCalText(const SheetCalendarSource& src, HDC hdc, LONG bPrint);
    HRESULT DrawHoliday(const SheetCalendarSource& src, HDC hdc, LONG bPrint);
    HRESULT SelectHolidayClip(HDC hdc, SHORT nMode);
    HRESULT BackupHolidayClip();
    HRESULT ReleaseHolidayClip();
    // Takes over the holiday regions a finished band painter built: region A only when none is
    // held, region B in place of the one held.
    void KeepRegionsOf(CCalText& painter);

    CCalText* painter() const { return painter_.get(); }
    HRGN saved_a() const { return saved_a_; }
    HRGN saved_b() const { return saved_b_; }

private:
    HBRUSH holiday_brush(COLORREF color);
    template <typename Step>
    HRESULT column_step(const SheetCalendarSource& src, HDC hdc, LONG bPrint, Step step, bool fill_strip);

    std::unique_ptr<CCalText> painter_;
    HRGN saved_a_ = nullptr;
    HRGN saved_b_ = nullptr;
    HBRUSH brush_ = nullptr;
    COLORREF brush_color_ = 0;
};

}  // namespace schedra
