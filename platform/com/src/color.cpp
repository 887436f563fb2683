#include <platform/com/color.h>

#include <array>
#include <atomic>

namespace {

constexpr std::array<COLORREF, COLOR_COUNT> kDefaults = {
    RGB(200, 200, 200),  // COLOR_SCROLLBAR
    RGB(0, 0, 0),        // COLOR_BACKGROUND
    RGB(153, 180, 209),  // COLOR_ACTIVECAPTION
    RGB(191, 205, 219),  // COLOR_INACTIVECAPTION
    RGB(240, 240, 240),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(100, 100, 100),  // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(0, 0, 0),        // COLOR_CAPTIONTEXT
    RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
    RGB(244, 247, 252),  // COLOR_INACTIVEBORDER
    RGB(171, 171, 171),  // COLOR_APPWORKSPACE
    RGB(0, 120, 215),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240),  // COLOR_BTNFACE
    RGB(160, 160, 160),  // COLOR_BTNSHADOW
    RGB(109, 109, 109),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105),  // COLOR_3DDKSHADOW
    RGB(227, 227, 227),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(0, 0, 0),        // 25: no colour
    RGB(0, 102, 204),    // COLOR_HOTLIGHT
    RGB(185, 209, 234),  // COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 120, 215),    // COLOR_MENUHILIGHT
    RGB(240, 240, 240),  // COLOR_MENUBAR
};

std::array<std::atomic<COLORREF>, COLOR_COUNT>& table()
{
    static std::array<std::atomic<COLORREF>, COLOR_COUNT> t;
    static const bool filled = [] {
        for (int i = 0; i < COLOR_COUNT; ++i)
            t[i].store(kDefaults[i]);
        return true;
    }();
    (void)filled;
    return t;
}

bool known_index(int i)
{
    return i >= 0 && i < COLOR_COUNT && i != 25;
}

}  // namespace

DWORD GetSysColor(int nIndex)
{
    return known_index(nIndex) ? table()[nIndex].load() : 0;
}

HRESULT OleTranslateColor(OLE_COLOR clr, const void*, COLORREF* pcolorref)
{
    COLORREF out = 0;
    switch (clr >> 24) {
    case 0x00:
        out = clr;
        break;
    case 0x02:
        out = clr & 0x00FFFFFF;
        break;
    case 0x80: {
        if (clr & 0x00FF0000) return E_INVALIDARG;
        const int index = static_cast<int>(clr & 0xFFFF);
        if (!known_index(index)) return E_INVALIDARG;
        out = GetSysColor(index);
        break;
    }
    default:
        return E_INVALIDARG;
    }
    if (pcolorref) *pcolorref = out;
    return S_OK;
}

namespace platform {

bool set_sys_color(int index, COLORREF color)
{
    if (!known_index(index)) return false;
    table()[index].store(color & 0x00FFFFFF);
    return true;
}

void set_sys_color_defaults()
{
    for (int i = 0; i < COLOR_COUNT; ++i)
        table()[i].store(kDefaults[i]);
}

}  // namespace platform
