#pragma once
// The stored form of a file object: what its "Contents" stream holds.
//
//   u32  version (1)
//   u32  n, then n UTF-16 code units: the file's name (1 to 1024 units, no '/' and no NUL)
//   u32  m, then m bytes: the MIME type (printable ASCII, 1 to 255 bytes)
//   u32  k, then k bytes: the file's content (at most kMaxFileBytes)
//
// All numbers little-endian. The reader checks every count against its limit and against what
// the stream still holds before it allocates.
#include <platform/storage/stream.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fileobject {

inline constexpr std::uint32_t kRecordVersion = 1;
inline constexpr std::uint32_t kMaxNameUnits = 1024;
inline constexpr std::uint32_t kMaxMimeBytes = 255;
inline constexpr std::uint32_t kMaxFileBytes = 256u * 1024 * 1024;

struct FileRecord {
    std::u16string name;
    std::string mime;
    std::vector<std::uint8_t> bytes;

    bool operator==(const FileRecord&) const = default;
};

// Whether a name and type may be stored (the limits above).
bool ValidName(std::u16string_view name);
bool ValidMime(std::string_view mime);

// Writes the record; E_INVALIDARG for a record outside the limits (nothing written).
HRESULT WriteFileRecord(IStream* stream, const FileRecord& record);
// Reads a record into `out`; on any failure `out` is as it was. E_FAIL for damage (a count past
// its limit or past the stream's end, a bad name or type) and for an unknown version.
HRESULT ReadFileRecord(IStream* stream, FileRecord& out);

}  // namespace fileobject
