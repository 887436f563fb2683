#pragma once
// The windows dialog of a multi-document frame: lists the open document windows in the order of
// their tabs, the active one selected, and acts on the selected ones.
//
//   platform::frame::WindowsDialog dialog(main_frame);
//   dialog.DoModal(main_frame->hwnd());
//
// 有効にする activates the one selected window and closes the dialog; 保存 saves the documents of
// the selected windows (as the save command of each window does); ウィンドウを閉じる closes them
// (each asking to save its changes as closing its tab does) and lists what is left; OK and Esc
// close the dialog. A double click on a window activates it.
#include <platform/ui/dialog.h>

#include <vector>

namespace platform::frame {

class ChildFrame;
class MDIFrameWindow;

inline constexpr int kWindowsList = 0x1000;
inline constexpr int kWindowsActivate = 0x1001;
inline constexpr int kWindowsSave = 0x1002;
inline constexpr int kWindowsClose = 0x1003;

class WindowsDialog : public platform::ui::Dialog {
public:
    explicit WindowsDialog(MDIFrameWindow* frame);
    ~WindowsDialog() override;

    // The windows listed, in the list's order.
    const std::vector<ChildFrame*>& listed() const { return listed_; }
    // The listed windows that are selected.
    std::vector<ChildFrame*> selected() const;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;

private:
    void fill();
    void enable_buttons();

    MDIFrameWindow* frame_;
    std::vector<ChildFrame*> listed_;
};

}  // namespace platform::frame
