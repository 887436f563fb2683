#pragma once
// CEditTracker: edits a text where it stands, for the view controls. It puts a temporary
// multi-line edit over a rectangle of a window and runs its own message loop until the user
// confirms (Return) or cancels (Escape). Ctrl+Return starts a new line. What a press away from
// the edit does is the caller's choice (m_nLeave): with Leave::Confirm (the network view) a left
// press outside, or a press or command meant for another window once the edit lost the mouse,
// confirms and a right press outside cancels; with Leave::Cancel (the outline view) every press
// away cancels. A press or command for another window beeps either way. An input-method
// composition still open is finished on confirming and dropped on cancelling.
#include <platform/gdi/owner.h>
#include <platform/ui/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

class CEditTracker {
public:
    CEditTracker() = default;
    virtual ~CEditTracker() = default;
    CEditTracker(const CEditTracker&) = delete;
    CEditTracker& operator=(const CEditTracker&) = delete;

    enum class Leave { Confirm, Cancel };

    // True when the user confirmed; m_strText then holds the edited text (its first
    // m_nMaxText characters when that is not 0).
    BOOL Track(HWND parent, const RECT& rect, std::u16string_view initial);

    // Hands a font made for the edit over to the tracker, which deletes it.
    void set_font(HFONT font) { m_hFont.reset(font); }

    RECT m_rect{0, 0, 0, 0};
    HWND m_hWnd = nullptr;  // the edit, alive only inside Track
    std::u16string m_strText;
    platform::GdiOwner<HFONT> m_hFont;
    SHORT m_nAlign = 0;  // 1 centred, 2 right-aligned, anything else left-aligned
    Leave m_nLeave = Leave::Confirm;
    std::size_t m_nMaxText = 0;  // 0: the whole text is read back
    // After a confirmed Track: true when Return confirmed it, false when a press away did.
    bool m_bByReturn = false;

    // The control id of the edit window.
    static constexpr int kEditId = 0x100;

private:
    enum class Outcome { Running, Confirm, Cancel };
    Outcome on_message(MSG& msg, bool& ctrl_down);
    BOOL finish(Outcome outcome, HCURSOR previous);
};

}  // namespace common
