#pragma once
// Painting one layer of the network: the layer's display settings go to the draw helper, a
// layer other than the current one is drawn lower by its offset, then its nodes, activities,
// comments and progress line are painted.
#include <functional>

#include "form_draw_state.h"

namespace schedra {

// mode 0: the full painting of the second layer pass; 1: the holiday painting of the first.
void DrawLayer(HDC dc, const FormDrawState& state, ElementPainter& painter, IProjLayer* layer, const RECT& clip,
               int mode);
void DrawLayerActivities(HDC dc, const FormDrawState& state, ElementPainter& painter, IProjLayer* layer,
                         const RECT& clip, bool is_actual_line, int mode);
// Decides which nodes a printed page shows: a node on the page's right edge without incoming
// activities, or on its left edge without outgoing ones, is left to the neighbouring page.
void UpdateNodePointsInRect(IProjLayer* layer, const RECT& clip);
// The print visibility of one node on the page of `clip`, its print point recomputed.
LONG PrintVisibilityInRect(IProjNode* node, const RECT& clip);
// Whether the node ends (incoming) or starts any activity.
bool NodeHasActs(IProjNode* node, bool incoming);

// The members of a layer's node, activity or comment collection, in order.
void EachNode(IProjLayer* layer, const std::function<void(IProjNode*)>& visit);
void EachActivity(IProjLayer* layer, const std::function<void(IProjAct*)>& visit);
void EachComment(IProjLayer* layer, const std::function<void(IUnknown*)>& visit);

}  // namespace schedra
