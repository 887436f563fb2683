#pragma once
// Small readers of the form's draw objects shared by the view's editing, mouse and clipboard code.
#include <platform/com/runtime.h>
#include <platform/com/variant.h>
#include <tablonstore/ids.h>
#include <tablonstore/iqdrawobj.h>

#include <algorithm>

namespace tablonpane {

// Draw-object kinds the editing code tells apart.
inline constexpr SHORT kKindObject = 10;
inline constexpr SHORT kKindPicture = 11;
inline constexpr SHORT kKindGroup = 15;

// The draw-object face of a form entry; null when it has none.
inline platform::ComPtr<IQDrawObj> draw_of(IUnknown* object)
{
    platform::ComPtr<IQDrawObj> draw;
    if (!object || FAILED(object->QueryInterface(IID_IQDrawObj, draw.put_void()))) draw.reset();
    return draw;
}

// The kind of a draw object; 0 when it cannot be read.
inline SHORT kind_of(IQDrawObj* draw)
{
    SHORT kind = 0;
    if (!draw || FAILED(draw->get_Type(&kind))) return 0;
    return kind;
}

// A flag of a draw object; 0 when it cannot be read.
inline LONG flag_of(IQDrawObj* draw, HRESULT (STDMETHODCALLTYPE IQDrawObj::*getter)(LONG*))
{
    LONG value = 0;
    if (!draw || FAILED((draw->*getter)(&value))) return 0;
    return value;
}

inline RECT normalised(const RECT& r)
{
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

// Calls f(object) for each object of an enumerable (a form or a group), in its order. The
// objects are handed out as held, without a reference.
template <typename F> void for_each_object(IUnknown* list, F&& f)
{
    platform::ComPtr<IEnumVARIANT> objects;
    if (!list || FAILED(list->QueryInterface(IID_IEnumVARIANT, objects.put_void())) || !objects) return;
    objects->Reset();
    for (;;) {
        VARIANT v;
        VariantInit(&v);
        ULONG got = 0;
        if (objects->Next(1, &v, &got) != S_OK || got != 1) break;
        if ((v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH) && v.punkVal) f(v.punkVal);
    }
}

}  // namespace tablonpane
