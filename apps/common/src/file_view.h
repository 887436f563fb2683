#pragma once
// The browsing page of the navigation bar: a folder tree over a file list that shows the files of
// the selected folder whose names end with a filter; a double-clicked file is opened through the
// application. The editors' folder and library pages derive from it.
#include <QModelIndex>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nav_page.h"

class QAbstractFileIconProvider;
class QFileIconProvider;
class QFileSystemModel;
class QToolBar;
class QTreeView;
class QTreeWidget;

namespace apps_common {

// Whether the file list shows a file of this name: ".*" shows every file, any other filter the
// names that end with it, compared without regard to case.
bool FileMatchesFilter(std::u16string_view name, std::u16string_view filter);

class CFileView : public CNavigationPage {
public:
    CFileView();
    ~CFileView() override;

    // The tree (control 4) over the list (control 5), the toolbar on top; the current folder
    // is selected. A page made with its contents when shown has only its window until then.
    BOOL Create(HWND parent, UINT id) override;
    // Makes the tree, the list and the toolbars of a page that waits for its first showing.
    void EnsureContents();
    bool ContentsDue() const { return contents_due_; }

    // Opens a file chosen in the list through the application; true when a document opened.
    virtual BOOL OpenFile(const std::u16string& path);
    // The list's extension filter; the list is shown again.
    virtual void SetFilter(std::u16string_view filter);
    // Shows the current folder again.
    virtual void RefreshList();

    // Selects the folder in the tree: the list then shows it and it becomes the current folder.
    // False (and an empty list) when the tree cannot select it or is disabled.
    bool SelectPath(const std::u16string& path);

    const std::u16string& current_folder() const { return m_strCurrentFolder; }
    const std::u16string& filter() const { return m_strFilter; }
    // The names the list shows, in its order.
    std::vector<std::u16string> listed_names() const;
    QTreeView* dir_view() const { return dir_view_; }
    QTreeWidget* content_view() const { return content_view_; }
    QToolBar* toolbar() const { return toolbar_; }
    QToolBar* browse_bar() const { return browse_bar_; }

protected:
    // The toolbar's extra controls (the folder page's kind box).
    virtual void BuildToolbar() {}
    // Whether the page makes its tree and list at its first showing rather than at its creation
    // (a page hidden at start). Until then the filter and the folder to select are only kept.
    virtual bool contents_when_shown() const { return false; }
    // The tree selected a folder.
    virtual void OnFolderSelected(const std::u16string& path);
    void LayoutChildren();

    std::u16string m_strCurrentFolder;
    std::u16string m_strFilter = u".*";
    int m_nKind = 0;
    // Owns the page's widgets; goes with the page object even when its parent window lives on.
    QPointer<QWidget> page_;
    QTreeView* dir_view_ = nullptr;
    QFileSystemModel* dir_model_ = nullptr;
    QTreeWidget* content_view_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    // A row of browsing buttons above the toolbar (the folder page's); null for none.
    QToolBar* browse_bar_ = nullptr;

private:
    // The tree model's icon provider: outlives the model, which the page owns.
    std::unique_ptr<QAbstractFileIconProvider> tree_icons_;
    // The list's icons, made at its first showing.
    std::unique_ptr<QFileIconProvider> list_icons_;
    // How many times the list was filled: a selection that showed its folder is not shown again.
    unsigned shows_ = 0;
    std::u16string shown_folder_;
    bool opening_ = false;
    // Set while the page waits for its first showing to make its contents.
    bool contents_due_ = false;
    void make_contents();
    // The tree still brings the current folder into view by itself: until the user acts on it.
    bool reveal_pending_ = true;
    bool reveal_queued_ = false;
    // The folders above the current one whose rows are still being read: the tree is busy (what
    // input scripts wait on) until they are in and it has brought the current folder into view.
    QStringList loading_;
    void note_loading(const QModelIndex& index);
    void update_busy();
    void reveal_current_folder();
    void show_folder(const std::u16string& folder);
    void open_item(int row);
};

}  // namespace apps_common

#include "apps_common.h"
