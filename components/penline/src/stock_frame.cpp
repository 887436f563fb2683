#include "stock_frame.h"

#include <common/stock_frame.h>
#include <platform/ui/service.h>

namespace penline {

namespace {

StockFrameFn g_frame = nullptr;

HRESULT real_frame(HWND owner, BSTR caption, IUnknown* object, const std::array<CLSID, 2>& pages)
{
    IUnknown* objects[] = {object};
    return common::ShowStockPropertyFrame(owner, caption, objects, 1, pages.data(), 2, object);
}

}  // namespace

HRESULT show_stock_frame(HWND owner, BSTR caption, IUnknown* object, const std::array<CLSID, 2>& pages)
{
    if (!owner) owner = GetActiveWindow();
    return (g_frame ? g_frame : real_frame)(owner, caption, object, pages);
}

void set_stock_frame_for_testing(StockFrameFn fn)
{
    g_frame = fn;
}

}  // namespace penline
