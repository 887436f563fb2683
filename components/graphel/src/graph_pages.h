#pragma once
// The graph's property pages: QGraphDispProp (display), QGraphDataProp (layers), QGraphGageProp
// (scales) and the older combined page QGraphProp. Each reads the graph through IQGraph when its
// dialog opens, keeps the values in fields of its own, turns dirty on the first change and
// writes the properties back in a fixed order on Apply: the graph rebuilds its data when ResName
// is written, so the pages write it after the settings the rebuild depends on.
#include <platform/com/com_ptr.h>
#include <platform/ui/propertypage.h>

#include <graphel/graphel.h>

namespace graphel {

// What every graph page shares: finding the graph among its objects, reporting clean on
// opening, the input method of its text boxes.
template <typename Derived> class GraphPage : public platform::ui::PropertyPageImpl<Derived> {
protected:
    using platform::ui::PropertyPageImpl<Derived>::PropertyPageImpl;
    ~GraphPage() override = default;

    // The first object answering IQGraph; null when none does.
    void find_graph();
    // Clean, told to the site also when the page was never dirty.
    void report_clean();
    // Opens or closes the input method of one of the page's controls.
    void set_ime(int id, bool open) const;

    platform::ComPtr<IQGraph> graph_;
};

// The separator and cumulative unit lists: the day kinds, then hours and minutes as the time
// scale allows (`time_unit` 0 days, 1 hours, 2 minutes).
int UnitKindCount(SHORT time_unit);

class QGraphDispProp final : public GraphPage<QGraphDispProp> {
public:
    static constexpr int kResourceCheck = 201, kProgress = 202, kResource = 203, kUpperEdit = 205, kUpperSpin = 206,
                         kLowerEdit = 207, kLowerSpin = 208, kCumulative = 209, kHistogram = 210, kTable = 211,
                         kQuantity = 212, kAmount = 213, kMapped = 220, kBackground = 221, kDateLine = 222,
                         kSumUnit = 223, kLinkVelta = 224, kLinkDateLine = 225, kCalOffset = 232, kLayerSep = 233,
                         kSumLate = 234, kShowUpper = 235, kShowDateLine = 237, kShowValue = 242, kShowLower = 244,
                         kBaseOffset = 247, kBaseOffsetLabel = 248;
    QGraphDispProp();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    HRESULT OnApply() override;

private:
    void enable();
    void changed();

    LONG is_reference_ = 0, is_sum_late_ = 0, show_lower_ = 0, show_upper_ = 0, mapped_ = 0, cal_offset_ = 0,
         layer_sep_ = 0, background_ = 0, show_value_ = 0, show_date_line_ = 0, link_velta_ = 0, link_date_line_ = 0,
         progress_ = 0, can_progress_ = 0;
    LONG lower_ = 0, upper_ = 100;
    SHORT style_ = 0, content_ = 0, date_line_ = 0, sum_unit_ = 0, base_offset_ = 0, dom_version_ = 0;
    bool in_form_ = false;
    // Until the dialog is filled: the controls' own notices (a spin writing its buddy) are not
    // the user's changes.
    bool opening_ = true;
};

class QGraphDataProp final : public GraphPage<QGraphDataProp> {
public:
    static constexpr int kList = 238, kShowAll = 246, kHideAll = 247, kProjectShow = 248;
    QGraphDataProp();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    HRESULT OnApply() override;

private:
    int count() const;
    bool checked(int item) const;
    void check(int item, bool on);

    bool filling_ = false;
};

class QGraphGageProp final : public GraphPage<QGraphGageProp> {
public:
    static constexpr int kCurveSlider = 204, kDataSlider = 206, kCurveFirst = 214, kCurveLast = 219, kDataFirst = 226,
                         kDataLast = 231, kShowCurve = 237, kShowData = 245;
    QGraphGageProp();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnScroll(UINT msg, WORD code, int pos, HWND control) override;
    HRESULT OnApply() override;

private:
    void enable();
};

class QGraphProp final : public GraphPage<QGraphProp> {
public:
    static constexpr int kReference = 201, kResource = 203, kSlider = 204, kUpperEdit = 205, kUpperSpin = 206,
                         kLowerEdit = 207, kLowerSpin = 208, kCumulative = 209, kHistogram = 210, kQuantity = 212,
                         kAmount = 213, kAlignFirst = 214, kAlignLast = 219, kMapped = 220, kBackground = 221,
                         kDateLine = 222, kSumUnit = 223, kLinkVelta = 224, kLinkDateLine = 225, kCalOffset = 232,
                         kLayerSep = 233, kSumLate = 234;
    QGraphProp();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnScroll(UINT msg, WORD code, int pos, HWND control) override;
    HRESULT OnApply() override;

private:
    void enable();
    void fill_resources();

    SHORT dom_version_ = 0;
    bool opening_ = true;
};

// The alignment radio of a scale for a stored alignment (anything unknown stands for inside,
// middle), and back; 65535 when no radio is checked.
int AlignRadio(int first, SHORT align);
SHORT AlignOfRadio(int first, int checked);

}  // namespace graphel
