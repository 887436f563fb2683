#pragma once
// Command ids of the form editor. The framework's own (new, open, save, save as, exit) come
// from platform/frame/command.h.
#include <platform/com/types.h>

namespace tablonx {

// ---- program and document ----
inline constexpr UINT ID_APP_ABOUT = 57664;
inline constexpr UINT ID_FILE_PRINT_SETUP = 57606;
inline constexpr UINT ID_FILE_PRINT = 57607;
inline constexpr UINT ID_FILE_PRINT_DIRECT = 57608;
inline constexpr UINT ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr UINT ID_FILE_SAVE_JSON = 33046;

// ---- drawing tools (each sets the control's tool) ----
inline constexpr UINT ID_TOOL_SELECT = 32783;
inline constexpr UINT ID_TOOL_HLINE = 32784;
inline constexpr UINT ID_TOOL_VLINE = 32785;
inline constexpr UINT ID_TOOL_LINE = 32786;
inline constexpr UINT ID_TOOL_RECT = 32787;
inline constexpr UINT ID_TOOL_ROUNDRECT = 32788;
inline constexpr UINT ID_TOOL_ELLIPSE = 32789;
inline constexpr UINT ID_TOOL_ARC = 32790;
inline constexpr UINT ID_TOOL_TEXT = 32791;
inline constexpr UINT ID_TOOL_DATE = 32792;
inline constexpr UINT ID_TOOL_OLE = 32793;
inline constexpr UINT ID_TOOL_PICTURE = 32794;
inline constexpr UINT ID_TOOL_SYSTEXT = 32796;
inline constexpr UINT ID_TOOL_SYSDATE = 32797;
inline constexpr UINT ID_INSERT_GRAPH = 32795;

// ---- system text and system date kinds ----
inline constexpr UINT ID_SYSTEXT_NONE = 32823;
inline constexpr UINT ID_SYSDATE_NONE = 32824;

// ---- display and guides ----
inline constexpr UINT ID_VIEW_FULL = 32803;
inline constexpr UINT ID_VIEW_ZOOMIN = 32805;
inline constexpr UINT ID_VIEW_ZOOMOUT = 32807;
inline constexpr UINT ID_VIEW_GRID = 32808;
inline constexpr UINT ID_VIEW_MARGIN = 32811;
inline constexpr UINT ID_VIEW_CENTER = 32813;
inline constexpr UINT ID_VIEW_CURSORPOS = 32814;
inline constexpr UINT ID_VIEW_MULTIPAPER = 32816;
inline constexpr UINT ID_VIEW_EDITLOCK = 32818;

// ---- editing ----
inline constexpr UINT ID_EDIT_COPY = 57634;
inline constexpr UINT ID_EDIT_CUT = 57635;
inline constexpr UINT ID_EDIT_PASTE = 57637;
inline constexpr UINT ID_EDIT_PASTE_SPECIAL = 57639;
inline constexpr UINT ID_EDIT_SELECT_ALL = 57642;
inline constexpr UINT ID_EDIT_UNDO = 57643;
inline constexpr UINT ID_EDIT_REDO = 57644;
inline constexpr UINT ID_EDIT_DELETE = 32882;
inline constexpr UINT ID_MOVE_BACK = 32798;
inline constexpr UINT ID_MOVE_FRONT = 32799;
inline constexpr UINT ID_MOVE_TOBACK = 32800;
inline constexpr UINT ID_MOVE_TOFRONT = 32801;
inline constexpr UINT ID_OBJECT_GROUP = 32874;
inline constexpr UINT ID_OBJECT_UNGROUP = 32876;
inline constexpr UINT ID_TEXT_FITSIZE = 32878;
inline constexpr UINT ID_NAVIGATE = 32880;
inline constexpr UINT ID_LAYOUT_LEFT = 32862;  // then 32864, 32866, 32868, 32870, 32872
inline constexpr UINT ID_LAYOUT_BOTTOM = 32872;
inline constexpr UINT ID_EDIT_NOTHING = 32922;

// ---- format of the edited object ----
inline constexpr UINT ID_FORMAT_LINETYPE = 32890;
inline constexpr UINT ID_PAPER_OTHER = 32891;
inline constexpr UINT ID_FORMAT_FRAMECOLOR = 32892;
inline constexpr UINT ID_FORMAT_REPAINT = 32893;
inline constexpr UINT ID_FORMAT_FILLCOLOR = 32894;
inline constexpr UINT ID_FORMAT_REFRESH = 32895;
inline constexpr UINT ID_FORMAT_LINEWIDTH = 32896;
inline constexpr UINT ID_FORMAT_LINEWIDTH_MORE = 32897;
inline constexpr UINT ID_FORMAT_STYLE = 32898;
inline constexpr UINT ID_FORMAT_FONTNAME = 32911;
inline constexpr UINT ID_FORMAT_FONTSIZE = 32912;
inline constexpr UINT ID_FORMAT_BOLD = 32916;
inline constexpr UINT ID_FORMAT_ITALIC = 32917;
inline constexpr UINT ID_FORMAT_UNDERLINE = 32918;
inline constexpr UINT ID_FORMAT_STRIKE = 32919;
inline constexpr UINT ID_FORMAT_TEXTCOLOR = 32924;
inline constexpr UINT ID_FORMAT_ALIGN = 33005;
inline constexpr UINT ID_FORMAT_TEXTONLY = 33024;
inline constexpr UINT ID_PAPER_SIZE = 33031;
inline constexpr UINT ID_PAPER_ORIENTATION = 33032;

// ---- frame ----
inline constexpr UINT ID_STATUS_PANE = 120;
inline constexpr UINT ID_ZOOM_SLIDER = 291;
inline constexpr UINT ID_ZOOM_PANE = 293;
inline constexpr UINT ID_FILE_OPEN_JSON = 33041;
inline constexpr UINT ID_FORM_OPTIONS = 32885;
inline constexpr UINT ID_VIEW_PANES = 33048;
// The windows dialog: the open form windows, to activate, save or close.
inline constexpr UINT ID_WINDOW_MANAGER = 131;
// A further window on the active form (the framework's new-window command).
inline constexpr UINT ID_WINDOW_NEW = 57648;
inline constexpr UINT ID_HELP_MANUAL = 33050;
inline constexpr UINT ID_HELP_SERVICE = 33052;
inline constexpr UINT ID_HELP_TECH = 33054;
inline constexpr UINT ID_GRID_WIDTH = 33056;
inline constexpr UINT ID_GRID_HEIGHT = 33058;
inline constexpr UINT ID_FRAME_NOTHING = 33060;
// The command bar's panel chooser (its choice kept in the profile).
inline constexpr UINT ID_RIBBON_CUSTOMIZE = 33064;
// The panes, each shown and hidden by its own id.
inline constexpr UINT ID_PANE_LIBRARY = 133;
inline constexpr UINT ID_PANE_PROPERTIES = 150;
inline constexpr UINT ID_PANE_PRINT = 33036;
// The looks: 210 standard .. 218; 215-218 the blue, black, silver and aqua looks.
inline constexpr UINT ID_VIEW_APPLOOK_FIRST = 210;
inline constexpr UINT ID_VIEW_APPLOOK_BLUE = 215;
inline constexpr UINT ID_VIEW_APPLOOK_LAST = 218;

}  // namespace tablonx
