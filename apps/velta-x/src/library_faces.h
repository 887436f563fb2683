#pragma once
// What the library commands and the library page use of the print-form document and its meta
// class. The print-form document's library is reached by class identifier only (its identifiers
// come from the library's headers); its members are read by name through automation, as the
// project document reads them.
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

// A 32-bit property of an object read by name; none when it has no such property.
std::optional<LONG> LibraryLongByName(IUnknown* object, const char16_t* name);
// An object property read by name; null when there is none.
platform::ComPtr<IUnknown> LibraryObjectByName(IUnknown* object, const char16_t* name);

// The project of the active document of the program's main window; null while none is open.
IPlanwork* LibraryActiveProject();

}  // namespace veltax
