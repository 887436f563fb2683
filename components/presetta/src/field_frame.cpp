/*
 * Shows the stock property frame over one object, or passes the same arguments to a replacement
 * function while one is set. The replacement is a single file-wide pointer, so it affects every
 * caller until it is set back to nullptr.
 */
#include "field_frame.h"

#include <common/stock_frame.h>

#include <string>

namespace presetta {

namespace {

FieldFrameFn g_frame = nullptr;

}  // namespace

HRESULT ShowFieldFrame(HWND owner, std::u16string_view caption, IUnknown* object, std::span<const CLSID> pages,
                       std::u16string_view color_aliases, std::u16string_view font_aliases)
{
    if (g_frame) return g_frame(owner, caption, object, pages, color_aliases, font_aliases);
    // A string_view need not end in a zero, which c_str() guarantees; the copies live until the
    // frame returns.
    const std::u16string title(caption), colors(color_aliases), fonts(font_aliases);
    IUnknown* objects[] = {object};
    return common::ShowStockPropertyFrame(owner, title.c_str(), objects, 1, pages.data(),
                                          static_cast<ULONG>(pages.size()), object, colors.c_str(), fonts.c_str());
}

void SetFieldFrameForTesting(FieldFrameFn fn)
{
    g_frame = fn;
}

}  // namespace presetta
