#pragma once
// The faces that the line and box attribute objects answer alike: their property pages (the
// object's own page, then the stock colour page) and the page that edits each property (the stock
// colour page for the colour properties). T offers
//   static const CLSID& own_property_page()
//   static bool is_color_property(DISPID)
#include <common/property_faces.h>

#include <penline/ids.h>

#include <span>

namespace penline {

template <typename T> struct AttributePages {
    static std::span<const CLSID> property_pages()
    {
        static const CLSID pages[] = {T::own_property_page(), CLSID_StockColorPage};
        return pages;
    }
    static const CLSID* page_of_property(DISPID dispID)
    {
        return T::is_color_property(dispID) ? &CLSID_StockColorPage : nullptr;
    }
};

template <typename T> using PropertyPagesImpl = common::PropertyPagesImpl<AttributePages<T>>;
template <typename T> using PropertyBrowsingImpl = common::PropertyBrowsingImpl<AttributePages<T>>;

}  // namespace penline
