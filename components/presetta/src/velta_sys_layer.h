#pragma once
// CVeltaSysLayer (VeltaSysLayer): the older layer page of the system defaults, with the seven
// layer display values only, all four display modes and a sample that cannot be clicked. No
// frame of the suite shows it; it stays registered for hosts that create it by class.
#include <platform/ui/propertypage.h>

#include "layer_page.h"

namespace presetta {

class CVeltaSysLayer : public platform::ui::PropertyPageImpl<CVeltaSysLayer> {
public:
    CVeltaSysLayer();

    IVeltaDrawHelper* helper() const { return layer_.helper(); }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    HRESULT OnApply() override;
    void OnDestroy() override;

private:
    // The line (network modes 0, 1) or box (bar modes 2, 3) that draws the display mode.
    void select_shape(SHORT mode) const;

    LayerControls layer_;
};

}  // namespace presetta
