#pragma once
// The stock font page: lists an object's font properties under their display names; face,
// size and style controls make a new font for the selected property; Apply writes the fonts
// through the object's IDispatch.
#include <platform/com/com_ptr.h>
#include <platform/storage/font.h>

#include <string>

#include "listed_page.h"

namespace stockpage {

class FontPage : public ListedPropertyPage<FontPage, platform::ComPtr<IFontDisp>> {
public:
    FontPage();

    static constexpr int kFace = 203;
    static constexpr int kBold = 208;
    static constexpr int kItalic = 209;
    static constexpr int kUnderline = 210;
    static constexpr int kStrikeout = 211;
    static constexpr int kSizeLabel = 212;
    static constexpr int kSize = 213;
    static constexpr int kPreview = 214;
    static constexpr int kPointLabel = 215;

    // The font held for a property (null when it has none or is not listed).
    platform::ComPtr<IFontDisp> font_of(const std::u16string& name) const;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    HRESULT OnApply() override;

private:
    void fill_faces();
    void show_selected_font();
    void font_controls_changed(WORD id, WORD code);
    void draw_item(DRAWITEMSTRUCT* dis);
    void draw_preview(DRAWITEMSTRUCT* dis);

    bool filling_ = false;
};

}  // namespace stockpage
