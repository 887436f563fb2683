#pragma once
// The start-up splash: a frameless top-most window showing the program's picture with the build
// number and a status line. It goes when start-up fails or when the main frame's web companion
// pane posts it a close message; the object keeps the picture and font until it is destroyed
// itself, so a window still waiting for that message always paints from live state.
#include <platform/gdi/types.h>
#include <platform/ui/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace apps_common {

class CSplash {
public:
    CSplash() = default;
    ~CSplash();
    CSplash(const CSplash&) = delete;
    CSplash& operator=(const CSplash&) = delete;

    // Back to the initial state (no window, no picture, the initial texts).
    void Reset();
    // Takes the picture (the splash owns it afterwards); FALSE for an invalid handle.
    BOOL SetBitmap(HBITMAP bitmap);
    // Creates and shows the window at the centre of the screen, the picture's size.
    HWND Show();
    // Destroys the window and lets go of the picture and the font.
    void Hide();
    // Shows the text on the status line at once.
    void SetStatusText(std::u16string_view text);
    void SetBuildText(std::u16string_view text);

    HWND hwnd() const { return hwnd_; }
    SIZE size() const { return {width_, height_}; }
    const std::u16string& build_text() const { return build_text_; }
    const std::u16string& status_text() const { return status_text_; }
    // Every status text shown, in order.
    const std::vector<std::u16string>& status_history() const { return history_; }

    // Draws the picture with its texts into the DC at (0, 0).
    void Paint(HDC dc);

private:
    LRESULT SplashWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void release_drawing_state();
    // The picture with the build number on it, made when first painted after the picture, the
    // font or the build number changed (in a DC compatible with `dc`): each status line then
    // costs one text.
    HBITMAP labelled_picture(HDC dc);
    void drop_labelled_picture();

    HWND hwnd_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HFONT font_ = nullptr;
    HBITMAP labelled_ = nullptr;
    HBITMAP canvas_ = nullptr;  // the labelled picture with the status line, drawn into a window
    int width_ = 0, height_ = 0;
    std::u16string build_text_;
    std::u16string status_text_;
    std::vector<std::u16string> history_;
};

// The splash picture (401 × 401) of the program named `name`, with its `caption` below the
// name, drawn here; the caller owns the bitmap. Each editor shows its own name.
HBITMAP CreateSplashBitmap(std::u16string_view name = u"Velta-X", std::u16string_view caption = u"工程表エディタ");

}  // namespace apps_common

#include "apps_common.h"
