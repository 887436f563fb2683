#pragma once
// The stock colour page: lists an object's colour properties under their display names and
// lets the user pick each colour; Apply writes them through the object's IDispatch.
#include <string>

#include "listed_page.h"

namespace stockpage {

class ColorPage : public ListedPropertyPage<ColorPage, OLE_COLOR> {
public:
    ColorPage();

    static constexpr int kWell = 206;
    static constexpr int kWellLabel = 207;

    // The colour held for a property (what Apply writes); nullopt-like false when not listed.
    bool color_of(const std::u16string& name, OLE_COLOR& color) const;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    HRESULT OnApply() override;

private:
    void draw_item(DRAWITEMSTRUCT* dis);
    void draw_well(DRAWITEMSTRUCT* dis);
    void pick_color();
};

}  // namespace stockpage
