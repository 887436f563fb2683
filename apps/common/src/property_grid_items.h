#pragma once
// The property panes' own grid items, shared by the schedule editor and the form editor: a colour
// item whose palette offers the program's theme colours and their shades, the palette itself, a
// date item that opens the month-calendar dialog, and the paper names both panes offer.
#include <platform/com/datetime.h>
#include <platform/frame/property_grid.h>

#include <span>
#include <string>
#include <vector>

namespace apps_common {

// The palette a colour item opens: the ten base colours, the shades under "テーマ" and
// "その他の色".
class CQColorPopupMenu : public platform::frame::ColorPopupMenu {
public:
    using ColorPopupMenu::ColorPopupMenu;
};

class CQPropertyGridColorProperty : public platform::frame::PropertyGridColorProperty {
public:
    // The base colours become the palette's colours, the shades its document colours (both
    // loaded when the palette needs them), and every colour's name (the standard colours' too)
    // is in the palettes' shared name table. Typing is not allowed.
    CQPropertyGridColorProperty(std::u16string name, COLORREF color, std::u16string description = {},
                                DWORD_PTR data = 0);

    // "[r,g,b]".
    std::u16string FormatProperty() override;
    // Opens the palette at the bottom-left corner of the value.
    void OnClickButton(POINT point) override;

    // The palette's colours, loaded when first asked for (a grid holds many colour items, few
    // of which open their palette).
    const std::vector<COLORREF>& GetColors()
    {
        LoadColors();
        return m_Colors;
    }
    const std::vector<COLORREF>& GetDocumentColors()
    {
        LoadColors();
        return m_lstDocColors;
    }

private:
    void LoadColors();
    std::vector<COLORREF> m_lstDocColors;
    bool m_bColorsLoaded = false;
};

class CQPropertyGridDateProperty : public platform::frame::PropertyGridProperty {
public:
    CQPropertyGridDateProperty(std::u16string name, const platform::DateTime& date, std::u16string description = {},
                               DWORD_PTR data = 0);

    // The current date as "%Y年%m月%d日" (empty for a null date).
    std::u16string FormatProperty() override;
    // The date dialog below the item: OK takes its date and tells the owner when it differs.
    void OnClickButton(POINT point) override;
    BOOL IsValueChanged() const override;
    void ResetOriginalValue() override;

    const platform::DateTime& GetDate() const { return m_dtCurrent; }
    // A date written by its editor: becomes the current and the reference date, so that the
    // grid no longer marks the item.
    void SetDate(const platform::DateTime& date);

    // Whether two dates differ: another status, both invalid, or both valid and more than half
    // a second apart; two null dates are the same.
    static bool dates_differ(const platform::DateTime& a, const platform::DateTime& b);

private:
    platform::DateTime m_dtCurrent;
    platform::DateTime m_dtOriginal;
    std::u16string m_strFormat;
};

// The paper names a pane offers, in list order: "A0 縦" to "A5 横", "B0 縦" to "B5 横" (each
// portrait before landscape), then "任意" (the custom size).
std::span<const char16_t* const> PaperNames();
inline constexpr char16_t kCustomPaperName[] = u"任意";
inline constexpr short kCustomPaperKind = 12;

// The paper kind of a paper name: 0..5 A0..A5, 6..11 B0..B5, 12 "任意"; orientation 0 portrait
// ("縦"), 1 landscape ("横") and for "任意". Any other name gives kind -1 and orientation 1.
void ParsePaperName(const std::u16string& name, short* kind, int* orientation);

}  // namespace apps_common

#include "apps_common.h"
