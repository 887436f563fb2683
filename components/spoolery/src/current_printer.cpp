// The process-wide current printer.
#include "current_printer.h"

#include <platform/text/compare.h>

namespace spoolery {

using namespace platform::print;

// Holds one pair of printer blocks for the whole process and keeps it in step with the system's
// default printer. The pair owns its blocks: whoever passes some in gives them up, and a handle
// read earlier may be freed by the next replacement. The refresh reads the names in the pair and
// then keeps, replaces or clears it.
CurrentPrinter& current_printer()
{
    static CurrentPrinter printer;
    return printer;
}

void set_current_printer(HGLOBAL devnames, HGLOBAL devmode)
{
    CurrentPrinter& cur = current_printer();
    // A handle passed back in is about to be stored again, so it must not be freed.
    if (cur.devnames && cur.devnames != devnames) GlobalFree(cur.devnames);
    if (cur.devmode && cur.devmode != devmode) GlobalFree(cur.devmode);
    cur.devnames = devnames;
    cur.devmode = devmode;
}

void clear_current_printer()
{
    set_current_printer(nullptr, nullptr);
}

std::optional<Names> current_names()
{
    return read_devnames(current_printer().devnames);
}

bool GetCurrentPrinterDefaults()
{
    CurrentPrinter& cur = current_printer();
    if (!cur.empty()) {
        const std::optional<Names> names = current_names();
        // Names that can't be read also take the branch for the default.
        if (names && !(names->flags & DN_DEFAULTPRN)) {
            if (find_printer(names->device)) return true;
            clear_current_printer();  // no longer listed: the default takes its place
        } else {
            HGLOBAL dn = nullptr, dm = nullptr;
            if (!default_printer_blocks(&dn, &dm)) {
                clear_current_printer();
                return false;
            }
            const std::optional<Names> now = read_devnames(dn);
            const auto same = [](const std::u16string& a, const std::u16string& b) {
                return platform::collate(a, b) == 0;
            };
            // An unchanged default keeps the old pair, and with it the settings in its DEVMODE.
            if (!names || !now || !same(names->driver, now->driver) || !same(names->device, now->device) ||
                !same(names->port, now->port)) {
                set_current_printer(dn, dm);
            } else {
                // The new blocks were not handed over, so they are freed here.
                GlobalFree(dn);
                GlobalFree(dm);
            }
            return true;
        }
    }
    HGLOBAL dn = nullptr, dm = nullptr;
    if (!default_printer_blocks(&dn, &dm)) return false;
    set_current_printer(dn, dm);
    return true;
}

}  // namespace spoolery
