#pragma once
// The picture an embedded object's storage keeps of itself: the presentation streams
// "\2OlePres000" to "\2OlePres999" a container writes beside the object's own streams, so the
// object can be shown without running its program. Each stream is a header (clipboard format,
// target device, aspect, index, advise flags, reserved word, width and height in HIMETRIC, data
// size) followed by the data.
#include <platform/com/types.h>
#include <platform/storage/storage.h>

#include <cstdint>
#include <optional>
#include <vector>

// Standard clipboard formats of a presentation.
inline constexpr DWORD PRESENTATION_CF_METAFILEPICT = 3;
inline constexpr DWORD PRESENTATION_CF_DIB = 8;
inline constexpr DWORD PRESENTATION_CF_ENHMETAFILE = 14;

struct CachedPresentation {
    DWORD format = 0;  // the standard clipboard format the data is in
    DWORD aspect = 0;  // DVASPECT_*
    LONG width = 0;    // HIMETRIC
    LONG height = 0;
    std::vector<std::uint8_t> data;  // as stored: for an enhanced metafile, its bytes
};

// The first cached presentation of the content aspect in `format` (the first of any aspect when
// none is of the content), read from the presentation streams of `pStg`. S_OK with the
// presentation; S_FALSE when there is none of that format; a damaged stream (a header or size
// that runs past its end, a data size beyond 64 MiB) is skipped as if absent. E_POINTER for a
// null storage or output.
HRESULT ReadCachedPresentation(IStorage* pStg, DWORD format, CachedPresentation* out);

// Writes one presentation stream (the number `index`, 0 to 999) in the same form, for
// containers that keep a picture beside an object and for tests.
HRESULT WriteCachedPresentation(IStorage* pStg, int index, const CachedPresentation& presentation);
