/*
 * Turns a project's layers and their activities into per-column quantities or amounts for the
 * graph. Prepare reads the sheet's geometry, zeroes the running totals and calls Accumulate, which
 * settles layer visibility, then reads each shown layer and distributes its activities over the
 * slots. Stacked layers start from the running totals of those before them. Accumulate appends to
 * the layer list, so Clear belongs before a new pass. Visibility is a map by layer ID, while its
 * stored form is a bit pattern by list position that waits until a project can resolve it.
 */
#include "mapped_object.h"

#include <platform/com/variant.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <rostelstore/irostel.h>
#include <schedra/iprojlayers.h>
#include <tablonstore/itablondocument.h>

#include "graph_lock.h"
#include "resources.h"

namespace graphel {

namespace {

// A volume as the whole number of units it counts for, truncated toward zero.
LONG whole_units(double volume)
{
    if (!(volume == volume)) return 0;  // not a number
    constexpr double low = std::numeric_limits<LONG>::min();
    constexpr double high = std::numeric_limits<LONG>::max();
    // Clamping comes before the cast because a double beyond the range of LONG has no defined
    // conversion; NaN would pass through the clamp, hence the test above. 2.9 gives 2 and -2.9
    // gives -2.
    return static_cast<LONG>(std::clamp(std::trunc(volume), low, high));
}

// The layers of a project by position, through the list's item face.
platform::ComPtr<IRostel> layer_list(IUnknown* project)
{
    platform::ComPtr<IRostel> list;
    if (!project) return list;
    platform::ComPtr<IProjLayers> layers;
    if (FAILED(project->QueryInterface(IID_IProjLayers, layers.put_void())) || !layers) return list;
    return layers.query<IRostel>();
}

platform::ComPtr<IProjLayer> layer_at(IRostel* list, SHORT index)
{
    platform::ComPtr<IUnknown> item;
    if (FAILED(list->FindIndex(index, item.put())) || !item) return {};
    return item.query<IProjLayer>();
}

}  // namespace

// Recursive, so a thread that already holds the lock can take it again in a nested call. The local
// static is built once, on first use.
std::recursive_mutex& GraphLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// The visibility map and a pending pattern survive this, so the choice of shown layers carries
// over to the next pass.
void MappedObject::Clear()
{
    layers_.clear();
    graph_amounts_.clear();
    names_.clear();
}

void MappedObject::Prepare()
{
    if (!sheet_) return;
    const LONG printing = settings_.IsPrinting;
    LONG columns = 0;
    sheet_->get_Columns(printing, &columns);
    columns_ = std::max<LONG>(columns, 0);
    // Accumulate keeps running totals whose size still fits, so zeroing them here is what stops a
    // second pass from adding onto the first.
    graph_units_.assign(static_cast<std::size_t>(columns_) + 1, 0);
    graph_amounts_.assign(static_cast<std::size_t>(columns_) + 1, 0.0);
    sheet_->get_RowHeaderWidth(printing, &row_header_width_);
    sheet_->get_ColumnHeaderHeight(printing, &column_header_height_);
    sheet_->get_ColumnUnitWidth(printing, &column_unit_width_);
    sheet_->get_RowUnitHeight(printing, &row_unit_height_);
    sheet_->get_UnitPerPage(&unit_per_page_);
    sheet_->get_LeftColumn(printing, &left_column_);
    sheet_->get_RightColumn(printing, &right_column_);
    right_column_ = std::min(right_column_, columns_);
    if (project_) {
        project_->get_ScreenFontSize(&screen_font_size_);
        project_->get_IsShowHoliday(&is_show_holiday_);
    } else {
        screen_font_size_ = 9;
        is_show_holiday_ = 0;
    }
    dpi_ = 96;
    if (document_) {
        // The form's interface is dual and is reached through its dispatch part: a project may
        // hold a form that answers the form's identity with that part alone.
        platform::ComPtr<IDispatch> form;
        if (SUCCEEDED(document_->QueryInterface(IID_ITablonDocument, form.put_void())) && form) {
            std::u16string name = u"Dpi";
            LPOLESTR names[] = {name.data()};
            DISPID id = DISPID_UNKNOWN;
            DISPPARAMS none{};
            VARIANT value;
            VariantInit(&value);
            // The name lookup, the property read and the conversion to a short must all succeed
            // with a positive result; otherwise the 96 set above stays.
            if (SUCCEEDED(form->GetIDsOfNames(IID_NULL, names, 1, 0, &id)) &&
                SUCCEEDED(form->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr)) &&
                SUCCEEDED(VariantChangeType(&value, &value, 0, VT_I2)) && value.iVal > 0)
                dpi_ = value.iVal;
            VariantClear(&value);
        }
    }
    half_height_ = (chart_.bottom - chart_.top) / 2;
    // The order matters: a linked date line is fetched first so that a linked sum unit copies the
    // new value.
    if (settings_.IsLinkVelta && cal_set_) cal_set_->get_DateLine1(&settings_.DateLine);
    if (settings_.IsLinkDateLine) settings_.SumUnit = settings_.DateLine;
    Accumulate();
}

