// Cycle events: copies of a node of the layer on every later occurrence of a calendar rule
// (weekly, every two weeks, every ten-day period of a month, monthly) up to an end date, all in
// one undo step. A day the month lacks never ends a series: a monthly series from the 29th to the
// 31st falls on the last day of shorter months, and a ten-day series from the 10th, 20th or 30th
// (whose place in the period is 0) takes the 10th of each new month.
#include <chrono>
#include <cmath>

#include "layer_network.h"
#include "proj_layer.h"
#include "undo_step.h"

namespace schedra {

using platform::ComPtr;

namespace {

namespace chr = std::chrono;

// OLE dates count days from 1899-12-30; the time of day travels along unchanged.
constexpr chr::sys_days kOleEpoch = chr::sys_days{chr::year{1899} / 12 / 30};
constexpr double kCycleHalfSecond = 1.0 / 172800;

struct CycleDate {
    chr::year_month_day day;
    double time = 0;  // fraction of the day

    static CycleDate from(DATE d)
    {
        const double whole = std::floor(d);
        return {chr::year_month_day{kOleEpoch + chr::days{static_cast<long>(whole)}}, d - whole};
    }
    DATE to_date() const { return static_cast<double>((chr::sys_days{day} - kOleEpoch).count()) + time; }
    void add_days(int n) { day = chr::year_month_day{chr::sys_days{day} + chr::days{n}}; }
    // Day `d` of the given month, or its last day when the month is shorter.
    void set_day_in(chr::year_month ym, unsigned d)
    {
        const unsigned last = static_cast<unsigned>(chr::year_month_day_last{ym.year(), chr::month_day_last{ym.month()}}.day());
        day = chr::year_month_day{ym.year(), ym.month(), chr::day{std::min(d, last)}};
    }
    chr::year_month month() const { return {day.year(), day.month()}; }
};

}  // namespace

HRESULT CProjLayer::AddCycleEvent(IUnknown* pNodeUnk, SHORT nCycleMode, DATE dtEnd)
{
    if (!pNodeUnk || static_cast<USHORT>(nCycleMode) > 3) return E_INVALIDARG;
    auto node = Query<IProjNode>(pNodeUnk);
    if (!node) return E_NOINTERFACE;
    DATE first = 0;
    node->get_Date(&first);
    if (first > dtEnd + kCycleHalfSecond) return E_INVALIDARG;

    UndoStep step(document_);
    const CycleDate start = CycleDate::from(first);
    const unsigned first_day = static_cast<unsigned>(start.day.day());
    // The place in the ten-day period; the 10th, 20th and 30th stand at the period's end, the 10th.
    const unsigned place = first_day % 10 == 0 ? 10 : first_day % 10;
    CycleDate d = start;
    const auto advance = [&] {
        switch (nCycleMode) {
        case 0: d.add_days(7); break;
        case 1: d.add_days(14); break;
        case 2: {
            const auto before = d.month();
            d.add_days(10);
            if (d.month() != before) d.set_day_in(d.month(), place);
            break;
        }
        default: d.set_day_in(d.month() + chr::months{1}, first_day); break;
        }
    };
    advance();
    while (d.day.ok() && d.to_date() <= dtEnd + kCycleHalfSecond) {
        if (!(nCycleMode == 2 && static_cast<unsigned>(d.day.day()) == 31)) {
            ComPtr<IUnknown> copy_unk;
            auto copy = SUCCEEDED(node->Clone(copy_unk.put())) ? Query<IProjNode>(copy_unk.get()) : ComPtr<IProjNode>();
            if (copy && SUCCEEDED(copy->InitFromDate(controlling_unknown(), pNodeUnk, d.to_date()))) {
                IUnknown* const adopted = Identity(copy.get()).detach();
                if (nodes_->Add(PointerArg(adopted)) != S_OK) adopted->Release();
            }
        }
        advance();
    }
    dirty_ = true;
    return S_OK;
}

}  // namespace schedra
