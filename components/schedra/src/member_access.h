#pragma once
// The small steps every getter and putter of the network objects takes: a value copied out, a
// held object handed out with a reference, a text copied out and in, a font copied in, and the
// members both activities and nodes define the same way.
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/storage/font.h>
#include <schedra/iprojnode.h>

#include "progress_inputs.h"

#include <string>
#include <type_traits>
#include <typeinfo>

namespace schedra {

// The object's controlling IUnknown, for identity comparisons only (no reference is kept).
inline IUnknown* unknown_of(IUnknown* unk)
{
    if (!unk) return nullptr;
    IUnknown* id = nullptr;
    unk->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&id));
    if (id) id->Release();
    return id;
}

// The object behind an interface pointer as its class T, a final class of this library, or null
// for an object of any other class. The walks over a whole network ask this of every member: a
// dynamic_cast searches the class's many interface bases each time, the object's own type is one
// comparison.
template <typename T, typename Face> T* OwnObject(Face* face)
{
    static_assert(std::is_final_v<T> && std::is_polymorphic_v<Face>);
    if (!face || typeid(*face) != typeid(T)) return nullptr;
    return static_cast<T*>(dynamic_cast<void*>(face));
}

// Holds the value's face `iid` in `slot`, which is emptied first: S_OK for null, else the
// query's result (nothing held when it fails).
inline HRESULT hold_face(platform::ComPtr<IUnknown>& slot, IUnknown* value, REFIID iid)
{
    slot = nullptr;
    return value ? value->QueryInterface(iid, slot.put_void()) : S_OK;
}

// The object as a node, or null.
inline platform::ComPtr<IProjNode> node_of(IUnknown* unk)
{
    platform::ComPtr<IProjNode> node;
    if (unk) unk->QueryInterface(IID_IProjNode, node.put_void());
    return node;
}

template <typename T> HRESULT answer(const T& value, T* out)
{
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// The held object's IUnknown with a reference, or null; S_OK.
template <typename I> HRESULT answer_unknown(const platform::ComPtr<I>& held, IUnknown** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (held) held->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
    return S_OK;
}

// A held object's identity (see unknown_of) with a reference, or null; S_OK.
inline HRESULT answer_identity(IUnknown* identity, IUnknown** out)
{
    if (!out) return E_POINTER;
    *out = identity;
    if (identity) identity->AddRef();
    return S_OK;
}

inline HRESULT answer_text(std::u16string_view text, BSTR* out)
{
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

inline std::u16string text_of(BSTR value)
{
    return std::u16string(platform::bstr_view(value));
}

// The object's own copy of a font: a clone of what answers IFont, else none.
inline platform::ComPtr<IFontDisp> private_font_copy(IFontDisp* font)
{
    platform::ComPtr<IFontDisp> copy;
    platform::ComPtr<IFont> face, clone;
    if (font && SUCCEEDED(font->QueryInterface(IID_IFont, face.put_void())) && face &&
        SUCCEEDED(face->Clone(clone.put())) && clone)
        clone->QueryInterface(IID_IFontDisp, copy.put_void());
    return copy;
}

}  // namespace schedra

// A plain field of the object's values v_: the getter copies it, the putter stores any value and
// marks the object.
#define SCHEDRA_PLAIN_FIELD(Class, Name, Type, field) \
    HRESULT Class::get_##Name(Type* pVal)             \
    {                                                 \
        return ::schedra::answer(v_.field, pVal);     \
    }                                                 \
    HRESULT Class::put_##Name(Type newVal)            \
    {                                                 \
        v_.field = newVal;                            \
        dirty_ = true;                                \
        ::schedra::NoteProgressInputsChanged();       \
        return S_OK;                                  \
    }

// A text field of v_.
#define SCHEDRA_TEXT_FIELD(Class, Name, field)            \
    HRESULT Class::get_##Name(BSTR* pVal)                 \
    {                                                     \
        return ::schedra::answer_text(v_.field, pVal);    \
    }                                                     \
    HRESULT Class::put_##Name(BSTR newVal)                \
    {                                                     \
        v_.field = ::schedra::text_of(newVal);            \
        dirty_ = true;                                    \
        ::schedra::NoteProgressInputsChanged();           \
        return S_OK;                                      \
    }

// A 16-bit field of v_ that takes 0 to `max` (E_INVALIDARG otherwise, keeping the old value).
#define SCHEDRA_RANGED_FIELD(Class, Name, field, max)                 \
    HRESULT Class::get_##Name(SHORT* pVal)                            \
    {                                                                 \
        return ::schedra::answer(v_.field, pVal);                     \
    }                                                                 \
    HRESULT Class::put_##Name(SHORT newVal)                           \
    {                                                                 \
        if (static_cast<USHORT>(newVal) > (max)) return E_INVALIDARG; \
        v_.field = newVal;                                            \
        dirty_ = true;                                                \
        ::schedra::NoteProgressInputsChanged();                       \
        return S_OK;                                                  \
    }

// The object's own text font font_: the getter hands it out (null when the object follows the
// document's font), the putter keeps a private copy of what it is given (none for null) and
// marks the object.
#define SCHEDRA_OWN_FONT(Class)                                 \
    HRESULT Class::get_TextFont(IFontDisp** pVal)               \
    {                                                           \
        if (!pVal) return E_POINTER;                            \
        return font_.copy_to(pVal);                             \
    }                                                           \
    HRESULT Class::put_TextFont(IFontDisp* newVal)              \
    {                                                           \
        font_ = ::schedra::private_font_copy(newVal);           \
        dirty_ = true;                                          \
        return S_OK;                                            \
    }
