#pragma once
// The drawing tools draw objects share: pens, brushes and fonts kept once per distinct
// description for the whole module. Every object that takes a tool counts as one of its users;
// when the last user gives it back the handle is deleted, so a form whose objects change
// colours does not pile up handles. A handle still selected into a device context is freed by
// the GDI layer once the context lets go of it.
#include <platform/gdi/types.h>

#include <cstddef>

namespace tablonstore {

// A geometric pen of `width` with mitred joins and square caps for a line style code: 0 solid,
// 1 short dash, 2 dashed, 3 dash-dot, 4 dash-dot-dot (dash and gap lengths multiples of the
// width), 5 invisible, any other solid. One more user of it; null when the pen cannot be made.
HPEN AcquirePen(SHORT line_type, SHORT width, COLORREF color);
// A brush of a style, colour and hatch; null when it cannot be made.
HBRUSH AcquireBrush(UINT style, COLORREF color, ULONG_PTR hatch);
// A font of the description (face names compared exactly); null when it cannot be made.
HFONT AcquireFont(const LOGFONTW& description);

// One user fewer; the last one deletes the handle. Handles the caches did not hand out (stock
// objects, null) are left alone.
void ReleaseTool(HGDIOBJ handle);

// The stock pens and brushes objects fall back on (NULL_PEN, BLACK_PEN, NULL_BRUSH, WHITE_BRUSH),
// looked up once; any other index is looked up each time.
HGDIOBJ StockTool(int index);

// How many distinct tools are held now (for tests and diagnostics).
std::size_t CachedToolCount();

}  // namespace tablonstore