// Returns 1 when at least one shown layer has its curve flag set, otherwise 0, also in progress
// mode and for a project without readable layers. Layers are appended in enumeration order, which
// decides what stacks on what.
int MappedObject::Accumulate()
{
    if (!sheet_) return 0;
    if (settings_.IsProgress) {
        BuildProgressSeries();
        return 0;
    }
    std::lock_guard lock(GraphLock());
    max_amount_ = 0;
    max_units_ = 0;
    platform::ComPtr<IProjLayers> layers;
    if (!project_ || FAILED(project_->QueryInterface(IID_IProjLayers, layers.put_void())) || !layers) return 0;
    auto walk = layers.query<IEnumVARIANT>();
    if (!walk) return 0;

    LONG columns = 0;
    sheet_->get_Columns(settings_.IsPrinting, &columns);
    columns_ = std::max<LONG>(columns, 0);
    // One cell more than there are columns: 30 columns give slots 0 to 30, and no columns still
    // give one cell.
    const std::size_t cells = static_cast<std::size_t>(columns_) + 1;
    if (graph_units_.size() != cells) graph_units_.assign(cells, 0);
    if (graph_amounts_.size() != cells) graph_amounts_.assign(cells, 0.0);
    // -1 marks a slot not asked about yet; slot_skipped fills in 0 or 1 on demand, so the sheet
    // answers once per cached slot in a pass.
    skip_.assign(cells, -1);
    names_.clear();
    // Must precede the walk, which looks each layer up by ID in the map settled here.
    apply_visibility_decision();

    const bool stacking = settings_.stacking();
    int curve = 0;
    ForEachEnumerated(walk.get(), [&](IUnknown* item) {
        auto record = std::make_unique<CMappedLayer>();
        if (!ReadLayerRecord(item, *record)) return;
        // A layer missing from the map takes its own flag and is entered, so later passes keep
        // that decision until the map is rebuilt.
        if (const auto found = visibility_.find(record->LayerID); found != visibility_.end()) {
            record->IsShown = found->second == 1;
        } else {
            record->IsShown = record->IsShow;
            visibility_[record->LayerID] = static_cast<SHORT>(record->IsShow ? 1 : 0);
        }
        // Hidden layers leave before their activities are read, so they add nothing to totals,
        // maxima or names.
        if (!record->IsShown) return;
        record->set_curve_code(settings_.CurveCode);
        if (settings_.IsNewStyle) {
            record->IsAmount = settings_.ContentType == 1;
            record->IsSeparate = settings_.IsLayerSep;
        }
        if (record->IsCurve) curve = 1;
        ReadLayerActs(*record);
        if (record->IsAmount)
            accumulate_amount(*record, stacking);
        else
            accumulate_quantity(*record, stacking);
        layers_.push_back(std::move(record));
    });
    stored_layers_ = static_cast<SHORT>(visibility_.size());
    return curve;
}

