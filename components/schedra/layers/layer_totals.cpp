// The layer's totals over its activities: terms (dummies without work count nothing), work and
// cost, each also weighted by the activity's progress. One walk gives all six; each separate
// total is one field of it, so the rules stand here alone.
#include <cmath>
#include <schedra/iprojact.h>

#include "proj_act.h"
#include "proj_layer.h"

namespace schedra {

namespace {

// value × ratio / 100, halves away from zero.
LONG rated(LONG value, SHORT ratio)
{
    return static_cast<LONG>(std::lround(static_cast<double>(value) * ratio / 100.0));
}

// What the totals read of an activity, through its face.
class FaceInputs {
public:
    explicit FaceInputs(IProjAct* act) : act_(act) {}
    SHORT line_style() const { return get(&IProjAct::get_LineStyle, SHORT{0}); }
    LONG work() const { return get(&IProjAct::get_Work, LONG{0}); }
    SHORT ratio() const { return get(&IProjAct::get_Ratio, SHORT{0}); }
    DOUBLE cost() const { return get(&IProjAct::get_Cost, DOUBLE{0}); }
    LONG across() const { return get(&IProjAct::get_IsAccrossHoliday, LONG{0}); }
    LONG term(bool without_holiday) const
    {
        return get(without_holiday ? &IProjAct::get_TermWithoutHoliday : &IProjAct::get_Term, LONG{0});
    }

private:
    template <typename T> T get(HRESULT (STDMETHODCALLTYPE IProjAct::*getter)(T*), T value) const
    {
        (act_->*getter)(&value);
        return value;
    }
    IProjAct* act_;
};

// The same straight from an activity of this library, what it reads of its layer found once for
// the walk: a project opened shows its totals at once, over every activity.
class OwnInputs {
public:
    OwnInputs(CProjAct* act, CProjAct::LayerWalk& walk) : act_(act), walk_(walk) {}
    SHORT line_style() const { return act_->walk_line_style(walk_); }
    LONG work() const { return act_->walk_work(walk_); }
    SHORT ratio() const { return act_->values().ratio; }
    DOUBLE cost() const { return act_->values().cost; }
    LONG across() const { return act_->values().is_accross_holiday; }
    LONG term(bool without_holiday) const { return act_->walk_term(walk_, without_holiday); }

private:
    CProjAct* act_;
    CProjAct::LayerWalk& walk_;
};

template <typename Inputs> void add_act(const Inputs& act, ProjTotals& sums)
{
    const SHORT style = act.line_style();
    const LONG work = act.work();
    const SHORT ratio = act.ratio();
    const DOUBLE cost = act.cost();
    // A dummy that carries no work has no term of its own; an activity across holidays counts
    // its term without them.
    if (!((style == 1 || style == 2) && work == 0)) {
        const LONG term = act.term(act.across() != 0);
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
    CProjAct::LayerWalk walk;
    const auto face = [&](IProjAct* act) { add_act(FaceInputs(act), sums); };
    if (!each_own_act([&](CProjAct* act) { add_act(OwnInputs(act, walk), sums); }, face)) each_act(face);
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
