#pragma once
// Small steps the painters share: interface look-ups, object identity, metafile targets and
// the fonts of network texts.
#include <platform/com/com_ptr.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>

namespace schedra::render {

template <typename I> platform::ComPtr<I> query(IUnknown* unk, REFIID iid)
{
    platform::ComPtr<I> out;
    if (unk) unk->QueryInterface(iid, out.put_void());
    return out;
}

// Whether two pointers reach the same object.
inline bool same_object(IUnknown* a, IUnknown* b)
{
    if (!a || !b) return false;
    return query<IUnknown>(a, IID_IUnknown).get() == query<IUnknown>(b, IID_IUnknown).get();
}

inline bool is_metafile(HDC dc)
{
    const DWORD type = GetObjectType(dc);
    return type == OBJ_METADC || type == OBJ_ENHMETADC;
}

// Whether texts on the DC must be placed from estimated sizes. A recording made against a
// reference device measures with that device's fonts, as the print does, and is laid out as the
// print is: an estimate there moves a label bottom-aligned in its box off its line (with no font
// of its own the estimate takes a row's height). Only a recorder that cannot measure estimates.
inline bool estimates_text(HDC dc)
{
    if (!is_metafile(dc)) return false;
    SIZE probe{};
    return !GetTextExtentPoint32W(dc, u"0", 1, &probe) || probe.cy <= 0;
}

// A font's size in whole points; 0 without a font.
inline LONG font_points(IFontDisp* font)
{
    const auto f = query<IFont>(font, IID_IFont);
    CY size{};
    if (!f || FAILED(f->get_Size(&size))) return 0;
    return static_cast<LONG>(size.int64 / 10000);
}

// The font's handle, kept by the font; null without one.
inline HFONT font_handle(IFontDisp* font)
{
    HFONT h = nullptr;
    if (const auto f = query<IFont>(font, IID_IFont)) f->get_hFont(&h);
    return h;
}

}  // namespace schedra::render
