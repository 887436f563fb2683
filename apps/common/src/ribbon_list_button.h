#pragma once
// CRibbonListButton: a list button of the command bar whose drop-down shows one row per choice,
// the choice's picture from an image strip with its label beside it (or below it); the schedule
// editor and the form editor build their line lists from it. The labels
// are measured with the bar's font when the drop-down first opens, and again after a clear.
#include <platform/frame/command_bar.h>

#include <string>
#include <vector>

namespace apps_common {

class CRibbonListButton : public platform::frame::ListButtonElement {
public:
    // `images` holds one picture of image_width pixels per choice (not owned; null shows the
    // labels only); `text` carries its key tip after a line feed.
    CRibbonListButton(UINT id, std::u16string text, int small_image, int large_image, HIMAGELIST images,
                      int image_width, std::vector<std::u16string> labels);

    SIZE GetItemSize() const override;
    void DrawChoice(HDC dc, const RECT& cell, int index, const platform::frame::ChoiceState& state,
                    COLORREF text_color) override;
    void OnShowPopupMenu() override;
    void Clear() override;
    // Adds choices after the present ones, their pictures from the list's strip by position.
    void AddChoices(std::vector<std::u16string> labels);
    // Takes the pictures, labels, margins, text position and measured text size of another list.
    void CopyFrom(const CRibbonListButton& source);

    BOOL IsRightAlignedText() const { return m_bRightAlignedText; }
    // Labels below the pictures instead of beside them.
    void SetRightAlignedText(BOOL right) { m_bRightAlignedText = right; }
    SIZE GetIconSize() const { return m_sizeIcon; }
    SIZE GetTextSize() const { return m_sizeText; }
    const std::vector<std::u16string>& GetLabels() const { return m_arLabels; }

private:
    HIMAGELIST m_images = nullptr;
    SIZE m_sizeIcon{0, 0};
    std::vector<std::u16string> m_arLabels;
    int m_nMarginX = 2;
    int m_nMarginY = 2;
    BOOL m_bRightAlignedText = TRUE;
    SIZE m_sizeText{0, 0};
};

}  // namespace apps_common

#include "apps_common.h"
