#pragma once
// Toolbars for views and panes: buttons by command id with images from a strip, separators,
// tooltips, a combo box or a menu button in place of a button. Commands go to the owner window;
// the owner's routing gives the buttons their state at idle.
#include <platform/frame/frame_window.h>

#include <string>
#include <vector>

class QAction;
class QToolBar;
class QComboBox;

namespace platform::frame {

inline constexpr UINT ID_SEPARATOR = 0;

class ToolBar : public CommandUIClient {
public:
    ToolBar() = default;
    ~ToolBar() override;
    ToolBar(const ToolBar&) = delete;
    ToolBar& operator=(const ToolBar&) = delete;

    // A toolbar child of parent; its commands go to owner, whose routing (target) answers its
    // update handlers. The frame runs them at idle.
    BOOL Create(HWND parent, HWND owner, CommandTarget* target, FrameWindow* frame, UINT id);
    HWND hwnd() const { return hwnd_; }
    QToolBar* bar() const { return bar_; }

    // The buttons: ids in order, ID_SEPARATOR for a separator; image i of the strip goes to the
    // i-th button (separators take none).
    BOOL LoadToolBar(const std::vector<UINT>& ids, HIMAGELIST images = nullptr);
    void SetButtonTooltip(UINT id, std::u16string_view tip);
    void SetButtonText(UINT id, std::u16string_view text);
    int GetCount() const;
    // Puts a drop-down list in place of the button with the id; its choices send
    // WM_COMMAND (id, CBN_SELCHANGE) to the owner.
    QComboBox* ReplaceWithCombo(UINT id, int width, const std::vector<std::u16string>& items, int selected);
    // As ReplaceWithCombo, with a box the user may also type in: Enter sends WM_COMMAND (id, 0)
    // to the owner (the typed text is the box's current text); a choice from the list sends
    // CBN_SELCHANGE as above. Typed texts are not added to the list by the box itself.
    QComboBox* ReplaceWithEditCombo(UINT id, int width, const std::vector<std::u16string>& items, int selected);
    QComboBox* GetCombo(UINT id) const;
    // The button opens the menu (through the UI service); the chosen command goes to the owner.
    BOOL SetMenuButton(UINT id, HMENU menu);
    // Presses the button (as a click does).
    void click(UINT id);
    // The fixed height of the bar (its layout height).
    void SetHeight(int height);
    int CalcFixedHeight() const;

    bool IsButtonEnabled(UINT id) const;
    bool IsButtonChecked(UINT id) const;

    void update_command_ui(CommandTarget& target) override;
    void frame_gone() override { frame_ = nullptr; }

private:
    struct Button {
        UINT id;
        QAction* action;
        QComboBox* combo = nullptr;
        HMENU menu = nullptr;
    };
    FrameWindow* frame_ = nullptr;
    HWND hwnd_ = nullptr;
    HWND owner_ = nullptr;
    CommandTarget* target_ = nullptr;
    QToolBar* bar_ = nullptr;
    std::vector<Button> buttons_;
    Button* find(UINT id);
    const Button* find(UINT id) const;
    QComboBox* replace_with_combo(UINT id, int width, const std::vector<std::u16string>& items, int selected,
                                  bool editable);
};

}  // namespace platform::frame
