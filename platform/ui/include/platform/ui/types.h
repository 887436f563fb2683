/*
 * Packs and unpacks message parameters, and lays out the records and numbers that pass between a
 * window and its controls. A message travels as a number with two integers, WPARAM and LPARAM,
 * which hold packed 16-bit halves, flags, handles or the address of one of the structures below.
 * Simple controls report back through WM_COMMAND with a 16-bit code, richer ones through WM_NOTIFY
 * with a structure that starts with NMHDR. Many numbers repeat between control families, so a
 * value means something only together with the kind of window it is sent to. Remarks below on
 * messages and fields describe the Win32 contract that these names carry.
 */
#pragma once
// Window handles, message records and the message, style and notification numbers that the
// suite's windows, dialogs and controls exchange. The numbers are the documented ones so that
// code written against them reads and behaves as on the desktop it was designed for.
#include <platform/com/types.h>
#include <platform/gdi/types.h>

namespace platform::ui {
class Window;
class Menu;
class ImageList;
class AcceleratorTable;
// HCURSOR and HICON both alias a pointer to this class, so they are one type to the compiler:
// functions cannot be overloaded on them, and passing one for the other compiles silently.
class Cursor;
class InputContext;
}  // namespace platform::ui

// Handles are opaque pointers to the layer's own objects.
using HWND = platform::ui::Window*;
using HMENU = platform::ui::Menu*;
using HIMAGELIST = platform::ui::ImageList*;
using HACCEL = platform::ui::AcceleratorTable*;
using HCURSOR = platform::ui::Cursor*;
using HICON = platform::ui::Cursor*;
using HIMC = platform::ui::InputContext*;
// Left incomplete here, so an HTREEITEM can be stored and compared but not dereferenced. The TVI_
// values further down are also of this type without pointing at an item.
struct TREEITEM_;
using HTREEITEM = TREEITEM_*;

using ATOM = WORD;
using UINT_PTR_ID = UINT_PTR;

// The DWORD step makes the widening unsigned. With lo 0 and hi 0x8000 the result is 0x80000000;
// widening a signed 32-bit value straight to a 64-bit WPARAM would give 0xFFFFFFFF80000000 and
// break comparisons.
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi)
{
    return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi)));
}
// Packs two halves for the getters below: x = -5 becomes the WORD 0xFFFB, and with y = 10 the low
// 32 bits are 0x000AFFFB. Bits above those follow the sign of MAKELONG's result, so read the
// halves back instead of comparing the whole value with a zero-extended number.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi)
{
    return static_cast<LPARAM>(MAKELONG(lo, hi));
}
// The cast to short restores the sign that LOWORD drops. A pointer 10 pixels left of the origin
// arrives as 0xFFF6; LOWORD alone would yield 65526, this yields -10. Negative values are normal
// during mouse capture and on monitors left of the primary one.
constexpr short GET_X_LPARAM(LPARAM lp)
{
    return static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lp)));
}
// Same sign recovery as GET_X_LPARAM, applied to the upper half: 0x000AFFFB gives 10.
constexpr short GET_Y_LPARAM(LPARAM lp)
{
    return static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lp)));
}
// The wheel distance sits in the high half and is signed: 0xFF88 there gives -120, one notch back
// towards the user. The low half of the same WPARAM carries the MK_ flags.
constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM wp)
{
    return static_cast<short>(HIWORD(wp));
}
// Carries a number inside a pointer type: 101 becomes the address 0x65. The result must not be
// dereferenced or measured as a string; a receiver has to test it with IS_INTRESOURCE first. It is
// inline and not constexpr because reinterpret_cast is barred from constant expressions.
inline LPCWSTR MAKEINTRESOURCEW(WORD id)
{
    return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(id));
}
// True when nothing is set above the low 16 bits: 32512 >> 16 is 0, while 0x10000 >> 16 is 1. A
// null pointer also passes, as identifier 0, so code that gives null a meaning of its own must
// check for it before calling this.
inline bool IS_INTRESOURCE(LPCWSTR p)
{
    return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0;
}

// One queued message. The meaning of wParam and lParam depends entirely on the message number, and
// pt is in screen coordinates, whereas the position packed into lParam by button and move messages
// is relative to the client area.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

// Common head of the WM_NOTIFY structures below. A handler reads code through an NMHDR pointer and
// only then casts to the larger structure, so this must stay the first member of each of them.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    // Unsigned, though the common controls number their notifications downwards from zero: -2 is
    // stored as 0xFFFFFFFE. Compare with the named constants; a test such as code < 0 can never be
    // true.
    UINT code;
};
using LPNMHDR = NMHDR*;

// ---- window messages ----
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
// Sent while the window still exists, so its handle and children can still be used for cleanup;
// WM_CLOSE is the earlier request that may be declined.
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
// wParam is the buffer size in characters including the terminator, while WM_GETTEXTLENGTH leaves
// the terminator out. Five characters of text therefore need a buffer of six.
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
// Ends a message loop instead of addressing a window: retrieval reports it with a zero result, so
// it does not reach a window procedure in the ordinary way.
inline constexpr UINT WM_QUIT = 0x0012;
// A nonzero result says the background has been painted; zero leaves it marked for erasing when
// painting begins.
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
// lParam points to a DRAWITEMSTRUCT, and for WM_MEASUREITEM to a MEASUREITEMSTRUCT. Both go to the
// owner of the control, not to the control itself.
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_DELETEITEM = 0x002D;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
// lParam is the address of a structure beginning with NMHDR. It is valid only during the call, so
// the message has to be sent and not posted, and a handler must copy what it wants to keep.
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
// wParam tells which style word changes, GWL_STYLE or GWL_EXSTYLE, and lParam points to a
// STYLESTRUCT. At this stage the receiver may still edit styleNew; at WM_STYLECHANGED the change
// is done.
inline constexpr UINT WM_STYLECHANGING = 0x007C;
inline constexpr UINT WM_STYLECHANGED = 0x007D;
// Carries a virtual key (VK_), whereas WM_CHAR carries the translated character. One press of a
// letter key leads to both, so handling the same key in both places acts twice.
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
// Takes the place of WM_KEYDOWN while Alt is held, and for F10. Swallowing it without default
// handling disables menu keys such as Alt+F4.
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_IME_COMPOSITION = 0x010F;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
// A true result lets the dialog set the focus to its default control; return false after setting
// the focus yourself, or that choice is overridden.
inline constexpr UINT WM_INITDIALOG = 0x0110;
// LOWORD(wParam) is the control or command identifier and HIWORD the notification code. lParam is
// the control's window, or zero for menus and accelerators. An OK click packs as MAKEWPARAM(IDOK,
// BN_CLICKED), which is 1.
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
// LOWORD(wParam) holds an SB_ code, or a TB_ code from a track bar. lParam names the control that
// sent it and is zero for a window's own scroll bar.
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
// This group passes the device context in wParam and expects a brush as the result. The brush
// stays the property of the handler and must outlive the painting, so creating a new one per
// message leaks.
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_CTLCOLORDLG = 0x0136;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
// Replaces the second press: a double click arrives as down, up, double click, up. Code that
// counts only WM_LBUTTONDOWN misses every other fast click.
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// Its lParam is in screen coordinates, unlike the button and move messages, so convert it before
// hit testing in a client area.
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
// Start of the range that each window class numbers for itself. WM_USER + 1 is TBM_GETRANGEMIN,
// PBM_SETRANGE, TB_ENABLEBUTTON and TTM_ACTIVATE at once, so sending a message to the wrong kind
// of control raises no error but does something else.
inline constexpr UINT WM_USER = 0x0400;
// Start of the range for an application's own messages, clear of the class-private numbers that
// begin at WM_USER.
inline constexpr UINT WM_APP = 0x8000;

