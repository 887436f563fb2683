#pragma once
// The editor's command, pane, control and resource identifiers. Shared by the editor's classes:
// append new identifiers at the end of their group (or in a new group), never renumber.
#include <platform/ui/types.h>

namespace veltax {

// ---- application looks ----
inline constexpr UINT ID_VIEW_APPLOOK_FIRST = 32790;
inline constexpr UINT ID_VIEW_APPLOOK_OFF_2007_BLUE = 32796;
inline constexpr UINT ID_VIEW_APPLOOK_OFF_2007_BLACK = 32797;
inline constexpr UINT ID_VIEW_APPLOOK_OFF_2007_SILVER = 32798;
inline constexpr UINT ID_VIEW_APPLOOK_OFF_2007_AQUA = 32799;
inline constexpr UINT ID_VIEW_APPLOOK_WINDOWS_7 = 32800;

// ---- caption bar and status bar ----
inline constexpr UINT ID_TOOLS_OPTIONS = 32801;  // the caption bar's option button
inline constexpr UINT ID_VIEW_CAPTION_BAR = 32802;
inline constexpr UINT ID_STATUSBAR_PANE1 = 32803;  // the static text pane
inline constexpr UINT ID_STATUSBAR_PROGRESS = 32804;
inline constexpr UINT ID_STATUSBAR_ZOOM = 32756;  // the zoom text pane
inline constexpr UINT ID_STATUSBAR_ZOOM_SLIDER = 32755;

// ---- docking panes (their window ids) ----
inline constexpr UINT ID_VIEW_FORM = 32950;        // print-form view pane
inline constexpr UINT ID_PANE_PRINT = 32760;       // print settings pane
inline constexpr UINT ID_PANE_SUBITEM = 32759;     // sub-item pane
inline constexpr UINT ID_VIEW_ACTLIST = 33040;     // item list pane
inline constexpr UINT ID_VIEW_HISTGRAM = 33041;    // graph pane
inline constexpr UINT ID_VIEW_OUTLINE = 33051;     // outline pane
inline constexpr UINT ID_PANE_WEB = 32761;         // web companion pane
inline constexpr UINT ID_PANE_PROPERTY = 32762;    // property pane
inline constexpr UINT ID_VIEW_NAVIGATION = 32763;  // navigation bar

// ---- pane commands ----
inline constexpr UINT ID_FAVORITES_ADD = 32764;
inline constexpr UINT ID_VIEW_WEB = 32845;
inline constexpr UINT ID_VIEW_PROPERTY_WND = 32836;
inline constexpr UINT ID_VIEW_PRINT_WND = 32863;
inline constexpr UINT ID_VIEW_SUBITEM_WND = 32865;
inline constexpr UINT ID_VIEW_PRINTIMAGE = 32951;
inline constexpr UINT ID_BARS = 40173;

// ---- navigation bar pages (control ids) ----
inline constexpr UINT ID_PAGE_FOLDER = 1202;
inline constexpr UINT ID_PAGE_LIBRARY = 1203;
inline constexpr UINT ID_PAGE_FAVORITES = 1204;
inline constexpr UINT ID_PAGE_SEARCH = 1205;

// ---- remembered network settings (command = base + profile value) ----
inline constexpr UINT ID_INPUT_SELECT = 33072;      // input modes from here
inline constexpr UINT ID_LINE_SHAPE_FIRST = 32850;  // line shapes from here
inline constexpr UINT ID_LINE_STYLE_FIRST = 32857;  // line styles from here
inline constexpr UINT ID_INPUTS = 40114;

// ---- help links ----
inline constexpr UINT ID_HELP_VERSION = 32867;
inline constexpr UINT ID_HELP_START = 32869;
inline constexpr UINT ID_HELP_REFERENCE = 32870;
inline constexpr UINT ID_HELP_SAMPLE = 32871;
inline constexpr UINT ID_HELP_XML = 32872;
inline constexpr UINT ID_HELP_TECH = 32873;
inline constexpr UINT ID_HELP_SUPPORT = 32965;

// ---- file commands ----
inline constexpr UINT ID_FILE_CLOSE_SINGLE = 40112;
inline constexpr UINT ID_FILE_OPEN_DLG = 40064;

// ---- command bar elements built in code ----
inline constexpr UINT ID_ACT_FONT_COLOR = 35089;
// The 工程フォント panel's font dialog (the project's activity font).
inline constexpr UINT ID_ACT_FONT_DIALOG = 35088;
// The 工程フォント panel's font names (its handler belongs to the home commands).
inline constexpr UINT ID_FONT_NAME_COMBO = 35076;
inline constexpr UINT ID_LINE_WIDTH = 40094;
inline constexpr UINT ID_LINE_COLOR = 40097;
inline constexpr UINT ID_BAR_SHAPE = 40098;
inline constexpr UINT ID_BAR_WIDTH = 40052;
inline constexpr UINT ID_BAR_PATTERN = 40099;
inline constexpr UINT ID_BAR_FILL_COLOR = 40100;
inline constexpr UINT ID_COMMENT_SHAPE = 40138;
inline constexpr UINT ID_COMMENT_ALIGN = 40139;
inline constexpr UINT ID_COMMENT_FILL_COLOR = 40140;
inline constexpr UINT ID_COMMENT_FILL_NONE = 40141;
inline constexpr UINT ID_COMMENT_FRAME_TYPE = 40136;
inline constexpr UINT ID_COMMENT_FRAME_WIDTH = 40135;
inline constexpr UINT ID_COMMENT_FRAME_COLOR = 40137;
inline constexpr UINT ID_FORM_FONT_COLOR = 35160;
inline constexpr UINT ID_FORM_COLOR_NONE = 35059;
inline constexpr UINT ID_FORM_SAMPLE = 35064;
inline constexpr UINT ID_FORM_TEXT_ONLY = 40149;
inline constexpr UINT ID_FORM_FILL_COLOR = 35060;
inline constexpr UINT ID_FORM_FILL_NONE = 35061;
inline constexpr UINT ID_FORM_FRAME_COLOR = 35058;
inline constexpr UINT ID_FORM_FRAME_WIDTH = 35062;
inline constexpr UINT ID_FORM_FRAME_TYPE = 35056;

// ---- resources (pictures and image strips) ----
inline constexpr UINT IDB_SPLASH = 546;
inline constexpr UINT IDB_CAPTION_INFO = 270;
inline constexpr UINT IDB_NAV_PAGES = 276;
inline constexpr UINT IDB_NAV_TOOLBAR = 277;
inline constexpr UINT IDB_LINE_WIDTHS = 510;
inline constexpr UINT IDB_LINE_TYPES = 509;
inline constexpr UINT IDB_BAR_ENDS = 517;
inline constexpr UINT IDB_BAR_WIDTHS = 527;
inline constexpr UINT IDB_PATTERN_SOLID = 521;
inline constexpr UINT IDB_PATTERN_TRANSPARENT = 522;
inline constexpr UINT IDB_PATTERN_HATCH = 523;
inline constexpr UINT IDB_PATTERN_GRADIENT = 524;
inline constexpr UINT IDB_COMMENT_SHAPES = 525;
inline constexpr UINT IDB_TEXT_ALIGN = 528;
inline constexpr UINT IDB_FORM_SAMPLES = 508;
inline constexpr UINT IDB_DESIGN_LARGE = 514;
inline constexpr UINT IDB_DESIGN_SMALL = 515;
inline constexpr UINT IDI_PRINT_PANE = 403;
inline constexpr UINT IDI_PRINT_PANE_LOW = 402;
inline constexpr UINT IDI_DATA_PANE = 504;
inline constexpr UINT IDI_SUBITEM_PANE = 505;
inline constexpr UINT IDI_WEB_PANE = 405;
inline constexpr UINT IDI_WEB_PANE_LOW = 404;
inline constexpr UINT IDI_PROPERTY_PANE = 407;
inline constexpr UINT IDI_PROPERTY_PANE_LOW = 406;

// ---- string resources (texts in velta_strings.h) ----
inline constexpr UINT IDS_OLE_INIT_FAILED = 100;
inline constexpr UINT IDS_SOCKETS_INIT_FAILED = 102;
inline constexpr UINT IDS_WEB_PANE = 1007;
inline constexpr UINT IDS_PROPERTY_PANE = 1008;
inline constexpr UINT IDS_CAPTION_BUTTON = 1009;
inline constexpr UINT IDS_CAPTION_BUTTON_TIP = 1010;
inline constexpr UINT IDS_CAPTION_TEXT = 1011;
inline constexpr UINT IDS_CAPTION_IMAGE_TIP = 1012;
inline constexpr UINT IDS_CAPTION_IMAGE_TEXT = 1013;
inline constexpr UINT IDS_SHORTCUTS = 1016;
inline constexpr UINT IDS_EXPLORER = 1022;
inline constexpr UINT IDS_EDIT_MENU = 1023;
inline constexpr UINT IDS_CSV_FORMAT = 1067;
inline constexpr UINT IDR_MAINFRAME_DOC = 14;  // the document template's strings
inline constexpr UINT AFX_IDS_APP_TITLE = 57344;
// The commands of the shared context menus: the edit menu's, and the explorer menu's open.
inline constexpr UINT ID_EDIT_CLEAR = 57632;
inline constexpr UINT ID_EDIT_COPY = 57634;
inline constexpr UINT ID_EDIT_CUT = 57635;
inline constexpr UINT ID_EDIT_PASTE = 57637;
inline constexpr UINT ID_EXPLORER_OPEN = 135;
inline constexpr UINT ID_EXPLORER_PROPERTIES = 138;
// The document's JSON export (accelerator Ctrl+J).
inline constexpr UINT ID_FILE_SAVE_JSON = 40185;


// ---- the home category's network commands ----
inline constexpr UINT ID_INPUT_WORKDAYS = 33081;      // 描画連動
inline constexpr UINT ID_INPUT_PROPERTY = 33082;      // スマートBOX表示
inline constexpr UINT ID_FONT_SIZE_COMBO = 35077;
inline constexpr UINT ID_FONT_GROW = 35078;           // 拡大
inline constexpr UINT ID_FONT_SHRINK = 35079;         // 縮小
inline constexpr UINT ID_FONT_BOLD = 35081;
inline constexpr UINT ID_FONT_ITALIC = 35082;
inline constexpr UINT ID_FONT_UNDERLINE = 35083;
inline constexpr UINT ID_FONT_STRIKE = 35084;
inline constexpr UINT ID_LINE_SHAPE_MENU = 40096;     // 線の形状 (32850..32856)
inline constexpr UINT ID_LINE_STYLE_MENU = 40095;     // 線の種類 (32857..32862)
inline constexpr UINT ID_NODE_SHAPE_MENU = 40107;     // 形状 (40115..40125)
inline constexpr UINT ID_NODE_ALIGN_MENU = 40108;     // 配置 (40126..40134)
inline constexpr UINT ID_NODE_DATE_MENU = 40053;      // 日付文字
inline constexpr UINT ID_NODE_DATE_NONE = 35180;      // 日付なし
inline constexpr UINT ID_NODE_FORMAT_FIRST = 40054;   // the date formats, 40054..40061
inline constexpr UINT ID_NODE_FORMAT_OTHER = 40062;   // その他: a format none of the list's
// ---- the application menu's defaults ----
inline constexpr UINT ID_FILE_DEFAULT_OTHERS = 32991;  // システム設定
inline constexpr UINT ID_FILE_DEFAULT_WEEK = 32984;    // 週間休日
inline constexpr UINT ID_FILE_DEFAULT_YEAR = 32985;    // 年間休日

}  // namespace veltax

