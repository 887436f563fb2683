#pragma once
// A project's stream always carries its print form, which the print-form document's own
// component reads and writes. Where that component is not installed, the editor still opens and
// saves projects: a stand-in print form with an empty block is registered for the process, so a
// project is written without form data and such a file reads back. Its meta class answers a
// calendar-row set and an item-field set without columns, so the network view attaches and the
// network can be edited (the field set has no fonts of its own, so the saved item font stays
// the project's own). Once the component is installed, its class is found first and nothing
// stands in.
#include <platform/com/types.h>

namespace veltax {

// Registers the stand-in for this process when the print-form document's class is not
// registered; does nothing otherwise (also when called again).
void EnsurePrintFormClass();

// Registers the stand-in for this process whatever is registered, with the built-in default item
// columns when asked for; answers the registration's cookie for CoRevokeClassObject (0 when it
// failed).
DWORD RegisterStandInPrintForm(bool default_columns);

}  // namespace veltax