// Key and mouse state flags of mouse messages.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
// These are single bits and may be set together: dragging with the left button and Ctrl held gives
// 0x0009. Test with &, not with ==.
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;
// One wheel notch. Fine-grained wheels send smaller steps, so keep a running sum and divide: -240
// / 120 is two lines back, whereas dividing a lone 40 gives 0 and loses the movement.
inline constexpr short WHEEL_DELTA = 120;

// Virtual keys.
inline constexpr UINT VK_LBUTTON = 0x01;
inline constexpr UINT VK_RBUTTON = 0x02;
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
// The Alt key.
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
// Page Up; VK_NEXT is Page Down.
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
// The keypad digits are consecutive: VK_NUMPAD0 + 7 is 0x67, and digit 9 ends at 0x69, just below
// VK_MULTIPLY. Main-row digits and letters need no constants, as their key codes equal their
// uppercase ASCII values.
inline constexpr UINT VK_NUMPAD0 = 0x60;
inline constexpr UINT VK_MULTIPLY = 0x6A;
inline constexpr UINT VK_ADD = 0x6B;
inline constexpr UINT VK_SUBTRACT = 0x6D;
inline constexpr UINT VK_DECIMAL = 0x6E;
inline constexpr UINT VK_DIVIDE = 0x6F;
// Function keys are consecutive, so Fn is VK_F1 + n - 1: F5 is 0x74, and F12 is 0x70 + 11 = 0x7B.
inline constexpr UINT VK_F1 = 0x70;
inline constexpr UINT VK_F12 = 0x7B;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
// WS_OVERLAPPED is zero and cannot be tested with &; a window is overlapped when neither this bit
// nor WS_CHILD is set. The bit is also the sign bit of a 32-bit int, so keep styles in a DWORD.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
// Two bits, one of them WS_BORDER. A window with only a border gives a nonzero style & WS_CAPTION,
// so the right test is (style & WS_CAPTION) == WS_CAPTION.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
// Opens a group that runs until the next control carrying this bit. Arrow keys and automatic radio
// buttons work within that span, so inserting a control in the middle can split or extend a radio
// group.
inline constexpr DWORD WS_GROUP = 0x00020000;
// The lowest of the general styles. The 16 bits beneath it belong to the control class, which is
// why the BS_, ES_, LVS_ and similar sets below may overlap one another.
inline constexpr DWORD WS_TABSTOP = 0x00010000;
// The WS_EX_ bits live in a separate word, read with GWL_EXSTYLE. WS_EX_CONTROLPARENT has the same
// value as WS_TABSTOP, so mixing up the two words compiles and sets an unrelated style.
inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
// Lets keyboard navigation in a dialog descend into this window's children; without it Tab treats
// the window as one stop or skips it.
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;

// Negative indexes select the window's built-in fields, while zero and above are offsets into its
// extra bytes. GWL_ID and GWLP_ID share -12.
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_ID = -12;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWLP_USERDATA = -21;
// Offset into a dialog's extra bytes. A dialog procedure stores the answer to a message such as
// WM_NOTIFY here and returns true, because its own return value only says whether it handled the
// message.
inline constexpr int DWLP_MSGRESULT = 0;

// The payload of WM_STYLECHANGING and WM_STYLECHANGED; XOR of the two members gives the bits that
// differ.
struct STYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
};

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
// Shows the window in its restored size without taking the activation; SW_SHOWNA does the same but
// keeps the current size and state.
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// Dialog results and message box answers.
inline constexpr int IDOK = 1;
// Also the command a dialog receives for Escape, even if it has no such button. These answers
// share the number space of control identifiers, so other controls in a dialog should stay clear
// of 1 to 11.
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDCLOSE = 8;
inline constexpr int IDHELP = 9;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

// Message box flags.
inline constexpr UINT MB_OK = 0x0;
// The button sets are consecutive numbers in the low four bits, not flags: MB_YESNOCANCEL (3)
// equals MB_OKCANCEL | MB_ABORTRETRYIGNORE. Choose one and compare after masking with MB_TYPEMASK.
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_CANCELTRYCONTINUE = 0x6;
// Takes a flag word apart together with the icon and default masks. 0x134 gives 0x4 here
// (MB_YESNO), 0x30 under MB_ICONMASK (MB_ICONWARNING) and 0x100 under MB_DEFMASK (MB_DEFBUTTON2).
inline constexpr UINT MB_TYPEMASK = 0xF;
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONSTOP = 0x10;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
// Equals MB_ICONHAND | MB_ICONQUESTION, so icons too must be compared under their mask. Names that
// share a value, like this and MB_ICONWARNING, cannot both be case labels in one switch.
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONASTERISK = 0x40;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_ICONMASK = 0xF0;
inline constexpr UINT MB_DEFBUTTON1 = 0x000;
// The field counts from zero: (flags & MB_DEFMASK) >> 8 is 1 here, meaning the second button.
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;
inline constexpr UINT MB_DEFBUTTON4 = 0x300;
inline constexpr UINT MB_DEFMASK = 0xF00;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr UINT MB_SETFOREGROUND = 0x10000;
inline constexpr UINT MB_TOPMOST = 0x40000;

// ---- buttons ----
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
// Button kinds are numbers in the low four bits: BS_AUTOCHECKBOX (3) contains the bits of
// BS_CHECKBOX (2) and of this one (1). Mask with BS_TYPEMASK before comparing.
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
// The AUTO kinds update their own check state on a click; the plain ones only notify, and the
// parent has to send BM_SETCHECK.
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_3STATE = 0x5;
inline constexpr DWORD BS_AUTO3STATE = 0x6;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
inline constexpr DWORD BS_OWNERDRAW = 0xB;
inline constexpr DWORD BS_TYPEMASK = 0xF;
inline constexpr DWORD BS_PUSHLIKE = 0x1000;
// Needed for the double-click and focus notifications of a button; BN_CLICKED is sent without it.
inline constexpr DWORD BS_NOTIFY = 0x4000;
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;
inline constexpr UINT BST_INDETERMINATE = 2;
// Zero, which is also the high word of a menu's WM_COMMAND. Look at lParam when a button and a
// menu item share an identifier.
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD BN_DBLCLK = 5;
inline constexpr WORD BN_SETFOCUS = 6;
inline constexpr WORD BN_KILLFOCUS = 7;

