#pragma once
// The stock picture page: previews the object's picture (DISPID_PICTURE), lets the user load a
// picture file and writes it back on Apply.
#include <platform/com/com_ptr.h>
#include <platform/storage/picture.h>
#include <platform/ui/propertypage.h>

namespace stockpage {

class PicturePage : public platform::ui::PropertyPageImpl<PicturePage> {
public:
    PicturePage();

    static constexpr int kPreview = 217;
    static constexpr int kBrowse = 218;
    static constexpr int kTurnLeft = 219;
    static constexpr int kTurnRight = 220;

    IPictureDisp* picture() const noexcept { return picture_.get(); }

    // Writes the picture when the page is dirty. The page then becomes clean without telling
    // its site: the frame disables its Apply button itself after a page applied.
    HRESULT Apply() override;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    HRESULT OnApply() override;
    HRESULT OnHelp(LPCOLESTR help_dir) override;

private:
    void browse();
    void draw_preview(DRAWITEMSTRUCT* dis);

    platform::ComPtr<IPictureDisp> picture_;
};

// Draws a picture into `frame` as the preview does: a square bitmap turned a quarter clockwise
// (source size its HIMETRIC size / 27), any other picture rendered over the whole frame.
// Answers true when the picture was turned.
bool draw_picture_preview(HDC dc, const RECT& frame, IPictureDisp* picture);

}  // namespace stockpage
