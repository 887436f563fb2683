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

#include "sheet_state.h"

namespace schedra {

inline constexpr std::size_t kSheetGeometryValues = 11;
using SheetGeometryValues = std::array<LONG, kSheetGeometryValues>;

// The eleven values of a sheet form in their stored order, and back.
SheetGeometryValues GeometryValues(const SheetMetrics& metrics);
void SetGeometryValues(SheetMetrics& metrics, const SheetGeometryValues& values);

// Writes one row. With `with_document` the row's item names its position in the item tree;
// without it (or for an item that is not an IRostel) the position is -1.
HRESULT SaveSheetRow(const SheetItemRow& row, bool with_document, IStream* stream, BOOL fClearDirty);
// Reads one row into `row` (reset to a new row's defaults first). With a `root` the stored
// position is looked up there and must resolve; without one the row gets no item. Every row read
// is a current-form row (format 1).
HRESULT LoadSheetRow(SheetItemRow& row, IRostel* root, IStream* stream);

// `rows` null: a sheet without a row list (written as no rows).
HRESULT SaveSheetBlock(const SheetMetrics& geometry, const SheetRowList* rows, bool with_document, IStream* stream,
                       BOOL fClearDirty);
// Reads the block into `geometry` and `rows` (emptied first). A block whose row count and row
// number (pt1_y) are both 0 is a damaged sheet: `repair` runs (the caller shows its notice and
// rebuilds the rows) and the read succeeds. On failure the values read so far stay in `geometry`
// and `rows`. Once the geometry is read the screen unit size shared with the leader labels takes
// its unit width and height.
HRESULT LoadSheetBlock(SheetMetrics& geometry, SheetRowList& rows, IRostel* root, IStream* stream,
                       const std::function<void()>& repair);

}  // namespace schedra
