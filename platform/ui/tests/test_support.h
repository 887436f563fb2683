#pragma once
// A dialog that records what its controls tell it and lets a test answer notifications.
#include <platform/ui.h>

#include <QWidget>

#include <functional>
#include <vector>

namespace ui_test {

using namespace platform::ui;

struct Command {
    WORD id;
    WORD code;
};

class ProbeDialog : public Dialog {
public:
    using Dialog::Dialog;
    std::vector<Command> commands;
    std::vector<std::pair<int, UINT>> notices;   // id, code
    std::vector<std::pair<UINT, WORD>> scrolls;  // message, code
    std::function<LRESULT(int, NMHDR*)> notify_handler;
    std::function<bool(int, DRAWITEMSTRUCT*)> draw_handler;
    std::function<bool(int, MEASUREITEMSTRUCT*)> measure_handler;
    std::function<void()> init_handler;

    // A shown modeless dialog.
    HWND open()
    {
        HWND h = Create(nullptr);
        widget()->show();
        return h;
    }

protected:
    BOOL OnInitDialog() override
    {
        if (init_handler) init_handler();
        return TRUE;
    }
    bool OnCommand(WORD id, WORD code, HWND) override
    {
        commands.push_back({id, code});
        return false;
    }
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override
    {
        notices.emplace_back(id, nm->code);
        if (notify_handler) {
            result = notify_handler(id, nm);
            return true;
        }
        return false;
    }
    void OnScroll(UINT msg, WORD code, int, HWND) override { scrolls.emplace_back(msg, code); }
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override { return draw_handler && draw_handler(id, dis); }
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override { return measure_handler && measure_handler(id, mis); }
};

inline QWidget* control(HWND dialog, int id)
{
    HWND h = GetDlgItem(dialog, id);
    return h ? h->widget() : nullptr;
}

}  // namespace ui_test
