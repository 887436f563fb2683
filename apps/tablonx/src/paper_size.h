#pragma once
// The form's paper: the standard paper sizes by kind, the items of the two paper galleries (the
// paper sizes A0 to B5, and the two orientations) and the gallery button that draws them, each
// item a paper picture with a title and a description line beside it.
#include <platform/frame/command_bar.h>
#include <platform/gdi/types.h>

#include <string>
#include <vector>

namespace tablonx {

// The paper of a gallery index (A0..A5 are 0..5, B0..B5 are 6..11) in 0.1 mm: a landscape paper
// is (long side, short side), a portrait one (short, long); any other kind is 0 × 0.
SIZE PaperSizeFromKind(int kind, bool landscape);

// One item of a paper gallery.
struct PaperItem {
    std::u16string title;        // first line, in the bar's font
    std::u16string description;  // second line, in the description font
    LOGFONTW title_font{};       // the title's own face; the bar draws the title in its font
    LOGFONTW description_font{};
    int height = 0;  // the two lines' height, 0 until measured
    // The picture's paper: upright or lying.
    bool landscape_picture = false;
};

// The item lists of the galleries, in gallery order.
std::vector<PaperItem> PaperItemsA();
std::vector<PaperItem> PaperItemsB();
std::vector<PaperItem> OrientationItems();

class CPaperSizeButton : public platform::frame::ListButtonElement {
public:
    // The width of an item's picture cell, in pixels.
    static constexpr int kImageWidth = 48;
    static constexpr int kImageHeight = 40;

    CPaperSizeButton();  // empty, for a bar that makes its elements itself
    CPaperSizeButton(UINT id, std::u16string text, int small_image, int large_image);

    // Appends the items as one group (its label may be empty); the measured width starts again.
    void AddGroup(std::u16string label, std::vector<PaperItem> items);
    // Before the drop-down opens: every item measured, once.
    void OnShowPopupMenu() override;
    // The picture cell widened by the text beside it.
    SIZE GetItemSize() const override;
    void DrawChoice(HDC dc, const RECT& cell, int index, const platform::frame::ChoiceState& state,
                    COLORREF text_color) override;
    void Clear() override;
    void CopyFrom(const CPaperSizeButton& source);

    const std::vector<PaperItem>& items() const { return m_arItems; }
    SIZE icon_size() const { return m_sizeIcon; }
    int measured_width() const { return m_nTextWidth; }
    int measured_height() const { return m_nTextHeight; }
    // How many times the items were measured (the drop-down measures them once).
    int measure_count() const { return m_nMeasured; }

private:
    void measure();

    std::vector<PaperItem> m_arItems;
    SIZE m_sizeIcon{0, 0};
    int m_nMarginX = 2;
    int m_nMarginY = 2;
    int m_nTextWidth = 0;
    int m_nTextHeight = 0;
    int m_nMeasured = 0;
};

}  // namespace tablonx
