// The layer's totals over its activities: terms (dummies without work count nothing), work and
// cost, each also weighted by the activity's progress. One walk gives all six; each separate
// total is one field of it, so the rules stand here alone.
#include <cmath>
#include <schedra/iprojact.h>

#include "proj_layer.h"

namespace schedra {

namespace {

// value × ratio / 100, halves away from zero.
LONG rated(LONG value, SHORT ratio)
{
    return static_cast<LONG>(std::lround(static_cast<double>(value) * ratio / 100.0));
}

void add_act(IProjAct* act, ProjTotals& sums)
{
    SHORT style = 0, ratio = 0;
    LONG work = 0;
    DOUBLE cost = 0;
    act->get_LineStyle(&style);
    act->get_Work(&work);
    act->get_Ratio(&ratio);
    act->get_Cost(&cost);
    // A dummy that carries no work has no term of its own; an activity across holidays counts
    // its term without them.
    if (!((style == 1 || style == 2) && work == 0)) {
        LONG across = 0, term = 0;
        act->get_IsAccrossHoliday(&across);
        if (across)
            act->get_TermWithoutHoliday(&term);
        else
            act->get_Term(&term);
        sums.TotalTerm += term;
        sums.RatedTerm += rated(term, ratio);
    }
    sums.TotalWork += work;
    sums.RatedWork += rated(work, ratio);
    sums.TotalCost += cost;
    sums.RatedCost += ratio * cost * 0.01;
}

}  // namespace

ProjTotals CProjLayer::totals() const
{
    ProjTotals sums;
    each_act([&](IProjAct* act) { add_act(act, sums); });
    return sums;
}

HRESULT CProjLayer::GetTotals(ProjTotals* totals_out)
{
    if (!totals_out) return E_POINTER;
    *totals_out = totals();
    return S_OK;
}

#define LAYER_TOTAL(Name, Type)                                                                                        \
    HRESULT CProjLayer::get_##Name(Type* pVal)                                                                         \
    {                                                                                                                  \
        if (!pVal) return E_POINTER;                                                                                   \
        *pVal = totals().Name;                                                                                         \
        return S_OK;                                                                                                   \
    }
LAYER_TOTAL(TotalTerm, LONG)
LAYER_TOTAL(TotalWork, LONG)
LAYER_TOTAL(TotalCost, DOUBLE)
LAYER_TOTAL(RatedTerm, LONG)
LAYER_TOTAL(RatedWork, LONG)
LAYER_TOTAL(RatedCost, DOUBLE)
#undef LAYER_TOTAL

}  // namespace schedra