void MappedObject::accumulate_quantity(CMappedLayer& layer, bool stacking)
{
    layer.Units.assign(graph_units_.size(), 0);
    // A stacked layer starts as a copy of what lies beneath it, so its cells are heights and not
    // its own share. If two layers add 2 and 3 to one column, their cells read 2 and 5.
    if (stacking) layer.Units = graph_units_;
    layer.DrawnUnits = 0;
    for (const CMappedAct& act : layer.Acts) {
        collect_names(act);
        double cost = act.Cost;
        DistributeQuantity(act, layer.Units, cost, true, layer.IsFullTerm != 0, settings_.IsLayerSep != 0);
    }
    LONG total = 0;
    for (LONG cell : layer.Units) {
        total += cell;
        max_units_ = std::max(max_units_, cell);
    }
    // With stacking this total includes the earlier layers, which is why the caption reads the
    // last layer alone; it sums the layers only when they are separate.
    layer.UnitTotal = total;
}

void MappedObject::accumulate_amount(CMappedLayer& layer, bool stacking)
{
    std::vector<double> amounts(graph_amounts_.size(), 0.0);
    if (stacking) amounts = graph_amounts_;
    layer.DrawnAmount = 0;
    for (const CMappedAct& act : layer.Acts) {
        collect_names(act);
        double cost = act.Cost;
        DistributeAmount(act, amounts, cost, true, layer.IsFullTerm != 0, settings_.IsLayerSep != 0);
    }
    double total = 0;
    for (double cell : amounts) {
        total += cell;
        if (cell > max_amount_) max_amount_ = cell;
    }
    layer.AmountTotal = total;
    layer.Amounts = std::move(amounts);
}

bool MappedObject::slot_skipped(LONG slot, const CMappedAct& act) const
{
    if (!is_show_holiday_ || !act.IsAccrossHoliday || !sheet_) return false;
    if (slot < 0 || static_cast<std::size_t>(slot) >= skip_.size()) {
        LONG skip = 0;
        sheet_->get_IsSkip(slot, &skip);
        return skip != 0;
    }
    LONG& known = const_cast<LONG&>(skip_[static_cast<std::size_t>(slot)]);
    if (known < 0) {
        LONG skip = 0;
        sheet_->get_IsSkip(slot, &skip);
        known = skip ? 1 : 0;
    }
    return known != 0;
}

void MappedObject::DistributeQuantity(const CMappedAct& act, std::vector<LONG>& units, double&, bool, bool,
                                      bool layer_sep)
{
    if (!sheet_) return;
    const LONG n = act.IsAccrossHoliday ? std::min(act.Work, act.TermWithoutHoliday) : std::min(act.Work, act.Term);
    const bool counting = counting_mode();
    if (!counting && !act.has_resources()) return;
    const bool stacking = settings_.DisplayStyle != 0 || !layer_sep;

    // The slots the work fills, in walking order.
    std::vector<LONG> filled;
    const bool late = settings_.IsSumLate != 0;
    // EndID is exclusive. For StartID 3, EndID 8 and n 2, with nothing skipped, the walk fills 3
    // and 4, or 7 and 6 when summing late.
    const LONG first = late ? act.EndID - 1 : act.StartID;
    const LONG step = late ? -1 : 1;
    for (LONG slot = first; late ? slot >= act.StartID : slot < act.EndID; slot += step) {
        if (slot_skipped(slot, act)) continue;
        filled.push_back(slot);
        // Skipped slots do not count toward n, so the work moves past them. With n at zero or
        // less, the first open slot is still taken.
        if (n <= 0 || static_cast<LONG>(filled.size()) >= n) break;
    }
    const auto add = [&](std::size_t k, LONG value) {
        const LONG slot = filled[k];
        if (slot < 0 || static_cast<std::size_t>(slot) >= units.size() || value == 0) return;
        units[static_cast<std::size_t>(slot)] += value;
        if (stacking && static_cast<std::size_t>(slot) < graph_units_.size())
            graph_units_[static_cast<std::size_t>(slot)] += value;
    };
    if (counting) {
        for (std::size_t k = 0; k < filled.size(); ++k)
            add(k, 1);
        return;
    }
    const std::u16string name = settings_.HasResName ? settings_.ResName : std::u16string();
    const auto spread = [&](const ResourceEntry& e) {
        if (!ResourceMatches(e, name)) return;
        const LONG v = whole_units(e.volume);
        // With the daily flag the volume is shared out in whole units and the remainder goes to
        // the first slots walked: 7 over 3 becomes 3, 2, 2. Without it, each filled slot takes the
        // full 7.
        if (e.daily) {
            const LONG d = n == 0 ? 1 : n;
            const LONG each = v / d;
            const LONG extra = v % d;
            for (std::size_t k = 0; k < filled.size(); ++k)
                add(k, each + (static_cast<LONG>(k) < extra ? 1 : 0));
        } else {
            for (std::size_t k = 0; k < filled.size(); ++k)
                add(k, v);
        }
    };
    // Only the first source present is used, in this order, so an activity that carries several is
    // not counted more than once.
    if (!act.ExtJson.empty())
        ForEachJsonResource(act.ExtJson, spread);
    else if (act.Sysquote)
        ForEachXmlResource(act.Sysquote.get(), spread);
    else if (act.ObjectEx)
        ForEachXmlResource(act.ObjectEx.get(), spread);
}

