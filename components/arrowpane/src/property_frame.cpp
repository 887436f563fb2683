/*
 * Shows a property frame through one shared, replaceable callable, falling back to the stock frame
 * while that callable is empty.
 */
#include "property_frame.h"

#include <common/stock_frame.h>

#include <utility>

namespace arrowpane {

namespace {

PropertyFrameFn& property_frame_slot()
{
    // Constructed on first use, so even a call during static initialization finds it ready.
    static PropertyFrameFn frame;
    return frame;
}

}  // namespace

HRESULT ShowPropertyFrame(HWND owner, LPCOLESTR caption, IUnknown* object, ULONG page_count, const CLSID* pages,
                          IUnknown* context, LPCOLESTR color_aliases, LPCOLESTR font_aliases)
{
    if (const PropertyFrameFn& frame = property_frame_slot())
        return frame(owner, caption, object, page_count, pages, context, color_aliases, font_aliases);
    IUnknown* objects[] = {object};
    // Takes an object array, hence the count of 1, and wants pages before page_count.
    return common::ShowStockPropertyFrame(owner, caption, objects, 1, pages, page_count, context, color_aliases,
                                          font_aliases);
}

PropertyFrameFn SetPropertyFrame(PropertyFrameFn frame)
{
    // Returns the previous callable so the caller can reinstate it; passing an empty one restores
    // the stock path.
    return std::exchange(property_frame_slot(), std::move(frame));
}

}  // namespace arrowpane
