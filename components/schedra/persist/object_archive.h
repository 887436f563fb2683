#pragma once
// The object image of an archive: a u32 byte count N, then N bytes forming a compound file that
// holds one object's storage form (what its IPersistStorage::Save writes); N = 0 stands for no
// object. The project files carry the document this way in their "Contents" stream.
//
// Both routines work through a platform::Archive, whose stream errors and short reads are thrown
// as platform::ArchiveException; callers at an interface boundary catch them.
#include <platform/archive/archive.h>
#include <platform/com/unknown.h>

namespace schedra {

// Writes the object's image; a null object writes N = 0. The object is saved with
// IPersistStorage::Save (same-as-load as given), then SaveCompleted, into a new memory compound
// file whose root class is left unset. Nothing is written unless the whole image was made:
// E_NOINTERFACE for an object without IPersistStorage, else the first failing step's result.
HRESULT SaveObjectToArchive(platform::Archive& ar, IUnknown* object, BOOL fSameAsLoad = FALSE);

// Reads an image and loads the object from it through IPersistStorage::Load, whose result is
// answered; N = 0 loads nothing and succeeds. N is checked against the bytes the archive still
// holds before anything is allocated: a short image throws ArchiveException (endOfFile).
HRESULT LoadObjectFromArchive(platform::Archive& ar, IUnknown* object);

}  // namespace schedra
