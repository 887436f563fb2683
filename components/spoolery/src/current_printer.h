#pragma once
// The printer every service object of the process prints on: a DEVNAMES and a DEVMODE block in
// global memory, empty until first needed. Choosing a printer in one panel changes it for
// every user of the service in the process; the user's default printer is never changed.
#include <platform/com/global.h>
#include <platform/print/print.h>

#include <optional>

namespace spoolery {

struct CurrentPrinter {
    HGLOBAL devnames = nullptr;
    HGLOBAL devmode = nullptr;
    bool empty() const { return !devnames; }
};

CurrentPrinter& current_printer();
// Replaces the pair; blocks that differ from the new ones are freed.
void set_current_printer(HGLOBAL devnames, HGLOBAL devmode);
void clear_current_printer();
// Keeps the current printer in step with the system: a printer that stands for the default
// follows the default, one no longer listed is dropped, and an empty pair takes the default.
// True when a current printer exists afterwards.
bool GetCurrentPrinterDefaults();
std::optional<platform::print::Names> current_names();

}  // namespace spoolery
