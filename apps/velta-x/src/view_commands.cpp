// The network view host's command map: editing, printing, the command bar's style galleries and
// buttons for activities, bars, nodes and comments, the undo-history switch, and the commands
// passed on to the main frame (see velta_view.h).
#include <platform/archive/archive.h>
#include <platform/com/global.h>
#include <platform/com/memory.h>
#include <platform/frame/command_bar.h>
#include <platform/storage/storage.h>
#include <platform/ui/clipboard.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <arrowpane/iprojview.h>
#include <revertix/revertix.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>

#include <cstring>
#include <vector>

#include "globals.h"
#include "main_frame.h"
#include "print_pages.h"
#include "velta_doc.h"
#include "velta_srvr_item.h"
#include "velta_view.h"
#include "velta_view_commands.h"
#include "velta_view_panes.h"
#include "velta_view_strings.h"

namespace veltax {

using platform::ComPtr;
using platform::frame::ColorButtonElement;
using platform::frame::CommandCode;
using platform::frame::CommandUI;
using platform::frame::GalleryElement;

namespace {

constexpr UINT ID_EDIT_DELETE_ITEMS = 32925;
constexpr UINT ID_EDIT_SELECTALL = 33054;
constexpr UINT ID_EDIT_COPYALL = 33053;
constexpr UINT ID_FILE_PRINT = 57607;
constexpr UINT ID_FILE_PRINT_DIRECT = 57608;
constexpr UINT ID_FILE_PRINT_SETUP = 57606;
constexpr UINT ID_FILE_PRINT_PREVIEW = 57609;
constexpr UINT ID_CANCEL_INPLACE_CONTAINER = 32820;
constexpr UINT ID_CANCEL_INPLACE_SERVER = 32821;
constexpr UINT ID_OLE_INSERT_NEW = 57856;
constexpr UINT ID_EDIT_PASTE_LINK = 57638;

constexpr UINT ID_COMMENT_GROUP = 40095;
constexpr UINT ID_COMMENT_GROUP_TOO = 40096;
constexpr UINT ID_CONTAINER_FIRST = 40101;
constexpr UINT ID_CONTAINER_LAST = 40103;
constexpr UINT ID_NODE_SHAPE = 40107;
constexpr UINT ID_NODE_ALIGN = 40108;
constexpr UINT ID_COMBO_NODEDATE = 40053;

// The commands the main frame handles, passed on while the view is active.
struct IdRange {
    // Both ends belong to the range, so a single command is written with the same id twice, as
    // 35180 is.
    UINT first, last;
};
constexpr IdRange kFrameCommands[] = {
    {33072, 33076}, {33079, 33080},                 // input modes
    {32850, 32862},                                 // line shapes and types
    {40150, 40162},                                 // shapes and types of the selected activities
    {33081, 33082},                                 // 描画連動, スマートBOX表示
    {35180, 35180}, {40054, 40062},                 // node date text
    {32845, 32845}, {32763, 32763}, {32836, 32836}, // the panes
    {32863, 32863}, {32950, 32950}, {32865, 32865},
};
// Update handlers only: the node-style elements.
constexpr IdRange kFrameUpdates[] = {
    {ID_NODE_SHAPE, ID_NODE_ALIGN}, {ID_NS_SHAPE_FIRST, ID_NS_POSITION_LAST}, {ID_CHECK_NODEFIX, ID_CHECK_NODEVERT},
    {ID_COMBO_NODEDATE, ID_COMBO_NODEDATE},
};

// Insert Object: the current activity, else the current node, when the view has a selection;
// otherwise the project itself. The insert is one undo step; a cancelled or failed one records
// nothing.
void insert_object(IPlanwork* proj, IProjView* control)
{
    // The target is settled first, then the insert runs between SetSemapho(1) and SetSemapho(0).
    // An engine is optional: without one the insert still happens, only outside any undo step.
    if (!proj) return;
    ComPtr<IUnknown> target;
    LONG selected = 0;
    // A missing control, a failed call or an empty selection leaves the target null, which leads
    // to the project's own insert further down.
    if (control && SUCCEEDED(control->get_IsExistSelection(&selected)) && selected) {
        ComPtr<IUnknown> current;
        ComPtr<IProjLayer> layer;
        if (SUCCEEDED(proj->get_CurrentLayer(current.put())) && current)
            current->QueryInterface(IID_IProjLayer, layer.put_void());
        if (layer) {
            layer->get_CurrentActivity(target.put());
            // The node is asked for only when the layer has no current activity, so an activity
            // wins when both exist.
            if (!target) layer->get_CurrentNode(target.put());
        }
    }
    ComPtr<IQCmdProc> engine;
    proj->QueryInterface(IID_IQCmdProc, engine.put_void());
    // Has to come before the insert, so that everything the insert changes falls into the one step
    // closed below.
    if (engine) engine->SetSemapho(1);
    HRESULT hr = E_FAIL;
    if (ComPtr<IProjAct> act = target.query<IProjAct>())
        hr = act->CreateOleObject();
    else if (ComPtr<IProjNode> node = target.query<IProjNode>())
        hr = node->CreateOleObject();
    else {
        // The project's own insert answers S_OK either way: a new object tells.
        ComPtr<IUnknown> before, after;
        // The old object stays referenced while the insert runs, so its address cannot be reused
        // and comparing the two pointers is reliable. If both reads give the same object, or the
        // second gives null, the insert counts as failed.
        proj->get_ObjectEx(before.put());
        proj->CreateOleObject();
        proj->get_ObjectEx(after.put());
        hr = after && after != before ? S_OK : E_FAIL;
    }
    if (engine) {
        // The failed insert is revoked while the step is still open; closing and committing then
        // follow on both paths, so the engine is never left with the step open.
        if (FAILED(hr)) engine->Revoke();
        engine->SetSemapho(0);
        engine->Commit();
    }
    // Views hear of the change only after a successful insert and once the undo step is complete.
    if (SUCCEEDED(hr)) proj->NotifyChanged();
}

// The line widths of the width galleries (index 1..9; anything else 1).
int gallery_line_width(int index)
{
    // Index 1 gives 2, index 5 gives 10 and index 9 gives 30; index 0, 10 or -1 gives 1. The bound
    // of 9 must match the table's length.
    static constexpr int kWidths[] = {2, 3, 5, 7, 10, 12, 15, 20, 30};
    return index >= 1 && index <= 9 ? kWidths[index - 1] : 1;
}

}  // namespace

// ---- the index maps of the galleries ----

StyleCall StyleCallOf(UINT id, int index)
{
    // Both values start at -1, so an id or index that no case covers asks for no change.
    StyleCall call;
    switch (id) {
    case ID_LINE_WIDTH:
        call.first = gallery_line_width(index);
        break;
    case ID_BAR_SHAPE:
        // Four entries share each first value: index 6 gives 1 and 2.
        call.first = index / 4;
        call.second = index % 4;
        break;
    case ID_BAR_WIDTH:
        // Index 2 has no case of its own and gets 50 from the default, as does an index outside
        // 0..4, so this gallery always yields a width.
        switch (index) {
        case 0: call.first = 25; break;
        case 1: call.first = 30; break;
        case 3: call.first = 75; break;
        case 4: call.first = 100; break;
        default: call.first = 50; break;
        }
        break;
    case ID_BAR_PATTERN:
        // The fill kind goes into first and the pattern within that kind into second: index 5
        // gives 1 and 4, index 12 gives 2 and 3. Index 0 and index 15 set the kind alone and leave
        // second at -1.
        if (index == 0) {
            call.first = 0;
        } else if (index >= 1 && index <= 8) {
            call.first = 1;
            call.second = index - 1;
        } else if (index >= 9 && index <= 14) {
            call.first = 2;
            call.second = index - 9;
        } else if (index == 15) {
            call.first = 3;
        }
        break;
    case ID_COMMENT_SHAPE:
        // A grid of three by three: index 5 gives 1 and 2. Without the bounds test an index of -1
        // would give 0 and -1 and so change the first end.
        if (index >= 0 && index <= 8) {
            call.first = index / 3;
            call.second = index % 3;
        }
        break;
    // Index 5 is row 1, column 2, hence 1 × 256 + 2 = 258. An index outside 0..8 leaves -1, no
    // change.
    case ID_COMMENT_ALIGN:
        // Row × 256 + column.
        if (index >= 0 && index <= 8) call.first = (index / 3) * 256 + index % 3;
        break;
    case ID_COMMENT_FRAME_WIDTH:
        call.first = gallery_line_width(index);
        break;
    case ID_COMMENT_FRAME_TYPE:
        // The index itself is the frame type; -1 passes through as no change.
        call.first = index;
        break;
    default:
        break;
    }
    return call;
}

SHORT NodePositionOf(UINT id)
{
    // 左隅上, 中央上, 右隅上, 左隅中, 中央中, 右隅中, 左隅下, 中央下, 右隅下.
    static constexpr SHORT kPositions[] = {0, 8, 1, 2, 3, 4, 5, 6, 7};
    // The codes do not follow the command order: the upper centre, 40127, has code 8, so 40128
    // gives 1 and 40130 gives 3. The table needs one entry for each id of the range, nine at
    // present.
    return id >= ID_NS_POSITION_FIRST && id <= ID_NS_POSITION_LAST ? kPositions[id - ID_NS_POSITION_FIRST] : -1;
}

SHORT ToggledFlag(SHORT flag)
{
    // Mixed counts as not yet set, so one click on a mixed selection sets the flag on all of it
    // and a second click clears it.
    if (flag == -1 || flag == 0) return 1;
    return 0;
}

// ---- the map ----

void CVeltaXView::register_commands()
{
    auto control_ready = [this] { return m_pProjView != nullptr; };
    // Reads one LONG property of the control through a member pointer; a missing control or a
    // failed call counts as no.
    auto can = [this](HRESULT (STDMETHODCALLTYPE IProjView::*getter)(LONG*)) {
        LONG value = 0;
        return m_pProjView && SUCCEEDED((m_pProjView->*getter)(&value)) && value != 0;
    };

    // Editing.
    on_command(ID_EDIT_COPY, [this] {
        // The handler tests the control itself and does not rely on the update handler having
        // disabled the command.
        if (m_pProjView) m_pProjView->DoSelectedCopy();
    });
    // Copying changes nothing, so it has no view-mode condition, unlike cut, delete and paste.
    on_update(ID_EDIT_COPY, [this](CommandUI& ui) { ui.Enable(has_selection()); });
    on_command(ID_EDIT_CUT, [this] {
        if (m_pProjView) m_pProjView->DoSelectedCut();
    });
    on_command(ID_EDIT_DELETE_ITEMS, [this] {
        if (m_pProjView) m_pProjView->DoSelectedDelete();
    });
    // Cut and delete change the project, so a view mode above 0 turns them off even when something
    // is selected.
    for (UINT id : {ID_EDIT_CUT, ID_EDIT_DELETE_ITEMS})
        on_update(id, [this](CommandUI& ui) { ui.Enable(m_pProjView && view_mode() <= 0 && has_selection()); });
    on_command(ID_EDIT_PASTE, [this] {
        if (m_pProjView) m_pProjView->DoPaste();
    });
    on_update(ID_EDIT_PASTE, [this, can](CommandUI& ui) {
        ui.Enable(m_pProjView && view_mode() <= 0 && can(&IProjView::get_CanPaste));
    });
    on_command(ID_EDIT_SELECTALL, [this] {
        if (m_pProjView) m_pProjView->DoSelectAll();
    });
    on_update(ID_EDIT_SELECTALL, [this, can](CommandUI& ui) {
        // Only view mode 1 blocks selecting everything; a higher mode still allows it although
        // cut, delete and paste are off there.
        ui.Enable(m_pProjView && view_mode() != 1 && can(&IProjView::get_CanCopy));
    });
    on_command(ID_EDIT_COPYALL, [this] { CopyDocumentToClipboard(); });
    on_update(ID_EDIT_COPYALL, [this](CommandUI& ui) { ui.Enable(project() != nullptr && m_pProjView != nullptr); });

    on_command(ID_EDIT_UNDO, [this] { OnEditUndo(); });
    on_command(ID_EDIT_REDO, [this] { OnEditRedo(); });
    on_update(ID_EDIT_UNDO, [this](CommandUI& ui) { update_undo_redo(ui, true); });
    on_update(ID_EDIT_REDO, [this](CommandUI& ui) { update_undo_redo(ui, false); });

    // Printing.
    auto can_print = [this] { return project() != nullptr && FormPrinterService() != nullptr; };
    // Opens the print-form pane and the print panel and prints nothing itself; the direct command
    // below calls the panel's print instead.
    on_command(ID_FILE_PRINT, [this] {
        ViewPanes* p = panes();
        if (!p) {
            AfxMessageBox(view_text::kCannotPrint, MB_OK);
            return;
        }
        p->ShowPrintPanes();
    });
    on_command(ID_FILE_PRINT_DIRECT, [this] {
        ViewPanes* p = panes();
        if (!p) {
            AfxMessageBox(view_text::kCannotPrint, MB_OK);
            return;
        }
        p->PrintPanelPrint();
    });
    // Both commands need a project and a form printer service, while the printer setup further
    // down needs only the service.
    for (UINT id : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT})
        on_update(id, [can_print](CommandUI& ui) { ui.Enable(can_print()); });
    on_update(ID_FILE_PRINT_SETUP, [](CommandUI& ui) { ui.Enable(FormPrinterService() != nullptr); });
    // The preview of the project's printed pages; its 印刷 prints with the print panel's settings.
    on_command(ID_FILE_PRINT_PREVIEW, [this] {
        ComPtr<IUnknown> unknown;
        if (IPlanwork* p = project()) p->QueryInterface(IID_IUnknown, unknown.put_void());
        CMainFrame* frame = main_frame();
        // The preview takes the frame's window, or the view's own when there is no frame. If it
        // returns false the command ends here and nothing is printed.
        if (!unknown || !RunPrintPreview(unknown.get(), frame ? frame->hwnd() : hwnd())) return;
        ViewPanes* p = panes();
        if (!p) {
            AfxMessageBox(view_text::kCannotPrint, MB_OK);
            return;
        }
        // False means that the panel has no control to print with; the panes are then shown
        // instead of the command ending without effect.
        if (!p->PrintPanelPrint()) p->ShowPrintPanes();
    });
    on_update(ID_FILE_PRINT_PREVIEW, [this](CommandUI& ui) { ui.Enable(project() != nullptr); });
    on_command(ID_OLE_INSERT_NEW, [this] { insert_object(project(), m_pProjView); });
    on_update(ID_OLE_INSERT_NEW, [this](CommandUI& ui) { ui.Enable(project() != nullptr); });
    for (UINT id : {ID_CANCEL_INPLACE_CONTAINER, ID_CANCEL_INPLACE_SERVER, ID_EDIT_PASTE_LINK}) {
        on_command(id, [] {});
        on_update(id, [](CommandUI& ui) { ui.Enable(TRUE); });
    }

