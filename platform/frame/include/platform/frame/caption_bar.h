#pragma once
// The caption (message) bar under the command bar: a line of text, one button with a command,
// an image with a tooltip. The program shows and hides it by command.
#include <platform/frame/frame_window.h>

#include <string>

class QImage;
class QLabel;
class QToolButton;

namespace platform::frame {

class CaptionBar {
public:
    enum Alignment { ALIGN_LEFT, ALIGN_RIGHT, ALIGN_CENTER };

    CaptionBar() = default;
    ~CaptionBar();
    CaptionBar(const CaptionBar&) = delete;
    CaptionBar& operator=(const CaptionBar&) = delete;

    BOOL Create(FrameWindow* frame, UINT id);
    QWidget* widget() const { return widget_; }
    UINT id() const { return id_; }

    void SetText(std::u16string_view text, Alignment align = ALIGN_LEFT);
    std::u16string GetText() const;
    void SetButton(std::u16string_view text, UINT command, Alignment align = ALIGN_LEFT);
    void SetButtonToolTip(std::u16string_view tip);
    // The image (pixels of the key colour become transparent) and its tooltip.
    void SetBitmap(const QImage& image, COLORREF transparent_key, std::u16string_view tip_title,
                   std::u16string_view tip_text);

    void ShowWindow(bool show);
    bool IsVisible() const;

private:
    FrameWindow* frame_ = nullptr;
    UINT id_ = 0;
    UINT command_ = 0;
    QWidget* widget_ = nullptr;
    QLabel* image_ = nullptr;
    QLabel* text_ = nullptr;
    QToolButton* button_ = nullptr;
};

}  // namespace platform::frame
