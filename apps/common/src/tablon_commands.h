#pragma once
// Helpers of the print-form commands that both editors carry out on a form view control: the
// control's flags, the graph's properties set by name, and what a command reads from the command
// bar (a list's chosen item, a colour button's colour, the font boxes) and the font-name box's
// entries offered to a property row.
#include <platform/frame/command_bar.h>
#include <platform/frame/property_grid.h>

#include <optional>
#include <string>

#include "tablon_faces.h"

namespace apps_common {

// A flag property of the control; 0 when there is no control or it cannot be read.
LONG TablonFlag(ITablonView* view, HRESULT (STDMETHODCALLTYPE ITablonView::*getter)(LONG*));
// Sets a 32-bit property of an automation object by name (the graph's face is reached this way);
// an unknown name changes nothing.
void TablonPutByName(IDispatch* object, const char16_t* name, LONG value);

// The chosen item of the first list or gallery with the id; -1 for none or without a bar.
int BarListChoice(const platform::frame::CommandBar* bar, UINT id);
// The colour of the first colour button with the id; none when nothing is chosen.
std::optional<OLE_COLOR> BarColor(const platform::frame::CommandBar* bar, UINT id);
// The font-name box's typed text, else its chosen entry; none when both are empty.
std::optional<std::u16string> BarFontName(const platform::frame::CommandBar* bar, UINT id);
// The font-size box's text (empty without one).
std::u16string BarFontSize(const platform::frame::CommandBar* bar, UINT id);

// Adds each entry of the font-name box (searched among the categories shown) to the property's
// options, in list order and each once; without the box nothing.
void FillFontNameOptions(const platform::frame::CommandBar& bar, UINT id, platform::frame::PropertyGridProperty* prop);

}  // namespace apps_common

#include "apps_common.h"
