// Helpers of the print-form commands (see tablon_commands.h).
#include "tablon_commands.h"

#include <platform/com/dispatch.h>
#include <platform/com/variant.h>
#include <platform/ui/clipboard.h>

namespace apps_common {

using platform::frame::ColorButtonElement;
using platform::frame::ComboBoxElement;

// The getter comes in as a member pointer, so one function reads every LONG property the commands
// ask about. A missing view, a failed read and a cleared flag all give 0, and callers cannot tell
// them apart.
LONG TablonFlag(ITablonView* view, HRESULT (STDMETHODCALLTYPE ITablonView::*getter)(LONG*))
{
    LONG value = 0;
    if (!view || FAILED((view->*getter)(&value))) return 0;
    return value;
}

void TablonPutByName(IDispatch* object, const char16_t* name, LONG value)
{
    DISPID id = DISPID_UNKNOWN;
    if (!object || FAILED(platform::dispatch_get_id(object, name, &id))) return;
    VARIANT v;
    VariantInit(&v);
    // A VT_I4 value owns no memory, so the variant needs no VariantClear afterwards.
    v.vt = VT_I4;
    v.lVal = value;
    platform::dispatch_put_property(object, id, v);
}

// The answer says whether the table names the command, not whether it is enabled: without a view a
// listed command is disabled and the answer is still true. The first row with the id decides.
bool EnableByFlag(ITablonView* view, std::span<const FlagCommand> table, platform::frame::CommandUI& ui)
{
    for (const FlagCommand& row : table)
        if (row.id == ui.m_nID) {
            ui.Enable(TablonFlag(view, row.flag) != 0);
            return true;
        }
    return false;
}

TablonEdit EditOfCommand(std::span<const EditCommand> table, UINT id)
{
    for (const EditCommand& row : table)
        if (row.id == id) return row.edit;
    return TablonEdit::None;
}

// S_FALSE is a success code, so SUCCEEDED() also holds when nothing was done; a caller that needs
// to know compares with S_OK.
HRESULT DoTablonEdit(ITablonView* view, TablonEdit edit)
{
    if (!view) return S_FALSE;
    switch (edit) {
    case TablonEdit::Copy: return view->DoCopy();
    case TablonEdit::Cut: return view->DoCut();
    case TablonEdit::Paste: return view->DoPaste();
    case TablonEdit::PasteSpecial: return view->DoPasteSpecial();
    case TablonEdit::SelectAll: return view->SelectAll();
    case TablonEdit::Undo: return view->Undo();
    case TablonEdit::Redo: return view->Redo();
    case TablonEdit::Delete: return view->OnDelete();
    case TablonEdit::Navigate: return view->OnNavigate();
    case TablonEdit::FitSize: return view->OnTextFitSize();
    case TablonEdit::MoveToFront: return view->OnMoveToFront();
    case TablonEdit::MoveFront: return view->OnMoveFront();
    case TablonEdit::MoveBack: return view->OnMoveBack();
    case TablonEdit::MoveToBack: return view->OnMoveToBack();
    // The toggle is not told which of the two was asked for; TablonGroupState keeps the command
    // that does not fit the selection disabled.
    case TablonEdit::Group:
    case TablonEdit::Ungroup: return view->OnObjectGroup();
    case TablonEdit::None: break;
    }
    return S_FALSE;
}

bool TablonEditRearranges(TablonEdit edit)
{
    switch (edit) {
    case TablonEdit::FitSize:
    case TablonEdit::MoveToFront:
    case TablonEdit::MoveFront:
    case TablonEdit::MoveBack:
    case TablonEdit::MoveToBack:
    case TablonEdit::Group:
    case TablonEdit::Ungroup: return true;
    // A new edit that moves or resizes elements has to be listed above, or it counts as leaving
    // the form's arrangement alone.
    default: return false;
    }
}

bool CanTablonLayout(ITablonView* view)
{
    // Without a view the first flag reads 0 and the answer is false. A failed read of CanProperty
    // also gives 0 and does not block the layout commands.
    return TablonFlag(view, &ITablonView::get_CanGroup) != 0 && TablonFlag(view, &ITablonView::get_CanProperty) == 0;
}

bool CanTablonPaste(ITablonView* view, HWND owner, UINT format)
{
    if (!OpenClipboard(owner)) return false;
    const bool offered = format != 0 && IsClipboardFormatAvailable(format);
    // Closed before the view is asked, so a getter that opens the clipboard itself does not find
    // it held here.
    CloseClipboard();
    return offered || TablonFlag(view, &ITablonView::get_CanPasteSpecial) != 0;
}

GroupCommandState TablonGroupState(ITablonView* view, bool group)
{
    GroupCommandState state;
    if (!view) return state;
    BSTR text = nullptr;
    view->GetGroupText(&text);
    // The call's result is not tested: text stays null when nothing was handed out, which leaves
    // the state's text empty and the command disabled. SysFreeString accepts null.
    if (text) state.text.assign(text, SysStringLen(text));
    SysFreeString(text);
    const bool can_group = TablonFlag(view, &ITablonView::get_CanGroup) != 0;
    // With a group text and CanGroup 1, group is enabled and ungroup is not; with CanGroup 0 it is
    // the other way round.
    state.enabled = !state.text.empty() && (group ? can_group : !can_group);
    return state;
}

void ToggleFontFlag(IQDrawObj& element, HRESULT (STDMETHODCALLTYPE IQDrawObj::*get)(LONG*),
                    HRESULT (STDMETHODCALLTYPE IQDrawObj::*put)(LONG))
{
    // Starting from 0 means that a getter which writes nothing leads to the flag being switched
    // on. Any non-zero value, 1 or -1 alike, is switched to 0.
    LONG value = 0;
    (element.*get)(&value);
    (element.*put)(value ? 0 : 1);
}

void SetFrameColor(IQDrawObj& element, OLE_COLOR color)
{
    SHORT line = 0;
    // Only line type 5, the invisible one, is replaced by 0; an element with type 2, say, keeps it
    // and changes colour only.
    if (element.get_LineType(&line) == S_OK && line == 5) element.put_LineType(0);
    element.put_FrameColor(color);
}

void ApplySampleStyle(IQDrawObj& element, const SampleStyle& style, const GiveFont& give_font)
{
    element.put_WithFrame(1);
    // A style without a frame keeps WithFrame at 1 and hides the line instead, so a later
    // SetFrameColor, which never touches WithFrame, can make the frame visible again.
    if (style.frame == -1)
        element.put_LineType(5);  // the invisible line
    else
        SetFrameColor(element, static_cast<OLE_COLOR>(style.frame));
    element.put_WithFill(style.fill != -1 ? 1 : 0);
    // -1 means no fill and must not reach the cast, where it would become the colour 0xFFFFFFFF.
    if (style.fill != -1) element.put_BackColor(static_cast<OLE_COLOR>(style.fill));
    give_font(element);
    element.put_TextColor(static_cast<OLE_COLOR>(style.text));
}

void ApplyTextOnly(IQDrawObj& element, const GiveFont& give_font)
{
    element.put_WithFrame(0);
    element.put_WithFill(0);
    // give_font must hold a callable: an empty std::function throws here, with the frame and fill
    // already switched off.
    give_font(element);
    element.put_TextColor(0);
}

int BarListChoice(const platform::frame::CommandBar* bar, UINT id)
{
    return bar ? bar->GetListSelection(id) : -1;
}

std::optional<OLE_COLOR> BarColor(const platform::frame::CommandBar* bar, UINT id)
{
    auto* button = bar ? bar->FindByIDAs<ColorButtonElement>(id) : nullptr;
    // The button's "nothing chosen" is 0xFFFFFFFF; black is 0 and counts as a real choice, hence
    // the optional instead of a zero test.
    if (!button || button->GetColor() == static_cast<COLORREF>(-1)) return std::nullopt;
    return static_cast<OLE_COLOR>(button->GetColor());
}

std::optional<std::u16string> BarFontName(const platform::frame::CommandBar* bar, UINT id)
{
    auto* combo = bar ? bar->FindByIDAs<ComboBoxElement>(id) : nullptr;
    if (!combo) return std::nullopt;
    if (std::u16string typed = combo->GetEditText(); !typed.empty()) return typed;
    if (combo->GetCurSel() < 0) return std::nullopt;
    return combo->GetItem(combo->GetCurSel());
}

std::u16string BarFontSize(const platform::frame::CommandBar* bar, UINT id)
{
    auto* combo = bar ? bar->FindByIDAs<ComboBoxElement>(id) : nullptr;
    // Unlike BarFontName, this does not fall back to the chosen list entry when the edit text is
    // empty.
    return combo ? combo->GetEditText() : std::u16string();
}

void FillFontNameOptions(const platform::frame::CommandBar& bar, UINT id, platform::frame::PropertyGridProperty* prop)
{
    auto* names = bar.FindVisibleByIDAs<ComboBoxElement>(id);
    // Nothing is cleared first: the entries join whatever options the property already has.
    if (!prop || !names) return;
    for (int i = 0; i < names->GetCount(); ++i)
        prop->AddOption(names->GetItem(i), TRUE);
}

}  // namespace apps_common
