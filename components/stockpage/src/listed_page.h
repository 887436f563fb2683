#pragma once
// What the colour and font pages share: the properties of one kind (colour or font) that the
// edited object maps to the page are listed in the owner-drawn list 202 under their display
// names, each with the value the page holds for it (what Apply writes).
#include <platform/ui.h>
#include <platform/ui/propertypage.h>

#include <map>
#include <string>
#include <vector>

#include "alias_list.h"
#include "draw_util.h"
#include "property_scan.h"

namespace stockpage {

template <typename Derived, typename Value> class ListedPropertyPage : public platform::ui::PropertyPageImpl<Derived> {
public:
    static constexpr int kList = 202;
    static constexpr int kItemHeight = 28;

    // The label list 202 shows for an item: the property's alias, or its name without one.
    std::u16string item_label(int index) const
    {
        if (index < 0 || static_cast<std::size_t>(index) >= names_.size()) return {};
        return display_name(names_[static_cast<std::size_t>(index)]);
    }

protected:
    ListedPropertyPage(platform::ui::DialogTemplate tmpl, std::u16string title, std::u16string doc, AliasKind kind)
        : platform::ui::PropertyPageImpl<Derived>(std::move(tmpl), std::move(title), std::move(doc)),
          aliases_(default_aliases(kind)), kind_(kind)
    {}

    // A new alias list: the listed properties are forgotten until the page is shown again.
    HRESULT OnHelp(LPCOLESTR aliases) override
    {
        aliases_ = read_alias_list(aliases, kind_);
        values_.clear();
        names_.clear();
        if (IsWindow(this->hwnd())) this->SendDlgItemMessage(kList, LB_RESETCONTENT);
        return S_OK;
    }

    // Lists the properties mapped to `page`, the first of each name only, with the value
    // `convert` makes of each property's current value.
    template <typename Convert> void list_properties(REFCLSID page, Convert convert)
    {
        values_.clear();
        names_.clear();
        for (const FoundProperty& p : find_properties(this->objects(), page, aliases_)) {
            if (values_.contains(p.name)) continue;
            values_[p.name] = convert(p.value);
            names_.push_back(p.name);
            this->SendDlgItemMessage(kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.name.c_str()));
        }
    }

    // The list's selected item; -1 when none is (or it lies past the listed properties).
    int selected() const
    {
        const auto index = static_cast<int>(this->SendDlgItemMessage(kList, LB_GETCURSEL));
        return index >= 0 && index < static_cast<int>(names_.size()) ? index : -1;
    }

    std::u16string display_name(const std::u16string& name) const
    {
        const auto it = aliases_.find(name);
        return it != aliases_.end() ? it->second : name;
    }

    // Paints an item's background and its display name left of `label_right`; answers the
    // item's property name (null past the listed ones) and the text colour in `ink`.
    const std::u16string* draw_item_label(DRAWITEMSTRUCT* dis, int label_right, COLORREF& ink) const
    {
        const RECT& r = dis->rcItem;
        const bool is_selected = (dis->itemState & ODS_SELECTED) != 0;
        fill_solid(dis->hDC, r, GetSysColor(is_selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        ink = GetSysColor(is_selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        if (dis->itemID >= names_.size()) return nullptr;
        const std::u16string& name = names_[dis->itemID];
        draw_line_text(dis->hDC, display_name(name), RECT{r.left + 2, r.top, label_right, r.bottom}, ink, DT_LEFT);
        return &name;
    }

    AliasMap aliases_;
    std::vector<std::u16string> names_;  // list order
    std::map<std::u16string, Value> values_;

private:
    AliasKind kind_;
};

}  // namespace stockpage