void MappedObject::DistributeAmount(const CMappedAct& act, std::vector<double>& amounts, double& cost, bool,
                                    bool full_term, bool layer_sep)
{
    if (!sheet_) return;
    LONG n = 0;
    if (is_show_holiday_)
        n = full_term ? act.Term : std::min(act.Work, act.Term);
    else
        n = full_term ? act.TermWithoutHoliday : std::min(act.Work, act.TermWithoutHoliday);
    // Keeps the division below away from zero and gives an activity without work one slot.
    if (n < 1) n = 1;

    double a = 0;
    if (counting_mode()) {
        a = cost;
    } else {
        if (!act.has_resources()) return;
        const std::u16string name = settings_.HasResName ? settings_.ResName : std::u16string();
        if (!act.ExtJson.empty())
            JsonAmount(act.ExtJson, name, a);
        else if (act.Sysquote)
            XmlAmount(act.Sysquote.get(), {}, name, a);
        if (act.ObjectEx) XmlAmount(act.ObjectEx.get(), {}, name, a);
    }
    const bool stacking = settings_.DisplayStyle != 0 || !layer_sep;
    const double share = a / static_cast<double>(n);
    double rest = a;
    const bool late = settings_.IsSumLate != 0;
    const LONG step = late ? -1 : 1;
    LONG visited = 0;
    const auto add = [&](LONG slot, double value) {
        if (slot < 0 || static_cast<std::size_t>(slot) >= amounts.size()) return;
        amounts[static_cast<std::size_t>(slot)] += value;
        if (stacking && static_cast<std::size_t>(slot) < graph_amounts_.size())
            graph_amounts_[static_cast<std::size_t>(slot)] += value;
    };
    for (LONG slot = late ? act.EndID - 1 : act.StartID; late ? slot >= act.StartID : slot < act.EndID;
         slot += step) {
        add(slot, share);
        rest -= share;
        // The n-th slot also takes what rounding left in rest, so that the shares add up to the
        // amount, as with 100 over 3. A walk that ends before n slots does not place the rest.
        if (++visited == n) {
            add(slot, rest);
            break;
        }
    }
}

void MappedObject::collect_names(const CMappedAct& act)
{
    const auto note = [this](const ResourceEntry& e) { add_name(e.name); };
    if (act.Sysquote)
        ForEachXmlResource(act.Sysquote.get(), note);
    else if (!act.ExtJson.empty())
        ForEachJsonResource(act.ExtJson, note);
    if (act.ObjectEx) ForEachXmlResource(act.ObjectEx.get(), note);
}

void MappedObject::add_name(const std::u16string& name)
{
    if (std::find(names_.begin(), names_.end(), name) == names_.end()) names_.push_back(name);
}

void MappedObject::BuildVisibilityMap()
{
    visibility_.clear();
    stored_layers_ = 0;
    // Without a project the document serves as the source of layers; with neither, layer_list
    // returns nothing and the map stays empty.
    auto list = layer_list(project_ ? static_cast<IUnknown*>(project_.get()) : document_.get());
    if (!list) return;
    SHORT count = 0;
    if (FAILED(list->get_Count(&count))) return;
    for (SHORT i = 0; i < count; ++i) {
        auto layer = layer_at(list.get(), i);
        if (!layer) continue;
        SHORT id = 0;
        LONG show = 0;
        layer->get_LayerID(&id);
        layer->get_IsShow(&show);
        visibility_[id] = static_cast<SHORT>(show ? 1 : 0);
    }
    stored_layers_ = count;
}

