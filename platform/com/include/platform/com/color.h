#pragma once
// OLE_COLOR and the system colours.
//
// An OLE_COLOR is either a COLORREF (0x00BBGGRR) or, with the high bit set, a system colour
// index (0x80000000 | COLOR_*). The suite draws without palettes: a palette index (0x01xxxxxx)
// is refused and a palette-relative RGB (0x02BBGGRR) gives its RGB.
#include <platform/com/hresult.h>
#include <platform/com/types.h>

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_DESKTOP = COLOR_BACKGROUND;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_BTNHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;
constexpr int COLOR_COUNT = 31;  // indices 0 .. 30

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// An OLE_COLOR naming a system colour.
constexpr OLE_COLOR ole_system_color(int index)
{
    return 0x80000000u | static_cast<OLE_COLOR>(index);
}

// The system colour of an index, 0 for an unknown index. The table is the default scheme of the
// desktop the suite was designed on, fixed so that drawings are the same on every machine.
DWORD GetSysColor(int nIndex);

// OLE_COLOR -> COLORREF. hpal is accepted for the signature's sake (any palette handle or null)
// and ignored. E_INVALIDARG for an unknown system index or a palette form.
HRESULT OleTranslateColor(OLE_COLOR clr, const void* hpal, COLORREF* pcolorref);

namespace platform {

// Replaces one entry of the system colour table (tests and a program's theme); answers false
// for an unknown index. set_sys_color_defaults restores the fixed table.
bool set_sys_color(int index, COLORREF color);
void set_sys_color_defaults();

}  // namespace platform
