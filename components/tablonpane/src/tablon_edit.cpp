// The form view control's editing commands on its selection: what they may do now (the Can…
// answers a host enables its commands by), the order of the objects, grouping and ungrouping,
// deleting, selecting everything, fitting to the text, the property sheet, alignment, following
// a hyperlink and the host's bracket around its own changes. Each command is one action of the
// view's history, or one whole-document commit of the host's undo engine.
#include "tablon_edit.h"

#include <platform/com/runtime.h>
#include <platform/com/variant.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <tablonstore/ids.h>

#include "draw_objects.h"
#include "tablon_view.h"
#include "tablonpane_strings.h"

namespace tablonpane {

namespace {


HRESULT answer(LONG value, LONG* out)
{
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

}  // namespace

// ---- the alignment step ------------------------------------------------------------------------

CCommandPositions::CCommandPositions(unsigned name_id, CommandView* view, std::size_t expected)
    : CCommand(name_id, kChanged), view_(view)
{
    moves_.reserve(expected);
}

void CCommandPositions::add(platform::ComPtr<IQDrawObj> object, const RECT& before, const RECT& after)
{
    moves_.push_back(Move{std::move(object), before, after});
}

bool CCommandPositions::Undo()
{
    for (auto it = moves_.rbegin(); it != moves_.rend(); ++it) {
        RECT r = it->before;
        it->object->SetPosition(&r);
    }
    if (view_) view_->command_invalidate();
    return true;
}

bool CCommandPositions::Redo()
{
    for (Move& m : moves_) {
        RECT r = m.after;
        m.object->SetPosition(&r);
    }
    if (view_) view_->command_invalidate();
    return true;
}

std::optional<POINT> layout_offset(int code, const RECT& reference, const RECT& r)
{
    switch (code) {
    case 0:
        return POINT{reference.left - r.left, 0};
    case 1:
        return POINT{(reference.left + reference.right) / 2 - (r.left + r.right) / 2, 0};
    case 2:
        return POINT{reference.right - r.right, 0};
    case 3:
        return POINT{0, reference.top - r.top};
    case 4:
        return POINT{0, (reference.top + reference.bottom) / 2 - (r.top + r.bottom) / 2};
    case 5:
        return POINT{0, reference.bottom - r.bottom};
    default:
        return std::nullopt;
    }
}

// ---- helpers -----------------------------------------------------------------------------------

void CTablonView::record(unsigned name_id, long kind, IUnknown* object)
{
    if (!history_->HasEngine())
        history_->Add(std::make_unique<CCommandDrawObj>(name_id, kind, object, this));
    else if (kind == kSelected || kind == kDeselected)
        history_->NoteSelection();
    else
        history_->NoteChange();
}

void CTablonView::report_selection()
{
    if (document_tablon_) document_tablon_->OnUpdateTablonObject(5, nullptr);
}

// ---- what the commands may do ------------------------------------------------------------------

LONG CTablonView::can_move(bool towards_back) const
{
    if (selection_.empty() || !document_tablon_) return 0;
    SHORT count = 0;
    document_tablon_->GetElemCount(&count);
    if (selection_.size() >= static_cast<std::size_t>(std::max<SHORT>(count, 0))) return 0;
    if (selection_.size() == 1) {
        SHORT index = -1;
        document_tablon_->GetIndex(selection_.front(), &index);
        return towards_back ? (index > 0 ? 1 : 0) : (index < count - 1 ? 1 : 0);
    }
    return 1;
}

HRESULT CTablonView::get_CanMoveBack(LONG* pVal)
{
    return answer(can_move(true), pVal);
}

HRESULT CTablonView::get_CanMoveToBack(LONG* pVal)
{
    return answer(can_move(true), pVal);
}

HRESULT CTablonView::get_CanMoveFront(LONG* pVal)
{
    return answer(can_move(false), pVal);
}

HRESULT CTablonView::get_CanMoveToFront(LONG* pVal)
{
    return answer(can_move(false), pVal);
}

HRESULT CTablonView::get_CanGroup(LONG* pVal)
{
    return answer(!selection_.empty() && can_edit_ ? 1 : 0, pVal);
}

HRESULT CTablonView::get_CanProperty(LONG* pVal)
{
    return answer(selection_.size() == 1 && can_edit_ ? 1 : 0, pVal);
}

HRESULT CTablonView::get_CanDelete(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    if (!can_edit_ || selection_.empty()) return S_OK;
    if (selection_.size() > 1) {
        *pVal = 1;
        return S_OK;
    }
    *pVal = flag_of(draw_of(selection_.front()).get(), &IQDrawObj::get_CanDelete);
    return S_OK;
}

HRESULT CTablonView::get_CanFitSize(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    if (!can_edit_) return S_OK;
    for (IUnknown* object : selection_) {
        LONG can = 0;
        const auto draw = draw_of(object);
        if (draw && SUCCEEDED(draw->get_CanFitSize(&can)) && can) {
            *pVal = 1;
            break;
        }
    }
    return S_OK;
}

HRESULT CTablonView::get_CanNavigate(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    if (!document_) return E_FAIL;
    if (selection_.size() == 1) *pVal = flag_of(draw_of(selection_.front()).get(), &IQDrawObj::get_WithURL) ? 1 : 0;
    return S_OK;
}

HRESULT CTablonView::GetGroupText(BSTR* pbstrText)
{
    if (!pbstrText) return E_POINTER;
    *pbstrText = nullptr;
    if (selection_.empty()) return S_OK;
    std::u16string_view text = strings::kGroupText;
    if (selection_.size() == 1) {
        if (kind_of(draw_of(selection_.front()).get()) != kKindGroup) return S_OK;
        text = strings::kUngroupText;
    }
    *pbstrText = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *pbstrText ? S_OK : E_OUTOFMEMORY;
}

// ---- the order of the objects ------------------------------------------------------------------

HRESULT CTablonView::move_selection(bool towards_back, bool to_end)
{
    if (!can_move(towards_back) || !document_tablon_) return E_FAIL;
    using Move = HRESULT (STDMETHODCALLTYPE ITablonDocument::*)(IUnknown*);
    const Move move = to_end ? (towards_back ? &ITablonDocument::MoveToBack : &ITablonDocument::MoveToFront)
                             : (towards_back ? &ITablonDocument::MoveBack : &ITablonDocument::MoveFront);
    const long kind =
        to_end ? (towards_back ? kMovedToBack : kMovedToFront) : (towards_back ? kMovedBack : kMovedFront);
    const unsigned name = to_end ? (towards_back ? strings::kMoveToBackStep : strings::kMoveToFrontStep)
                                 : (towards_back ? strings::kMoveBackStep : strings::kMoveFrontStep);
    history_->Nest(true);
    const std::vector<IUnknown*> selected = selection_;
    for (IUnknown* object : selected) {
        SHORT before = -1;
        document_tablon_->GetIndex(object, &before);
        // An object already at that end stays, and adds no step; the moves of the others are
        // kept as steps, so that each can be undone.
        if ((document_tablon_.get()->*move)(object) != S_OK) continue;
        if (history_->HasEngine()) continue;
        auto step = std::make_unique<CCommandDrawObj>(name, kind, object, this);
        // Moving to an end is undone by putting the object back at the place it had.
        if (to_end) step->set_index(before);
        history_->Add(std::move(step));
    }
    history_->Nest(false);
    history_->Commit();
    invalidate();
    return S_OK;
}

HRESULT CTablonView::OnMoveBack()
{
    return move_selection(true, false);
}

HRESULT CTablonView::OnMoveFront()
{
    return move_selection(false, false);
}

HRESULT CTablonView::OnMoveToBack()
{
    return move_selection(true, true);
}

HRESULT CTablonView::OnMoveToFront()
{
    return move_selection(false, true);
}

// ---- grouping ----------------------------------------------------------------------------------

HRESULT CTablonView::OnObjectGroup()
{
    if (selection_.empty() || !document_tablon_) return E_FAIL;
    if (selection_.size() == 1) {
        if (kind_of(draw_of(selection_.front()).get()) == kKindGroup) Ungroup(selection_.front());
        return S_OK;
    }
    platform::ComPtr<IUnknown> group;
    if (HRESULT hr = CoCreateInstance(CLSID_QDrawObj, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, group.put_void());
        FAILED(hr) || !group)
        return FAILED(hr) ? hr : E_FAIL;
    GroupSelection(group.detach());
    return S_OK;
}

void CTablonView::GroupSelection(IUnknown* group_unknown)
{
    // The form takes over the caller's reference; without a form it goes.
    platform::ComPtr<IUnknown> held = platform::ComPtr<IUnknown>::adopt(group_unknown);
    const auto group = draw_of(group_unknown);
    if (!group || !document_tablon_) return;
    const std::vector<IUnknown*> selected = selection_;
    std::vector<IUnknown*> members;
    for (IUnknown* object : selected)
        if (flag_of(draw_of(object).get(), &IQDrawObj::get_CanDelete)) members.push_back(object);
    // A group needs members: with none that may leave their place, nothing changes.
    if (members.empty()) return;

    // The bounds: the first object's rectangle (a line's normalised), widened by the others'.
    RECT bounds{};
    bool first = true;
    for (IUnknown* object : selected) {
        const auto draw = draw_of(object);
        RECT r{};
        if (!draw || FAILED(draw->GetPosition(&r))) continue;
        const SHORT kind = kind_of(draw.get());
        if (first) {
            bounds = kind >= 1 && kind <= 3 ? normalised(r) : r;
            first = false;
            continue;
        }
        r = normalised(r);
        bounds = RECT{std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                      std::max(bounds.bottom, r.bottom)};
    }

    history_->Nest(true);
    group->put_Type(kKindGroup);
    group->SetPosition(&bounds);
    group->put_RemoveDoc(1);
    for (IUnknown* object : selected) {
        const bool member = std::find(members.begin(), members.end(), object) != members.end();
        if (member) group->AddGroupMember(object);
        // Every object leaves the selection by a step, so that undoing selects them all again.
        record(strings::kGroupStep, kDeselected, object);
    }
    selection_.assign(1, group_unknown);
    document_tablon_->Add(held.detach());
    report_selection();
    record(strings::kGroupStep, kGrouped, group_unknown);
    record(strings::kGroupStep, kSelected, group_unknown);
    // The members leave the form's list; the group holds them now.
    document_tablon_->RemoveGroup(group_unknown);
    history_->Nest(false);
    history_->Commit();
    invalidate();
}

void CTablonView::Ungroup(IUnknown* group_unknown)
{
    const auto group = draw_of(group_unknown);
    if (!group || !document_tablon_) return;
    const LONG members_out = flag_of(group.get(), &IQDrawObj::get_RemoveDoc);
    SHORT index = -1;
    document_tablon_->GetIndex(group_unknown, &index);
    // A group standing in the form without holding its members has nowhere to put them back.
    if (!members_out && index >= 0) return;
    // The group stays alive while its members are handed back.
    const platform::ComPtr<IUnknown> keep(group_unknown);
    history_->Nest(true);
    if (members_out) {
        record(strings::kUngroupStep, kDeselected, group_unknown);
        std::erase(selection_, group_unknown);
    }
    // The step takes the group over; the members' references go back to the form.
    record(strings::kUngroupStep, kUngrouped, group_unknown);
    group->put_RemoveDoc(0);
    if (members_out) {
        if (index >= 0 && document_tablon_->Remove(group_unknown) == S_OK)
            group_unknown->Release();  // the reference the form handed back
        SHORT at = std::max<SHORT>(index, 0);
        for_each_object(group_unknown, [&](IUnknown* member) {
            if (SUCCEEDED(document_tablon_->Insert(at, member))) ++at;
            selection_.push_back(member);
            record(strings::kUngroupStep, kSelected, member);
        });
    }
    history_->Nest(false);
    history_->Commit();
    report_selection();
    invalidate();
}

// ---- selecting ---------------------------------------------------------------------------------

void CTablonView::SelectOnly(IUnknown* object)
{
    // Already the only selection: nothing changes and nothing is recorded.
    if (selection_.size() == 1 && selection_.front() == object) {
        invalidate();
        return;
    }
    history_->Nest(true);
    for (IUnknown* selected : std::vector<IUnknown*>(selection_))
        record(strings::kSelectStep, kDeselected, selected);
    selection_.assign(1, object);
    record(strings::kSelectStep, kSelected, object);
    history_->Nest(false);
    history_->Commit();
    invalidate();
}

HRESULT CTablonView::SelectAll()
{
    if (!document_) return E_NOINTERFACE;
    if (selection_.size() == 1)
        if (const auto draw = draw_of(selection_.front())) draw->ObjectClose(0);
    clear_selection();
    // The objects are the form's: a host document that carries the form answers for itself.
    for_each_object(document_tablon_.get(), [&](IUnknown* object) {
        if (flag_of(draw_of(object).get(), &IQDrawObj::get_WithEdit)) selection_.push_back(object);
    });
    report_selection();
    invalidate();
    return S_OK;
}

// ---- deleting ----------------------------------------------------------------------------------

HRESULT CTablonView::OnDelete()
{
    if (!document_tablon_) return S_OK;
    history_->Nest(true);
    for (IUnknown* object : std::vector<IUnknown*>(selection_)) {
        if (!flag_of(draw_of(object).get(), &IQDrawObj::get_CanDelete)) continue;
        record(strings::kDeleteStep, kDeselected, object);
        // The step holds the object while it is out of the form.
        record(strings::kDeleteStep, kDeleted, object);
        SHORT index = -1;
        document_tablon_->GetIndex(object, &index);
        if (index >= 0 && document_tablon_->Remove(object) == S_OK) object->Release();  // the form's reference
    }
    clear_selection();
    report_selection();
    history_->Nest(false);
    history_->SetCommandName(strings::kDeleteStep);
    history_->Commit();
    invalidate();
    return S_OK;
}

// ---- fitting, the property sheet and the host's bracket ----------------------------------------

HRESULT CTablonView::OnTextFitSize()
{
    if (selection_.empty()) return S_OK;
    HWND w = control_window();
    HDC dc = GetDC(w && IsWindow(w) ? w : nullptr);
    history_->Nest(true);
    for (IUnknown* object : selection_) {
        const auto draw = draw_of(object);
        if (!draw) continue;
        record(strings::kMoveStep, kChanged, object);
        if (SUCCEEDED(draw->FitSize(dc))) record(strings::kMoveStep, kChanged, object);
    }
    history_->Nest(false);
    history_->Commit();
    if (dc) ReleaseDC(w && IsWindow(w) ? w : nullptr, dc);
    invalidate();
    return S_OK;
}

HRESULT CTablonView::OnProperty(HWND)
{
    if (selection_.size() != 1) {
        MessageBeep(MB_OK);
        return S_OK;
    }
    IUnknown* object = selection_.front();
    const auto draw = draw_of(object);
    if (!draw) return E_NOINTERFACE;
    HWND w = control_window();
    history_->Nest(true);
    record(strings::kMoveStep, kChanged, object);
    const HRESULT hr = draw->ShowProperty(w);
    if (w && IsWindow(w))
        if (HWND parent = GetParent(w)) SetFocus(parent);
    if (hr != S_OK) {
        // The sheet was cancelled or could not be shown: it put the object back as it was, and
        // nothing is recorded. What its Apply drew before is drawn again as the object is now.
        history_->DiscardPending();
        invalidate();
        return FAILED(hr) ? hr : S_OK;
    }
    record(strings::kMoveStep, kChanged, object);
    history_->Nest(false);
    history_->Commit();
    invalidate();
    return S_OK;
}

HRESULT CTablonView::put_Semapho(LONG newVal, IUnknown* pUnk)
{
    if (newVal == 1) {
        history_->Nest(true);
        if (pUnk) record(strings::kMoveStep, kChanged, pUnk);
        return S_OK;
    }
    if (pUnk) record(strings::kMoveStep, kChanged, pUnk);
    history_->Nest(false);
    history_->Commit();
    return S_OK;
}

// ---- alignment ---------------------------------------------------------------------------------

HRESULT CTablonView::DoLayout(SHORT nCmdID)
{
    if (nCmdID < 0 || nCmdID > 5) return E_INVALIDARG;
    if (selection_.size() < 2) return S_FALSE;
    // The reference is the most recently selected object whose rectangle can be read; the
    // others are aligned with it, the newest first.
    std::optional<RECT> reference;
    auto step = history_->HasEngine()
                    ? nullptr
                    : std::make_unique<CCommandPositions>(strings::kCreateStep, this, selection_.size());
    bool moved = false;
    history_->Nest(true);
    for (auto it = selection_.rbegin(); it != selection_.rend(); ++it) {
        auto draw = draw_of(*it);
        RECT r{};
        if (!draw || FAILED(draw->GetPosition(&r))) continue;
        if (!reference) {
            reference = r;
            continue;
        }
        const POINT d = *layout_offset(nCmdID, *reference, r);
        if (d.x == 0 && d.y == 0) continue;
        RECT to{r.left + d.x, r.top + d.y, r.right + d.x, r.bottom + d.y};
        draw->SetPosition(&to);
        moved = true;
        if (step) step->add(std::move(draw), r, to);
    }
    if (step && !step->empty()) history_->Add(std::move(step));
    history_->Nest(false);
    history_->SetCommandName(strings::kCreateStep);
    history_->Commit();
    if (moved && document_tablon_) document_tablon_->OnUpdateTablonObject(static_cast<ULONG>(-1), nullptr);
    invalidate();
    return S_OK;
}

// ---- hyperlinks --------------------------------------------------------------------------------

HRESULT CTablonView::OnNavigate()
{
    LONG can = 0;
    if (FAILED(get_CanNavigate(&can)) || !can) return E_FAIL;
    const auto draw = draw_of(selection_.front());
    return draw ? draw->Navigate(static_cast<IDispatch*>(static_cast<ITablonView*>(this))) : E_FAIL;
}

}  // namespace tablonpane