// ---- edit ----
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_LOWERCASE = 0x0010;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_NOHIDESEL = 0x0100;
inline constexpr DWORD ES_READONLY = 0x0800;
// Matters for a multi-line edit in a dialog: Enter then starts a new line, where it would
// otherwise press the default button.
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
// Comes after the new text has been shown, EN_UPDATE before it is drawn. A handler that changes
// the text of the same edit can trigger itself again and needs a guard.
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_UPDATE = 0x0400;
inline constexpr WORD EN_MAXTEXT = 0x0501;
inline constexpr UINT EM_GETSEL = 0x00B0;
// wParam is the start and lParam the end. 0 and -1 select the whole text; a start of -1 removes
// the selection.
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
// With nothing selected it inserts at the caret, so selecting the end first makes it an append.
// wParam says whether the step can be undone.
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
// Same number as EM_LIMITTEXT, so one switch can hold only one of the two. The limit restrains
// what the user types, not text set by WM_SETTEXT.
inline constexpr UINT EM_SETLIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;

// ---- static ----
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD SS_ICON = 0x3;
inline constexpr DWORD SS_OWNERDRAW = 0xD;
inline constexpr DWORD SS_BITMAP = 0xE;
inline constexpr DWORD SS_ETCHEDHORZ = 0x10;
// Static kinds are numbers in the low five bits, one wider than for buttons: a four-bit mask would
// turn SS_ETCHEDHORZ (0x10) into SS_LEFT.
inline constexpr DWORD SS_TYPEMASK = 0x1F;
// Without this bit a static control does not report the STN_ clicks.
inline constexpr DWORD SS_NOTIFY = 0x100;
inline constexpr DWORD SS_CENTERIMAGE = 0x200;
inline constexpr DWORD SS_SUNKEN = 0x1000;
inline constexpr WORD STN_CLICKED = 0;
inline constexpr WORD STN_DBLCLK = 1;

// ---- combo box ----
inline constexpr DWORD CBS_SIMPLE = 0x1;
inline constexpr DWORD CBS_DROPDOWN = 0x2;
// The kind is a two-bit number, so this value contains both others. Testing style & CBS_DROPDOWN
// is also true for a drop-down list, which has no edit field.
inline constexpr DWORD CBS_DROPDOWNLIST = 0x3;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x10;
inline constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x20;
inline constexpr DWORD CBS_AUTOHSCROLL = 0x40;
inline constexpr DWORD CBS_SORT = 0x100;
// For owner-drawn lists. Without it the pointer given to CB_ADDSTRING is kept as item data and not
// copied as text, so what it points to must outlive the item.
inline constexpr DWORD CBS_HASSTRINGS = 0x200;
inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_SETEDITSEL = 0x0142;
// Returns the index of the new item. Under CBS_SORT that is its sorted place and not the end, so
// use the result for a following CB_SETITEMDATA. CB_INSERTSTRING ignores the sorting.
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
// Takes no buffer size, so ask CB_GETLBTEXTLEN first and allow one more character for the
// terminator.
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
// An index of -1 clears the selection and returns CB_ERR even though it worked. It raises no
// CBN_SELCHANGE, so code that depends on that notification must be called by hand.
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_SETITEMHEIGHT = 0x0153;
inline constexpr UINT CB_GETITEMHEIGHT = 0x0154;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
// Typed as LRESULT so that it compares signed. For CB_GETITEMDATA a stored value of -1 looks the
// same as this failure.
inline constexpr LRESULT CB_ERR = -1;
// Equals LBN_SELCHANGE and STN_DBLCLK; a WM_COMMAND handler has to settle the control identifier
// before it reads the code.
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_DBLCLK = 2;
inline constexpr WORD CBN_SETFOCUS = 3;
inline constexpr WORD CBN_KILLFOCUS = 4;
inline constexpr WORD CBN_EDITCHANGE = 5;
inline constexpr WORD CBN_EDITUPDATE = 6;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
inline constexpr WORD CBN_SELENDOK = 9;
inline constexpr WORD CBN_SELENDCANCEL = 10;

// ---- extended combo box ----
inline constexpr UINT CBEM_SETIMAGELIST = WM_USER + 2;
inline constexpr UINT CBEM_GETIMAGELIST = WM_USER + 3;
// Shares its number with CB_DELETESTRING, so the two cannot stand as separate cases in one switch.
inline constexpr UINT CBEM_DELETEITEM = CB_DELETESTRING;
inline constexpr UINT CBEM_GETCOMBOCONTROL = WM_USER + 6;
inline constexpr UINT CBEM_GETEDITCONTROL = WM_USER + 7;
inline constexpr UINT CBEM_INSERTITEMW = WM_USER + 11;
inline constexpr UINT CBEM_INSERTITEM = CBEM_INSERTITEMW;
inline constexpr UINT CBEM_SETITEMW = WM_USER + 12;
inline constexpr UINT CBEM_SETITEM = CBEM_SETITEMW;
inline constexpr UINT CBEM_GETITEMW = WM_USER + 13;
inline constexpr UINT CBEM_GETITEM = CBEM_GETITEMW;
inline constexpr UINT CBEIF_TEXT = 0x01;
inline constexpr UINT CBEIF_IMAGE = 0x02;
inline constexpr UINT CBEIF_SELECTEDIMAGE = 0x04;
inline constexpr UINT CBEIF_OVERLAY = 0x08;
inline constexpr UINT CBEIF_INDENT = 0x10;
inline constexpr UINT CBEIF_LPARAM = 0x20;
// Item record of the extended combo box. mask holds the CBEIF_ bits of the members that count; the
// rest are ignored on writing and left alone on reading. iItem has no bit, as it selects the item,
// and -1 appends on insertion.
struct COMBOBOXEXITEMW {
    UINT mask;
    INT_PTR iItem;
    LPWSTR pszText;
    // Size of the buffer at pszText in characters, used when text is fetched; on setting, the text
    // ends at its terminator.
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int iOverlay;
    int iIndent;
    LPARAM lParam;
};
using COMBOBOXEXITEM = COMBOBOXEXITEMW;

// ---- list box ----
inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
// Each click toggles one item here, while LBS_EXTENDEDSEL uses Shift and Ctrl for ranges. With
// either, use LB_SETSEL and LB_GETSELITEMS; LB_SETCURSEL is for single selection.
inline constexpr DWORD LBS_MULTIPLESEL = 0x0008;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr DWORD LBS_MULTICOLUMN = 0x0200;
inline constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
inline constexpr DWORD LBS_NOSEL = 0x4000;
inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETSEL = 0x0185;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETSEL = 0x0187;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_SELECTSTRING = 0x018C;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_GETSELCOUNT = 0x0190;
inline constexpr UINT LB_GETSELITEMS = 0x0191;
inline constexpr UINT LB_SETCOLUMNWIDTH = 0x0195;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMRECT = 0x0198;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_SETCARETINDEX = 0x019E;
inline constexpr UINT LB_GETCARETINDEX = 0x019F;
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr LRESULT LB_ERR = -1;
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;
inline constexpr WORD LBN_SELCANCEL = 3;
inline constexpr WORD LBN_SETFOCUS = 4;
inline constexpr WORD LBN_KILLFOCUS = 5;

