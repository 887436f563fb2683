#pragma once
// CVeltaSysLayer2 (VeltaSysLayer2): the layer drawing page of the system defaults. Besides the
// layer display values it sets the arrow head, the bar height and ends and the network slant;
// every choice shows as a drawing of the draw helper, and the large sample, clicked, edits the
// first bar box in its own dialog. The values reach the system at Apply; only the box changes
// at once.
#include <platform/ui/propertypage.h>

#include "layer_page.h"

namespace presetta {

class CVeltaSysLayer2 : public platform::ui::PropertyPageImpl<CVeltaSysLayer2> {
public:
    static constexpr int kArrowType = 287;
    static constexpr int kSlant = 281;
    static constexpr int kBarHeight = 286;
    static constexpr int kBarLeft = 273;
    static constexpr int kBarRight = 274;
    static constexpr int kNodeRadiusOn = 278;
    static constexpr int kNodeRadius = 277;
    static constexpr int kNodeRadiusSpin = 279;

    CVeltaSysLayer2();

    IVeltaDrawHelper* helper() const { return layer_.helper(); }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    HRESULT OnApply() override;
    void OnDestroy() override;

private:
    void give_bar_values() const;
    // The first bar box as the line (network) or the box (bar) the helper draws with.
    void select_shape(SHORT mode) const;
    void edit_box();
    void repaint_all(bool at_once = false) const { layer_.repaint({1041, 1042, 1043}, at_once); }

    LayerControls layer_;
    SHORT arrow_type_ = 0;
    SHORT bar_height_ = 50;
    SHORT bar_left_ = 0;
    SHORT bar_right_ = 0;
    SHORT node_radius_ = 0;
    LONG node_radius_on_ = 0;
    LONG slant_ = 1;
};

}  // namespace presetta
