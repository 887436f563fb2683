#pragma once
// What the view's commands and context menus keep between calls, and the small dialogs they
// open, which a host or a test may answer in their place.
#include <platform/ui/types.h>

#include <functional>
#include <vector>

namespace arrowpane {

class CProjView;

struct CommandState {
    // What the last network context menu was opened on: 1 an activity, 2 a node, 0 anything
    // else; the web searches of the popups work on it.
    SHORT context_kind = 0;
    // In place of the several-rows dialog: answers IDOK with the count the user gave, anything
    // else when cancelled. Unset: the view's own dialog asks.
    std::function<INT_PTR(HWND owner, LONG& count)> multi_row_dialog;
    // In place of the calendar column width dialog over the view (the minimum width of the
    // display mode); answers IDOK when the width was taken. Unset: the view's own dialog asks.
    std::function<INT_PTR(CProjView& view, LONG min_width)> column_width_dialog;
    // The verbs of the embedded object whose popup is open, by command from 57872.
    std::vector<LONG> verbs;
};

}  // namespace arrowpane
