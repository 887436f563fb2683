/*
 * Turns the mouse input of the form view into edits of its draw objects: selecting, creating,
 * moving, copying and resizing them, following links and showing the object menu. Each handler
 * binds a tracker to the view, asks the document which object and handle lie under the pointer,
 * and then works on the view's selection. The selection holds bare pointers as the form hands them
 * out, so a hit object is first matched to its form entry. Changes are recorded as steps between a
 * raising and a lowering Nest call on the view's history, then committed as one action or
 * discarded. Several selected objects are handled through a temporary group that is emptied before
 * the handler returns.
 */
#include "draw_tool.h"

#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>
#include <platform/ui/verb_menu.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <string>
#include <tablonstore/ids.h>

#include "draw_objects.h"
#include "system_field.h"
#include "tablon_tracker.h"
#include "tablon_view.h"
#include "tablonpane_strings.h"

namespace tablonpane {

namespace {

// The handle number that means the object was hit on its body: a drag from it moves the object, or
// copies it with Ctrl, while a drag from another handle resizes it.
constexpr int kHitBody = 8;
// Where the object menu takes the embedded object's verbs (in place of the second of the two
// separators after its own fifteen items), and their first command.
constexpr UINT kVerbMenuPosition = 16;
// The verbs' command ids count up from here, so they must stay apart from the fixed ids in
// object_menu.
constexpr UINT kFirstVerbCommand = 57872;

// Set while the object menu is open. It is shared by the views in the process, so an open menu in
// one of them keeps OnRButtonDown from opening a second in another.
bool g_menu_active = false;

// The result is the object's IQDrawObj face seen as IUnknown, borrowed. It need not equal the
// pointer the form hands out for the same object, so callers look for the form's entry first and
// fall back on this one.
IUnknown* unknown_of(IQDrawObj* draw)
{
    return static_cast<IUnknown*>(draw);
}

// The selection entry of a draw object: the pointer the form hands out for it.
IUnknown* entry_of(const std::vector<IUnknown*>& selection, IQDrawObj* draw)
{
    // Entries are compared through their IQDrawObj face, because two interface pointers of one COM
    // object can differ in value. The returned entry is borrowed; null means the object is not
    // selected.
    for (IUnknown* entry : selection)
        if (draw_of(entry).get() == draw) return entry;
    return nullptr;
}

// The object menu: the commands on one object or on the selection.
HMENU object_menu()
{
    // The caller owns the menu and must destroy it. OnRButtonDown greys and relabels the items by
    // command id, so their order may change without touching that code, but adding or removing an
    // item moves kVerbMenuPosition.
    HMENU menu = CreatePopupMenu();
    const struct {
        UINT id;
        const char16_t* text;
    } items[] = {
        {57635, u"切り取り(&T)\tCtrl+X"},
        {57634, u"コピー(&C)\tCtrl+C"},
        {32783, u"削除(&D)\tDEL"},
        {0, nullptr},
        {32777, u"グループ化(\x1eG\x1fｸ)"},
        {0, nullptr},
        {32778, u"背面へ移動(&B)"},
        {32779, u"前面へ移動(&F)"},
        {32780, u"最背面へ移動(&W)"},
        {32781, u"最前面へ移動(&N)"},
        {0, nullptr},
        {32784, u"最適領域\tF7"},
        {32767, u"ハイパーリンク先へ移動(\x1eH\x1fﾊ)\tF12"},
        {0, nullptr},
        {32782, u"プロパティ(&A)..."},
    };
    // An id of 0 stands for a separator.
    for (const auto& item : items) {
        if (item.id == 0)
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenu(menu, MF_STRING, item.id, item.text);
    }
    return menu;
}

}  // namespace

bool CDrawTool::menu_active()
{
    return g_menu_active;
}

// The common end of a left button press. OnLButtonDown calls it on each way out, so a new early
// return there needs the call too, or the tip, the document's notification and the focus are left
// as the drag had them.
void CDrawTool::finish()
{
    // The moves of the drag showed the cursor-position tip; the pointer may leave the window
    // now, where no move hides it any more.
    view_.show_cursor_tip(false);
    if (view_.document_tablon_) view_.document_tablon_->OnUpdateTablonObject(5, nullptr);
    if (HWND w = view_.control_window(); w && IsWindow(w))
        if (HWND parent = GetParent(w)) SetFocus(parent);
}

// Finds the object under a device point and returns its handle number, or -1 with a null object
// when nothing usable is hit. An object without the IQDrawObj face counts as no hit, so a result
// of 0 or more comes with a non-null object.
int CDrawTool::HitTestObjects(CDrawTracker& tracker, POINT point, platform::ComPtr<IQDrawObj>& object)
{
    object.reset();
    ITablonDocument* doc = view_.document_tablon_.get();
    if (!doc || !tracker.bound()) return -1;
    // Selected objects are tried before the whole form, so the handles of a selected object can be
    // grabbed even where another object covers them. Each test gets a fresh copy of the point
    // because the call takes it by address.
    for (IUnknown* selected : view_.selection_) {
        POINT p = point;
        SHORT handle = -1;
        if (SUCCEEDED(doc->HitTestObject(tracker.conversion_dc(), selected, &p, &handle)) && handle != -1) {
            object = draw_of(selected);
            return object ? handle : -1;
        }
    }
    POINT p = point;
    IUnknown* hit = nullptr;  // borrowed from the form
    SHORT handle = -1;
    if (FAILED(doc->HitTestDocument(tracker.conversion_dc(), &p, &hit, &handle)) || !hit || handle == -1) return -1;
    object = draw_of(hit);
    return object ? handle : -1;
}

// Deselects everything as recorded steps. With nothing selected it returns before touching the
// history, so no empty action arises.
void CDrawTool::ClearSelection()
{
    if (view_.selection_.empty()) return;
    view_.history_->Nest(true);
    // The loop runs over a copy, so it stays valid whatever recording a step does to the view's
    // selection. The steps are recorded while the objects are still selected; the list is emptied
    // afterwards.
    for (IUnknown* selected : std::vector<IUnknown*>(view_.selection_))
        view_.record(strings::kSelectStep, kDeselected, selected);
    view_.selection_.clear();
    view_.history_->Nest(false);
    view_.history_->Commit();
    view_.invalidate();
}

// Adds the objects that the band touches to the selection. It only records the steps: the caller
// holds the nesting level and commits or discards them.
void CDrawTool::SelectInBand(CDrawTracker& tracker, RECT band)
{
    POINT corners[2] = {{band.left, band.top}, {band.right, band.bottom}};
    tracker.ToPaper(corners, 2);
    // The mapping to paper can turn an axis round, so the corners are put in order again after the
    // conversion rather than before it.
    RECT paper = normalised(RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y});
    const std::size_t before = view_.selection_.size();
    // Objects are visited in the form's order, which becomes their order in the selection. Those
    // already selected are skipped, so no entry appears twice.
    for_each_object(view_.form_objects(), [&](IUnknown* object) {
        const auto draw = draw_of(object);
        if (!draw || std::find(view_.selection_.begin(), view_.selection_.end(), object) != view_.selection_.end())
            return;
        // A system object whose host hides its field is not on the paper: the band passes it by.
        if (flag_of(draw.get(), &IQDrawObj::get_System) && system_field(draw.get()).hidden) return;
        LONG overlap = 0;
        if (FAILED(draw->IntersectRect(&paper, &overlap)) || !overlap) return;
        view_.selection_.push_back(object);
        view_.record(strings::kSelectStep, kSelected, object);
    });
    if (view_.selection_.size() != before) view_.invalidate();
}

