#pragma once
// The pieces of the project document's stream that its snapshot stream shares: the parts' own
// blocks, the fonts in the variant form, the older streams' system strings, and the print form's
// snapshot.
#include <platform/com/com_ptr.h>
#include <platform/com/variant.h>
#include <platform/storage/font.h>
#include <platform/storage/stream.h>

#include <cstdint>
#include <functional>
#include <string>

namespace schedra {

// A part's block: written and read only when the part is there and persists itself as a stream.
bool planwork_stream_has_block(IUnknown* part);
HRESULT planwork_stream_save_part(IUnknown* part, IStream* stream, BOOL fClearDirty);
HRESULT planwork_stream_load_part(IUnknown* part, IStream* stream);

// A font in the variant form; only the standard font is made from a stream.
HRESULT planwork_stream_read_font(IStream* stream, VARIANT* out);
// The value read handed to a font property (an empty value puts no font).
HRESULT planwork_stream_put_font(const VARIANT& value, const std::function<HRESULT(IFontDisp*)>& put);
HRESULT planwork_stream_write_font(IStream* stream, IFontDisp* font);

// The bytes left between where the stream stands and its end; -1 when it cannot tell.
std::int64_t planwork_stream_left(IStream* stream);
// Steps over n bytes after checking that the stream holds them.
HRESULT planwork_stream_skip(IStream* stream, std::uint32_t n);
// The system strings an older stream carries (made only for the suite's own class).
HRESULT planwork_stream_read_system_strings(IStream* stream, platform::ComPtr<IUnknown>& made);
// The object's JSON text, empty when it has none.
std::u16string planwork_stream_json_of(IUnknown* object);

// The print form's own snapshot (IBackupObject); a form without that face writes and reads
// nothing.
HRESULT SaveFormSnapshot(IUnknown* form, IStream* stream, BOOL fClearDirty);
HRESULT LoadFormSnapshot(IUnknown* form, IStream* stream);

}  // namespace schedra
