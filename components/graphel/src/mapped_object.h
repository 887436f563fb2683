#pragma once
// MappedObject: the data side of the graph control. It holds the attached project's faces,
// takes the snapshot of shown layers and countable activities, and accumulates per time slot
// (sheet column) the quantity or the amount of the graph's resource, stacked or per layer, with
// each layer's total and the maxima that scale the chart. It also keeps the resource names met,
// the map of which layers take part, and the progress series of the project's progress master.
//
// Everything runs on the thread that owns the control; the accumulation holds the process-wide
// graph lock (graph_lock.h) for its whole run.
#include <platform/com/com_ptr.h>
#include <platform/gdi/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <presetta/iqcalset.h>
#include <schedra/iplanwork.h>
#include <schedra/iqsheetdc.h>
#include <string>
#include <vector>

#include "graph_settings.h"
#include "mapped_records.h"

namespace graphel {

// One point of the progress series: a snapshot of the project's layers at a progress date.
struct ProgressRecord {
    LONG Slot = 0;
    LONG RatedWork = 0;
    double RatedCost = 0;
    LONG TotalWork = 0;
    double TotalCost = 0;
};

class MappedObject {
public:
    explicit MappedObject(GraphSettings& settings) : settings_(settings) {}
    virtual ~MappedObject() = default;
    MappedObject(const MappedObject&) = delete;
    MappedObject& operator=(const MappedObject&) = delete;

    // ---- the two distributions of one activity (the graph overrides neither) ----
    // Spreads the activity's amount (its Cost in counting mode, else its resources' price ×
    // volume) over its slots.
    virtual void DistributeAmount(const CMappedAct& act, std::vector<double>& amounts, double& cost, bool prorate,
                                  bool full_term, bool layer_sep);
    // Spreads the activity's quantity (1 per slot in counting mode, else its resources' volumes).
    virtual void DistributeQuantity(const CMappedAct& act, std::vector<LONG>& units, double& cost, bool prorate,
                                    bool full_term, bool layer_sep);

    // ---- rebuilding ----
    // Drops the layer records, the running amounts and the resource names.
    void Clear();
    // Reads the sheet's geometry, sizes the running arrays and accumulates; nothing without a
    // sheet.
    void Prepare();
    // Reads the sheet's first visible column again (after the view scrolled).
    void ReadLeftColumn()
    {
        if (sheet_) sheet_->get_LeftColumn(settings_.IsPrinting, &left_column_);
    }
    // 1 when some shown layer is a curve, else 0.
    int Accumulate();

    // ---- layers taking part ----
    // Rebuilds the map from the project's layers (LayerID → 1 when IsShow).
    void BuildVisibilityMap();
    // The map packed for storage: one 16-bit word per 16 layers plus one (for `layers` layers,
    // the project's count when negative), bit i set when layer i of the project is shown. While
    // no project is attached a pattern not yet applied is handed on as it is.
    std::vector<std::uint16_t> PackVisibility(int layers = -1) const;
    // The number of layers the stored pattern is written for.
    SHORT pattern_layer_count() const;
    // A stored pattern, applied by the next accumulation.
    void SetPendingPattern(std::vector<std::uint16_t> words, SHORT stored_layers);
    // Forgets the map and any pattern; with a project attached the map is built from it.
    void ResetVisibility(bool from_project);
    std::map<SHORT, SHORT>& visibility_map() { return visibility_; }
    SHORT stored_layer_count() const { return stored_layers_; }

    // ---- the progress series ----
    // The first sub-item master whose root item is named "_progress": S_OK with it, S_FALSE
    // when there is none or no document is attached.
    HRESULT FindProgressMaster(IUnknown** master);
    HRESULT BuildProgressSeries();
    // A record made from one snapshot of the project's layers; false when it yields none.
    bool MakeProgressRecord(IUnknown* snapshot, ProgressRecord& record);
    // Fills GraphAmounts from the previous record's slot up to this one's with the rise of the
    // completion rate per slot (0.01 % units).
    void FillProgressIncrements(const ProgressRecord* previous, const ProgressRecord& current);
    void FreeProgress() { progress_.clear(); }
    const std::vector<ProgressRecord>& progress_records() const { return progress_; }

    // ---- what was gathered ----
    const std::vector<std::unique_ptr<CMappedLayer>>& layers() const { return layers_; }
    const std::vector<std::u16string>& resource_names() const { return names_; }
    const std::vector<LONG>& graph_units() const { return graph_units_; }
    const std::vector<double>& graph_amounts() const { return graph_amounts_; }
    LONG max_units() const { return max_units_; }
    double max_amount() const { return max_amount_; }
    LONG columns() const { return columns_; }
    LONG left_column() const { return left_column_; }
    LONG right_column() const { return right_column_; }
    LONG is_show_holiday() const { return is_show_holiday_; }
    SHORT screen_font_size() const { return screen_font_size_; }
    SHORT dpi() const { return dpi_; }
    LONG half_height() const { return half_height_; }
    LONG row_header_width() const { return row_header_width_; }
    LONG column_header_height() const { return column_header_height_; }
    LONG column_unit_width() const { return column_unit_width_; }
    LONG row_unit_height() const { return row_unit_height_; }
    LONG unit_per_page() const { return unit_per_page_; }
    RECT& chart_rect() { return chart_; }

    // Which XML document class the control could make (0: none, quantities are then counted).
    SHORT dom_version() const { return dom_version_; }

protected:
    // The attached project's faces; null when detached.
    platform::ComPtr<IUnknown> document_;
    platform::ComPtr<IPlanwork> project_;
    platform::ComPtr<IQSheetDC> sheet_;
    platform::ComPtr<IQCalSet> cal_set_;
    SHORT dom_version_ = 0;
    GraphSettings& settings_;

private:
    bool counting_mode() const { return settings_.IsReferenceProj || dom_version_ <= 0; }
    void apply_visibility_decision();
    void collect_names(const CMappedAct& act);
    void add_name(const std::u16string& name);
    void accumulate_quantity(CMappedLayer& layer, bool stacking);
    void accumulate_amount(CMappedLayer& layer, bool stacking);
    bool slot_skipped(LONG slot, const CMappedAct& act) const;

    std::vector<std::unique_ptr<CMappedLayer>> layers_;
    std::vector<LONG> graph_units_;
    std::vector<double> graph_amounts_;
    std::vector<std::u16string> names_;
    std::map<SHORT, SHORT> visibility_;
    SHORT stored_layers_ = 0;
    std::vector<std::uint16_t> pending_pattern_;
    bool pattern_pending_ = false;
    std::vector<ProgressRecord> progress_;
    std::vector<LONG> skip_;  // the sheet's holiday marks of this pass, -1 not read yet
    LONG max_units_ = 0;
    double max_amount_ = 0;
    LONG columns_ = 0;
    LONG row_header_width_ = 0, column_header_height_ = 0, column_unit_width_ = 0, row_unit_height_ = 0;
    LONG left_column_ = 0, right_column_ = 0, unit_per_page_ = 0;
    LONG is_show_holiday_ = 0;
    SHORT screen_font_size_ = 9;
    SHORT dpi_ = 96;
    LONG half_height_ = 0;
    RECT chart_{0, 0, 0, 0};
};

}  // namespace graphel