// Repaints only the neighbourhood of one object, where view_.invalidate() would repaint the view.
void CDrawTool::InvalidateObject(IQDrawObj* object)
{
    HWND w = view_.control_window();
    if (!object || !w || !IsWindow(w)) return;
    RECT r{};
    object->GetPosition(&r);
    HDC dc = GetDC(w);
    // map_paper changes the mapping of the device context, so its state is saved first and
    // restored before the context is released.
    const int saved = SaveDC(dc);
    RECT client{};
    GetClientRect(w, &client);
    view_.map_paper(dc, client);
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    LPtoDP(dc, p, 2);
    RestoreDC(dc, saved);
    ReleaseDC(w, dc);
    RECT area = normalised(RECT{p[0].x, p[0].y, p[1].x, p[1].y});
    // The margin is added after the conversion, so it is in device units and does not depend on
    // the paper scale. Device corners (100,80) and (200,140) give the area (50,30) to (250,190).
    area = RECT{area.left - 50, area.top - 50, area.right + 50, area.bottom + 50};
    InvalidateRect(w, &area, FALSE);
}

// Builds a group object around the selection without adding it to the document, so that one MoveTo
// or ResizeTo acts on all its members. With `deletable` set, objects that refuse deletion are left
// out; `members`, when given, receives the entries taken in. The result is null when the group
// cannot be created, and callers then work on the single hit object. Callers must empty the group
// before letting it go.
platform::ComPtr<IQDrawObj> CDrawTool::temporary_group(bool deletable, std::vector<IUnknown*>* members)
{
    platform::ComPtr<IQDrawObj> group;
    if (FAILED(CoCreateInstance(CLSID_QDrawObj, nullptr, CLSCTX_INPROC_SERVER, IID_IQDrawObj, group.put_void())) ||
        !group)
        return {};
    // The bounds are the union of the selected rectangles: (10,10,50,40) and (30,5,80,30) give
    // (10,5,80,40). The first readable rectangle replaces the zero start value, which would
    // otherwise pull the union to the paper's origin.
    RECT bounds{};
    bool first = true;
    for (IUnknown* object : view_.selection_) {
        RECT r{};
        if (const auto draw = draw_of(object); !draw || FAILED(draw->GetPosition(&r))) continue;
        r = normalised(r);
        bounds = first ? r
                       : RECT{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                              std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
        first = false;
    }
    group->put_Type(kKindGroup);
    group->SetPosition(&bounds);
    group->put_RemoveDoc(0);
    // The members in the form's order, so that whatever the group does keeps their drawing order.
    for_each_object(view_.form_objects(), [&](IUnknown* object) {
        if (std::find(view_.selection_.begin(), view_.selection_.end(), object) == view_.selection_.end()) return;
        if (deletable && !flag_of(draw_of(object).get(), &IQDrawObj::get_CanDelete)) return;
        group->AddGroupMember(object);
        if (members) members->push_back(object);
    });
    return group;
}

// Creates the object for the current tool from the rectangle the tracker holds in device units.
// OnLButtonDown has cleared the selection before, so the new object ends up as the only one
// selected. Each way out after Nest(true) lowers the nesting level again.
void CDrawTool::CreateObject(CDrawTracker& tracker)
{
    SHORT tool = 0, sys_tool = 0;
    view_.get_Tool(&tool);
    view_.get__sysTool(&sys_tool);
    if (tool < 1 || tool > 14 || !view_.document_tablon_) return;
    tracker.ToPaper();
    RECT rect = tracker.m_rect;
    CDrawTracker::RoundToMillimetre(rect);
    ITablonDocument* doc = view_.document_tablon_.get();

    view_.history_->Nest(true);
    platform::ComPtr<IQDrawObj> object;
    if (FAILED(CoCreateInstance(CLSID_QDrawObj, nullptr, CLSCTX_INPROC_SERVER, IID_IQDrawObj, object.put_void())) ||
        !object) {
        view_.history_->Nest(false);
        view_.history_->DiscardPending();
        return;
    }
    // The form takes a reference of its own.
    IUnknown* entry = unknown_of(object.get());
    // This reference belongs to the form once the object is added. The local pointer keeps its
    // own, so the object stays valid through the failure path below, even after it has been taken
    // out of the form.
    entry->AddRef();
    doc->Add(entry);
    // Tools 1 to 11 are the kind itself. Tools 12, 13 and 14 make system objects of kinds 8, 9 and
    // 10, so tool 12 gives an object of kind 8 with its System flag set.
    const SHORT kind = tool == 12 ? 8 : tool == 13 ? 9 : tool == 14 ? kKindObject : tool;
    object->put_Type(kind);
    if (tool >= 12) object->put_System(1);
    if ((tool == 12 || tool == 13) && sys_tool >= 1) object->put_SysID(sys_tool);
    // A line keeps the direction in which it was drawn: its start may lie right of or below its
    // end, and ordering the corners would turn a rising line into a falling one.
    if (!CDrawTracker::IsLineKind(kind)) rect = normalised(rect);
    if (view_.form_font_) {
        object->put_TextFont(view_.form_font_.get());
        object->UpdateCache();
    }
    object->SetPosition(&rect);
    // The test is on the tool, not on the kind: tool 14 also gives kind 10 but is a system object
    // and gets no embedded object here.
    if (tool == kKindObject) {
        if (FAILED(object->CreateOleObject(static_cast<IDispatch*>(static_cast<ITablonView*>(&view_))))) {
            // The form's reference is given back only when the form really let go of the entry;
            // otherwise the form would hold a freed object. No creation step has been recorded
            // yet, so undo will not see the attempt.
            if (doc->Remove(entry) == S_OK) entry->Release();
            object->ObjectRelease();
            view_.history_->Nest(false);
            view_.history_->DiscardPending();
            HWND w = view_.control_window();
            MessageBox(w && IsWindow(w) ? w : nullptr, strings::kCreateFailed.data(), u"", MB_OK);
            return;
        }
    }
    // The entry is borrowed from the form, which keeps the object alive. Creation is recorded
    // before selection because the selection step refers to an object that must already exist.
    view_.selection_.push_back(entry);
    doc->OnUpdateTablonObject(5, nullptr);
    view_.record(strings::kCreateStep, kAdded, entry);
    view_.record(strings::kCreateStep, kSelected, entry);
    view_.history_->Nest(false);
    view_.history_->Commit();
}

// Handles a press in four stages: a read-only view follows links, an active tool draws a new
// object, a press on empty paper selects by band, and a press on an object selects, moves, copies
// or resizes it. The tracker calls follow the drag to its end, so the whole action is recorded
// before this returns.
void CDrawTool::OnLButtonDown(WPARAM keys, POINT point)
{
    view_.show_cursor_tip(false);
    HWND w = view_.control_window();
    CDrawTracker tracker;
    tracker.Bind(&view_);
    // Holding Ctrl from the start of the press turns the tracker's snapping off, for drawing,
    // banding and dragging alike.
    if (keys & MK_CONTROL) tracker.snap = FALSE;
    if (!tracker.bound() || !w) {
        finish();
        return;
    }
    platform::ComPtr<IQDrawObj> object;
    if (!view_.can_edit_) {
        if (HitTestObjects(tracker, point, object) >= 0 && object && flag_of(object.get(), &IQDrawObj::get_WithURL))
            object->Navigate(static_cast<IDispatch*>(static_cast<ITablonView*>(&view_)));
        finish();
        return;
    }
    SHORT tool = 0;
    view_.get_Tool(&tool);
    if (tool != 0) {
        ClearSelection();
        if (tracker.TrackRubberBand(w, point)) {
            CreateObject(tracker);
            view_.invalidate();
        }
        // One drag creates one object; a click creates none. Either way the tool goes back to select.
        view_.put_Tool(0);
        finish();
        return;
    }
    const int hit = HitTestObjects(tracker, point, object);
    auto& history = *view_.history_;
    auto& selection = view_.selection_;
    if (hit < 0 || !object) {
        // Compared with the selection after the band, by pointer and by order: a band that picks
        // the same objects in the same order counts as no change.
        const std::vector<IUnknown*> before = selection;
        history.Nest(true);
        ClearSelection();
        tracker.kind = 0;
        if (tracker.TrackRubberBand(w, point)) {
            tracker.kind = 0;
            tracker.Normalize();
            SelectInBand(tracker, tracker.m_rect);
        }
        // A click that leaves the selection as it was is no step: the next undo takes back the
        // last real change (the host's engine is not asked for a snapshot either).
        if (history.Nest(false) == 0 && selection == before) {
            history.DiscardPending();
        } else {
            history.SetCommandName(strings::kSelectStep);
            history.Commit();
        }
        view_.invalidate();
        finish();
        return;
    }

    const bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
    IUnknown* entry = entry_of(selection, object.get());
    bool found_in_form = entry != nullptr;
    // The entry has to be the form's own pointer, because the selection is searched and erased by
    // plain pointer comparison below.
    if (!entry) {
        // The form's own pointer for the object, as the selection keeps it.
        for_each_object(view_.form_objects(), [&](IUnknown* o) {
            if (!entry && draw_of(o).get() == object.get()) entry = o;
        });
        found_in_form = entry != nullptr;
    }
    if (!found_in_form) entry = unknown_of(object.get());
    const bool in_selection = std::find(selection.begin(), selection.end(), entry) != selection.end();
    // Taken before Shift adds the object below. A Shift click on an unselected object therefore
    // leaves this false, and the click does not go on to deselect what it has just selected.
    const bool already = in_selection && flag_of(object.get(), &IQDrawObj::get_WithEdit);

    // Shift adds the object at once as an action of its own, so undoing a drag that follows does
    // not also take back the selection.
    if (shift && !already && !in_selection) {
        history.Nest(true);
        selection.push_back(entry);
        view_.record(strings::kSelectStep, kSelected, entry);
        history.Nest(false);
        history.Commit();
        InvalidateObject(object.get());
    }

    // Taken after the Shift addition, which is already committed. A Shift click without a drag
    // then finds the selection unchanged and adds no second action.
    const std::vector<IUnknown*> selected_before = selection;
    bool edited = false;
    history.Nest(true);
    platform::ComPtr<IQDrawObj> group;
    std::vector<IUnknown*> members;
    // `in_selection` dates from before the Shift addition, so `shift` covers the object just
    // added. Pressing an unselected object without Shift drags that object alone, whatever else is
    // selected.
    if (selection.size() > 1 && (in_selection || shift)) group = temporary_group(ctrl, &members);
    platform::ComPtr<IQDrawObj> dragged = group ? group : object;

    // An object that may not be edited skips the whole drag; the press then falls through to the
    // check at the end, which discards it if nothing changed.
    if (flag_of(dragged.get(), &IQDrawObj::get_WithEdit) || group) {
        RECT r{};
        dragged->GetPosition(&r);
        tracker.kind = kind_of(dragged.get());
        tracker.m_rect = r;
        tracker.ToDevice();
        tracker.Normalize();
        tracker.m_nStyle = CDrawTracker::resizeOutside;
        if (selection.size() < 2) {
            // The object's own tracker shows at once, before the drag starts.
            CFormTracker shown(tracker.m_rect, CDrawTracker::hatchedBorder | CDrawTracker::resizeOutside);
            HDC dc = GetDC(w);
            if (CDrawTracker::IsLineKind(tracker.kind)) {
                tracker.Draw(dc);
            } else {
                shown.Draw(dc);
            }
            ReleaseDC(w, dc);
        }
        const RECT before = tracker.m_rect;
        const bool changed = tracker.Track(w, point) != FALSE;
        // No drag took place, so this was a click. A plain click narrows the selection to the
        // object, Shift on a selected object takes it out, and Shift on an object that was just
        // added keeps the others.
        if (!changed) {
            tracker.m_rect = before;
            if (!shift) {
                view_.SelectOnly(entry);
            } else if (!already) {
                if (selection.size() < 2) view_.SelectOnly(entry);
            } else {
                history.Nest(true);
                view_.record(strings::kSelectStep, kDeselected, entry);
                std::erase(selection, entry);
                history.Nest(false);
                history.Commit();
                InvalidateObject(object.get());
            }
        } else {
            edited = true;
            tracker.ToPaper();
            RECT to = tracker.m_rect;
            CDrawTracker::RoundToMillimetre(to);
            // As in CreateObject, a line's two ends keep their order, since they carry its
            // direction.
            if (!CDrawTracker::IsLineKind(tracker.kind)) to = normalised(to);
            // What the drag changes: the members of a temporary group, or the object.
            std::vector<IUnknown*> moved = group ? members : std::vector<IUnknown*>{entry};
            // Ctrl copies only when the body is dragged; on a handle it still resizes the
            // originals.
            if (hit == kHitBody && ctrl) {
                const bool refused = !group && flag_of(dragged.get(), &IQDrawObj::get_System) && [&] {
                    SHORT id = 0;
                    dragged->get_SysID(&id);
                    return id == 0;
                }();
                if (refused) {
                    // A system object without its id has no copy: it is moved itself.
                    MessageBeep(0);
                } else {
                    // Copies of the dragged objects are added and selected; the originals stay.
                    HCURSOR was = SetCursor(LoadCursor(nullptr, MAKEINTRESOURCEW(IDC_WAIT)));
                    std::vector<IUnknown*> copies;
                    for (IUnknown* original : moved) {
                        const auto draw = draw_of(original);
                        platform::ComPtr<IUnknown> copy;
                        if (!draw || FAILED(draw->Clone(copy.put())) || !copy) continue;
                        IUnknown* added = copy.get();
                        // detach hands the copy's reference over to the form, and `added` stays as
                        // a borrowed pointer for the steps and the selection. A copy that fails is
                        // left out and the others go on.
                        if (FAILED(view_.document_tablon_->Add(copy.detach()))) continue;
                        view_.record(strings::kMoveStep, kAdded, added);
                        copies.push_back(added);
                    }
                    SetCursor(was);
                    for (IUnknown* selected : std::vector<IUnknown*>(selection))
                        view_.record(strings::kMoveStep, kDeselected, selected);
                    selection = copies;
                    for (IUnknown* copy : copies)
                        view_.record(strings::kMoveStep, kSelected, copy);
                    // The group still holds the originals. It is refilled with the copies so that
                    // the MoveTo below shifts the copies and leaves the originals where they are.
                    if (group) {
                        group->RemoveAllGroupMember();
                        for (IUnknown* copy : copies)
                            group->AddGroupMember(copy);
                    } else if (!copies.empty()) {
                        dragged = draw_of(copies.front());
                    }
                    // From here on the changes are recorded for the copies, not for the originals.
                    moved = copies;
                }
            } else if (hit == kHitBody && selection.size() < 2 && !in_selection) {
                view_.SelectOnly(entry);
            }
            // The objects are recorded once before and once after the change. The first pass must
            // run before MoveTo or ResizeTo, while they still have their old place, and both
            // passes must name the same objects.
            for (IUnknown* m : moved)
                view_.record(strings::kMoveStep, kChanged, m);
            if (hit == kHitBody)
                dragged->MoveTo(&to);
            else
                dragged->ResizeTo(&to, FALSE);
            for (IUnknown* m : moved)
                view_.record(strings::kMoveStep, kChanged, m);
            view_.invalidate();
        }
    }
    // The temporary group goes; its members stay in the form, selected.
    if (group) {
        group->RemoveAllGroupMember();
        view_.invalidate();
    }
    // A click on an object that neither moves it nor changes the selection records nothing.
    if (history.Nest(false) == 0 && !edited && selection == selected_before) {
        history.DiscardPending();
    } else {
        history.SetCommandName(strings::kMoveStep);
        history.Commit();
    }
    finish();
}

// Activates the embedded object when it is the only one selected and no system object; in the
// other cases, including an empty or multiple selection, it opens the properties.
void CDrawTool::OnLButtonDblClk()
{
    if (!view_.can_edit_) return;
    if (view_.selection_.size() == 1) {
        const auto draw = draw_of(view_.selection_.front());
        if (draw && !flag_of(draw.get(), &IQDrawObj::get_System) && kind_of(draw.get()) == kKindObject) {
            draw->ObjectActivate(0, view_.control_window());
            return;
        }
    }
    view_.OnProperty(view_.control_window());
}

// Shows the object menu for the object under the pointer. A selected object keeps the selection,
// so the menu then acts on all of it; an unselected one becomes the only selected object first. A
// press on empty paper shows nothing.
void CDrawTool::OnRButtonDown(WPARAM, POINT point)
{
    if (g_menu_active || !view_.can_edit_) return;
    HWND w = view_.control_window();
    if (!w) return;
    if (HWND parent = GetParent(w)) SetFocus(parent);
    view_.show_cursor_tip(false);
    CDrawTracker tracker;
    tracker.Bind(&view_);
    platform::ComPtr<IQDrawObj> object;
    if (HitTestObjects(tracker, point, object) < 0 || !object) return;

    IUnknown* entry = entry_of(view_.selection_, object.get());
    if (!entry)
        for_each_object(view_.form_objects(), [&](IUnknown* o) {
            if (!entry && draw_of(o).get() == object.get()) entry = o;
        });
    if (!entry) entry = unknown_of(object.get());
    const bool already = std::find(view_.selection_.begin(), view_.selection_.end(), entry) != view_.selection_.end() &&
                         flag_of(object.get(), &IQDrawObj::get_WithEdit);
    HMENU menu = object_menu();
    platform::ComPtr<IQDrawObj> target = object;
    bool temporary = false;
    // The temporary group stands for the selection while the menu is prepared. If it cannot be
    // made, the menu is prepared for the hit object alone and `temporary` stays false, so no group
    // is emptied at the end.
    if (already && view_.selection_.size() > 1) {
        target = temporary_group(true, nullptr);
        temporary = static_cast<bool>(target);
        if (!target) target = object;
    } else if (!already) {
        view_.SelectOnly(entry);
    }

    // Greyed entries.
    const auto grey = [menu](UINT id) { EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED); };
    const struct {
        UINT id;
        HRESULT (STDMETHODCALLTYPE CTablonView::*can)(LONG*);
    } moves[] = {{32778, &CTablonView::get_CanMoveBack},
                 {32779, &CTablonView::get_CanMoveFront},
                 {32780, &CTablonView::get_CanMoveToBack},
                 {32781, &CTablonView::get_CanMoveToFront}};
    // A query that fails counts as no, so a command whose state is unknown is greyed.
    for (const auto& m : moves) {
        LONG can = 0;
        if (FAILED((view_.*m.can)(&can)) || !can) grey(m.id);
    }
    const SHORT kind = kind_of(target.get());
    // A temporary group needs no such check, since it was built from deletable objects only.
    if (!temporary && !flag_of(target.get(), &IQDrawObj::get_CanDelete)) {
        grey(32783);
        grey(57635);
        grey(57634);
    }
    LONG can_fit = 0;
    if (FAILED(view_.get_CanFitSize(&can_fit)) || !can_fit) grey(32784);
    // A group has no link to follow. For a temporary group the grouping command stays as it is and
    // the properties are greyed; for a group of the form the same command id is relabelled to
    // ungroup, so its handler must tell the two cases apart itself.
    if (kind == kKindGroup) {
        grey(32767);
        if (temporary)
            grey(32782);
        else
            ModifyMenu(menu, 32777, MF_BYCOMMAND | MF_STRING, 32777, u"非グループ化(\x1eG\x1fｸ)");
    } else {
        // A single object that is no group has nothing to be grouped with.
        grey(32777);
        // The link keeps its label: nothing is fetched to name it.
        BSTR url = nullptr;
        const bool has_url = flag_of(target.get(), &IQDrawObj::get_WithURL) &&
                             SUCCEEDED(target->get_URL(&url)) && url && SysStringLen(url) > 0;
        // get_URL hands over a string that this method must free, after its length has been read.
        if (url) SysFreeString(url);
        if (!has_url) grey(32767);
        if (kind == kKindObject && !flag_of(target.get(), &IQDrawObj::get_System)) {
            // The embedded object's verbs follow the menu's own items, after a separator.
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
            platform::ComPtr<IUnknown> embedded;
            target->get_Object(embedded.put());
            // The verbs are kept in the view because the chosen command reaches the window as a
            // message, outside this method's local state.
            view_.menu_verbs_ = platform::ui::InsertVerbMenu(menu, kVerbMenuPosition, embedded.get(), kFirstVerbCommand,
                                                             u"オブジェクト(&O)");
        }
    }
    if (flag_of(target.get(), &IQDrawObj::get_WithEdit) || temporary) {
        POINT screen = point;
        ClientToScreen(w, &screen);
        // TrackPopupMenu runs its own message loop, in which mouse messages can reach this handler
        // again; the flag makes such a call return at once.
        g_menu_active = true;
        // Without TPM_RETURNCMD the choice goes to the window as WM_COMMAND and is not returned
        // here, so the code below runs the same whether a command was chosen or the menu was
        // dismissed.
        TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_LEFTBUTTON, screen.x, screen.y, 0, w, nullptr);
        g_menu_active = false;
    }
    DestroyMenu(menu);
    // The members go back to being plain objects of the form; `target` is emptied only when it is
    // the temporary group, never when it is a group of the form.
    if (temporary) target->RemoveAllGroupMember();
    view_.invalidate();
}

