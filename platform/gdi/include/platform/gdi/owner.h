#pragma once
// Owners for GDI handles. A handle made for a while (a memory DC, a pen, a bitmap, a region ...)
// goes back when its owner ends, on every path out of the code that made it.
#include <platform/gdi/api.h>

#include <memory>
#include <type_traits>

namespace platform {

// How each kind of handle is given back: device contexts made by CreateCompatibleDC (or the
// other DC makers) with DeleteDC, metafiles with DeleteEnhMetaFile, everything else with
// DeleteObject.
template <class H> struct GdiRelease {
    void operator()(H h) const noexcept { DeleteObject(h); }
};
template <> struct GdiRelease<HDC> {
    void operator()(HDC h) const noexcept { DeleteDC(h); }
};
template <> struct GdiRelease<HENHMETAFILE> {
    void operator()(HENHMETAFILE h) const noexcept { DeleteEnhMetaFile(h); }
};

// The owner of one handle: GdiOwner<HDC> dc(CreateCompatibleDC(ref)); dc.get() is the handle.
// Owners end in the reverse order of their declaration, so declare a bitmap's owner before the
// owner of the DC it is selected into.
template <class H> using GdiOwner = std::unique_ptr<std::remove_pointer_t<H>, GdiRelease<H>>;

// Selects a pen, brush, font or bitmap into a DC for the life of the scope and selects the
// previous one back, so that the object can be deleted afterwards.
class GdiSelection {
public:
    GdiSelection(HDC dc, HGDIOBJ object) : dc_(dc), old_(dc && object ? SelectObject(dc, object) : nullptr) {}
    ~GdiSelection()
    {
        if (old_) SelectObject(dc_, old_);
    }
    GdiSelection(const GdiSelection&) = delete;
    GdiSelection& operator=(const GdiSelection&) = delete;
    bool selected() const { return old_ != nullptr; }  // false when the DC refused the object

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace platform
