// Objects made by clicks: nodes connected in chains (input mode 1), event nodes with their
// periodic repetitions (mode 8) and outlines between two picked nodes (mode 7).
#include <chronoruler/iqtimescale.h>
#include <platform/gdi/api.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojoutlines.h>

#include "arrowpane_strings.h"
#include "dialogs_view.h"
#include "net_edits.h"
#include "proj_view.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

POINT create_cursor(HWND hwnd)
{
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(hwnd, &pt);
    return pt;
}

// A new activity: its property pages when the document computes critical paths, else its name
// box at the pointer unless it is a dummy. False when the user left the name box with Escape.
bool create_name_new_act(CProjView& view, IUnknown* act, UINT flags)
{
    LONG pages = 0;
    view.get_IsActivatePropertyPage(&pages);
    if (!pages) return true;
    LONG critical = 0;
    if (auto plan = NetPlan(view)) plan->get_IsCritical(&critical);
    if (critical) {
        NetShowActProperty(view, act);
        return true;
    }
    SHORT line = 0;
    if (auto a = ComPtr<IUnknown>(act).query<IProjAct>()) a->get_LineStyle(&line);
    if (line == 1 || line == 2) return true;
    const POINT at = create_cursor(NetWindow(view));
    const bool named = EditActName(view, RECT{0, at.y, at.x, at.y}, flags);
    NetNotify(view, 1);
    return named;
}

// An event node at the press, inside the drawn sheet; null elsewhere.
ComPtr<IProjNode> create_event_node(CProjView& view, IProjLayer* layer, POINT pt)
{
    const ViewLayout& l = view.layout();
    if (pt.x < l.item_area_width || pt.y < l.header_height || pt.x >= l.draw_right - l.node_radius ||
        pt.y >= l.draw_bottom)
        return {};
    ComPtr<IUnknown> made;
    if (FAILED(layer->AddNode(pt.x, pt.y, 0, made.put()))) return {};
    auto node = made.query<IProjNode>();
    if (!node) return {};
    node->put_IsEvent(1);
    node->put_IsVert(1);
    node->put_Style(4);
    node->put_TextAlign(6);
    node->put_Name(platform::Bstr(u"").get());
    layer->put_CurrentNode(made.get());
    return node;
}

}  // namespace

bool ConnectNode(CProjView& view, IProjLayer* layer, IUnknown* node, bool made)
{
    // Starting or ending a chain on a node that was there only moves the start of the next
    // connection: the project itself is as it was, so the click's step is not kept.
    ComPtr<IUnknown> current = NetCurrent(layer, 0);
    if (current && NetIdentity(current.get()) == NetIdentity(node)) {
        layer->put_CurrentNode(nullptr);
        NetNotify(view, 1);
        return false;
    }
    if (!current) {
        layer->put_CurrentNode(node);
        NetNotify(view, 1);
        return made;
    }
    LONG work_days = 0;
    view.get_IsWorkDays(&work_days);
    layer->put_IsWorkDays(work_days);
    ComPtr<IUnknown> act;
    if (FAILED(layer->AddAct(current.get(), node, act.put()))) act.reset();
    layer->put_CurrentNode(node);
    if (!act) {
        if (made) layer->DeleteNode(node, 1);
        return false;
    }
    NetNotify(view, 1);
    // Escape takes the name box away before the view sees the key: it ends the chain all the
    // same, as it does with no box open, so the next click starts afresh instead of drawing on
    // from this node.
    if (!create_name_new_act(view, act.get(), 0)) layer->put_CurrentNode(nullptr);
    return true;
}

