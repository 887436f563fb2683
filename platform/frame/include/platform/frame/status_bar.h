#pragma once
// The status bar: text panes and a progress bar on the left, a text pane and a slider on the
// right, each addressed by its id.
#include <platform/frame/frame_window.h>

#include <map>
#include <string>

class QStatusBar;
class QLabel;
class QProgressBar;
class QSlider;

namespace platform::frame {

class StatusBar : public CommandUIClient {
public:
    StatusBar() = default;
    ~StatusBar() override;
    StatusBar(const StatusBar&) = delete;
    StatusBar& operator=(const StatusBar&) = delete;

    BOOL Create(FrameWindow* frame);
    QStatusBar* widget() const { return bar_; }

    // Left-hand elements, in order.
    void AddPane(UINT id, std::u16string text, std::u16string label);
    void AddProgressBar(UINT id, int width, int height, std::u16string label);
    // Right-hand elements, in order. The pane is as wide as its widest expected text.
    void AddExtendedPane(UINT id, std::u16string text, std::u16string widest, std::u16string label);
    // A slider whose moves send its command to the frame. With zoom buttons, a "−" and a "+"
    // button on either side move it one step (a tenth of its range, at least 1) and so send the
    // command as well.
    void AddSlider(UINT id, int width, int min, int max, int pos, std::u16string label, bool zoom_buttons = false);

    BOOL SetPaneText(UINT id, std::u16string_view text);
    std::u16string GetPaneText(UINT id) const;
    BOOL SetProgress(UINT id, int pos, int max = -1);
    int GetProgress(UINT id) const;
    BOOL SetSliderPos(UINT id, int pos);
    int GetSliderPos(UINT id) const;
    bool IsElementEnabled(UINT id) const;
    QWidget* element(UINT id) const;

    void update_command_ui(CommandTarget& target) override;
    void frame_gone() override { frame_ = nullptr; }

private:
    FrameWindow* frame_ = nullptr;
    QStatusBar* bar_ = nullptr;
    std::map<UINT, QWidget*> elements_;
};

}  // namespace platform::frame
