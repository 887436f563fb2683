#pragma once
// The print preview: a window that shows the pages of a print job one at a time, drawn as the
// job draws them, with page turning, zoom, and a print button that ends the preview for the
// caller to print. It runs modally over its owner.
//
//   platform::frame::PreviewPages pages{count, paper, [&](HDC dc, int page, const RECT& area) {...}};
//   platform::frame::PrintPreview preview(u"工程表", std::move(pages));
//   if (preview.DoModal(owner) == platform::frame::kPreviewPrint) print();
//
// Keys: Page Down and Page Up (or the arrows right and left, or N and V) turn the page, Home and
// End go to the first and last page, + and - zoom, Ctrl+P prints, Esc closes. A page larger than
// the window gets scroll bars and is dragged about with the mouse; the wheel and the arrows up and
// down scroll it. The page fits the window at 100 whatever the window's size.
#include <platform/ui/dialog.h>

#include <functional>
#include <string>

namespace platform::frame {

// The preview's commands (also its buttons' ids). The framework's preview command numbers: a
// frame that forwards its print and preview commands to an open preview uses them.
inline constexpr int kPreviewClose = 0xE300;
inline constexpr int kPreviewPageText = 0xE301;
inline constexpr int kPreviewNext = 0xE302;
inline constexpr int kPreviewPrev = 0xE303;
inline constexpr int kPreviewPrint = 0xE304;
inline constexpr int kPreviewZoomIn = 0xE305;
inline constexpr int kPreviewZoomOut = 0xE306;
// The child window the pages are drawn in.
inline constexpr int kPreviewPageView = 0xE307;

// The pages of a print job: how many, the paper (0.1 mm) and how one page (from 1) is drawn over
// an area of a device context.
struct PreviewPages {
    int count = 1;
    SIZE paper{2970, 2100};
    std::function<void(HDC dc, int page, const RECT& area)> draw;
};

class PrintPreview : public platform::ui::Dialog {
public:
    // The zoom steps: the whole page fits the window at 100.
    static constexpr int kZoomSteps[] = {100, 150, 200, 300, 400};

    PrintPreview(std::u16string title, PreviewPages pages);
    ~PrintPreview() override;

    // DoModal answers kPreviewPrint when the user asked to print, IDCANCEL when closed.
    int page() const { return page_; }
    int page_count() const { return pages_.count; }
    int zoom() const { return kZoomSteps[zoom_step_]; }
    // The page's rectangle in the page view (client pixels).
    RECT page_rect() const;

    void GoToPage(int page);
    void Zoom(int steps);

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    // The page at the zoom in the page view: its size, the bars it needs and the view's part they
    // leave to it (pixels).
    struct Geometry {
        int width = 1, height = 1;
        bool across = false, down = false;
        int seen_x = 1, seen_y = 1;
    };
    Geometry geometry() const;
    RECT view_area() const;
    LRESULT view_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    bool key(UINT vk);
    void scroll_by(int dx, int dy);
    void scroll_bar(int bar, WORD code, int track);
    void update_bars();
    void refresh();

    PreviewPages pages_;
    HWND view_ = nullptr;
    int page_ = 1;
    int zoom_step_ = 0;
    POINT scroll_{0, 0};
    RECT initial_client_{0, 0, 0, 0};  // the window's client area as first shown
    bool dragging_ = false;
    POINT drag_from_{0, 0};
};

}  // namespace platform::frame