bool ConnectByClick(CProjView& view, POINT pt)
{
    auto layer = view.CurrentLayer();
    if (!layer) return false;
    ComPtr<IUnknown> node = NetNodeUnder(view, pt);
    const bool made = !node;
    if (made) {
        ComPtr<IUnknown> current = NetCurrent(layer.get(), 0);
        if (FAILED(layer->AddNode(pt.x, pt.y, 0, node.put()))) node.reset();
        layer->put_CurrentNode(current.get());
        if (!node) return false;
        RedrawWindow(NetWindow(view), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return ConnectNode(view, layer.get(), node.get(), made);
}

void PeriodicEventClick(CProjView& view, POINT pt, UINT flags)
{
    auto layer = view.CurrentLayer();
    if (!layer) return;
    if (NetNodeUnder(view, pt)) {
        MessageBeep(0);
        return;
    }
    NetStep step(view);
    auto node = create_event_node(view, layer.get(), pt);
    if (!node) {
        step.close(false);
        MessageBeep(0);
        return;
    }
    HWND hwnd = NetWindow(view);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (!EditNodeName(view, RECT{pt.x, pt.y, pt.x, pt.y}, 0)) {
        // An unnamed event is no event: it goes again inside the revoked step, so that no undo
        // step is left that could bring it back.
        layer->DeleteNode(node.get(), 0);
        step.close(false);
        NetNotify(view, -1);
        return;
    }
    auto scale = NetTimeScale(view);
    SHORT unit = 0;
    if (scale) scale->get_TimeUnit(&unit);
    // The question carries the program's title, as the view's other questions do.
    if ((!scale || unit == 0) && MessageBox(hwnd, strings::kAskPeriodicEvents,
                                            platform::ui::application_title().c_str(),
                                            MB_YESNO | MB_ICONQUESTION) == IDYES)
        CreatePeriodicEvents(view, layer.get(), node.get());
    step.close(true);
    view.SelectOne(flags, node.get());
    NetNotify(view, -1);
}

bool CreatePeriodicEvents(CProjView& view, IProjLayer* layer, IProjNode* node)
{
    if (!layer || !node) return false;
    CMultiEventDlg dlg;
    node->get_Date(&dlg.event_date);
    dlg.event_date_valid = true;
    if (auto scale = NetTimeScale(view)) {
        scale->get_EndDate(&dlg.end_limit);
        dlg.end_limit_valid = true;
    }
    dlg.end_date = dlg.end_limit;
    dlg.end_date_valid = dlg.end_limit_valid;
    platform::Bstr name;
    node->get_Name(name.put());
    dlg.name = NetText(name.get());
    dlg.interval = 1;
    dlg.to_the_end = 1;
    if (dlg.DoModal(GetActiveWindow()) != IDOK) return false;
    layer->AddCycleEvent(node, dlg.interval, dlg.end_date);
    return true;
}

HRESULT CreateOutline(CProjView& view)
{
    auto& picked = view.outline_nodes();
    if (picked.size() != 2) return E_INVALIDARG;
    auto first = ComPtr<IUnknown>(picked[0]).query<IProjNode>();
    auto second = ComPtr<IUnknown>(picked[1]).query<IProjNode>();
    picked.clear();
    if (!first || !second) return E_INVALIDARG;
    POINT p1{}, p2{};
    first->get__dispPoint(0, &p1);
    second->get__dispPoint(0, &p2);
    // The outline runs from the node further left; on equal x from the first picked.
    IProjNode* start = p2.x < p1.x ? second.get() : first.get();
    IProjNode* end = start == first.get() ? second.get() : first.get();
    COutlineName dlg;
    dlg.name = strings::kNewOutlineName;
    const INT_PTR answer = dlg.DoModal(GetActiveWindow());
    if (answer == IDOK || answer == -1) {
        // A dialog that cannot be shown at all leaves the proposed name.
        if (auto outlines = ComPtr<IUnknown>(view.document()).query<IProjOutlines>())
            outlines->Add(start, end, platform::Bstr(dlg.name).get());
        return S_OK;
    }
    HWND owner = NetWindow(view);
    if (!IsWindow(owner)) owner = view.frame_window();
    MessageBox(owner, reinterpret_cast<LPCWSTR>(strings::kOutlineCancelled),
               reinterpret_cast<LPCWSTR>(strings::kProductCaption), MB_OK);
    return S_OK;
}

bool GenerateEventsAtCurrentNode(CProjView& view)
{
    auto layer = view.CurrentLayer();
    auto node = NetCurrent(layer.get(), 0).query<IProjNode>();
    if (!node) return false;
    CreatePeriodicEvents(view, layer.get(), node.get());
    NetNotify(view, 1);
    return true;
}

}  // namespace arrowpane
