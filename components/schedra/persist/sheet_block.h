#pragma once
// The sheet block of the project stream: the eleven values of the screen geometry, then the item
// rows of the sheet.
//
//   11 x i16   pt0_x, pt0_y, pt1_x, pt1_y, ptOrg_x, ptOrg_y, sz0_cx, sz0_cy, szUnit_cx,
//              szUnit_cy, rad (each the low 16 bits of a 32-bit value, read back sign-extended)
//   u16 R      the number of row records
//   R rows     u16 RowHeader   bits 0-11 height in row units, bits 12-15 format (signed: 1 the
//                              current form, 0 the first-generation line)
//              i16 ItemPosition the row's item in the item tree, -1 for none
//              u16 RowFlags    bits 0-7 text count, 0x100 a font follows, 0x200 hidden
//              [font: class id and the font's stream, u32 font colour]
//              the line: a QLine2 stream, or for format 0 a first-generation QLine stream
//              the texts, each a counted string
//
// A row holds at most 255 texts and a height of at most 4095; such a row cannot be written and
// Save refuses it rather than let the count or the height spill into the neighbouring bits.
// Geometry values outside the 16-bit range are written clamped to it.
#include <platform/com/com_ptr.h>
#include <platform/com/ole.h>
#include <platform/storage/font.h>
#include <platform/storage/stream.h>

#include <array>
#include <functional>
#include <penline/iqline2.h>
#include <rostelstore/irostel.h>
#include <string>
#include <vector>

namespace schedra {

// One item row of the sheet as the stream carries it.
struct SheetRowRecord {
    SHORT height = 2;
    SHORT format = 1;
    platform::ComPtr<IUnknown> item;  // the row's item (IRostel), or null
    platform::ComPtr<IQLine2> line;
    std::vector<std::u16string> texts;
    platform::ComPtr<IFontDisp> font;
    OLE_COLOR font_color = 0;
    bool hidden = false;
};

inline constexpr std::size_t kSheetGeometryValues = 11;
using SheetGeometry = std::array<LONG, kSheetGeometryValues>;

// Writes one row. With `with_document` the row's item names its position in the item tree;
// without it (or for an item that is not an IRostel) the position is -1.
HRESULT SaveSheetRow(const SheetRowRecord& row, bool with_document, IStream* stream, BOOL fClearDirty);
// Reads one row into `row` (reset to its defaults first). With a `root` the stored position is
// looked up there and must resolve; without one the row gets no item. Every row read is a
// current-form row (format 1).
HRESULT LoadSheetRow(SheetRowRecord& row, IRostel* root, IStream* stream);

HRESULT SaveSheetBlock(const SheetGeometry& geometry, const std::vector<SheetRowRecord>& rows, bool with_document,
                       IStream* stream, BOOL fClearDirty);
// Reads the block into `geometry` and `rows`. A block whose row count and row number (pt1_y) are
// both 0 is a damaged sheet: `repair` runs (the caller shows its notice and rebuilds the rows) and
// the read succeeds. On failure the values read so far stay in `geometry` and `rows`.
HRESULT LoadSheetBlock(SheetGeometry& geometry, std::vector<SheetRowRecord>& rows, IRostel* root, IStream* stream,
                       const std::function<void()>& repair);

}  // namespace schedra
