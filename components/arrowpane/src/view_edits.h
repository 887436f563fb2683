#pragma once
// The view's own edits, grouped by the part of the view that carries them. `CProjView::RunEdit`
// hands an edit to its host's stand-in when one is set, and otherwise to the group below that
// owns it; each group answers false for an edit it does not carry.
#include "view_input.h"

namespace arrowpane {

class CProjView;

// Progress-line drags and the middle-button pan (the trackers).
bool RunTrackerEdit(CProjView& view, ViewEdit edit, const ViewEditRequest& request);
// Creating, connecting and moving network objects, labels, rubber band and area zoom.
bool RunNetworkEdit(CProjView& view, ViewEdit edit, const ViewEditRequest& request);
// Item-area and header presses, in-place text editing and group moves.
bool RunItemEdit(CProjView& view, ViewEdit edit, const ViewEditRequest& request);
// Delete, cut, copy and paste of the selection.
bool RunSelectionEdit(CProjView& view, ViewEdit edit, const ViewEditRequest& request);
// Commands, context menus, double clicks and the adapting of popups.
bool RunCommandEdit(CProjView& view, ViewEdit edit, const ViewEditRequest& request);

}  // namespace arrowpane
