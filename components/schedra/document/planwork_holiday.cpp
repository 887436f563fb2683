// Holiday views and the refresh of places and dates: when the holiday calendar or the choice of
// showing holiday columns changes, the places are recomputed from the dates (or the dates from
// the places) in every layer and print range, and the screen's first visible column stays on
// the same date.
#include <chronoruler/iqtimescale.h>
#include <schedra/iprintrange.h>
#include <schedra/iprintranges.h>
#include <schedra/iprojlayers.h>

#include "by_name.h"
#include "planwork.h"

namespace schedra {

using platform::ComPtr;

void CPlanwork::redate_everything()
{
    each_layer([](IProjLayer* layer) { layer->OnUpdateTimeFromPosition(); });
    ForEachItem<IPrintRange>(print_ranges_ ? print_ranges_.query<IPrintRanges>().get() : nullptr,
                             [](IPrintRange* range) { range->RecalcDays(); });
}

void CPlanwork::replace_everything()
{
    each_layer([](IProjLayer* layer) { layer->OnUpdatePositionFromTime(); });
    ForEachItem<IPrintRange>(print_ranges_ ? print_ranges_.query<IPrintRanges>().get() : nullptr,
                             [](IPrintRange* range) { range->OnUpdatePositionFromTime(); });
}

LONG CPlanwork::column_to_column(LONG column, bool from_shown, bool to_shown) const
{
    if (!time_scale_) return column;
    DATE d = 0;
    LONG out = column;
    if (FAILED(time_scale_->GetTime(column, from_shown ? 1 : 0, &d))) return column;
    if (FAILED(time_scale_->GetID(d, to_shown ? 1 : 0, &out))) return column;
    return out;
}

HRESULT CPlanwork::set_happy(LONG on)
{
    UndoStep step(cmd_proc_.get());
    if (time_scale_) {
        time_scale_->put_IsHappy(on);
        time_scale_->_updateHoliday();
    }
    _updateTimeFromPosition();
    NotifyChanged();
    step.commit();
    return S_OK;
}

HRESULT CPlanwork::ApplyHappyMonday()
{
    return set_happy(TRUE);
}

HRESULT CPlanwork::RemoveHappyMonday()
{
    return set_happy(FALSE);
}

HRESULT CPlanwork::get_IsHappy(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    return time_scale_ ? time_scale_->get_IsHappy(pVal) : S_OK;
}

HRESULT CPlanwork::put_IsHappy(LONG newVal)
{
    // Only stored: the holidays follow at the next recomputation of the time scale.
    return time_scale_ ? time_scale_->put_IsHappy(newVal) : S_FALSE;
}

HRESULT CPlanwork::_SetProjectHoliday(IUnknown* pSrcUnk, LONG bHoliday)
{
    is_show_holiday_ = bHoliday;
    UndoStep step(cmd_proc_.get());
    auto& screen = sheet_.screen;
    if (!bHoliday) {
        // The columns count working days from now on: the first visible column moves to the
        // number of the working day on (or after) the date it showed.
        const LONG n = column_to_column(screen.pt0.x, true, false);
        if (n != screen.pt0.x) {
            screen.pt0.x = n;
            screen.pt1.x = column_to_column(screen.pt1.x, true, false);
        }
    } else {
        screen.pt0.x = column_to_column(screen.pt0.x, false, true);
        if (time_scale_) time_scale_->get_Units(&screen.pt1.x);
    }
    replace_everything();
    dirty_ = true;
    RequestNotify(pSrcUnk, 0);
    step.commit();
    return S_OK;
}

HRESULT CPlanwork::UpdateViewHoliday(LONG bChange)
{
    UndoStep step(cmd_proc_.get());
    auto& screen = sheet_.screen;
    if (!is_show_holiday_) {
        const LONG n = column_to_column(screen.pt0.x, false, false);
        if (bChange || n != screen.pt0.x) {
            screen.pt0.x = n;
            screen.pt1.x = column_to_column(screen.pt1.x, false, false);
        }
    } else if (bChange) {
        // With every day shown the numbering does not depend on the holidays: the column keeps
        // its date.
        screen.pt0.x = column_to_column(screen.pt0.x, true, true);
        if (time_scale_) time_scale_->get_Units(&screen.pt1.x);
    }
    replace_everything();
    if (!is_critical_ || bChange)
        NotifyChanged();
    else
        OnEditOptimize(0);
    step.commit();
    return S_OK;
}

HRESULT CPlanwork::_updateTimeFromPosition()
{
    redate_everything();
    if (is_critical_ && current_layer_) {
        platform::Bstr discarded;
        current_layer_->OptimizeTerm(is_optimize_critical_, discarded.put());
    }
    RecalcSheetLayout();
    return S_OK;
}

HRESULT CPlanwork::OnUpdateTimeFromPosition()
{
    redate_everything();
    return NotifyChanged();
}

HRESULT CPlanwork::GetActualDateRange(DATE* pdtStart, DATE* pdtEnd)
{
    if (!pdtStart || !pdtEnd) return E_POINTER;
    return layers_ ? layers_->GetActualDateRange(pdtStart, pdtEnd) : S_FALSE;
}

HRESULT CPlanwork::GetActualIDRange(LONG* pnStartID, LONG* pnEndID)
{
    if (!pnStartID || !pnEndID) return E_POINTER;
    if (!layers_) return S_FALSE;
    DATE first = 0, last = 0;
    const HRESULT hr = layers_->GetActualDateRange(&first, &last);
    if (FAILED(hr)) return hr;
    if (hr == S_FALSE) {
        *pnStartID = *pnEndID = -1;
        return S_FALSE;
    }
    if (time_scale_) {
        if (const HRESULT h = time_scale_->GetID(first, is_show_holiday_, pnStartID); FAILED(h)) return h;
        if (const HRESULT h = time_scale_->GetID(last, is_show_holiday_, pnEndID); FAILED(h)) return h;
    }
    return S_FALSE;  // also when the columns were found
}

}  // namespace schedra
