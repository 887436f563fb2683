#pragma once
// The form view's mouse editing: selecting by click, Shift-click and rubber band; moving and
// resizing with the trackers (several selected objects move as one temporary group); copying
// by Ctrl-drag; creating an object with the current drawing tool; the double click; the object
// context menu; and the cursor. Each change is one named action of the view's history, and each
// left-button edit ends with the form's change notice.
#include <platform/com/com_ptr.h>
#include <platform/ui/types.h>

#include <tablonstore/iqdrawobj.h>
#include <vector>

namespace tablonpane {

class CTablonView;
class CDrawTracker;

class CDrawTool {
public:
    explicit CDrawTool(CTablonView& view) : view_(view) {}

    void OnLButtonDown(WPARAM keys, POINT point);
    void OnLButtonDblClk();
    void OnRButtonDown(WPARAM keys, POINT point);
    // True when the cursor was set.
    bool OnSetCursor(UINT hit_test);

    // The object under the point (selected objects first) and its hit code; -1 for none.
    int HitTestObjects(CDrawTracker& tracker, POINT point, platform::ComPtr<IQDrawObj>& object);
    // One action that deselects everything, when something is selected.
    void ClearSelection();
    // Appends every shown object the band (pixels) overlaps to the selection.
    void SelectInBand(CDrawTracker& tracker, RECT band);
    // Creates an object of the current tool over the band (pixels); one action.
    void CreateObject(CDrawTracker& tracker);
    // Repaints the object's area.
    void InvalidateObject(IQDrawObj* object);

    // Whether a context menu is being tracked now.
    static bool menu_active();

private:
    // A temporary group of the selected objects (only those that can be deleted when `deletable`),
    // never added to the form: its members stay where they are.
    platform::ComPtr<IQDrawObj> temporary_group(bool deletable, std::vector<IUnknown*>* members);
    void finish();

    CTablonView& view_;
};

}  // namespace tablonpane
