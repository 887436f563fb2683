/*
 * Reads a form's meta class, system objects, drawing area, paper size and dpi through its
 * ITablonDocument face, which FormFace queries anew on each call. A null form or one without that
 * face yields an empty pointer, a zero rectangle or nullopt, so callers need no check beforehand.
 */
#include "form_area.h"

#include <tablonstore/iqdrawobj.h>

namespace schedra {

platform::ComPtr<ITablonDocument> FormFace(IUnknown* form)
{
    platform::ComPtr<ITablonDocument> face;
    if (form) form->QueryInterface(IID_ITablonDocument, face.put_void());
    return face;
}

platform::ComPtr<IQSysClass> FormMetaClass(IUnknown* form)
{
    platform::ComPtr<IQSysClass> meta;
    platform::ComPtr<IUnknown> held;
    if (auto face = FormFace(form); face && SUCCEEDED(face->get_MetaClass(held.put())) && held)
        held->QueryInterface(IID_IQSysClass, meta.put_void());
    return meta;
}

platform::ComPtr<IUnknown> FindFormSysObject(IUnknown* form, SHORT id)
{
    auto face = FormFace(form);
    IUnknown* lent = nullptr;  // the form lends its system objects
    if (!face || FAILED(face->FindSysObject(id, &lent)) || !lent) return {};
    // The lent pointer brings no reference of its own, so the returned ComPtr has to add one.
    return platform::ComPtr<IUnknown>(lent);
}

RECT ReadFormArea(IUnknown* form)
{
    RECT area{};
    const auto object = FindFormSysObject(form, 0);
    // System object 0 supplies the area; without it, or when GetPosition fails, the rectangle
    // stays zero.
    if (auto draw = object ? object.query<IQDrawObj>() : platform::ComPtr<IQDrawObj>())
        if (RECT rc{}; SUCCEEDED(draw->GetPosition(&rc))) area = rc;
    return area;
}

std::optional<SIZE> ReadFormPaper(IUnknown* form)
{
    auto face = FormFace(form);
    SIZE paper{};
    if (!face || FAILED(face->get_PaperWidth(&paper.cx)) || FAILED(face->get_PaperHeight(&paper.cy)))
        return std::nullopt;
    return paper;
}

std::optional<SHORT> ReadFormDpi(IUnknown* form)
{
    auto face = FormFace(form);
    SHORT dpi = 0;
    if (!face || FAILED(face->get_Dpi(&dpi))) return std::nullopt;
    return dpi;
}

}  // namespace schedra
