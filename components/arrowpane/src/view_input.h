#pragma once
// What the view's mouse and command handling hands on to the edits it starts, and the private
// messages it tells its host window about. The edits themselves (trackers, creation, label and
// group moves, clipboard work, the item-area and header editing) are operations of their own; the
// handlers reach them through one entry point, so that a host or a test can stand in for any of
// them.
#include <platform/com/com_ptr.h>
#include <platform/ui/types.h>

#include <functional>
#include <string_view>

namespace arrowpane {

// Private messages to the host window (the parent of the view's window).
inline constexpr UINT PVN_NETWORK_CLICK = 1325;
inline constexpr UINT PVN_ITEM_CLICK = 1326;
inline constexpr UINT PVN_HEADER_CLICK = 1327;
inline constexpr UINT PVN_SHOW_PROPERTIES = 1328;
inline constexpr UINT PVN_HYPERLINK_NAVIGATED = 1331;  // the code of a WM_NOTIFY
inline constexpr UINT kViewNotifyId = 0xE900;          // the identifier of that notification

// The menu of the view's context menus, by popup position.
inline constexpr int kItemPopup = 1;
inline constexpr int kNodePopup = 2;
inline constexpr int kActPopup = 3;
inline constexpr int kCalPopup = 4;
inline constexpr int kCmtPopup = 6;
inline constexpr int kAreaPopup = 8;
inline constexpr int kThunderPopup = 13;

// The edits a click, key or command starts.
enum class ViewEdit {
    // network clicks
    CommentMove,
    CommentCopy,
    CommentResize,
    CommentCreate,
    NodeCreate,
    ActCreate,
    PeriodicEvent,
    OutlineCreate,
    ProgressTrack,
    NodeLabel,
    GroupMove,
    ActLabel,
    NameBox,
    NodeTime,
    NodeMove,
    NodeInsert,
    NodeSplit,
    ActLineDrag,
    RubberBand,
    AreaZoom,
    // other panes and buttons
    ExpandItems,
    ItemClick,
    HeaderClick,
    CornerEdit,
    ItemEdit,
    NetworkDoubleClick,
    ItemMenu,
    NetworkMenu,
    ButtonUp,
    Pan,
    AdaptPopup,
    // commands
    DisplayUnit,
    Command,
    SelectedDelete,
    SelectedCut,
    SelectedCopy,
    Paste,
    // placing a pasted layer with the mouse: object is the layer (IProjLayer), pt the start
    PastePlace,
    // the in-place editing of a comment's text (a double click on it)
    CommentEdit,
};

struct ViewEditRequest {
    POINT pt{0, 0};
    UINT flags = 0;              // the key flags of the mouse message
    IUnknown* object = nullptr;  // the object under the point, lent
    RECT rect{0, 0, 0, 0};       // the hit text or handle rectangle
    UINT command = 0;            // the command, or the position of the popup being adapted
    LONG low = 0, high = 0;      // a horizontal range (the progress-line tracker's columns)
    HRESULT* result = nullptr;   // where an edit that stands for an IProjView member puts its result
};

// Answers whether the edit completed (a tracker that changed something, an operation that
// succeeded); false for a cancelled or refused edit and for one not available.
using ViewEditHandler = std::function<bool(ViewEdit, const ViewEditRequest&)>;
// Navigates to an object's address.
using ViewNavigator = std::function<void(std::u16string_view url)>;

// The view's context menus (the fifteen popups, addressed by position); the caller destroys it.
HMENU CreateViewMenu();

}  // namespace arrowpane