    register_style_commands();

    // What the main frame handles.
    for (const IdRange& r : kFrameCommands) {
        // The frame is looked up at each command and not captured, so a frame that is missing at
        // that moment just means nothing happens.
        on_command_range(r.first, r.last, [this](UINT id) {
            if (CMainFrame* frame = main_frame()) frame->dispatch_own(id, CommandCode::command, nullptr);
        });
        // The same CommandUI object is handed on, so the state the frame sets on it is what the
        // element shows.
        on_update_range(r.first, r.last, [this](CommandUI& ui) {
            if (CMainFrame* frame = main_frame()) frame->dispatch_own(ui.m_nID, CommandCode::update, &ui);
        });
    }
    // Only the state comes from the frame here: the commands with these ids have their handlers in
    // register_style_commands, and forwarding them too would give them a second handler.
    for (const IdRange& r : kFrameUpdates)
        on_update_range(r.first, r.last, [this](CommandUI& ui) {
            if (CMainFrame* frame = main_frame()) frame->dispatch_own(ui.m_nID, CommandCode::update, &ui);
        });

    // The undo-history switch.
    on_command(ID_UNDO_HISTORY, [this] { OnToggleUndoHistory(); });
    on_update(ID_UNDO_HISTORY, [this](CommandUI& ui) {
        ComPtr<IQCmdProc> engine;
        if (IPlanwork* proj = project()) proj->QueryInterface(IID_IQCmdProc, engine.put_void());
        // The switch shows as on unless an engine reports a limit of 0. Without a project or
        // engine the starting 1 stays, and a failed read sets it back to 1 in case the call had
        // written to it.
        SHORT limit = 1;
        if (engine && FAILED(engine->get_UndoMax(&limit))) limit = 1;
        ui.SetCheck(limit != 0 ? 1 : 0);
    });
    (void)control_ready;
}

