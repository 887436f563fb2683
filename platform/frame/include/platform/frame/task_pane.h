#pragma once
// A task pane: captioned groups one below the other, each holding one child window of the
// program (a tree, a list); a group's caption folds it.
#include <platform/ui/types.h>

#include <string>
#include <vector>

class QWidget;
class QVBoxLayout;

namespace platform::frame {

class TaskPane {
public:
    TaskPane() = default;
    ~TaskPane();
    TaskPane(const TaskPane&) = delete;
    TaskPane& operator=(const TaskPane&) = delete;

    BOOL Create(HWND parent, const RECT& rect, UINT id);
    HWND hwnd() const { return hwnd_; }

    int AddGroup(std::u16string_view caption);
    // Moves the window into the group (one window per group).
    BOOL AddWindow(int group, HWND window, int height = 0);
    int GetGroupCount() const { return static_cast<int>(groups_.size()); }
    std::u16string GetGroupCaption(int group) const;
    void CollapseGroup(int group, bool collapse);
    bool IsGroupCollapsed(int group) const;

private:
    struct Group {
        QWidget* box;
        QWidget* body;
        std::u16string caption;
    };
    HWND hwnd_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    std::vector<Group> groups_;
};

}  // namespace platform::frame
