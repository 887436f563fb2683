#pragma once
// What the view keeps for its network edits between clicks: the stand-in for the activity's
// property pages (the activity's own pages when empty), the edit field of the in-place name box
// while it is open, and the layer the last rubber band made of the objects it caught.
#include <platform/com/com_ptr.h>
#include <platform/ui/types.h>

#include <functional>

namespace arrowpane {

struct NetEditState {
    // Opens the property pages of an activity; empty: IProjAct::ShowProperty.
    std::function<HRESULT(IUnknown* act, HWND owner)> show_property;
    HWND name_box_edit = nullptr;
    platform::ComPtr<IUnknown> selection_layer;
};

}  // namespace arrowpane