void CVeltaXView::update_undo_redo(CommandUI& ui, bool undo)
{
    // The element starts disabled with its default caption and keeps both unless there is a
    // project with an undo engine.
    std::u16string text = undo ? view_text::kUndoDefault : view_text::kRedoDefault;
    bool enabled = false;
    IPlanwork* proj = project();
    ComPtr<IQCmdProc> engine;
    if (proj) proj->QueryInterface(IID_IQCmdProc, engine.put_void());
    if (proj && engine) {
        const short mode = view_mode();
        // The view mode is tested before the engine is asked, so a locked view never offers an
        // undo even if steps exist. In mode 2, for example, undo shows the locked caption while
        // redo still follows the engine.
        if (undo && mode > 0) {
            text = view_text::kEditLocked;
        } else if (!undo && mode == 1) {
            // Locked for viewing: the text stays.
        } else {
            // The results of the engine calls are not tested; a call that leaves this 0 leaves the
            // command disabled.
            LONG can = 0;
            platform::Bstr label;
            if (undo) {
                engine->CanUndo(&can);
                engine->GetUndoMenuStrings(label.put());
            } else {
                engine->CanRedo(&can);
                engine->GetRedoMenuStrings(label.put());
            }
            enabled = can != 0;
            // An empty label keeps the default caption, so the menu entry is never blank.
            if (!label.empty()) text = label.str();
        }
    }
    // Comes last to override the engine's answer while a refresh is pending, when undo and redo
    // would do nothing. The caption chosen above stays.
    if (RefreshPending) enabled = false;
    ui.Enable(enabled);
    ui.SetText(text);
}

