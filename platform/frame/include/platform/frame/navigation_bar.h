#pragma once
// The navigation bar on the left: a docking pane whose pages (each a window of the program) are
// stacked with their captions and images; one page is active.
#include <platform/frame/docking.h>

#include <memory>
#include <string>

class QIcon;
class QLineEdit;
class QObject;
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
    // A scalable picture for a page's caption (in place of its image from the list).
    void SetPageIcon(int index, const QIcon& icon);
    // With renaming on, a double click on a page's caption opens an editor over it: Enter gives
    // the page the new caption (an empty one is refused); leaving the editor keeps the old one.
    void EnablePageRenaming(bool on) { renaming_ = on; }
    bool PageRenamingEnabled() const { return renaming_; }
    // Opens the caption editor of a page (what the double click does); null when renaming is off
    // or there is no such page.
    QLineEdit* BeginRenamePage(int index);
    void SetPageCaption(int index, std::u16string_view caption);
    QToolBox* toolbox() const { return box_; }

private:
    QToolBox* box_ = nullptr;
    HIMAGELIST images_ = nullptr;
    bool renaming_ = false;
    std::unique_ptr<QObject> rename_filter_;
};

}  // namespace platform::frame
