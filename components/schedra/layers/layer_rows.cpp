// The row references of a layer's network follow the item rows: when a row is moved, inserted or
// deleted, every node, every comment and every activity that runs along a row of its own is
// renumbered so that it stays on the same item. Sub-lines and columns are left alone.
#include <schedra/iprojcomment.h>
#include <schedra/iprojcomments.h>

#include "by_name.h"
#include "layer_network.h"
#include "proj_layer.h"
#include "undo_step.h"

namespace schedra {

namespace {

// An activity of Shape 3 or 4 runs along a row and sub-line of its own.
bool row_refs_routed(IProjAct* act)
{
    SHORT shape = 0;
    act->get_Shape(&shape);
    return shape == 3 || shape == 4;
}

}  // namespace

void CProjLayer::renumber_rows(const std::function<SHORT(SHORT)>& map)
{
    const auto apply = [&](auto* object) {
        SHORT row = 0;
        if (FAILED(object->get_HeadingPosition(&row))) return;
        const SHORT moved = map(row);
        if (moved != row) object->put_HeadingPosition(moved);
    };
    each_node([&](IProjNode* node) { apply(node); });
    each_act([&](IProjAct* act) {
        if (row_refs_routed(act)) apply(act);
    });
    ForEachItem<IProjComment>(Query<IProjComments>(comments_.get()).get(),
                              [&](IProjComment* comment) { apply(comment); });
    dirty_ = true;
}

HRESULT CProjLayer::MoveItemNode(SHORT nKID1, SHORT nKID2)
{
    if (nKID1 == nKID2) return S_FALSE;
    const SHORT lo = std::min(nKID1, nKID2), hi = std::max(nKID1, nKID2);
    const SHORT shift = nKID1 > nKID2 ? 1 : -1;
    renumber_rows([&](SHORT row) -> SHORT {
        if (row < lo || row > hi) return row;
        return row == nKID1 ? nKID2 : static_cast<SHORT>(row + shift);
    });
    return S_OK;
}

HRESULT CProjLayer::InsertItemNode(SHORT nKID)
{
    UndoStep step(document_);
    renumber_rows([&](SHORT row) { return row >= nKID ? static_cast<SHORT>(row + 1) : row; });
    return S_OK;
}

HRESULT CProjLayer::DeleteItemNode(SHORT nKID)
{
    // Objects on the deleted row keep its number and so name the row that followed it; callers
    // delete only rows that IsExistData finds empty.
    renumber_rows([&](SHORT row) { return row > nKID ? static_cast<SHORT>(row - 1) : row; });
    return S_OK;
}

HRESULT CProjLayer::IsExistData(SHORT nKID)
{
    bool found = false;
    const auto look = [&](auto* object) {
        SHORT row = -1;
        if (!found && SUCCEEDED(object->get_HeadingPosition(&row)) && row == nKID) found = true;
    };
    each_node([&](IProjNode* node) { look(node); });
    if (!found)
        ForEachItem<IProjComment>(Query<IProjComments>(comments_.get()).get(),
                                  [&](IProjComment* comment) { look(comment); });
    return found ? S_OK : S_FALSE;
}

}  // namespace schedra
