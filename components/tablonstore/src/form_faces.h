#pragma once
// What the form document and its draw objects share: the safety face that claims nothing, the
// hit tests of lines and boxes, the module-wide view site and resolution, and small helpers.
#include <platform/com/color.h>
#include <platform/com/ole.h>
#include <platform/com/types.h>
#include <platform/gdi/types.h>

namespace tablonstore {

// IObjectSafety claiming no safe option: a form may hold embedded objects and links, so neither
// the document nor a draw object declares itself safe for untrusted callers or data. Asking to
// enable an option fails; asking for none succeeds.
class NoSafetyImpl : public IObjectSafety {
public:
    using interface_type = IObjectSafety;  // for the object template

    HRESULT STDMETHODCALLTYPE GetInterfaceSafetyOptions(REFIID, DWORD* pdwSupportedOptions,
                                                        DWORD* pdwEnabledOptions) override
    {
        if (!pdwSupportedOptions || !pdwEnabledOptions) return E_POINTER;
        *pdwSupportedOptions = 0;
        *pdwEnabledOptions = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetInterfaceSafetyOptions(REFIID, DWORD dwOptionSetMask, DWORD dwEnabledOptions) override
    {
        return (dwOptionSetMask & dwEnabledOptions) ? E_FAIL : S_OK;
    }
};

// IPerPropertyBrowsing of a draw object: its colours, its text font and its picture belong to
// the stock colour, font and picture pages, which list exactly the properties mapped to them;
// without this face those pages of the element's property sheet stayed empty.
class DrawObjBrowsingImpl : public IPerPropertyBrowsing {
public:
    using interface_type = IPerPropertyBrowsing;  // for the object template

    HRESULT STDMETHODCALLTYPE GetDisplayString(DISPID, BSTR* pBstr) override
    {
        if (pBstr) *pBstr = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE MapPropertyToPage(DISPID dispID, CLSID* pClsid) override;
    HRESULT STDMETHODCALLTYPE GetPredefinedStrings(DISPID, CALPOLESTR* pCaStringsOut, CADWORD* pCaCookiesOut) override
    {
        if (pCaStringsOut) *pCaStringsOut = {0, nullptr};
        if (pCaCookiesOut) *pCaCookiesOut = {0, nullptr};
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetPredefinedValue(DISPID, DWORD, VARIANT*) override { return E_NOTIMPL; }
};

// The handle code of a point against a line from (x1, y1) to (x2, y2): -1 off the line, the
// start and end squares (7/5 horizontal, 4/6 vertical, 0/2 sloping), else 8. A horizontal or
// vertical line is hit within 5 units of its bounding box, a sloping one inside the
// quadrilateral 5 units around it.
SHORT LineHitCode(LONG x1, LONG y1, LONG x2, LONG y2, POINT pt);
// The handle code of a point against a box: the rectangle tracker with a hatched border and
// handles outside the rectangle.
SHORT BoxHitCode(const RECT& rect, POINT pt);

// Logical to device units through the DC's mapping, as LPtoDP converts them.
void ToDevice(HDC hdc, POINT* pts, int count);

// The resolution last set by any form document (-1 when none has set one).
SHORT& ModuleDpi();
// The view site last set by any form document (no reference).
IUnknown*& ModuleViewSite();

// The current local date and time as an automation date.
DATE LocalNow();
// The system colours a new attribute takes, read now.
OLE_COLOR WindowTextColor();
OLE_COLOR WindowColor();

}  // namespace tablonstore
