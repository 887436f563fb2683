// The view's tracker edits (see view_edits.h): the progress-line drag and the middle-button pan.
#include "proj_view.h"
#include "trackers.h"
#include "view_edits.h"

namespace arrowpane {

bool RunTrackerEdit(CProjView& view, ViewEdit edit, const ViewEditRequest& request)
{
    HWND hwnd = view.control_window();
    switch (edit) {
    case ViewEdit::ProgressTrack: {
        // The object is the activity at the dragged vertex, none for the line's own handles;
        // the range is the columns the drag may reach.
        CThunderTracker tracker;
        tracker.m_pView = &view;
        tracker.m_pSheet = view.sheet();
        tracker.m_pLayer = view.CurrentLayer();
        if (request.object) tracker.m_pAct = platform::ComPtr<IUnknown>(request.object).query<IProjAct>();
        tracker.m_nLow = request.low;
        tracker.m_nHigh = request.high;
        return tracker.Track(hwnd, request.pt) != FALSE;
    }
    case ViewEdit::Pan: {
        // The header pans across, the item area up and down, the network both ways.
        CScrollTracker tracker;
        tracker.m_pView = &view;
        tracker.m_pSheet = view.sheet();
        const bool across = request.command != 2, up_down = request.command != 1;
        return tracker.Track(hwnd, request.pt, across, up_down) != FALSE;
    }
    default:
        return false;
    }
}

}  // namespace arrowpane
