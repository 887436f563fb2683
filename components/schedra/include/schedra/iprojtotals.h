#pragma once
// IProjTotals: the progress totals of a layer or of a whole project in one call. Term, work and
// cost over the activities, each also weighted by the activity's progress ratio. The six
// separate totals of the layer and of the project (TotalTerm ... RatedCost) give the same values:
// a caller that wants several of them asks once and the activities are walked once.
#include <platform/com/unknown.h>

struct ProjTotals {
    LONG TotalTerm = 0;   // terms; a dummy without work counts none, an activity across holidays
                          // counts its term without them
    LONG RatedTerm = 0;   // each term × ratio / 100, halves away from zero
    LONG TotalWork = 0;
    LONG RatedWork = 0;   // each work × ratio / 100, halves away from zero
    DOUBLE TotalCost = 0;
    DOUBLE RatedCost = 0;  // each ratio × cost × 0.01
};

PLATFORM_INTERFACE(IProjTotals, IUnknown, "3E3550E5-174E-43CC-94C6-2AAA5E12DE83")
{
    // A project sums its layers' totals in the order of its layer list.
    virtual HRESULT STDMETHODCALLTYPE GetTotals(ProjTotals * totals) = 0;
};

// The six totals asked one by one of a layer or a project that cannot give them at once. Each
// total whose getter fails stays 0; the answer is the first failure, S_OK when none failed.
template <typename Holder> HRESULT ProjTotalsOneByOne(Holder* holder, ProjTotals* totals)
{
    if (!holder || !totals) return E_POINTER;
    *totals = ProjTotals{};
    HRESULT first = S_OK;
    const auto keep = [&first](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    };
    keep(holder->get_TotalTerm(&totals->TotalTerm));
    keep(holder->get_RatedTerm(&totals->RatedTerm));
    keep(holder->get_TotalWork(&totals->TotalWork));
    keep(holder->get_RatedWork(&totals->RatedWork));
    keep(holder->get_TotalCost(&totals->TotalCost));
    keep(holder->get_RatedCost(&totals->RatedCost));
    return first;
}
