#pragma once
// What the project reads of its print form: the paper size, the resolution it was last drawn at
// and the schedule area (the rectangle of the form's system draw object 0), all through the
// form's own interface.
#include <platform/com/com_ptr.h>
#include <platform/com/types.h>

#include <optional>
#include <sysquote/iqsysclass.h>
#include <tablonstore/itablondocument.h>

namespace schedra {

// The print form's own interface; null without a form or that face.
platform::ComPtr<ITablonDocument> FormFace(IUnknown* form);
// The meta-class object the form holds, as a class face; null without one.
platform::ComPtr<IQSysClass> FormMetaClass(IUnknown* form);
// The form's system draw object with the id (its own reference); null without a form or such an
// object.
platform::ComPtr<IUnknown> FindFormSysObject(IUnknown* form, SHORT id);
// The rectangle of the form's system draw object 0; empty without a form or such an object.
RECT ReadFormArea(IUnknown* form);
// The form's paper width and height; nullopt without a form.
std::optional<SIZE> ReadFormPaper(IUnknown* form);
// The resolution the form was last drawn at; nullopt without a form.
std::optional<SHORT> ReadFormDpi(IUnknown* form);

}  // namespace schedra