// ---- owner draw ----
inline constexpr UINT ODT_MENU = 1;
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODT_STATIC = 5;
// Not in sequence with the other owner-draw types, so the type cannot index a dense table.
inline constexpr UINT ODT_LISTVIEW = 102;
inline constexpr UINT ODA_DRAWENTIRE = 0x1;
// Action bits tell what changed and can be combined; the ODS_ bits tell how the item should look
// now. Drawing from the state alone is correct for each action, at the price of extra painting.
inline constexpr UINT ODA_SELECT = 0x2;
inline constexpr UINT ODA_FOCUS = 0x4;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_CHECKED = 0x0008;
inline constexpr UINT ODS_FOCUS = 0x0010;
inline constexpr UINT ODS_DEFAULT = 0x0020;
// Marks the selection field of a combo box, which is drawn through the same message as the list
// rows.
inline constexpr UINT ODS_COMBOBOXEDIT = 0x1000;
// What an owner needs to paint one item. Draw inside rcItem, and put back objects and colours
// changed in hDC before returning, because the control goes on using it.
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    // Index of the item, or the command for a menu. An empty list that only needs its focus shown
    // sends -1, which reads as 0xFFFFFFFF here, so check it before using it as an index.
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
// The owner fills in itemWidth and itemHeight and the other members are input. For fixed-height
// controls it arrives once during creation, before WM_INITDIALOG, so it must not rely on set-up
// done there.
struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// ---- scroll bars and track bars ----
inline constexpr int SB_HORZ = 0;
// These int values choose a bar, while the WORD values after them are actions. SB_VERT and
// SB_LINEDOWN are both 1, and only the parameter position tells them apart.
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;
inline constexpr int SB_BOTH = 3;
inline constexpr WORD SB_LINEUP = 0;
inline constexpr WORD SB_LINELEFT = 0;
inline constexpr WORD SB_LINEDOWN = 1;
inline constexpr WORD SB_LINERIGHT = 1;
inline constexpr WORD SB_PAGEUP = 2;
inline constexpr WORD SB_PAGELEFT = 2;
inline constexpr WORD SB_PAGEDOWN = 3;
inline constexpr WORD SB_PAGERIGHT = 3;
// Sent when the thumb is released; SB_THUMBTRACK repeats during the drag. The position in the
// message has 16 bits, so 70000 arrives as 4464; fetch nTrackPos with SIF_TRACKPOS for long
// ranges.
inline constexpr WORD SB_THUMBPOSITION = 4;
inline constexpr WORD SB_THUMBTRACK = 5;
inline constexpr WORD SB_TOP = 6;
inline constexpr WORD SB_LEFT = 6;
inline constexpr WORD SB_BOTTOM = 7;
inline constexpr WORD SB_RIGHT = 7;
inline constexpr WORD SB_ENDSCROLL = 8;
inline constexpr DWORD SBS_HORZ = 0x0;
inline constexpr DWORD SBS_VERT = 0x1;
inline constexpr UINT SBM_SETPOS = 0x00E0;
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2;
inline constexpr UINT SBM_GETRANGE = 0x00E3;
inline constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
inline constexpr UINT SBM_GETSCROLLINFO = 0x00EA;
inline constexpr UINT SIF_RANGE = 0x1;
inline constexpr UINT SIF_PAGE = 0x2;
inline constexpr UINT SIF_POS = 0x4;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x8;
inline constexpr UINT SIF_TRACKPOS = 0x10;
// Leaves out SIF_DISABLENOSCROLL, which is an option for setting and not a value to fetch.
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
// Set cbSize and fMask before use; only members named in fMask are read or written. nMax is
// inclusive and the page shortens the travel: for 0 to 99 with a page of 10, the largest position
// is 99 - 10 + 1 = 90.
struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;

inline constexpr DWORD TBS_AUTOTICKS = 0x1;
inline constexpr DWORD TBS_VERT = 0x2;
inline constexpr DWORD TBS_HORZ = 0x0;
inline constexpr DWORD TBS_BOTH = 0x8;
inline constexpr DWORD TBS_NOTICKS = 0x10;
inline constexpr UINT TBM_GETPOS = WM_USER;
inline constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;
// Packs both ends into one LPARAM as 16-bit halves. Limits beyond that need TBM_SETRANGEMIN and
// TBM_SETRANGEMAX, which pass one full value each.
inline constexpr UINT TBM_SETRANGE = WM_USER + 6;
inline constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
inline constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
inline constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
inline constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
inline constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
inline constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
inline constexpr UINT TBM_GETLINESIZE = WM_USER + 24;
// These codes have the same values as their SB_ counterparts from 0 to 8, so one scroll handler
// can serve both kinds of control.
inline constexpr WORD TB_LINEUP = 0;
inline constexpr WORD TB_LINEDOWN = 1;
inline constexpr WORD TB_PAGEUP = 2;
inline constexpr WORD TB_PAGEDOWN = 3;
inline constexpr WORD TB_THUMBPOSITION = 4;
inline constexpr WORD TB_THUMBTRACK = 5;
inline constexpr WORD TB_TOP = 6;
inline constexpr WORD TB_BOTTOM = 7;
inline constexpr WORD TB_ENDTRACK = 8;

// ---- progress bar ----
inline constexpr UINT PBM_SETRANGE = WM_USER + 1;
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;
inline constexpr UINT PBM_SETSTEP = WM_USER + 4;
inline constexpr UINT PBM_STEPIT = WM_USER + 5;
// Passes the low and high limits in separate parameters; PBM_SETRANGE squeezes both into 16-bit
// halves.
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
inline constexpr UINT PBM_GETPOS = WM_USER + 8;

// ---- common control notifications ----
inline constexpr UINT NM_CLICK = static_cast<UINT>(-2);
inline constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
inline constexpr UINT NM_RETURN = static_cast<UINT>(-4);
inline constexpr UINT NM_RCLICK = static_cast<UINT>(-5);
inline constexpr UINT NM_SETFOCUS = static_cast<UINT>(-7);
inline constexpr UINT NM_KILLFOCUS = static_cast<UINT>(-8);

