#pragma once
// The stock colour page: lists an object's colour properties under their display names and
// lets the user pick each colour; Apply writes them through the object's IDispatch.
#include <platform/ui/propertypage.h>

#include <map>
#include <string>
#include <vector>

#include "alias_list.h"

namespace stockpage {

class ColorPage : public platform::ui::PropertyPageImpl<ColorPage> {
public:
    ColorPage();

    static constexpr int kList = 202;
    static constexpr int kWell = 206;
    static constexpr int kWellLabel = 207;
    static constexpr int kItemHeight = 28;

    // The colour held for a property (what Apply writes); nullopt-like false when not listed.
    bool color_of(const std::u16string& name, OLE_COLOR& color) const;

    // The label list 202 shows for an item: the property's alias, or its name without one.
    std::u16string item_label(int index) const;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    HRESULT OnApply() override;
    HRESULT OnHelp(LPCOLESTR aliases) override;

private:
    int selected() const;
    std::u16string display_name(const std::u16string& name) const;
    void draw_item(DRAWITEMSTRUCT* dis);
    void draw_well(DRAWITEMSTRUCT* dis);
    void pick_color();

    AliasMap aliases_;
    std::vector<std::u16string> names_;  // list order
    std::map<std::u16string, OLE_COLOR> colors_;
};

}  // namespace stockpage
