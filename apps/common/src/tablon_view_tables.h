#pragma once
// The fixed tables of the print-form view pane: which drawing tool and which system field each
// command chooses, the sample styles of the style gallery, the gallery's line widths and the
// text positions of the alignment commands. Kept apart from the pane so that the main frame's
// command bar reaches the same answers.
#include <platform/com/types.h>

#include <array>
#include <optional>

namespace apps_common {

// The tool number the print-form control's put_Tool takes for a command; 0 (selection) for any
// other id.
int ToolForCommand(UINT id);
// The tool a command's check mark compares with: as ToolForCommand, except that the system text
// and system date items have none (their marks follow the remembered item instead).
std::optional<int> CheckedToolForCommand(UINT id);
// The system field code for a system text or date item; 0 (no system field) for the "none"
// items and any other id.
int SystemFieldForCommand(UINT id);

// Whether an id is one of the system text items, or one of the system date items.
bool IsSystemTextItem(UINT id);
bool IsSystemDateItem(UINT id);

// A sample style: fill, frame and text colours (OLE_COLOR, 0x00BBGGRR), -1 for none.
struct SampleStyle {
    LONG fill;
    LONG frame;
    LONG text;
};
inline constexpr int kSampleStyleCount = 21;
extern const std::array<SampleStyle, kSampleStyleCount> SampleStyleTable;

// The line width of an item of the frame-width gallery (0-9); nullopt outside.
std::optional<int> LineWidthForGalleryItem(int item);
// The gallery item of a line width; -1 for a width the gallery does not offer.
int GalleryItemForLineWidth(int width);
// The item a line-width list shows for any width: the item whose range holds it (1 → 0.1mm,
// 3-4 → 0.3mm, 9-11 → 1.0mm, 26-35 → 3.0mm); -1 for 0 and less and above 35.
int LineWidthListItem(int width);
// The text position code of an alignment command (35167-35175); nullopt for other ids.
std::optional<int> TextAlignForCommand(UINT id);
// The position code an element's stored alignment stands for (codes above 35 carry 36 more).
inline int EffectiveTextAlign(int stored) { return stored > 35 ? stored - 36 : stored; }

}  // namespace apps_common

#include "apps_common.h"