// ---- up-down ----
inline constexpr DWORD UDS_WRAP = 0x0001;
inline constexpr DWORD UDS_SETBUDDYINT = 0x0002;
inline constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
inline constexpr DWORD UDS_ALIGNLEFT = 0x0008;
// Takes the window just before it in Z-order as buddy, so the up-down must be created directly
// after its edit field.
inline constexpr DWORD UDS_AUTOBUDDY = 0x0010;
inline constexpr DWORD UDS_ARROWKEYS = 0x0020;
inline constexpr DWORD UDS_HORZ = 0x0040;
inline constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
inline constexpr UINT UDM_SETRANGE = WM_USER + 101;
inline constexpr UINT UDM_GETRANGE = WM_USER + 102;
// Limited to 16 bits, like UDM_SETRANGE; the 32 variants take full integers.
inline constexpr UINT UDM_SETPOS = WM_USER + 103;
inline constexpr UINT UDM_GETPOS = WM_USER + 104;
inline constexpr UINT UDM_SETBUDDY = WM_USER + 105;
inline constexpr UINT UDM_GETBUDDY = WM_USER + 106;
inline constexpr UINT UDM_SETACCEL = WM_USER + 107;
inline constexpr UINT UDM_GETACCEL = WM_USER + 108;
inline constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
inline constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
inline constexpr UINT UDM_SETPOS32 = WM_USER + 113;
inline constexpr UINT UDM_GETPOS32 = WM_USER + 114;
inline constexpr int UD_MAXVAL = 0x7FFF;
// -32767 and not -32768, which keeps the range symmetric around zero.
inline constexpr int UD_MINVAL = -UD_MAXVAL;
inline constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);
// One step of an acceleration table: after nSec seconds of holding the arrow, each tick moves by
// nInc. Entries are passed as an array in ascending order of nSec.
struct UDACCEL {
    UINT nSec;
    UINT nInc;
};
// Sent before the change: iPos is the present value and iDelta the proposed step. The handler may
// edit iDelta, or return nonzero to stop the step.
struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;

// ---- date-time picker and month calendar ----
inline constexpr DWORD DTS_UPDOWN = 0x0001;
inline constexpr DWORD DTS_SHOWNONE = 0x0002;
inline constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
inline constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
// 0x9 includes the DTS_UPDOWN bit, so a time picker has arrows and no calendar. Compare the whole
// value, since style & DTS_TIMEFORMAT is also nonzero for a date picker with arrows.
inline constexpr DWORD DTS_TIMEFORMAT = 0x0009;
inline constexpr DWORD DTS_RIGHTALIGN = 0x0020;
inline constexpr UINT DTM_GETSYSTEMTIME = 0x1001;
inline constexpr UINT DTM_SETSYSTEMTIME = 0x1002;
inline constexpr UINT DTM_GETRANGE = 0x1003;
inline constexpr UINT DTM_SETRANGE = 0x1004;
inline constexpr UINT DTM_SETFORMATW = 0x1032;
inline constexpr UINT DTM_SETFORMAT = DTM_SETFORMATW;
inline constexpr LRESULT GDT_ERROR = -1;
inline constexpr DWORD GDT_VALID = 0;
inline constexpr DWORD GDT_NONE = 1;
inline constexpr DWORD GDTR_MIN = 0x1;
inline constexpr DWORD GDTR_MAX = 0x2;
inline constexpr UINT DTN_DATETIMECHANGE = static_cast<UINT>(-759);
// Read st only if dwFlags is GDT_VALID. With GDT_NONE, possible under DTS_SHOWNONE, the user has
// cleared the date.
struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags;
    SYSTEMTIME st;
};
using LPNMDATETIMECHANGE = NMDATETIMECHANGE*;
// Same value as DTM_GETSYSTEMTIME; the calendar and the picker reuse one range, so check which of
// the two a handle refers to.
inline constexpr UINT MCM_GETCURSEL = 0x1001;
inline constexpr UINT MCM_SETCURSEL = 0x1002;
inline constexpr UINT MCM_GETRANGE = 0x1011;
inline constexpr UINT MCM_SETRANGE = 0x1012;
// An explicit choice by the user, whereas MCN_SELCHANGE also follows changes such as paging to
// another month.
inline constexpr UINT MCN_SELECT = static_cast<UINT>(-746);
inline constexpr UINT MCN_SELCHANGE = static_cast<UINT>(-749);
struct NMSELCHANGE {
    NMHDR nmhdr;
    SYSTEMTIME stSelStart;
    SYSTEMTIME stSelEnd;
};