// Sets the cursor for what a press would do at the pointer and returns true when it did. False
// means that no cursor was set here.
bool CDrawTool::OnSetCursor(UINT hit_test)
{
    HWND w = view_.control_window();
    if (!w) return false;
    CDrawTracker tracker;
    tracker.Bind(&view_);
    if (!tracker.bound()) return false;
    if (!view_.can_edit_) {
        // Only the hit-test code is passed in, so the pointer's place is read from the system and
        // turned into client coordinates.
        POINT p{};
        GetCursorPos(&p);
        ScreenToClient(w, &p);
        platform::ComPtr<IQDrawObj> object;
        if (HitTestObjects(tracker, p, object) >= 0 && object && flag_of(object.get(), &IQDrawObj::get_WithURL)) {
            SetCursor(LoadCursor(nullptr, MAKEINTRESOURCEW(IDC_HAND)));
            return true;
        }
        return false;
    }
    SHORT tool = 0;
    view_.get_Tool(&tool);
    if (tool != 0) {
        SetCursor(LoadCursor(nullptr, MAKEINTRESOURCEW(IDC_CROSS)));
        return true;
    }
    // Resize cursors are offered for exactly one selected object; with none or several selected,
    // the method sets no cursor.
    if (view_.selection_.size() != 1) return false;
    const auto draw = draw_of(view_.selection_.front());
    if (!draw) return false;
    RECT r{};
    draw->GetPosition(&r);
    tracker.kind = kind_of(draw.get());
    tracker.m_rect = r;
    // The tracker compares the pointer with its rectangle in device units, so the paper rectangle
    // is converted and put in order before SetCursor.
    tracker.ToDevice();
    tracker.Normalize();
    tracker.m_nStyle = CDrawTracker::dottedLine;
    return tracker.SetCursor(w, hit_test) != FALSE;
}

}  // namespace tablonpane
