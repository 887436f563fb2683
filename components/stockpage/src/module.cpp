// The stock page library: its page classes and the exported property frame.
#include <common/stock_frame.h>
#include <platform/com/module.h>
#include <platform/ui/propertypage.h>

#include <stockpage/stockpage.h>
#include <type_traits>

#include "color_page.h"
#include "font_page.h"
#include "picture_page.h"
#include "property_frame.h"

namespace {

const platform::ClassEntry kClasses[] = {
    {&CLSID_QStd64ColorProp, u"StockpageLib.QStd64ColorProp.1", u"StockpageLib.QStd64ColorProp",
     u"QStd64ColorProp Class", &platform::create_class_instance<stockpage::ColorPage>},
    {&CLSID_QStd64FontProp, u"StockpageLib.QStd64FontProp.1", u"StockpageLib.QStd64FontProp", u"QStd64FontProp Class",
     &platform::create_class_instance<stockpage::FontPage>},
    {&CLSID_QStd64PictureProp, u"StockpageLib.QStd64PictureProp.1", u"StockpageLib.QStd64PictureProp",
     u"QStd64PictureProp Class", &platform::create_class_instance<stockpage::PicturePage>},
};

}  // namespace

PLATFORM_COM_SERVER(kClasses)

extern "C" __attribute__((visibility("default"))) HRESULT
QStd64PropertyFrame(HWND hwndOwner, LPCOLESTR lpszCaption, ULONG cObjects, IUnknown** ppUnk, ULONG cPages,
                    const CLSID* pPageClsID, IUnknown* pContext, LPCOLESTR lpszColorAlias, LPCOLESTR lpszFontAlias)
{
    return stockpage::show_property_frame(hwndOwner, lpszCaption, cObjects, ppUnk, cPages, pPageClsID, pContext,
                                          lpszColorAlias, lpszFontAlias);
}
// The loader's view of the export: its signature, and the class whose registration names this
// library.
static_assert(std::is_same_v<decltype(&QStd64PropertyFrame), common::QStd64PropertyFrameFn>,
              "the export keeps the signature its callers look up");
static_assert(common::kStockPageLibraryClass == CLSID_QStd64ColorProp,
              "callers find the library through the colour page's registration");