// ---- tab control ----
inline constexpr UINT TCM_SETIMAGELIST = 0x1303;
inline constexpr UINT TCM_GETITEMCOUNT = 0x1304;
inline constexpr UINT TCM_DELETEITEM = 0x1308;
inline constexpr UINT TCM_DELETEALLITEMS = 0x1309;
inline constexpr UINT TCM_GETCURSEL = 0x130B;
// Switches the tab without sending TCN_SELCHANGE, so the caller has to swap the visible page
// itself.
inline constexpr UINT TCM_SETCURSEL = 0x130C;
inline constexpr UINT TCM_GETITEMW = 0x133C;
inline constexpr UINT TCM_GETITEM = TCM_GETITEMW;
inline constexpr UINT TCM_SETITEMW = 0x133D;
inline constexpr UINT TCM_SETITEM = TCM_SETITEMW;
inline constexpr UINT TCM_INSERTITEMW = 0x133E;
inline constexpr UINT TCM_INSERTITEM = TCM_INSERTITEMW;
inline constexpr UINT TCIF_TEXT = 0x1;
inline constexpr UINT TCIF_IMAGE = 0x2;
inline constexpr UINT TCIF_PARAM = 0x8;
inline constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
// Sent while the old tab is still current; a true result keeps the user there, for instance when
// the page holds invalid input.
inline constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);
// mask picks the valid members through TCIF_ bits. To fetch text, point pszText at a buffer and
// give its size in characters in cchTextMax.
struct TCITEMW {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
using TCITEM = TCITEMW;

// ---- list view ----
inline constexpr DWORD LVS_ICON = 0x0000;
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_SMALLICON = 0x0002;
// The view is a two-bit number, and this value contains the bits of both LVS_REPORT and
// LVS_SMALLICON. Mask with 0x3 and compare.
inline constexpr DWORD LVS_LIST = 0x0003;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_EDITLABELS = 0x0200;
inline constexpr DWORD LVS_OWNERDRAWFIXED = 0x0400;
inline constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr DWORD LVS_NOSORTHEADER = 0x8000;
// Set through LVM_SETEXTENDEDLISTVIEWSTYLE and not through GWL_EXSTYLE, where the same bits mean
// other things.
inline constexpr DWORD LVS_EX_GRIDLINES = 0x01;
inline constexpr DWORD LVS_EX_CHECKBOXES = 0x04;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;
inline constexpr DWORD LVS_EX_ONECLICKACTIVATE = 0x40;
inline constexpr UINT LVM_SETIMAGELIST = 0x1003;
inline constexpr UINT LVM_GETITEMCOUNT = 0x1004;
inline constexpr UINT LVM_DELETEITEM = 0x1008;
inline constexpr UINT LVM_DELETEALLITEMS = 0x1009;
// Start at -1 and feed each result back in to walk the matches, such as LVNI_SELECTED rows, until
// -1 returns. When deleting on the way, restart from -1, because later indexes move down.
inline constexpr UINT LVM_GETNEXTITEM = 0x100C;
inline constexpr UINT LVM_ENSUREVISIBLE = 0x1013;
inline constexpr UINT LVM_DELETECOLUMN = 0x101C;
inline constexpr UINT LVM_GETCOLUMNWIDTH = 0x101D;
inline constexpr UINT LVM_SETCOLUMNWIDTH = 0x101E;
inline constexpr UINT LVM_SETITEMSTATE = 0x102B;
inline constexpr UINT LVM_GETITEMSTATE = 0x102C;
inline constexpr UINT LVM_GETSELECTEDCOUNT = 0x1032;
inline constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = 0x1036;
inline constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = 0x1037;
inline constexpr UINT LVM_GETITEMW = 0x104B;
inline constexpr UINT LVM_GETITEM = LVM_GETITEMW;
inline constexpr UINT LVM_SETITEMW = 0x104C;
inline constexpr UINT LVM_SETITEM = LVM_SETITEMW;
inline constexpr UINT LVM_INSERTITEMW = 0x104D;
inline constexpr UINT LVM_INSERTITEM = LVM_INSERTITEMW;
inline constexpr UINT LVM_INSERTCOLUMNW = 0x1061;
inline constexpr UINT LVM_INSERTCOLUMN = LVM_INSERTCOLUMNW;
inline constexpr UINT LVM_GETITEMTEXTW = 0x1073;
inline constexpr UINT LVM_GETITEMTEXT = LVM_GETITEMTEXTW;
inline constexpr UINT LVM_SETITEMTEXTW = 0x1074;
inline constexpr UINT LVM_SETITEMTEXT = LVM_SETITEMTEXTW;
inline constexpr UINT LVIF_TEXT = 0x1;
inline constexpr UINT LVIF_IMAGE = 0x2;
inline constexpr UINT LVIF_PARAM = 0x4;
inline constexpr UINT LVIF_STATE = 0x8;
inline constexpr UINT LVIS_FOCUSED = 0x1;
inline constexpr UINT LVIS_SELECTED = 0x2;
inline constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
// Moves a one-based state image index into the bits of LVIS_STATEIMAGEMASK. With check boxes, 1
// gives 0x1000 (unchecked) and 2 gives 0x2000 (checked). The field holds 0 to 15; 16 gives
// 0x10000, outside the mask.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i)
{
    return i << 12;
}
inline constexpr UINT LVNI_ALL = 0x0;
inline constexpr UINT LVNI_FOCUSED = 0x1;
inline constexpr UINT LVNI_SELECTED = 0x2;
inline constexpr UINT LVCF_FMT = 0x1;
inline constexpr UINT LVCF_WIDTH = 0x2;
inline constexpr UINT LVCF_TEXT = 0x4;
inline constexpr UINT LVCF_SUBITEM = 0x8;
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;
// Negative widths are requests: fit the longest entry, or with LVSCW_AUTOSIZE_USEHEADER the header
// text as well.
inline constexpr int LVSCW_AUTOSIZE = -1;
inline constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;
// Returning true refuses the change; LVN_ITEMCHANGED only reports it afterwards.
inline constexpr UINT LVN_ITEMCHANGING = static_cast<UINT>(-100);
inline constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
inline constexpr UINT LVN_COLUMNCLICK = static_cast<UINT>(-108);
// mask declares which members count. iItem and iSubItem address the cell and have no mask bit;
// subitem 0 is the item itself.
struct LVITEMW {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    // Names the state bits to change or fetch. To deselect, set LVIS_SELECTED here and leave it
    // clear in state; a zero mask changes nothing.
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
using LVITEM = LVITEMW;
struct LVCOLUMNW {
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
};
using LVCOLUMN = LVCOLUMNW;
// Describes one changed row. For a selection change, compare LVIS_SELECTED in uNewState and
// uOldState, since focus changes and check marks arrive through the same notification. An iItem of
// -1 stands for all rows.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;
// Repeats the members of NMLISTVIEW in the same order and adds the keys held during the click.
// iItem is -1 when the click hit no row.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;

// ---- tree view ----
inline constexpr DWORD TVS_HASBUTTONS = 0x0001;
inline constexpr DWORD TVS_HASLINES = 0x0002;
inline constexpr DWORD TVS_LINESATROOT = 0x0004;
inline constexpr DWORD TVS_EDITLABELS = 0x0008;
inline constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
inline constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
inline constexpr DWORD TVS_CHECKBOXES = 0x0100;
inline constexpr DWORD TVS_FULLROWSELECT = 0x1000;
inline constexpr UINT TVM_DELETEITEM = 0x1101;
inline constexpr UINT TVM_EXPAND = 0x1102;
inline constexpr UINT TVM_GETITEMRECT = 0x1104;
inline constexpr UINT TVM_GETCOUNT = 0x1105;
inline constexpr UINT TVM_SETIMAGELIST = 0x1109;
inline constexpr UINT TVM_GETNEXTITEM = 0x110A;
inline constexpr UINT TVM_SELECTITEM = 0x110B;
inline constexpr UINT TVM_GETEDITCONTROL = 0x110F;
inline constexpr UINT TVM_HITTEST = 0x1111;
inline constexpr UINT TVM_ENSUREVISIBLE = 0x1114;
inline constexpr UINT TVM_ENDEDITLABELNOW = 0x1116;
inline constexpr UINT TVM_SETITEMHEIGHT = 0x111B;
inline constexpr UINT TVM_GETITEMHEIGHT = 0x111C;
inline constexpr UINT TVM_INSERTITEMW = 0x1132;
inline constexpr UINT TVM_INSERTITEM = TVM_INSERTITEMW;
inline constexpr UINT TVM_GETITEMW = 0x113E;
inline constexpr UINT TVM_GETITEM = TVM_GETITEMW;
inline constexpr UINT TVM_SETITEMW = 0x113F;
inline constexpr UINT TVM_SETITEM = TVM_SETITEMW;
inline constexpr UINT TVM_EDITLABELW = 0x1141;
inline constexpr UINT TVM_EDITLABEL = TVM_EDITLABELW;
// Relations for TVM_GETNEXTITEM. TVGN_CARET and TVGN_DROPHILITE serve TVM_SELECTITEM too, where
// they say which mark to move.
inline constexpr UINT TVGN_ROOT = 0x0;
inline constexpr UINT TVGN_NEXT = 0x1;
inline constexpr UINT TVGN_PREVIOUS = 0x2;
inline constexpr UINT TVGN_PARENT = 0x3;
inline constexpr UINT TVGN_CHILD = 0x4;
inline constexpr UINT TVGN_FIRSTVISIBLE = 0x5;
inline constexpr UINT TVGN_NEXTVISIBLE = 0x6;
inline constexpr UINT TVGN_PREVIOUSVISIBLE = 0x7;
inline constexpr UINT TVGN_DROPHILITE = 0x8;
inline constexpr UINT TVGN_CARET = 0x9;
inline constexpr UINT TVE_COLLAPSE = 0x1;
inline constexpr UINT TVE_EXPAND = 0x2;
inline constexpr UINT TVE_TOGGLE = 0x3;
inline constexpr UINT TVIF_TEXT = 0x01;
inline constexpr UINT TVIF_IMAGE = 0x02;
inline constexpr UINT TVIF_PARAM = 0x04;
inline constexpr UINT TVIF_STATE = 0x08;
inline constexpr UINT TVIF_HANDLE = 0x10;
inline constexpr UINT TVIF_SELECTEDIMAGE = 0x20;
inline constexpr UINT TVIF_CHILDREN = 0x40;
inline constexpr UINT TVIS_SELECTED = 0x02;
inline constexpr UINT TVIS_DROPHILITED = 0x08;
inline constexpr UINT TVIS_BOLD = 0x10;
inline constexpr UINT TVIS_EXPANDED = 0x20;
inline constexpr UINT TVC_UNKNOWN = 0x0;
inline constexpr UINT TVC_BYMOUSE = 0x1;
inline constexpr UINT TVC_BYKEYBOARD = 0x2;
inline constexpr UINT TVHT_NOWHERE = 0x01;
inline constexpr UINT TVHT_ONITEMICON = 0x02;
inline constexpr UINT TVHT_ONITEMLABEL = 0x04;
// A union of several hit bits: 0x46 includes TVHT_ONITEMICON and TVHT_ONITEMLABEL. Test with flags
// & TVHT_ONITEM; equality would fail for a hit on the label alone.
inline constexpr UINT TVHT_ONITEM = 0x46;
inline constexpr UINT TVHT_ONITEMINDENT = 0x08;
inline constexpr UINT TVHT_ONITEMBUTTON = 0x10;
inline constexpr UINT TVHT_ONITEMRIGHT = 0x20;
// Markers and not items: the negative number wraps to the top of the address range, 0xFFFF0000
// with 32-bit pointers, and the next three follow upwards by one. Compare them, never dereference
// them. They are const and not constexpr because of reinterpret_cast.
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFD));
// An all-ones pointer that asks the control to request the text when needed, through
// TVN_GETDISPINFO for a tree. Test for it before treating a pszText as a string.
inline const LPWSTR LPSTR_TEXTCALLBACKW = reinterpret_cast<LPWSTR>(static_cast<LONG_PTR>(-1));
inline constexpr int I_IMAGECALLBACK = -1;
inline constexpr int I_CHILDRENCALLBACK = -1;
inline constexpr UINT TVN_SELCHANGING = static_cast<UINT>(-450);
inline constexpr UINT TVN_SELCHANGED = static_cast<UINT>(-451);
inline constexpr UINT TVN_GETDISPINFO = static_cast<UINT>(-452);
inline constexpr UINT TVN_ITEMEXPANDING = static_cast<UINT>(-454);
inline constexpr UINT TVN_ITEMEXPANDED = static_cast<UINT>(-455);
inline constexpr UINT TVN_BEGINDRAG = static_cast<UINT>(-456);
inline constexpr UINT TVN_DELETEITEM = static_cast<UINT>(-458);
inline constexpr UINT TVN_BEGINLABELEDIT = static_cast<UINT>(-459);
inline constexpr UINT TVN_ENDLABELEDIT = static_cast<UINT>(-460);
// mask selects the valid members by TVIF_ bits, hItem names the item, and state counts only in the
// bits set in stateMask.
struct TVITEMW {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    // Whether to show an expand button: 0 for none, 1 for children. Setting 1 before any child
    // exists allows filling the branch on TVN_ITEMEXPANDING.
    int cChildren;
    LPARAM lParam;
};
using TVITEM = TVITEMW;
// hParent is an item or TVI_ROOT, and hInsertAfter a sibling or TVI_FIRST, TVI_LAST or TVI_SORT.
// TVI_SORT compares on every insertion, which is slow for long lists.
struct TVINSERTSTRUCTW {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEMW item;
};
using TVINSERTSTRUCT = TVINSERTSTRUCTW;
// Which members hold data depends on the notification: selection changes fill both items,
// expansion and dragging only itemNew. action holds a TVC_ cause for selections and a TVE_ value
// for expansions.
struct NMTREEVIEW {
    NMHDR hdr;
    UINT action;
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
};
using LPNMTREEVIEW = NMTREEVIEW*;
// The handler answers by filling the members of item that its mask asks for; lParam identifies the
// entry. It also carries the end of a label edit, where a null pszText means the edit was
// cancelled.
struct NMTVDISPINFO {
    NMHDR hdr;
    TVITEMW item;
};
using LPNMTVDISPINFO = NMTVDISPINFO*;
// pt goes in as client coordinates; flags and hItem come back. An item is also returned for hits
// beside its label, so check flags before acting on it.
struct TVHITTESTINFO {
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
};

