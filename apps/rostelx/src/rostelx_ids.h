#pragma once
// Command and window ids of the item-master editor. The shell helper hands out its menu numbers
// from 3584 (favourites), 3840 (searches), 3968 (tools) and 57872 (parameters): the program's
// own commands stay clear of those ranges.
#include <platform/ui/types.h>

namespace rostelx {

// ---- document commands ----
inline constexpr UINT ID_ITEM_ADD = 235;
inline constexpr UINT ID_ITEM_ADD_SIBLING = 247;
inline constexpr UINT ID_ITEM_DELETE = 237;
inline constexpr UINT ID_ITEM_TOGGLE = 238;
inline constexpr UINT ID_ITEM_SHOW_ALL = 239;
inline constexpr UINT ID_ITEM_HIDE_ALL = 240;
inline constexpr UINT ID_ITEM_GO = 242;
inline constexpr UINT ID_ITEM_MOVE_PARENT = 243;
inline constexpr UINT ID_ITEM_MOVE_CHILD = 244;
inline constexpr UINT ID_ITEM_MOVE_PREV = 245;
inline constexpr UINT ID_ITEM_MOVE_NEXT = 246;
inline constexpr UINT ID_EDIT_PASTE_ADD = 252;
// An item view's notice that its paste replaced the current item.
inline constexpr UINT ID_ITEM_REPLACED_NOTICE = 39010;
inline constexpr UINT ID_ITEM_PASTED_NOTICE = 39011;
inline constexpr UINT ID_EDIT_COPY = 57634;
inline constexpr UINT ID_EDIT_CUT = 57635;
inline constexpr UINT ID_EDIT_PASTE = 57637;
inline constexpr UINT ID_EDIT_UNDO = 57643;
inline constexpr UINT ID_EDIT_REDO = 57644;
inline constexpr UINT ID_OLE_INSERT_NEW = 57856;
inline constexpr UINT ID_OLE_VERB_FIRST = 57872;
inline constexpr UINT ID_OLE_VERB_LAST = 57887;
inline constexpr UINT ID_FILE_SAVE_JSON = 32857;
inline constexpr UINT ID_FILE_OPEN_JSON = 32858;
inline constexpr UINT ID_FILE_PRINT_SETUP = 57606;

// ---- frame commands ----
// The application looks: 215 to 218 are the coloured ones (blue, black, silver, aqua), the rest
// of the range the standard look.
inline constexpr UINT ID_VIEW_APPLOOK_FIRST = 210;
inline constexpr UINT ID_VIEW_APPLOOK_BLUE = 215;
inline constexpr UINT ID_VIEW_APPLOOK_BLACK = 216;
inline constexpr UINT ID_VIEW_APPLOOK_SILVER = 217;
inline constexpr UINT ID_VIEW_APPLOOK_AQUA = 218;
inline constexpr UINT ID_VIEW_APPLOOK_LAST = 218;
inline constexpr UINT ID_VIEW_LIBRARY = 133;
inline constexpr UINT ID_VIEW_FAVORITES = 32842;
inline constexpr UINT ID_VIEW_SEARCH = 32844;
inline constexpr UINT ID_VIEW_PROPERTIES = 299;
inline constexpr UINT ID_VIEW_STATUS_BAR = 59393;
inline constexpr UINT ID_SHOW_PROPERTIES = 236;
inline constexpr UINT ID_LIBRARY_LOCATION = 250;
inline constexpr UINT ID_LIBRARY_INSERT = 248;
inline constexpr UINT ID_ZOOM_SLIDER = 291;
inline constexpr UINT ID_ZOOM = 293;
inline constexpr UINT ID_FILE_PRINT = 57607;
inline constexpr UINT ID_NEW_DOCUMENT = 57648;
// The windows dialog: the open item-master windows, to activate, save or close.
inline constexpr UINT ID_WINDOW_MANAGER = 131;
inline constexpr UINT ID_APP_ABOUT = 57664;
inline constexpr UINT ID_HELP_MANUAL = 32848;
inline constexpr UINT ID_HELP_SERVICE = 32849;
inline constexpr UINT ID_HELP_TECH = 32850;
inline constexpr UINT ID_HELP_FAQ = 32855;
inline constexpr UINT ID_HELP_TEST_PAGE = 32854;
inline constexpr UINT ID_HELP_JSON = 32859;
inline constexpr UINT ID_ESCAPE = 231;
// The web companion view's toolbar (231 above also reloads the page).
inline constexpr UINT IDR_WEB_TOOLBAR = 318;
inline constexpr UINT ID_WEB_STOP = 228;
inline constexpr UINT ID_WEB_RELOAD = 229;
inline constexpr UINT ID_WEB_START = 230;
inline constexpr UINT ID_WEB_BACK = 253;
inline constexpr UINT ID_WEB_FORWARD = 254;
inline constexpr UINT ID_WEB_COMPANY = 255;
inline constexpr UINT ID_WEB_ADDRESS = 301;
inline constexpr UINT ID_TEXT_SIZE_FIRST = 220;
inline constexpr UINT ID_TEXT_SIZE_MIDDLE = 222;
inline constexpr UINT ID_TEXT_SIZE_LAST = 224;
inline constexpr UINT ID_SEARCH_ADD = 225;
inline constexpr UINT ID_SEARCH_ORGANIZE = 226;
inline constexpr UINT ID_SEARCH_LIST = 227;
inline constexpr UINT ID_FAVORITE_ADD = 256;
inline constexpr UINT ID_FAVORITE_ORGANIZE = 257;
inline constexpr UINT ID_FAVORITE_LIST = 258;

// ---- property pane ----
inline constexpr UINT ID_PROP_SORT = 151;
inline constexpr UINT ID_PROP_GO_LINK = 152;
inline constexpr UINT ID_PROP_TAKE_LINK = 153;
inline constexpr UINT ID_PROP_EXPAND = 154;

// ---- status bar ----
inline constexpr UINT ID_STATUS_PANE = 120;
inline constexpr UINT ID_STATUS_PROGRESS = 121;

// ---- panes ----
inline constexpr UINT ID_PANE_LIBRARY = 133;
inline constexpr UINT ID_PANE_PROPERTIES = 150;

// ---- host objects a hosted item control asks its view for ----
inline constexpr UINT kHostItemDocument = 39000;
inline constexpr UINT kHostApplication = 39001;
inline constexpr UINT kHostBrowser = 39002;
inline constexpr UINT kHostNothing = 39003;
inline constexpr UINT kHostInPlace = 39004;
inline constexpr UINT kHostShellHelper = 39005;
inline constexpr UINT kHostReserved = 39006;

}  // namespace rostelx
