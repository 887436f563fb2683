#pragma once
// The navigation bar on the left: a docking pane whose pages (each a window of the program) are
// stacked with their captions and images; one page is active.
#include <platform/frame/docking.h>

#include <string>

class QToolBox;

namespace platform::frame {

class NavigationBar : public DockingPane {
public:
    int OnCreate() override;
    // The images of the page captions (not owned).
    void SetImages(HIMAGELIST images) { images_ = images; }
    // Moves the page window into the bar; answers its index.
    int AddPage(HWND page, std::u16string_view caption, int image);
    int GetPageCount() const;
    std::u16string GetPageCaption(int index) const;
    int GetActivePage() const;
    void SetActivePage(int index);
    QToolBox* toolbox() const { return box_; }

private:
    QToolBox* box_ = nullptr;
    HIMAGELIST images_ = nullptr;
};

}  // namespace platform::frame