// ---- toolbar ----
inline constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
inline constexpr DWORD TBSTYLE_FLAT = 0x0800;
inline constexpr DWORD TBSTYLE_LIST = 0x1000;
inline constexpr DWORD CCS_TOP = 0x0001;
inline constexpr DWORD CCS_NODIVIDER = 0x0040;
// States are bits, and a new button needs TBSTATE_ENABLED explicitly: a state of zero gives a
// greyed button.
inline constexpr BYTE TBSTATE_CHECKED = 0x01;
inline constexpr BYTE TBSTATE_PRESSED = 0x02;
inline constexpr BYTE TBSTATE_ENABLED = 0x04;
inline constexpr BYTE TBSTATE_HIDDEN = 0x08;
inline constexpr BYTE TBSTATE_INDETERMINATE = 0x10;
inline constexpr BYTE BTNS_BUTTON = 0x00;
inline constexpr BYTE BTNS_SEP = 0x01;
inline constexpr BYTE BTNS_CHECK = 0x02;
inline constexpr BYTE BTNS_GROUP = 0x04;
// 0x06: the button stays down, and pressing it releases the others in its run, which ends at a
// separator or a button outside the group.
inline constexpr BYTE BTNS_CHECKGROUP = BTNS_GROUP | BTNS_CHECK;
inline constexpr BYTE BTNS_DROPDOWN = 0x08;
inline constexpr BYTE BTNS_AUTOSIZE = 0x10;
inline constexpr BYTE BTNS_SHOWTEXT = 0x40;
inline constexpr BYTE BTNS_WHOLEDROPDOWN = 0x80;
inline constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;
// This family of messages takes the command identifier, whereas TB_GETBUTTON and TB_DELETEBUTTON
// take a position. TB_COMMANDTOINDEX converts from the first to the second.
inline constexpr UINT TB_CHECKBUTTON = WM_USER + 2;
inline constexpr UINT TB_PRESSBUTTON = WM_USER + 3;
inline constexpr UINT TB_HIDEBUTTON = WM_USER + 4;
inline constexpr UINT TB_INDETERMINATE = WM_USER + 5;
inline constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
inline constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
inline constexpr UINT TB_ISBUTTONINDETERMINATE = WM_USER + 13;
inline constexpr UINT TB_SETSTATE = WM_USER + 17;
inline constexpr UINT TB_GETSTATE = WM_USER + 18;
inline constexpr UINT TB_ADDBITMAP = WM_USER + 19;
inline constexpr UINT TB_DELETEBUTTON = WM_USER + 22;
inline constexpr UINT TB_GETBUTTON = WM_USER + 23;
inline constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
inline constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;
// Tells the toolbar the size of TBBUTTON and has to come before the first buttons are added.
inline constexpr UINT TB_BUTTONSTRUCTSIZE = WM_USER + 30;
inline constexpr UINT TB_SETBUTTONSIZE = WM_USER + 31;
inline constexpr UINT TB_SETBITMAPSIZE = WM_USER + 32;
inline constexpr UINT TB_AUTOSIZE = WM_USER + 33;
inline constexpr UINT TB_SETIMAGELIST = WM_USER + 48;
inline constexpr UINT TB_GETIMAGELIST = WM_USER + 49;
inline constexpr UINT TB_INSERTBUTTONW = WM_USER + 67;
inline constexpr UINT TB_INSERTBUTTON = TB_INSERTBUTTONW;
inline constexpr UINT TB_ADDBUTTONSW = WM_USER + 68;
inline constexpr UINT TB_ADDBUTTONS = TB_ADDBUTTONSW;
inline constexpr UINT TB_SETEXTENDEDSTYLE = WM_USER + 84;
inline constexpr UINT TBN_DROPDOWN = static_cast<UINT>(-710);
inline constexpr LRESULT TBDDRET_DEFAULT = 0;
// One toolbar button, passed as an array to TB_ADDBUTTONS. For a BTNS_SEP entry iBitmap is the
// width of the gap and not an image index.
struct TBBUTTON {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    // Padding that puts dwData on an 8-byte boundary: 4 + 4 + 1 + 1 + 6 = 16.
    BYTE bReserved[6];
    DWORD_PTR dwData;
    // Either an index into the toolbar's strings or the address of a text, which is why it has
    // pointer width.
    INT_PTR iString;
};
struct TBADDBITMAP {
    const void* hInst;  // null: nID is a bitmap handle
    UINT_PTR nID;
};
// In TBN_DROPDOWN, iItem is the command identifier and not a position, and rcButton is relative to
// the toolbar, so convert it to screen coordinates before opening a menu beneath the button.
struct NMTOOLBAR {
    NMHDR hdr;
    int iItem;
    TBBUTTON tbButton;
    int cchText;
    LPWSTR pszText;
    RECT rcButton;
};
using LPNMTOOLBAR = NMTOOLBAR*;

