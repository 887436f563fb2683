#pragma once
// A project's stream always carries its print form, which the print-form document's own
// component reads and writes. Where that component is not installed, the editor still opens and
// saves projects: a stand-in print form is registered for the process, so a project is written
// without form data and such a file reads back. Its meta class answers the standard calendar rows
// of the day scale and the built-in default item columns, so the network view shows the calendar
// header, the item names and the row numbers; its block keeps only the columns' widths, so a
// column the user widened is a change of the project and is saved with it. Once the component is
// installed, its class is found first and nothing stands in.
#include <platform/com/types.h>

namespace veltax {

// Registers the stand-in for this process when the print-form document's class is not
// registered; does nothing otherwise (also when called again).
void EnsurePrintFormClass();

// Registers the stand-in for this process whatever is registered; answers the registration's
// cookie for CoRevokeClassObject (0 when it failed).
DWORD RegisterStandInPrintForm();

}  // namespace veltax
