#pragma once
// The archived-storage record: how an object is kept inside an archive (a project file's
// "Contents" stream, the undo engine's backup file). A 32-bit little-endian byte count N, then N
// bytes forming a complete compound file image built in memory; N = 0 stands for no object.
//
// The image is built completely before the first byte goes into the archive, so a failure at
// any step leaves the archive as it was. Stream errors of the archive itself, and reading the
// count past its end, are thrown as platform::ArchiveException as every archive read and write.
#include <platform/archive/archive.h>
#include <platform/com/unknown.h>

#include <cstdint>
#include <span>
#include <vector>

namespace common {

// The image an object leaves in its record, chosen by the first persistence face it answers:
//   IPersistStorage     OleSave (its class as the root's class, then its storage content), then
//                       SaveCompleted;
//   IPersistStreamInit  a "Contents" stream with its class id (WriteClassStm), then its Save
//                       with clear-dirty; the root's class stays unset;
//   IPersistStream      a "Contents" stream written by OleSaveToStream.
// S_FALSE with an empty image for an object that answers none; otherwise the first failing
// step's code, with `image` untouched.
HRESULT ObjectStorageImage(IUnknown* object, std::vector<std::uint8_t>& image);

// Appends the record of an image: its size, then its bytes. An image of 4 GiB or more does not
// fit the count and is refused with STG_E_MEDIUMFULL before anything is written.
HRESULT WriteArchivedImage(platform::Archive& ar, std::span<const std::uint8_t> image);

// Reads one record's image (empty for N = 0). A count beyond the bytes the archive still holds
// answers E_FAIL before anything is allocated; the archive is left where the count ended then.
HRESULT ReadArchivedImage(platform::Archive& ar, std::vector<std::uint8_t>& image);

// The one record of an archive that holds a document's image and nothing else (a form file after
// its header, an item-master file): a count of 0 (the zero-filled remains of a file a crash cut
// short; no editor writes one), a count beyond the bytes there, or bytes left after the record
// mean a damaged file: STG_E_DOCFILECORRUPT, with `image` untouched.
HRESULT ReadWholeArchivedImage(platform::Archive& ar, std::vector<std::uint8_t>& image);

// One record for the object: a null object writes N = 0; an object with no persistence face
// writes nothing at all and succeeds.
HRESULT WriteStorageToArchive(platform::Archive& ar, IUnknown* object);

// Reads one record and loads the object from its image through IPersistStorage::Load (the class
// stored in the image is not compared with the object's), then calls IPersistStreamInit::InitNew
// so that an object just read counts as unmodified. N = 0 leaves the object untouched. The
// first failing step's code is answered (E_FAIL for a short record).
HRESULT ReadStorageFromArchive(platform::Archive& ar, IUnknown* object);

// The same for an archive that holds exactly one record of an object and nothing else (a
// project file's "Contents" stream). A count of 0 (no writer of such a file makes one), a count
// beyond the bytes there, or bytes left after the record mean a damaged file:
// STG_E_DOCFILECORRUPT, with the object untouched.
HRESULT ReadOnlyStorageFromArchive(platform::Archive& ar, IUnknown* object);

}  // namespace common
