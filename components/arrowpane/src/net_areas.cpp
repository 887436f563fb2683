// What the rubber band and the area zoom do with the rectangle the user drew: the objects of the
// current layer inside it selected, or the print area and page it covers.
#include <common/rect_tracker.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <revertix/revertix.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>
#include <schedra/iqsheetdc.h>

#include "net_edits.h"
#include "proj_view.h"

namespace arrowpane {

using platform::ComPtr;


void SelectInBand(CProjView& view, UINT flags, const RECT& band)
{
    auto plan = NetPlan(view);
    auto layer = view.CurrentLayer();
    const RECT r = common::NormalizedRect(band);
    ComPtr<IUnknown> sub;
    if (plan) {
        // Finding what the band caught makes a sub-project; that leaves no undo step.
        auto engine = ComPtr<IUnknown>(view.document()).query<IQCmdProc>();
        if (engine) engine->SetSemapho(1);
        if (FAILED(plan->CreateSubProject(r.left, r.top, r.right, r.bottom, 0, 0, sub.put()))) sub.reset();
        if (engine) {
            engine->Revoke();
            engine->Commit();
        }
    }
    auto caught = sub.query<IProjLayer>();
    if (caught) {
        // The layer the last band made is let go properly: its parts hold it until then.
        view.DiscardSelectionLayer();
        view.selection_edits().selection_layer = caught;
    }
    if (caught && layer && caught->IsEmpty() == S_FALSE)
        view.SelectInRect(flags, layer.get(), r);
    else
        view.SelectOne(flags, nullptr);
}

void ZoomToArea(CProjView& view, const RECT& band)
{
    auto plan = NetPlan(view);
    IQSheetDC* sheet = view.sheet();
    if (!plan || !sheet) return;
    const RECT r = common::NormalizedRect(band);
    LONG c1 = 0, o1 = 0, r1 = 0, s1 = 0, c2 = 0, o2 = 0, r2 = 0, s2 = 0;
    sheet->LPtoSH(r.left, r.top, &c1, &o1, &r1, &s1, 0);
    sheet->LPtoSH(r.right, r.bottom, &c2, &o2, &r2, &s2, 0);
    LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    sheet->SHtoLP(c1, 0, r1, s1, &x1, &y1, 1);
    sheet->SHtoLP(c2, 0, r2, s2, &x2, &y2, 1);
    LONG per_page = 0;
    sheet->get_UnitPerPage(&per_page);
    if (per_page > 0) sheet->put_CurrentPage(static_cast<SHORT>((c1 + c2) / 2 / per_page + 1));
    plan->SetViewPosition(x1, x2, y1, y2);
    // The other views (the print panel among them) follow the area.
    plan->RequestNotify(view.controlling_unknown(), -8);
}

}  // namespace arrowpane
