#pragma once
// Helpers of the print-form commands that both editors carry out on a form view control: the
// control's flags, the edits on the control and the state of their commands, the formats given
// to the selected elements, the graph's properties set by name, and what a command reads from the
// command bar (a list's chosen item, a colour button's colour, the font boxes) and the font-name
// box's entries offered to a property row.
#include <platform/frame/command.h>
#include <platform/frame/command_bar.h>
#include <platform/frame/property_grid.h>

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "tablon_faces.h"
#include "tablon_view_tables.h"

namespace apps_common {

// A flag property of the control; 0 when there is no control or it cannot be read.
LONG TablonFlag(ITablonView* view, HRESULT (STDMETHODCALLTYPE ITablonView::*getter)(LONG*));
// Sets a 32-bit property of an automation object by name (the graph's face is reached this way);
// an unknown name changes nothing.
void TablonPutByName(IDispatch* object, const char16_t* name, LONG value);

// A command enabled exactly while a flag of the control is set (copy, undo, delete, the moves…).
using TablonViewFlag = HRESULT (STDMETHODCALLTYPE ITablonView::*)(LONG*);
struct FlagCommand {
    UINT id;
    TablonViewFlag flag;
};
// Enables the command by its flag when the program's table names its id (disabled without a
// control); false when the table does not name it.
bool EnableByFlag(ITablonView* view, std::span<const FlagCommand> table, platform::frame::CommandUI& ui);

// The edits on the control that both editors' edit commands carry out (each program names them
// by its own command ids).
enum class TablonEdit {
    None,
    Copy,
    Cut,
    Paste,
    PasteSpecial,
    SelectAll,
    Undo,
    Redo,
    Delete,
    Navigate,
    FitSize,
    MoveToFront,
    MoveFront,
    MoveBack,
    MoveToBack,
    Group,
    Ungroup,
};
struct EditCommand {
    UINT id;
    TablonEdit edit;
};
// The edit the program's table names for the command; None when it names none.
TablonEdit EditOfCommand(std::span<const EditCommand> table, UINT id);
// Carries out the edit on the control and answers the control's answer (S_FALSE for None or
// without a control). Grouping and ungrouping are one toggle of the control.
HRESULT DoTablonEdit(ITablonView* view, TablonEdit edit);
// Whether the edit rearranges the form's elements (the moves, grouping, fitting a text), after
// which the program repaints the form.
bool TablonEditRearranges(TablonEdit edit);

// Aligning and spacing need two or more elements selected (none of them alone with its property).
bool CanTablonLayout(ITablonView* view);
// Form elements on the clipboard (of the program's format; 0 for none) can always be pasted,
// else what the control says; a clipboard the window cannot open offers nothing.
bool CanTablonPaste(ITablonView* view, HWND owner, UINT format);
// Group and ungroup are one item of the control, which groups or ungroups by what the selection
// is; its text (the control's group text) says which.
struct GroupCommandState {
    std::u16string text;
    bool enabled = false;
};
GroupCommandState TablonGroupState(ITablonView* view, bool group);

// Switches a flag of the element's font over; on a mixed selection the value the record reports
// (the first element's) decides.
void ToggleFontFlag(IQDrawObj& element, HRESULT (STDMETHODCALLTYPE IQDrawObj::*get)(LONG*),
                    HRESULT (STDMETHODCALLTYPE IQDrawObj::*put)(LONG));
// Gives the element a frame colour; a frame drawn with the invisible line shows again.
void SetFrameColor(IQDrawObj& element, OLE_COLOR color);
// Gives the element a font of the program's when it has none (the program's own rule).
using GiveFont = std::function<void(IQDrawObj&)>;
// The element takes the sample style: a frame (the invisible line for a style without one), the
// fill and the text colour, with a font.
void ApplySampleStyle(IQDrawObj& element, const SampleStyle& style, const GiveFont& give_font);
// The element shows its text only: no frame, no fill, black text, with a font.
void ApplyTextOnly(IQDrawObj& element, const GiveFont& give_font);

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
