#pragma once
// CActBarProp (coclass ActBarProp, "描画"): the drawing page of an activity. It edits the kind and
// width of the activity's line (the arrow of the network, the frame of a bar), the line form, the
// bar's thickness and end shapes, the bar's fill (solid, a gradient, a hatching or none) and its
// shadow with the shadow's offsets.
// CActNetProp (coclass ActNetProp, "ネット"): the line part of that page alone, for an object that
// carries its own line; an activity of the project has none, so only its line form is edited.
// A list the user left alone writes back the value read from the activity, so values the lists
// cannot show (the reversed both-fixed form, a thickness between the steps, a width between the
// entries) survive an Apply made for other fields. A page whose draw helper could not be made
// shows empty lists and writes nothing.
#include <platform/com/com_ptr.h>

#include <penline/iqrect2.h>
#include <schedra/ids.h>
#include <schedra/iprojact.h>
#include <set>

#include "act_line_draw.h"
#include "net_prop_page.h"

namespace schedra {

class CActBarProp final : public NetPropPage<CActBarProp>, public CQLine2Draw {
public:
    static constexpr const CLSID& kClassId = CLSID_ActBarProp;

    static constexpr int kThickness = 225, kLeftEnd = 226, kRightEnd = 227;
    static constexpr int kSolid = 206, kGradient = 207, kHatch = 208, kNone = 209;
    static constexpr int kGradientList = 210, kHatchList = 211, kShadow = 212;
    static constexpr int kOffsetX = 213, kSpinX = 214, kOffsetY = 215, kSpinY = 216;

    // The thickness written for an entry (50 without a selection) and the entry shown for a
    // thickness (2, "標準", for any value between the steps).
    static SHORT ThicknessValue(int entry);
    static int ThicknessEntry(SHORT thickness);

    CActBarProp();
    ~CActBarProp() override;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    HRESULT OnApply() override;

private:
    void show_fill();
    void choose_fill(int radio);
    void enable_offsets(bool on);
    SHORT read_offset(int edit, std::u16string_view message);
    // The value a list writes: the entry's own when the user chose it, else the value read.
    bool changed(int list) const { return changed_.count(list) != 0; }
    int selection(int list) const;

    platform::ComPtr<IQRect2> box_;
    platform::ComPtr<IProjAct> act_;
    SHORT thickness_ = 50;
    SHORT left_end_ = 0;
    SHORT right_end_ = 0;
    SHORT shape_ = 0;
    SHORT style_ = 0;
    SHORT width_ = 1;
    std::set<int> changed_;
};

class CActNetProp final : public NetPropPage<CActNetProp>, public CQLine2Draw {
public:
    static constexpr const CLSID& kClassId = CLSID_ActNetProp;

    CActNetProp();
    ~CActNetProp() override;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    HRESULT OnApply() override;

private:
    platform::ComPtr<IProjAct> act_;
    SHORT shape_ = 0;
    SHORT style_ = 0;
    SHORT width_ = 1;
    std::set<int> changed_;
};

}  // namespace schedra
