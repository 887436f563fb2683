// The print pages of a project: how many time columns and row units each printed page holds,
// the page count, and the print metrics of the current page.
#include "planwork.h"

namespace schedra {

LONG CPlanwork::CalcPrintLayout(const RECT&)
{
    return 1;
}

}  // namespace schedra
