#pragma once
// CChildFrame: the window of one form. Its activation binds the main frame's panes and grid
// boxes to its form view control; its deactivation unbinds the print panel. While a print preview
// is shown in it, Print and Quick print print the preview and Print preview closes it.
#include <platform/frame/mdi.h>

namespace tablonx {

class CTablonXView;

// The preview's own commands (the frame's print and close of a shown preview).
inline constexpr UINT ID_PREVIEW_PRINT = 0xE304;
inline constexpr UINT ID_PREVIEW_CLOSE = 0xE300;

class CChildFrame : public platform::frame::ChildFrame {
public:
    CChildFrame();
    // While a preview is shown the print keys are the frame's, ahead of the view.
    BOOL OnCmdMsg(UINT id, platform::frame::CommandCode code, platform::frame::CommandUI* ui) override;
    void OnMDIActivate(BOOL activate, platform::frame::ChildFrame* activated,
                       platform::frame::ChildFrame* deactivated) override;

    CTablonXView* form_view() const;
    // Whether a print preview is shown in the window (the preview sets and clears it).
    void SetPreviewShown(bool shown) { m_bPreview = shown; }
    bool preview_shown() const { return m_bPreview; }
    // The window of the preview shown, which the preview's commands posted to the frame reach
    // (null: none).
    void SetPreviewWindow(HWND preview) { m_hPreview = preview; }

private:
    bool m_bPreview = false;
    HWND m_hPreview = nullptr;
};

}  // namespace tablonx