// ---- styles ----

void CVeltaXView::register_style_commands()
{
    // The element of the command bar with the id, of the kind the command reads.
    auto bar = [this]() -> platform::frame::CommandBar* {
        // A result other than null also proves that the control exists. The style commands below
        // rely on this and use m_pProjView without testing it again.
        CMainFrame* frame = main_frame();
        if (!frame || !frame->GetActiveView() || !m_pProjView) return nullptr;
        return &frame->m_wndRibbonBar;
    };
    // Reads the gallery's chosen entry when the command runs. False means no usable bar or no
    // gallery with this id, and the output is then left unchanged.
    auto gallery_index = [bar](UINT id, int* index) {
        platform::frame::CommandBar* b = bar();
        GalleryElement* g = b ? b->FindByIDAs<GalleryElement>(id) : nullptr;
        if (!g) return false;
        *index = g->GetSelectedItem();
        return true;
    };
    auto chosen_colour = [bar](UINT id, COLORREF* colour) {
        platform::frame::CommandBar* b = bar();
        ColorButtonElement* c = b ? b->FindByIDAs<ColorButtonElement>(id) : nullptr;
        if (!c) return false;
        *colour = c->GetColor();
        return true;
    };
    // Runs the change, then has the main frame refresh the project's views.
    auto styled = [this](UINT id, std::function<bool()> change) {
        on_command(id, [this, change] {
            if (change()) request_refresh();
        });
    };
    // Narrows to the control's SHORT arguments; the largest alignment code, 2 × 256 + 2 = 514,
    // fits.
    auto S = [](int v) { return static_cast<SHORT>(v); };

    styled(ID_LINE_WIDTH, [this, gallery_index, S] {
        int index = 0;
        if (!gallery_index(ID_LINE_WIDTH, &index)) return false;
        // Only the width is given: gallery index 3 passes 5. The -1 and 0 arguments leave the
        // other line attributes alone.
        m_pProjView->ChangeSelectedNetAttr(-1, -1, S(StyleCallOf(ID_LINE_WIDTH, index).first), 0, 0, 0);
        return true;
    });
    styled(ID_BAR_SHAPE, [this, gallery_index, S] {
        int index = 0;
        if (!gallery_index(ID_BAR_SHAPE, &index)) return false;
        const StyleCall c = StyleCallOf(ID_BAR_SHAPE, index);
        // Sets both ends at once and keeps the bar height with -1: index 6 passes 1 and 2.
        m_pProjView->ChangeSelectedBarStyle(S(c.first), S(c.second), -1, 0);
        return true;
    });
    styled(ID_BAR_WIDTH, [this, gallery_index, S] {
        int index = 0;
        if (!gallery_index(ID_BAR_WIDTH, &index)) return false;
        // The height is the third argument: index 3 passes 75, with both ends kept by -1.
        m_pProjView->ChangeSelectedBarStyle(-1, -1, S(StyleCallOf(ID_BAR_WIDTH, index).first), 0);
        return true;
    });
    styled(ID_BAR_PATTERN, [this, gallery_index, S] {
        int index = 0;
        if (!gallery_index(ID_BAR_PATTERN, &index)) return false;
        const StyleCall c = StyleCallOf(ID_BAR_PATTERN, index);
        // Fill kind and pattern travel together; for index 15 the pattern is -1 and only the kind
        // changes.
        m_pProjView->ChangeSelectedBarAttr(S(c.first), S(c.second), 0, 0, 0, 0, 0);
        return true;
    });
    styled(ID_BAR_FILL_COLOR, [this, chosen_colour] {
        COLORREF colour = 0;
        if (!chosen_colour(ID_BAR_FILL_COLOR, &colour)) return false;
        // The 1 before the colour marks it as given; calls that leave the colour alone pass 0
        // there.
        m_pProjView->ChangeSelectedBarAttr(-1, -1, 1, colour, 0, 0, 0);
        return true;
    });
    styled(ID_COMMENT_SHAPE, [this, gallery_index, S] {
        int index = 0;
        if (!gallery_index(ID_COMMENT_SHAPE, &index)) return false;
        const StyleCall c = StyleCallOf(ID_COMMENT_SHAPE, index);
        m_pProjView->ChangeSelectedCmtStyle(S(c.first), S(c.second), -1, -1, 0, 0, 0);
        return true;
    });
    styled(ID_COMMENT_ALIGN, [this, gallery_index, S] {
        int index = 0;
        if (!gallery_index(ID_COMMENT_ALIGN, &index)) return false;
        m_pProjView->ChangeSelectedCmtStyle(-1, -1, S(StyleCallOf(ID_COMMENT_ALIGN, index).first), -1, 0, 0, 0);
        return true;
    });
    styled(ID_COMMENT_FILL_COLOR, [this, chosen_colour] {
        COLORREF colour = 0;
        if (!chosen_colour(ID_COMMENT_FILL_COLOR, &colour)) return false;
        // Choosing a colour also sets the transparency argument to 0, so a comment that had no
        // fill shows the new colour at once.
        m_pProjView->ChangeSelectedCmtStyle(-1, -1, -1, 0, 1, colour, 0);
        return true;
    });
    styled(ID_COMMENT_FILL_NONE, [this, chosen_colour] {
        // The colour is not used. The read only checks that the bar, the control and the fill
        // colour button are there, since this command has no colour button of its own.
        COLORREF unused = 0;
        if (!chosen_colour(ID_COMMENT_FILL_COLOR, &unused)) return false;
        SHORT left = 0, right = 0, align = 0, trans = 0;
        LONG fill = 0;
        OLE_COLOR colour = 0;
        // The selection's current colour is read so that it can be handed back in each branch
        // below and turning the fill on again does not lose it.
        m_pProjView->GetSelectedCmtStyle(&left, &right, &align, &trans, &fill, &colour);
        // Works as a toggle: mixed (-1) or filled (0) becomes transparent with the fill off, and
        // transparent (1) becomes filled. For any other value the fill flag decides, 0 giving
        // transparent.
        if (trans == -1 || trans == 0)
            m_pProjView->ChangeSelectedCmtStyle(-1, -1, -1, 1, 0, colour, 0);
        else if (trans == 1)
            m_pProjView->ChangeSelectedCmtStyle(-1, -1, -1, 0, 1, colour, 0);
        else
            m_pProjView->ChangeSelectedCmtStyle(-1, -1, -1, static_cast<SHORT>(fill == 0 ? 1 : 0), fill, colour, 0);
        return true;
    });
    styled(ID_COMMENT_FRAME_WIDTH, [this, gallery_index, S] {
        int index = 0;
        if (!gallery_index(ID_COMMENT_FRAME_WIDTH, &index)) return false;
        // The width map is the one the lines use, so index 4 passes 7; the frame type stays with
        // -1.
        m_pProjView->ChangeSelectedCmtFrame(S(StyleCallOf(ID_COMMENT_FRAME_WIDTH, index).first), -1, 0, 0, 0);
        return true;
    });
    styled(ID_COMMENT_FRAME_TYPE, [this, gallery_index, S] {
        int index = 0;
        if (!gallery_index(ID_COMMENT_FRAME_TYPE, &index)) return false;
        m_pProjView->ChangeSelectedCmtFrame(-1, S(index), 0, 0, 0);
        return true;
    });
    styled(ID_COMMENT_FRAME_COLOR, [this, chosen_colour] {
        COLORREF colour = 0;
        if (!chosen_colour(ID_COMMENT_FRAME_COLOR, &colour)) return false;
        m_pProjView->ChangeSelectedCmtFrame(-1, -1, 1, colour, 0);
        return true;
    });

    // The node flags: mixed or clear becomes set, set becomes clear. The new value comes from
    // the selection alone, so the command works from wherever it is sent.
    for (UINT id : {ID_CHECK_NODEFIX, ID_CHECK_NODEEVENT, ID_CHECK_NODEVERT})
        styled(id, [this, bar, id] {
            // Called only as a test: it makes sure of the frame, its active view and the control
            // before the control is used.
            if (!bar()) return false;
            SHORT acts = 0, nodes = 0, comments = 0;
            // Without a selected node there is no flag to toggle, and returning false avoids a
            // needless refresh.
            m_pProjView->GetSelectionCountEx(&acts, &nodes, &comments);
            if (nodes < 1) return false;
            SHORT shape = 0, align = 0, vert = 0, event = 0, fix = 0, date = 0;
            platform::Bstr format;
            m_pProjView->GetSelectedNodeStyle(&shape, &align, &vert, &event, &fix, &date, format.put());
            const platform::Bstr empty(u"");
            // Just the clicked flag gets a value and the other two stay -1. With a mixed fix flag,
            // f becomes 1 and the call receives -1, -1, -1, -1, 1, -1 ahead of the format.
            SHORT v = -1, e = -1, f = -1;
            if (id == ID_CHECK_NODEFIX) f = ToggledFlag(fix);
            if (id == ID_CHECK_NODEEVENT) e = ToggledFlag(event);
            if (id == ID_CHECK_NODEVERT) v = ToggledFlag(vert);
            m_pProjView->ChangeSelectedNodeStyle(-1, -1, v, e, f, -1, empty.get(), 0);
            return true;
        });

    // The node shapes and text positions (handlers that answer whether they took the command).
    on_command_ex(ID_NS_SHAPE_FIRST, ID_NS_SHAPE_LAST, [this](UINT id) -> BOOL {
        // This test stands in for the one in the bar helper, which is not used here; FALSE reports
        // that the command was not taken.
        if (!m_pProjView || !main_frame()) return FALSE;
        const platform::Bstr empty(u"");
        // The shape code is the distance from the first id: 40118 passes 3. The ids must therefore
        // stay in the order of the control's shape codes.
        m_pProjView->ChangeSelectedNodeStyle(static_cast<SHORT>(id - ID_NS_SHAPE_FIRST), -1, -1, -1, -1, -1,
                                             empty.get(), 0);
        request_refresh();
        return TRUE;
    });
    on_command_ex(ID_NS_POSITION_FIRST, ID_NS_POSITION_LAST, [this](UINT id) -> BOOL {
        if (!m_pProjView || !main_frame()) return FALSE;
        const platform::Bstr empty(u"");
        // The code comes from a table and not from the distance: 40127 passes 8. The id range
        // registered here is the one the table covers, so -1 cannot occur.
        m_pProjView->ChangeSelectedNodeStyle(-1, NodePositionOf(id), -1, -1, -1, -1, empty.get(), 0);
        request_refresh();
        return TRUE;
    });

    // Enabling: the activity and bar styles with an editable project, the comment styles also
    // need a selected comment.
    auto editable = [this] { return project() && m_pProjView && view_mode() == 0; };
    // The editable test comes first because it also proves the control exists before the selection
    // is counted.
    auto with_comment = [this, editable] {
        if (!editable()) return false;
        SHORT acts = 0, nodes = 0, comments = 0;
        m_pProjView->GetSelectionCountEx(&acts, &nodes, &comments);
        return comments > 0;
    };
    for (UINT id : {ID_LINE_WIDTH, ID_BAR_SHAPE, ID_BAR_WIDTH, ID_BAR_PATTERN, ID_BAR_FILL_COLOR})
        on_update(id, [editable](CommandUI& ui) { ui.Enable(editable()); });
    for (UINT id : {ID_COMMENT_SHAPE, ID_COMMENT_ALIGN, ID_COMMENT_FRAME_WIDTH, ID_COMMENT_FRAME_TYPE,
                    ID_COMMENT_FRAME_COLOR, ID_COMMENT_FILL_COLOR})
        on_update(id, [with_comment](CommandUI& ui) { ui.Enable(with_comment()); });
    on_update(ID_COMMENT_FILL_NONE, [this, with_comment](CommandUI& ui) {
        // The selection's style is read only when this is true, which guarantees a control and at
        // least one comment.
        const bool on = with_comment();
        ui.Enable(on);
        SHORT left = 0, right = 0, align = 0, trans = 0;
        LONG fill = 0;
        OLE_COLOR colour = 0;
        if (on) m_pProjView->GetSelectedCmtStyle(&left, &right, &align, &trans, &fill, &colour);
        // Checked only when the selected comments are all transparent; a mixed value of -1 shows
        // as unchecked, and a click then makes them transparent.
        ui.SetCheck(on && trans == 1 ? 1 : 0);
    });

    // The containers of the galleries.
    on_update(ID_COMMENT_GROUP, [](CommandUI& ui) { ui.Enable(TRUE); });
    on_update_range(ID_CONTAINER_FIRST, ID_CONTAINER_LAST, [](CommandUI& ui) { ui.Enable(TRUE); });
    // The empty handler leaves this element's state as it is, while its neighbours are enabled
    // outright.
    on_update(ID_COMMENT_GROUP_TOO, [](CommandUI&) {});
    // Choosing the container itself changes nothing; the node shapes and positions arrive under
    // ids of their own.
    for (UINT id : {ID_COMMENT_GROUP, ID_COMMENT_GROUP_TOO, ID_NODE_SHAPE, ID_NODE_ALIGN, ID_COMBO_NODEDATE})
        on_command(id, [] {});
    on_command_range(ID_CONTAINER_FIRST, ID_CONTAINER_LAST, [](UINT) {});
}

// ---- the whole document on the clipboard ----

void CVeltaXView::CopyDocumentToClipboard()
{
    // Without a document or project the call ends silently and the clipboard keeps its content.
    CVeltaXDoc* doc = document();
    if (!doc || !doc->m_pPlanwork) return;
    // The server item renders every format the clipboard carries; the clipboard keeps them
    // after the project changes or closes.
    ComPtr<IDataObject> data = CVeltaXSrvrItem(doc).OnGetClipboardData();
    // The order matters: the object must be on the clipboard before the flush can render its
    // formats and release it. The tests stop at the first failure, and whichever step fails, the
    // user sees the same message.
    if (!data || FAILED(OleSetClipboard(data.get())) || FAILED(OleFlushClipboard()))
        AfxMessageBox(view_text::kCopyFailed, MB_OK | MB_ICONERROR);
}

}  // namespace veltax
