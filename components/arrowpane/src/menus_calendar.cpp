// The calendar header's popup: the named calendar sets of each display unit as submenus, and
// the entries that fit the document's time unit.
#include <platform/com/runtime.h>
#include <platform/ui/menu.h>

#include <algorithm>
#include <chronoruler/iqtimescale.h>
#include <presetta/ids.h>
#include <presetta/iqcaldisplay.h>
#include <schedra/iplanwork.h>

#include "arrowpane_strings.h"
#include "proj_view.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

// The display units in the order of the 期間表示 submenu: the unit's index in the calendar
// display object and the first command of its group (the group is that command and the nine
// after it).
struct DisplayUnitEntry {
    SHORT unit;
    UINT first;
};
constexpr DisplayUnitEntry kDisplayUnits[] = {{7, 33170}, {6, 33160}, {1, 33110}, {2, 33120},
                                              {3, 33130}, {4, 33140}, {5, 33150}};
// A unit offers at most nine named sets: the tenth would take the next unit's first command.
constexpr SHORT kMaxNamedSets = 9;
constexpr int kDisplayUnitsPosition = 1;

}  // namespace

void CProjView::PrepareCalendarSetMenus(HMENU menu)
{
    HMENU units = GetSubMenu(menu, kDisplayUnitsPosition);
    ComPtr<IQCalDisplay> display;
    if (!units || FAILED(CoCreateInstance(CLSID_QCalDisplay, nullptr, CLSCTX_INPROC_SERVER, IID_IQCalDisplay,
                                          display.put_void())))
        return;
    platform::Bstr key(strings::kRegistryRoot);
    display->LoadDefault(key.get());
    for (int position = 0; position < static_cast<int>(std::size(kDisplayUnits)); ++position) {
        const DisplayUnitEntry& entry = kDisplayUnits[position];
        SHORT count = 0;
        if (FAILED(display->get_Count(entry.unit, &count)) || count <= 0) continue;
        count = std::min(count, kMaxNamedSets);
        HMENU sets = CreatePopupMenu();
        AppendMenu(sets, MF_STRING, entry.first, strings::kStandardCalSet);
        for (SHORT j = 1; j <= count; ++j) {
            platform::Bstr name;
            display->get_CalName(entry.unit, j, name.put());
            const std::u16string label = name.str();
            AppendMenu(sets, MF_STRING, entry.first + static_cast<UINT>(j), label.c_str());
        }
        OLECHAR label[4096] = {};
        GetMenuString(units, static_cast<UINT>(position), label, 4096, MF_BYPOSITION);
        if (!ModifyMenu(units, static_cast<UINT>(position), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sets),
                        label))
            DestroyMenu(sets);
    }
}

void CProjView::PrepareCalendarPopup(HMENU menu)
{
    HMENU units = GetSubMenu(menu, kDisplayUnitsPosition);
    const auto grey_group = [&](UINT first) {
        for (UINT id = first; id < first + 10; ++id)
            EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
        // A unit turned into a submenu greys as a whole.
        for (int position = 0; units && position < GetMenuItemCount(units); ++position) {
            HMENU sets = GetSubMenu(units, position);
            if (sets && GetMenuItemID(sets, 0) == first)
                EnableMenuItem(units, static_cast<UINT>(position), MF_BYPOSITION | MF_GRAYED);
        }
    };
    auto plan = document_.query<IPlanwork>();
    if (!plan) {
        for (UINT id : {32835u, 32770u, 32818u})
            EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
        for (const DisplayUnitEntry& entry : kDisplayUnits)
            grey_group(entry.first);
        return;
    }
    LONG shown = 0;
    plan->get_IsShowHoliday(&shown);
    if (shown && time_scale_) {
        LONG holiday = 1;
        time_scale_->get_IsHoliday(paint_.marked_column, &holiday);
        if (!holiday) CheckMenuItem(menu, 32835, MF_BYCOMMAND | MF_CHECKED);
    }
    SHORT unit = 0;
    if (time_scale_) time_scale_->get_TimeUnit(&unit);
    // Display units finer than the time scale's unit, or too coarse for hours and minutes.
    if (unit == 0) {
        for (UINT first : {33170u, 33160u})
            grey_group(first);
    } else if (unit == 1) {
        for (UINT first : {33170u, 33130u, 33140u, 33150u})
            grey_group(first);
    } else if (unit == 2) {
        for (UINT first : {33120u, 33130u, 33140u, 33150u})
            grey_group(first);
    }
}

}  // namespace arrowpane
