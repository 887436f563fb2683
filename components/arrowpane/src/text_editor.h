#pragma once
// CEditTracker: edits a text where it stands. It puts a temporary multi-line edit over a
// rectangle of a window and runs its own message loop until the user confirms (Return, a left
// press outside, or a press or command meant for another window once the edit lost the mouse)
// or cancels (Escape, a right press outside). Ctrl+Return starts a new line. An input-method
// composition still open is finished on confirming and dropped on cancelling.
#include <platform/gdi/owner.h>
#include <platform/ui/types.h>

#include <string>
#include <string_view>

namespace arrowpane {

class CEditTracker {
public:
    CEditTracker() = default;
    virtual ~CEditTracker() = default;
    CEditTracker(const CEditTracker&) = delete;
    CEditTracker& operator=(const CEditTracker&) = delete;

    // True when the user confirmed; m_strText then holds the whole edited text.
    BOOL Track(HWND parent, const RECT& rect, std::u16string_view initial);

    // Hands a font made for the edit over to the tracker, which deletes it.
    void set_font(HFONT font) { m_hFont.reset(font); }

    RECT m_rect{0, 0, 0, 0};
    HWND m_hWnd = nullptr;  // the edit, alive only inside Track
    std::u16string m_strText;
    platform::GdiOwner<HFONT> m_hFont;
    SHORT m_nAlign = 0;  // 1 centred, 2 right-aligned, anything else left-aligned

    // The control id of the edit window.
    static constexpr int kEditId = 0x100;

private:
    enum class Outcome { Running, Confirm, Cancel };
    Outcome on_message(MSG& msg, bool& ctrl_down);
    BOOL finish(Outcome outcome, HCURSOR previous);
};

}  // namespace arrowpane
