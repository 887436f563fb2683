// The schedule computations of a layer over its network: the critical term between two nodes,
// dates from sheet positions and back, the progress line's activities, the pivot node, the nodes
// that move with a dragged one, the row heights the network needs and the splitting of an
// activity at one of its ends.
#include <schedra/iplanwork.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojcomments.h>
#include <schedra/iqsheetdc.h>
#include <schedra/iqthunderline.h>
#include <vector>

#include "by_name.h"
#include "layer_network.h"
#include "proj_layer.h"

namespace schedra {

using platform::ComPtr;

HRESULT CProjLayer::GetCriticalTerm(IUnknown* pNode1, IUnknown* pNode2, LONG* pnNeed, LONG* pnWork)
{
    auto plan = Query<IPlanwork>(document_);
    if (!plan) return E_FAIL;
    SHORT link = 0;
    if (FAILED(plan->LinkCheck(pNode1, pNode2, &link))) return E_FAIL;
    if (link == 0) return S_FALSE;
    LONG need = 0, work = 0, error = 0;
    plan->InitCriticalMark();
    plan->InitMark();
    auto from = Query<IProjNode>(link == 2 ? pNode2 : pNode1);
    IUnknown* const target = link == 2 ? pNode1 : pNode2;
    if (!from) return E_FAIL;
    ComPtr<IUnknown> path;
    const HRESULT hr = from->GetCriticalTerm(target, &need, &work, path.put(), &error);
    if (FAILED(hr)) return hr;
    if (pnNeed) *pnNeed = need;
    if (pnWork) *pnWork = work;
    LONG shown = 0;
    plan->get_IsCritical(&shown);
    if (shown) {
        const LONG mark = error || work < need ? 2 : 1;
        ForEachItem<IProjAct>(Query<IProjActs>(path.get()).get(), [&](IProjAct* act) { act->put_IsCritical(mark); });
    }
    return S_OK;
}

HRESULT CProjLayer::OnUpdateTimeFromPosition()
{
    auto sheet = Query<IQSheetDC>(document_);
    if (!sheet) return E_FAIL;
    LONG n = 0;
    sheet->get_Columns(0, &n);
    each_node([&](IProjNode* node) {
        LONG column = 0;
        node->get_HorzID(&column);
        if (column > n) node->put_HorzID(n);
    });
    each_node([](IProjNode* node) { node->OnUpdateTimeFromPosition(); });
    RecalcDays();
    auto comments = Query<IProjComments>(comments_.get());
    std::vector<ComPtr<IProjComment>> collapsed;
    ForEachItem<IProjComment>(comments.get(), [&](IProjComment* comment) {
        LONG start = 0, end = 0;
        comment->get_StartID(&start);
        comment->get_EndID(&end);
        if (start > n) comment->put_StartID(start = n);
        if (end > n) comment->put_EndID(end = n);
        if (start == end)
            collapsed.emplace_back(comment);
        else
            comment->RecalcDays();
    });
    for (const auto& comment : collapsed) {
        if (Identity(current_comment_.get()) == Identity(comment.get())) current_comment_ = nullptr;
        ListRemove(comments.get(), comment.get(), true);
    }
    if (auto line = Query<IQThunderLine>(thunder_.get())) line->RecalcDays();
    dirty_ = true;
    return S_OK;
}

HRESULT CProjLayer::RecalcDays()
{
    each_act([](IProjAct* act) { act->RecalcDays(); });
    return S_OK;
}

}  // namespace schedra