SHORT MappedObject::pattern_layer_count() const
{
    // An unapplied pattern keeps the count it was stored with, so it can be packed again at the
    // same length.
    if (pattern_pending_ || !project_) return stored_layers_;
    auto list = layer_list(project_.get());
    SHORT count = 0;
    if (list) list->get_Count(&count);
    return std::max<SHORT>(count, 0);
}

std::vector<std::uint16_t> MappedObject::PackVisibility(int layers) const
{
    const int count = layers < 0 ? pattern_layer_count() : layers;
    // 15 layers give 1 word, 16 give 2, and none still give 1.
    std::vector<std::uint16_t> words(static_cast<std::size_t>(count) / 16 + 1, 0);
    if (pattern_pending_ || !project_) {
        // Not applied yet: the pattern as it was read.
        for (std::size_t i = 0; i < words.size() && i < pending_pattern_.size(); ++i)
            words[i] = pending_pattern_[i];
        return words;
    }
    auto list = layer_list(project_.get());
    SHORT listed = 0;
    if (list) list->get_Count(&listed);
    for (SHORT i = 0; list && i < listed && i < count; ++i) {
        auto layer = layer_at(list.get(), i);
        if (!layer) continue;
        SHORT id = 0;
        layer->get_LayerID(&id);
        // Bits go by list position but the map by ID, so each position is resolved through the
        // project's list. Position 18 lands in word 1, bit 2.
        const auto found = visibility_.find(id);
        if (found != visibility_.end() && found->second == 1)
            words[static_cast<std::size_t>(i) / 16] |= static_cast<std::uint16_t>(1u << (i % 16));
    }
    return words;
}

// With from_project false the stored count stays 0, which makes the next accumulation build the
// map from the project.
void MappedObject::ResetVisibility(bool from_project)
{
    pending_pattern_.clear();
    pattern_pending_ = false;
    visibility_.clear();
    stored_layers_ = 0;
    if (from_project) BuildVisibilityMap();
}

// Only stores the words: they refer to positions, which gain a layer ID once
// apply_visibility_decision can list the project's layers.
void MappedObject::SetPendingPattern(std::vector<std::uint16_t> words, SHORT stored_layers)
{
    pending_pattern_ = std::move(words);
    pattern_pending_ = true;
    stored_layers_ = stored_layers;
}

void MappedObject::apply_visibility_decision()
{
    // A count of 0 means that no decision exists, so even a pending pattern is dropped and the
    // project's own flags apply.
    if (stored_layers_ == 0) {
        pending_pattern_.clear();
        pattern_pending_ = false;
        BuildVisibilityMap();
        return;
    }
    if (!pattern_pending_) return;
    visibility_.clear();
    auto list = layer_list(project_.get());
    SHORT count = 0;
    if (list && SUCCEEDED(list->get_Count(&count))) {
        for (SHORT i = 0; i < count; ++i) {
            auto layer = layer_at(list.get(), i);
            if (!layer) continue;
            SHORT id = 0;
            layer->get_LayerID(&id);
            const std::size_t word = static_cast<std::size_t>(i) / 16;
            SHORT shown = 0;
            // Layers the stored pattern covers take its bit; layers added since, and those its
            // words do not reach, their own flag.
            if (i < stored_layers_ && word < pending_pattern_.size()) {
                // For pattern 5 stored with 3 layers, positions 0 and 2 are shown and 1 is hidden,
                // while position 3 takes the branch below.
                shown = (pending_pattern_[word] >> (i % 16)) & 1;
            } else {
                LONG show = 0;
                layer->get_IsShow(&show);
                shown = show ? 1 : 0;
            }
            visibility_[id] = shown;
        }
        stored_layers_ = count;
    }
    pending_pattern_.clear();
    pattern_pending_ = false;
}

}  // namespace graphel
