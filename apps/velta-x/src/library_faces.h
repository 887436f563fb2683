#pragma once
// What the library commands and the library page use of the print-form document and its meta
// class. The print-form document's library is reached by class identifier only (its identifiers
// and interfaces come from the library's headers).
#include <platform/com/com_ptr.h>
#include <platform/com/guid.h>
#include <platform/com/types.h>
#include <platform/com/unknown.h>

#include <optional>
#include <tablonstore/ids.h>
#include <tablonstore/itablondocument.h>
#include <templex/iveltametaform.h>

struct IPlanwork;

namespace veltax {

// The print-form document's class and face; the face of a meta class that can show a schedule.
inline constexpr CLSID kLibraryFormDocumentClass = CLSID_TablonDocument;
inline constexpr IID kLibraryFormDocumentFace = IID_ITablonDocument;
inline constexpr IID kLibraryScheduleMetaFace = IID_IVeltaMetaForm;

// The paper width and height of a print form; none when the object is no print form.
std::optional<SIZE> LibraryFormPaper(IUnknown* form);
// The meta-class object a print form holds; null without one.
platform::ComPtr<IUnknown> LibraryFormMetaClass(IUnknown* form);

// The project of the active document of the program's main window; null while none is open.
IPlanwork* LibraryActiveProject();

}  // namespace veltax
