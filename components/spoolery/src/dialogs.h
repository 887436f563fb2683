#pragma once
// The service's dialogs: the custom paper size, the print dialog with its multi-sheet switch,
// the printer setup dialog, and the printer's paper properties.
#include <platform/com/global.h>
#include <platform/com/types.h>
#include <platform/ui/types.h>

#include <string_view>

namespace spoolery {

class CSpooleryService;

// Control numbers of the print and setup dialogs.
namespace ids {
inline constexpr int kPrintDialog = 1538, kSetupDialog = 1539, kPaperSizeDialog = 103;
inline constexpr int kPaperWidth = 1038, kPaperHeight = 1037;
inline constexpr int kPrinterGroup = 1075, kPrinterLabel = 1093, kPrinterCombo = 1139, kSetupPrinterCombo = 1136,
                     kProperties = 1025;
inline constexpr int kStatusLabel = 1095, kTypeLabel = 1094, kWhereLabel = 1097, kCommentLabel = 1096;
inline constexpr int kStatus = 1099, kType = 1098, kWhere = 1101, kComment = 1100;
inline constexpr int kRangeGroup = 1072, kAll = 1056, kSelection = 1057, kPages = 1058, kFrom = 1152, kTo = 1153;
inline constexpr int kPaperGroup = 1074, kMulti = 201, kPaperText = 202;
inline constexpr int kCopiesGroup = 1073, kCopiesLabel = 1092, kCopies = 1154;
// The printer's paper properties.
inline constexpr int kPropertiesPaperGroup = 1074, kPropertiesPaper = 1137, kPropertiesOrientationGroup = 1072,
                     kPropertiesPortrait = 1056, kPropertiesLandscape = 1057;
}  // namespace ids

// The custom paper size dialog: width and height in 0.1 mm, written back on OK. Answers IDOK,
// IDCANCEL, or -1 when it could not be shown.
int RunPaperSizeDialog(HWND parent, LONG& width, LONG& height);
// The print dialog: S_OK after OK with multi-sheet printing on, S_FALSE with it off, E_NOTIMPL
// when cancelled.
HRESULT RunPrepareDialog(CSpooleryService& service, LONG x, LONG y, LONG bMulti);
// The printer setup dialog: S_OK after OK, S_FALSE otherwise.
HRESULT RunPrintSetup(CSpooleryService& service, LONG cx, LONG cy, LONG bMulti);
// The paper properties of the printer named `device`: one of its papers and the orientation,
// written back into the DEVMODE block. True after OK; false when cancelled or when there is no
// such printer.
bool RunPrinterProperties(HWND owner, std::u16string_view device, HGLOBAL devmode);

}  // namespace spoolery