// ---- tooltips ----
inline constexpr DWORD TTS_ALWAYSTIP = 0x01;
inline constexpr DWORD TTS_NOPREFIX = 0x02;
// Makes uId a window handle instead of a plain number, so the tool covers that whole window and
// rect is ignored.
inline constexpr UINT TTF_IDISHWND = 0x0001;
inline constexpr UINT TTF_CENTERTIP = 0x0002;
// Lets the tooltip watch the mouse messages of the tool's window by itself; without it the owner
// must relay them.
inline constexpr UINT TTF_SUBCLASS = 0x0010;
inline constexpr UINT TTF_TRACK = 0x0020;
inline constexpr UINT TTF_ABSOLUTE = 0x0080;
inline constexpr UINT TTM_ACTIVATE = WM_USER + 1;
inline constexpr UINT TTM_TRACKACTIVATE = WM_USER + 17;
inline constexpr UINT TTM_TRACKPOSITION = WM_USER + 18;
// Setting a width also permits several lines; without it line breaks in the text are not honoured.
inline constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
inline constexpr UINT TTM_POP = WM_USER + 28;
inline constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
inline constexpr UINT TTM_ADDTOOL = TTM_ADDTOOLW;
inline constexpr UINT TTM_DELTOOLW = WM_USER + 51;
inline constexpr UINT TTM_DELTOOL = TTM_DELTOOLW;
inline constexpr UINT TTM_GETTOOLINFOW = WM_USER + 53;
inline constexpr UINT TTM_GETTOOLINFO = TTM_GETTOOLINFOW;
inline constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;
inline constexpr UINT TTM_UPDATETIPTEXT = TTM_UPDATETIPTEXTW;
inline constexpr UINT TTN_GETDISPINFOW = static_cast<UINT>(-530);
inline constexpr UINT TTN_GETDISPINFO = TTN_GETDISPINFOW;
// Set cbSize first. hwnd and uId together identify the tool, so later updates and removal must
// repeat the same pair and the same TTF_IDISHWND choice.
struct TOOLINFOW {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    const void* hinst;
    LPWSTR lpszText;
    LPARAM lParam;
    void* lpReserved;
};
using TOOLINFO = TOOLINFOW;
struct NMTTDISPINFOW {
    NMHDR hdr;
    LPWSTR lpszText;
    // Room for 79 characters and the terminator. For longer text point lpszText at a buffer that
    // stays alive after the handler returns.
    WCHAR szText[80];
    const void* hinst;
    UINT uFlags;
    LPARAM lParam;
};
using NMTTDISPINFO = NMTTDISPINFOW;

// ---- menus, accelerators, popup menus ----
inline constexpr UINT MF_BYCOMMAND = 0x0000;
// Switches the item argument from an identifier to a zero-based position. The default,
// MF_BYCOMMAND, is zero like MF_STRING, MF_ENABLED and MF_UNCHECKED, so none of these can be
// detected with &.
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
// The item opens a submenu, and the identifier argument then carries the submenu's handle.
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_OWNERDRAW = 0x0100;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_DEFAULT = 0x1000;
inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
// Makes the popup call return the chosen identifier instead of a success flag. Zero means nothing
// was chosen, so no item should use identifier 0.
inline constexpr UINT TPM_RETURNCMD = 0x0100;
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;
// One shortcut. With FVIRTKEY in fVirt, key is a VK_ code and the shift flags apply; without it
// key is a character. Ctrl+F5 is FVIRTKEY | FCONTROL = 0x09 with key 0x74.
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

// ---- cursors ----
inline constexpr WORD IDC_ARROW = 32512;
// These are resource identifiers and not handles. They fit in 16 bits, so MAKEINTRESOURCEW can
// carry them and IS_INTRESOURCE recognises them.
inline constexpr WORD IDC_IBEAM = 32513;
inline constexpr WORD IDC_WAIT = 32514;
inline constexpr WORD IDC_CROSS = 32515;
inline constexpr WORD IDC_UPARROW = 32516;
inline constexpr WORD IDC_SIZENWSE = 32642;
inline constexpr WORD IDC_SIZENESW = 32643;
inline constexpr WORD IDC_SIZEWE = 32644;
inline constexpr WORD IDC_SIZENS = 32645;
inline constexpr WORD IDC_SIZEALL = 32646;
inline constexpr WORD IDC_NO = 32648;
inline constexpr WORD IDC_HAND = 32649;
inline constexpr WORD IDC_APPSTARTING = 32650;
inline constexpr WORD IDC_HELP = 32651;

// ---- message queue ----
inline constexpr UINT PM_NOREMOVE = 0x0000;
// Takes the message off the queue. With PM_NOREMOVE it stays there, so a loop that only peeks sees
// the same message again and again.
inline constexpr UINT PM_REMOVE = 0x0001;
