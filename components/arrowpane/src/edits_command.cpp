// The view's command edits (see view_edits.h): the commands of the context menus, the menus
// themselves, the adapting of their popups and the double click in the network.
#include <platform/ui/menu.h>
#include <platform/ui/service.h>

#include <schedra/iprojact.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>

#include "commands_support.h"
#include "proj_view.h"
#include "view_edits.h"

namespace arrowpane {

namespace {

// Commands 3840 to 4095 are the web searches the shell helper put into the popups; 57872 to
// 57887 the verbs of an embedded object.
constexpr UINT kFirstSearch = 0xF00, kLastSearch = 0xFFF;
constexpr UINT kFirstVerb = 57872, kLastVerb = 57887;

// Turns a verb id into a position in command_state.verbs, then activates the verb number found
// there on the current object. It answers true even when nothing was activated, so an id in the
// verb range always counts as handled by run_command.
bool run_verb(CProjView& view, UINT id)
{
    // The first id gives index 0, so 57874 gives index 2. The range holds sixteen ids, but the
    // list may be shorter, hence the size check. The subtraction is unsigned: an id below the
    // range would wrap to a huge index and be stopped by the same check.
    const auto index = static_cast<std::size_t>(id - kFirstVerb);
    if (index >= view.command_state.verbs.size()) return true;
    const LONG verb = view.command_state.verbs[index];
    const SHORT kind = view.command_state.context_kind;
    // Kind 1 is an activity and kind 2 a node; the lookup needs 1 for the activity and 0 for the
    // node. The kind is tested again below together with the interface, so any other kind
    // activates nothing.
    platform::ComPtr<IUnknown> object = CurrentObjectOf(view.CurrentLayer().get(), kind == 1 ? 1 : 0);
    if (auto node = object.query<IProjNode>(); kind == 2 && node) node->ObjectActivate(static_cast<SHORT>(verb), 0);
    if (auto act = object.query<IProjAct>(); kind == 1 && act) act->ObjectActivate(static_cast<SHORT>(verb), 0);
    return true;
}

// False means that the id has no entry here or that its handler answered false. Ids such as 32780
// and 33000 end in the default branch, because RunNetworkEdit and RunSelectionEdit have their own
// cases for them.
bool run_command(CProjView& view, UINT id)
{
    if (id >= kFirstSearch && id <= kLastSearch) {
        view.OnWebSearchCommand(id);
        return true;
    }
    if (id >= kFirstVerb && id <= kLastVerb) return run_verb(view, id);
    switch (id) {
    case 32835:
        return view.OnWorkDay();
    case 32770:
        return view.OnCalWidth();
    case 32818:
        return view.OnCalProperties();
    case 32789:
        return view.OnItemProperties();
    case 32791:
        return view.OnItemAdd(false);
    case 32792:
        return view.OnItemAdd(true);
    case 32788:
        return view.OnItemMultiAdd();
    case 32793:
        return view.OnItemDelete();
    case 32773:
        return view.OnItemPrint();
    case 32790:
        return view.OnItemAreaShow();
    case 206:
        return view.OnStandardFont(false);
    case 207:
        return view.OnStandardFont(true);
    // One handler serves these four ids, so the id itself is passed on to tell them apart.
    case 32828:
    case 32829:
    case 32826:
    case 32827:
        return view.OnActInsertOrSplit(id);
    case 32776:
        return view.OnCriticalAttribute();
    case 32768:
        return view.OnProgressLineProperties();
    case 32794:
        return view.OnResetObjects();
    case 32820:
        view.ShowObjectProperty(0);
        return true;
    case 32824:
        view.ShowObjectProperty(1);
        return true;
    case 32849:
        view.ShowObjectProperty(2);
        return true;
    default:
        return false;
    }
}

void adapt_popup(CProjView& view, const ViewEditRequest& request)
{
    // The command is used both as the submenu's position and as the popup kind, so the k...Popup
    // constants must follow the order of the submenus in the context menu. A position without a
    // submenu gives null and nothing is adapted.
    HMENU menu = GetSubMenu(view.context_menu(), static_cast<int>(request.command));
    if (!menu) return;
    switch (request.command) {
    case kItemPopup:
        view.PrepareItemPopup(menu);
        break;
    case kNodePopup:
        view.PrepareNodePopup(menu);
        break;
    case kActPopup:
        view.PrepareActPopup(menu);
        break;
    case kCmtPopup:
        view.PrepareCommentPopup(menu);
        break;
    case kCalPopup:
        // The calendar popup is adapted twice: its display units, then its entries.
        if (request.low == 0)
            view.PrepareCalendarSetMenus(menu);
        else
            view.PrepareCalendarPopup(menu);
        break;
    default:
        break;
    }
}

}  // namespace

// The meaning of request.command depends on the edit: a command id for Command and DisplayUnit, a
// popup position for AdaptPopup. The menu and double click edits read only the point and answer
// true whatever came of them.
bool RunCommandEdit(CProjView& view, ViewEdit edit, const ViewEditRequest& request)
{
    switch (edit) {
    case ViewEdit::Command:
        return run_command(view, request.command);
    case ViewEdit::DisplayUnit:
        return view.OnCalDisplayUnit(request.command);
    case ViewEdit::ItemMenu:
        view.OnItemContextMenu(request.pt);
        return true;
    case ViewEdit::NetworkMenu:
        view.OnNetworkContextMenu(request.pt);
        return true;
    case ViewEdit::AdaptPopup:
        adapt_popup(view, request);
        return true;
    case ViewEdit::NetworkDoubleClick:
        view.OnNetworkDoubleClick(request.pt);
        return true;
    default:
        return false;
    }
}

}  // namespace arrowpane
