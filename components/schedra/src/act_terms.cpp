// The activity's dates, terms, work, progress and rescheduling. The activity has no dates of its
// own: they are its nodes', and its lengths come from them through the document's time scale.
#include <platform/text/number.h>
#include <schedra/iplanwork.h>

#include <cmath>
#include <cstdint>

#include "date_order.h"
#include "net_geometry.h"
#include "progress_inputs.h"
#include "proj_act.h"
#include "schedule_inputs.h"

namespace schedra {

using platform::ComPtr;

namespace {

// A difference of days as whole time units (0 days, 1 hours, 2 minutes), half a second added in
// the direction of its sign before the fraction is cut off.
std::int64_t whole_units(double d, SHORT unit)
{
    // Half a second is 1/7200 of an hour and 1/120 of a minute, so each case adds the same span in
    // its own unit. A difference of 7 h 59 min 59.6 s counts as 8 hours, one of 7 h 59 min 59 s as
    // 7.
    const double s = d < 0 ? -1.0 : 1.0;
    switch (unit) {
    case 0: return static_cast<std::int64_t>(d + s * kHalfSecondDays);
    case 1: return static_cast<std::int64_t>(d * 24 + s * 1.388888888888889e-04);
    default: return static_cast<std::int64_t>(d * 1440 + s * 8.333333333333333e-03);
    }
}

// A date normalised to whole seconds through the system time form; 0 when it cannot be.
DATE whole_seconds(DATE d)
{
    SYSTEMTIME st{};
    DOUBLE out = 0;
    if (!VariantTimeToSystemTime(d, &st) || !SystemTimeToVariantTime(&st, &out)) return 0;
    return out;
}

// Nonzero when holiday columns are shown; 1 also stands for a missing document or one that isn't
// an IPlanwork.
LONG show_holiday(IUnknown* doc)
{
    LONG show = 1;
    ComPtr<IPlanwork> plan;
    if (doc && SUCCEEDED(doc->QueryInterface(IID_IPlanwork, plan.put_void())) && plan) plan->get_IsShowHoliday(&show);
    return show;
}

// The term setters call this after moving the end node and before RecalcDays, which sets the mark
// of an activity again.
void init_marks(IUnknown* doc)
{
    ComPtr<IPlanwork> plan;
    if (doc && SUCCEEDED(doc->QueryInterface(IID_IPlanwork, plan.put_void())) && plan) plan->InitMark();
}

LONG column_of(IProjNode* node)
{
    LONG c = 0;
    node->get_HorzID(&c);
    return c;
}

DATE date_of(IProjNode* node)
{
    DATE d = 0;
    node->get_Date(&d);
    return d;
}

// Time units in one column. time_scale turns 0 down, so code behind it may divide by this count.
SHORT per_column(IQTimeScale* scale)
{
    SHORT n = 0;
    scale->get_TimeScale(&n);
    return n;
}

// Without a node the result is S_OK with an empty variant, which a caller can tell apart from a
// date of 0.
HRESULT sys_date(IProjNode* node, VARIANT* out)
{
    if (!out) return E_POINTER;
    VariantInit(out);
    if (!node) return S_OK;
    DATE d = 0;
    const HRESULT hr = node->get_Date(&d);
    if (FAILED(hr)) return hr;
    out->vt = VT_DATE;
    out->date = whole_seconds(d);
    return S_OK;
}

}  // namespace

// True only for a scale with a nonzero per-column count. Both out parameters are filled even when
// the answer is false, and either may then be null.
bool CProjAct::time_scale(ComPtr<IUnknown>& doc, ComPtr<IQTimeScale>& scale)
{
    doc = object_document();
    scale = DocumentTimeScale(doc.get());
    return scale && per_column(scale.get()) != 0;
}

// ---- dates and columns ----

HRESULT CProjAct::get_StartDate(DATE* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    return start_node_ ? start_node_->get_Date(pVal) : S_OK;
}
HRESULT CProjAct::put_StartDate(DATE newVal)
{
    if (!start_node_) return S_OK;
    const HRESULT hr = start_node_->put_Date(newVal);
    // Any success code of the node becomes S_OK here, while put_EndDate passes the node's result
    // on unchanged.
    return FAILED(hr) ? hr : S_OK;
}
HRESULT CProjAct::get_EndDate(DATE* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    return end_node_ ? end_node_->get_Date(pVal) : S_OK;
}
HRESULT CProjAct::put_EndDate(DATE newVal)
{
    return end_node_ ? end_node_->put_Date(newVal) : S_FALSE;
}
HRESULT CProjAct::get_SysStartDate(VARIANT* pVal)
{
    return sys_date(start_node_.get(), pVal);
}
HRESULT CProjAct::put_SysStartDate(VARIANT newVal)
{
    return put_StartDate(whole_seconds(newVal.date));
}
HRESULT CProjAct::get_SysEndDate(VARIANT* pVal)
{
    return sys_date(end_node_.get(), pVal);
}
HRESULT CProjAct::put_SysEndDate(VARIANT newVal)
{
    return put_EndDate(whole_seconds(newVal.date));
}
HRESULT CProjAct::get_StartID(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = -1;
    return start_node_ ? start_node_->get_HorzID(pVal) : S_OK;
}
HRESULT CProjAct::put_StartID(LONG newVal)
{
    return start_node_ ? start_node_->put_HorzID(newVal) : S_OK;
}
HRESULT CProjAct::get_EndID(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = -1;
    if (!end_node_) return S_OK;
    // The end column is where the end node's date falls, in the end node's own document.
    ComPtr<IUnknown> layer;
    end_node_->get_Layer(layer.put());
    return NodeDateColumn(GetDocumentFromLayer(layer.get()).get(), end_node_.get(), pVal);
}

// ---- terms and work ----

HRESULT CProjAct::get_Term(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    ComPtr<IUnknown> doc;
    ComPtr<IQTimeScale> scale;
    if (!time_scale(doc, scale)) return E_FAIL;
    *pVal = per_column(scale.get()) * v_.days;
    return S_OK;
}

// Changes the term by moving the end node by whole columns, relative to where it is. With 8 units
// per column and a term of 24, a new value of 45 gives 21 / 8 = 2 columns, so the term grows to 40
// only.
HRESULT CProjAct::put_Term(LONG newVal)
{
    ComPtr<IUnknown> doc;
    ComPtr<IQTimeScale> scale;
    if (!end_node_ || !time_scale(doc, scale)) return E_FAIL;
    LONG cur = 0;
    get_Term(&cur);
    // Subtracting in 64 bits keeps two far apart LONG values from overflowing before the range
    // test below.
    const std::int64_t moves = (static_cast<std::int64_t>(newVal) - cur) / per_column(scale.get());
    if (moves > 32000 || moves < -32000) return S_FALSE;
    end_node_->MoveLinkNode(static_cast<LONG>(moves));
    init_marks(doc.get());
    end_node_->RecalcDays();
    dirty_ = true;
    return S_OK;
}

HRESULT CProjAct::get_TermWithoutHoliday(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    ComPtr<IUnknown> doc;
    ComPtr<IQTimeScale> scale;
    if (!time_scale(doc, scale)) return E_FAIL;
    *pVal = working_term(scale.get(), per_column(scale.get()));
    return S_OK;
}

// Working days between the nodes' dates times the units per column; 0 when either node is missing.
LONG CProjAct::working_term(IQTimeScale* scale, SHORT n)
{
    LONG workdays = 0;
    if (start_node_ && end_node_) scale->GetWorkDays(date_of(start_node_.get()), date_of(end_node_.get()), &workdays);
    return n * workdays;
}

// Places the end node so that the given working term fits after the start column. The value is cut
// to whole columns first, and the node is moved by the distance from its present column.
HRESULT CProjAct::put_TermWithoutHoliday(LONG newVal)
{
    ComPtr<IUnknown> doc;
    ComPtr<IQTimeScale> scale;
    if (!start_node_ || !end_node_ || !time_scale(doc, scale) || !doc.query<IPlanwork>()) return E_FAIL;
    const LONG s = column_of(start_node_.get()), e = column_of(end_node_.get());
    const LONG q = newVal / per_column(scale.get());
    LONG units = 0;
    scale->get_Units(&units);
    LONG target = s + q;
    // With holidays shown, the scale works out the target column from the start and the count.
    // Otherwise the plain sum s + q stands.
    if (show_holiday(doc.get())) scale->_calcMaxNextWorkDayID(s, q, &target);
    // A target past the scale's end stops one column after its unit count: with 100 units, column
    // 105 becomes 101.
    if (target > units) target = units + 1;
    if (target != e) {
        end_node_->MoveLinkNode(target - e);
        init_marks(doc.get());
        start_node_->RecalcDays();
    }
    return S_OK;
}

HRESULT CProjAct::get_Work(LONG* pVal)
{
    // Work is stored in columns. Without a usable scale the stored count is returned as it is,
    // where get_Term fails instead.
    if (!pVal) return E_POINTER;
    ComPtr<IUnknown> doc;
    ComPtr<IQTimeScale> scale;
    *pVal = time_scale(doc, scale) ? per_column(scale.get()) * v_.work : v_.work;
    return S_OK;
}

namespace {

// The walk's scale for the activity's layer, found through the document once per layer.
template <typename Document>
const CProjAct::LayerWalk& scale_of_walk(CProjAct::LayerWalk& walk, IProjLayer* layer, const Document& document)
{
    // The layer pointer is the key of the held scale. scale_found makes a failed search count as
    // done, so a layer without a scale is not looked up again for each activity. The held scale is
    // not checked for later changes, so a walk has to be short-lived.
    if (!walk.scale_found || walk.scale_layer != layer) {
        walk.scale_layer = layer;
        walk.scale_found = true;
        walk.scale = DocumentTimeScale(document().get());
        walk.per_column = walk.scale ? per_column(walk.scale.get()) : SHORT{0};
    }
    return walk;
}

}  // namespace

LONG CProjAct::walk_work(LayerWalk& walk)
{
    const SHORT n = scale_of_walk(walk, layer_face_, [this] { return object_document(); }).per_column;
    return n != 0 ? n * v_.work : v_.work;
}

// Gives 0 without a usable scale, where get_Term and get_TermWithoutHoliday return E_FAIL.
LONG CProjAct::walk_term(LayerWalk& walk, bool without_holiday)
{
    const LayerWalk& held = scale_of_walk(walk, layer_face_, [this] { return object_document(); });
    if (held.per_column == 0) return 0;
    return without_holiday ? working_term(held.scale.get(), held.per_column) : held.per_column * v_.days;
}

HRESULT CProjAct::put_Work(LONG newVal)
{
    ComPtr<IUnknown> doc;
    ComPtr<IQTimeScale> scale;
    // The division drops a part column: with 8 units per column, 20 is stored as 2 and get_Work
    // then answers 16.
    v_.work = time_scale(doc, scale) ? newVal / per_column(scale.get()) : newVal;
    dirty_ = true;
    NoteProgressInputsChanged();
    return S_OK;
}

HRESULT CProjAct::get_Float(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    // Term and work are both in time units, so they can be subtracted: a term of 40 with work of
    // 24 leaves 16. Work longer than the term gives a negative float.
    LONG term = 0, work = 0;
    if (v_.is_accross_holiday)
        get_TermWithoutHoliday(&term);
    else
        get_Term(&term);
    get_Work(&work);
    *pVal = term - work;
    return S_OK;
}

void CProjAct::recompute_terms()
{
    ComPtr<IUnknown> doc;
    ComPtr<IQTimeScale> scale;
    const bool usable = time_scale(doc, scale);
    recompute_terms(scale.get(), usable);
}

// The caller vouches for usable: it may be true only for a scale that time_scale would accept,
// since set_terms divides by per.
void CProjAct::recompute_terms(IQTimeScale* scale, bool usable)
{
    const bool nodes = start_node_ && end_node_;
    SHORT unit = -1;
    if (usable) scale->get_TimeUnit(&unit);
    // Only hour and minute scales need the units per column; it stays 0 for the rest, where
    // set_terms doesn't read it.
    const SHORT per = usable && nodes && (unit == 1 || unit == 2) ? per_column(scale) : 0;
    const DATE start = nodes ? date_of(start_node_.get()) : 0;
    const DATE end = nodes ? date_of(end_node_.get()) : 0;
    set_terms(scale, usable, unit, per, nodes, start, end);
    NoteProgressInputsChanged();
}

void CProjAct::set_terms(IQTimeScale* scale, bool usable, SHORT unit, SHORT per, bool nodes, DATE start, DATE end)
{
    // Without a scale or a node the old day count is kept, while the working days below go back to
    // 0.
    if (usable && nodes) {
        const double d = ContinuousDays(end) - ContinuousDays(start);
        if (unit == 0) {
            v_.days = static_cast<LONG>(whole_units(d, 0));
            if (attrs_.is_workdays && !v_.is_accross_holiday) v_.work = v_.days;
        } else if (unit == 1 || unit == 2) {
            // On these scales days counts columns: 2.5 days on an hour scale with 8 hours per
            // column are 60 hours, cut to 7 columns.
            const auto parts = static_cast<std::int32_t>(whole_units(d, unit));
            v_.days = parts / per;
        }
    }
    v_.workdays = 0;
    if (usable && nodes) scale->GetWorkDays(start, end, &v_.workdays);
    // Has to come after GetWorkDays, whose result it copies. On hour and minute scales the work is
    // left as it was.
    if (usable && unit <= 0 && attrs_.is_workdays && v_.is_accross_holiday) v_.work = v_.workdays;
}

void CProjAct::add_schedule_inputs(ScheduleInputs& in) const
{
    // The activity's ends are links, which the document counts as one generation.
    in.add_ptr(this);
    in.add_int(v_.work);
    in.add_int(v_.days);
    in.add_int(v_.workdays);
    in.add_int(v_.is_accross_holiday);
    in.add_int(v_.is_fix);
    in.add_int(v_.is_critical);
    in.add_int(v_.old_line_style);
    in.add_int(attrs_.is_workdays);
    in.add_ptr(attrs_.box1.get());
    // A missing box1 is recorded as style -1, so every activity adds the same number of values.
    SHORT style = -1;
    if (attrs_.box1) attrs_.box1->get_LineStyle(&style);
    in.add_int(style);
}

HRESULT CProjAct::RecalcDays()
{
    recompute_terms();
    // note_mark runs while is_mark_ still has its former value; keep this order here and in
    // recalc_days.
    note_mark();
    is_mark_ = 1;
    return S_OK;
}

// The same as RecalcDays for a caller that already holds the scale, which saves looking up the
// document each time.
void CProjAct::recalc_days(IQTimeScale* scale, bool usable)
{
    recompute_terms(scale, usable);
    note_mark();
    is_mark_ = 1;
}

// ---- progress ----

HRESULT CProjAct::ActualSet(LONG nColumn)
{
    if (!start_node_ || !end_node_) return E_FAIL;
    const LONG s = column_of(start_node_.get()), e = column_of(end_node_.get()), c = nColumn;
    SHORT ratio = 0;
    // Columns 10 to 20 with nColumn 13 give 30. A column at or before the start gives 0, one at or
    // past the end 100, and MulDiv rounds to the nearest percent. The s < c test also lets a
    // zero-length activity reach 100 without dividing by zero.
    if (s < c && s <= e) ratio = c < e ? static_cast<SHORT>(MulDiv(c - s, 100, e - s)) : 100;
    if (ratio != v_.ratio) {
        v_.ratio = ratio;
        dirty_ = true;
        NoteProgressInputsChanged();
    }
    return S_OK;
}

HRESULT CProjAct::Reschedule(DATE dtToday, LONG nColumn)
{
    ComPtr<IUnknown> doc;
    ComPtr<IQTimeScale> scale;
    if (!start_node_ || !end_node_ || !time_scale(doc, scale)) return E_FAIL;
    const LONG s = column_of(start_node_.get()), e = column_of(end_node_.get());
    // nColumn only decides whether today lies strictly inside the activity; the elapsed time is
    // taken from dtToday.
    if (!(s < nColumn && nColumn < e)) return S_FALSE;
    LONG elapsed = 0;
    if (v_.is_accross_holiday) {
        scale->GetWorkDays(date_of(start_node_.get()), dtToday, &elapsed);
    } else {
        SHORT unit = 0;
        scale->get_TimeUnit(&unit);
        const double d = ContinuousDays(dtToday) - ContinuousDays(date_of(start_node_.get()));
        if (unit == 0)
            elapsed = static_cast<LONG>(whole_units(d, 0));
        else if (unit == 1 || unit == 2)
            elapsed = static_cast<LONG>(static_cast<double>(whole_units(d, unit)) / per_column(scale.get()));
    }
    // The work still open is added to the time already passed: work 10 at 40 percent with 6
    // columns elapsed becomes 6 + 6 = 12. The ratio itself is not changed.
    v_.work = MulDiv(v_.work, 100 - v_.ratio, 100) + elapsed;
    dirty_ = true;
    NoteProgressInputsChanged();
    return S_OK;
}

// The result is an offset in columns from the start node, not an absolute column.
HRESULT CProjAct::GetNextNodeID(SHORT nMode, LONG* pnID)
{
    if (!pnID) return E_POINTER;
    *pnID = 0;
    ComPtr<IUnknown> doc;
    ComPtr<IQTimeScale> scale;
    if (!start_node_ || !end_node_ || !time_scale(doc, scale)) return E_FAIL;
    return next_node_offset(scale.get(), show_holiday(doc.get()), column_of(start_node_.get()),
                            column_of(end_node_.get()), v_.work, nMode, pnID);
}

HRESULT CProjAct::next_node_offset(IQTimeScale* scale, LONG show, LONG s, LONG e, LONG w, SHORT nMode, LONG* pnID)
{
    *pnID = 0;
    LONG units = 0;
    scale->get_Units(&units);
    const LONG limit = std::min<LONG>(s + w, units);
    // Mode 0 answers the present distance between the nodes, whatever the work is.
    if (nMode == 0) return *pnID = e - s, S_OK;
    // In these two pairings of mode and holiday display the work already counts in the columns
    // wanted, so it needs no conversion.
    if ((nMode == 1 && show == 0) || (nMode == 2 && show != 0)) return *pnID = w, S_OK;
    if (nMode == 2) {
        // Columns without holidays: the last column whose working-day index reaches the target.
        LONG base = 0;
        scale->GetHSkipID(s, &base);
        const LONG target = base + w;
        // The search runs from the far end back towards s, downwards for positive work and upwards
        // for negative. If columns 0 to 3 have ids 0, 1, 4, 5, then s 0 and w 3 give target 3;
        // columns 3 and 2 lie above it, column 1 lies below, and the answer is 2.
        const LONG step = w >= 0 ? -1 : 1;
        if ((w >= 0 && limit < s) || (w < 0 && limit > s)) return S_FALSE;
        for (LONG i = limit;; i += step) {
            LONG id = 0;
            scale->GetHSkipID(i, &id);
            if (id == target) return *pnID = i - s, S_OK;
            if (id < target) return *pnID = i - s + 1, S_OK;
            if (i == s) break;
        }
        return S_FALSE;
    }
    LONG xref = 0, size = 0;
    scale->GetXRefID(s, &xref);
    scale->GetHSkipSize(&size);
    // The clamp keeps k - 1 a valid index below, even for negative work or work running past the
    // end.
    const LONG k = std::clamp<LONG>(xref + w, 0, size);
    if (k == 0) return *pnID = -s, S_OK;
    LONG id = 0;
    // Takes the column of the last working day covered and steps one past it. With ids 0, 1, 4, 5,
    // s 1, xref 1 and w 2, k is 3, the id is 4 and the offset is 4 + 1 - 1 = 4.
    scale->GetHSkipID(k - 1, &id);
    *pnID = id + 1 - s;
    return S_OK;
}

}  // namespace schedra