namespace veltax {

// ---- library commands ----
inline constexpr UINT ID_LIB_FORMSELECT_DLG = 40109;  // "書式ライブラリ"
inline constexpr UINT ID_LIB_FORMSELECT = 32970;      // "クイックライブラリ（書式）"
inline constexpr UINT ID_LIB_LIBSELECT = 32971;       // "ライブラリの所在" (print forms)
inline constexpr UINT ID_LIB_FORMREG = 33022;         // "ライブラリへ登録" (print form)
inline constexpr UINT ID_LIB_ITEMSELECT_DLG = 40110;  // "項目ライブラリ"
inline constexpr UINT ID_LIB_ITEMSELECT = 33069;      // "クイックライブラリ（項目）"
inline constexpr UINT ID_LIB_ITEMFOLDER = 33070;      // "ライブラリの所在" (items)
inline constexpr UINT ID_LIB_ITEMREG = 33071;         // "ライブラリへ登録" (item master)

}  // namespace veltax

namespace veltax {

// ---- the web companion pane's toolbar ----
inline constexpr UINT IDR_WEB_TOOLBAR = 43;
inline constexpr UINT ID_WEB_BACK = 32823;       // "戻る"
inline constexpr UINT ID_WEB_FORWARD = 32824;    // "進む"
inline constexpr UINT ID_WEB_COMPANY = 32825;    // "スタートページ" (the company address)
inline constexpr UINT ID_WEB_START = 32826;      // "Veltaスタートページ"
inline constexpr UINT ID_WEB_STOP = 32827;       // "中止"
inline constexpr UINT ID_WEB_RELOAD = 32828;     // "最新の情報に更新"
inline constexpr UINT ID_WEB_ADDRESS = 32835;    // "アドレスバー"

}  // namespace veltax
