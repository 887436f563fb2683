// The layer's totals over its activities: terms (dummies without work count nothing), work and
// cost, each also weighted by the activity's progress.
#include <cmath>
#include <schedra/iprojact.h>

#include "proj_layer.h"

namespace schedra {

namespace {

// A dummy that carries no work has no term of its own.
bool counts_term(IProjAct* act)
{
    SHORT style = 0;
    LONG work = 0;
    act->get_LineStyle(&style);
    act->get_Work(&work);
    return !((style == 1 || style == 2) && work == 0);
}

LONG term_of(IProjAct* act)
{
    LONG across = 0, term = 0;
    act->get_IsAccrossHoliday(&across);
    if (across)
        act->get_TermWithoutHoliday(&term);
    else
        act->get_Term(&term);
    return term;
}

SHORT ratio_of(IProjAct* act)
{
    SHORT ratio = 0;
    act->get_Ratio(&ratio);
    return ratio;
}

// value × ratio / 100, halves away from zero.
LONG rated(LONG value, SHORT ratio)
{
    return static_cast<LONG>(std::lround(static_cast<double>(value) * ratio / 100.0));
}

}  // namespace

HRESULT CProjLayer::get_TotalTerm(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    LONG sum = 0;
    each_act([&](IProjAct* act) {
        if (counts_term(act)) sum += term_of(act);
    });
    *pVal = sum;
    return S_OK;
}

HRESULT CProjLayer::get_RatedTerm(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    LONG sum = 0;
    each_act([&](IProjAct* act) {
        if (counts_term(act)) sum += rated(term_of(act), ratio_of(act));
    });
    *pVal = sum;
    return S_OK;
}

HRESULT CProjLayer::get_TotalWork(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    LONG sum = 0;
    each_act([&](IProjAct* act) {
        LONG work = 0;
        act->get_Work(&work);
        sum += work;
    });
    *pVal = sum;
    return S_OK;
}

HRESULT CProjLayer::get_RatedWork(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    LONG sum = 0;
    each_act([&](IProjAct* act) {
        LONG work = 0;
        act->get_Work(&work);
        sum += rated(work, ratio_of(act));
    });
    *pVal = sum;
    return S_OK;
}

HRESULT CProjLayer::get_TotalCost(DOUBLE* pVal)
{
    if (!pVal) return E_POINTER;
    DOUBLE sum = 0;
    each_act([&](IProjAct* act) {
        DOUBLE cost = 0;
        act->get_Cost(&cost);
        sum += cost;
    });
    *pVal = sum;
    return S_OK;
}

HRESULT CProjLayer::get_RatedCost(DOUBLE* pVal)
{
    if (!pVal) return E_POINTER;
    DOUBLE sum = 0;
    each_act([&](IProjAct* act) {
        DOUBLE cost = 0;
        act->get_Cost(&cost);
        sum += ratio_of(act) * cost * 0.01;
    });
    *pVal = sum;
    return S_OK;
}

}  // namespace schedra
