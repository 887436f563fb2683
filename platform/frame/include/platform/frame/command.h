#pragma once
// Command routing: a WM_COMMAND goes to the active view, its document, the frame and the
// application in turn, and the first target with a handler for the id takes it. Update handlers
// travel the same way with a command-UI record, which they use to enable, check, mark and
// relabel the menu item, bar element or toolbar button that carries the id.
#include <platform/ui/types.h>

#include <functional>
#include <string>
#include <vector>

namespace platform::frame {

// The framework's command ids.
inline constexpr UINT ID_FILE_NEW = 57600;
inline constexpr UINT ID_FILE_OPEN = 57601;
inline constexpr UINT ID_FILE_CLOSE = 57602;
inline constexpr UINT ID_FILE_SAVE = 57603;
inline constexpr UINT ID_FILE_SAVE_AS = 57604;
inline constexpr UINT ID_FILE_MRU_FILE1 = 57616;
inline constexpr UINT ID_FILE_MRU_LAST = 57631;
inline constexpr UINT ID_APP_EXIT = 57665;

// Enabling, check mark (0 clear, 1 checked, 2 indeterminate), radio mark and text of one
// command's user-interface element. A target's update handler sets what it knows; what it
// leaves unset keeps the element as it is.
class CommandUI {
public:
    explicit CommandUI(UINT id) : m_nID(id) {}
    virtual ~CommandUI() = default;

    UINT m_nID;

    virtual void Enable(BOOL on = TRUE)
    {
        enabled_ = on != FALSE;
        enable_set_ = true;
    }
    virtual void SetCheck(int check = 1)
    {
        check_ = check;
        check_set_ = true;
    }
    virtual void SetRadio(BOOL on = TRUE)
    {
        radio_ = on != FALSE;
        radio_set_ = true;
    }
    virtual void SetText(std::u16string_view text)
    {
        text_ = std::u16string(text);
        text_set_ = true;
    }
    // Lets the routing go on to the next target after this handler.
    void ContinueRouting() { continue_routing_ = true; }

    bool enable_set() const { return enable_set_; }
    bool enabled() const { return enabled_; }
    bool check_set() const { return check_set_; }
    int check() const { return check_; }
    bool radio_set() const { return radio_set_; }
    bool radio() const { return radio_; }
    bool text_set() const { return text_set_; }
    const std::u16string& text() const { return text_; }

    // Routing bookkeeping.
    bool continue_routing() const { return continue_routing_; }
    void reset_routing() { continue_routing_ = false; }

private:
    bool enabled_ = true, enable_set_ = false;
    int check_ = 0;
    bool check_set_ = false;
    bool radio_ = false, radio_set_ = false;
    std::u16string text_;
    bool text_set_ = false;
    bool continue_routing_ = false;
};

// What OnCmdMsg is asked: run the command, run its update handler, or only tell whether a
// command handler exists (nothing runs).
enum class CommandCode { command, update, probe };

// Something that takes commands: a view, a document, a frame, the application. Handlers are
// registered in the target's constructor, like a message map; OnCmdMsg answers whether this
// target (or one it routes to) handled the id.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    virtual BOOL OnCmdMsg(UINT id, CommandCode code, CommandUI* ui);

    // Routes a command or update through this target's own table only.
    BOOL dispatch_own(UINT id, CommandCode code, CommandUI* ui);
    // Whether this target's own table has a command handler for the id.
    bool has_own_command(UINT id) const;

protected:
    void on_command(UINT id, std::function<void()> fn);
    // The handler receives the id.
    void on_command_range(UINT first, UINT last, std::function<void(UINT)> fn);
    // The handler answers whether it handled the id; FALSE routes the command on.
    void on_command_ex(UINT first, UINT last, std::function<BOOL(UINT)> fn);
    void on_update(UINT id, std::function<void(CommandUI&)> fn);
    void on_update_range(UINT first, UINT last, std::function<void(CommandUI&)> fn);

private:
    struct Entry {
        UINT first, last;
        CommandCode code;
        std::function<BOOL(UINT, CommandUI*)> fn;
    };
    std::vector<Entry> entries_;
};

// Runs an update through a routing target and answers whether any handler saw it. Without an
// update handler, an id is enabled exactly when a command handler answers it (menus and bars grey
// out what nothing would answer, and show it again once something does).
bool route_update(CommandTarget& target, CommandUI& ui, bool disable_unhandled = true);

}  // namespace platform::frame
