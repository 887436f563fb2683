#include <platform/frame/command.h>

namespace platform::frame {

void CommandTarget::on_command(UINT id, std::function<void()> fn)
{
    entries_.push_back({id, id, CommandCode::command, [fn = std::move(fn)](UINT, CommandUI*) {
                            fn();
                            return TRUE;
                        }});
}

void CommandTarget::on_command_range(UINT first, UINT last, std::function<void(UINT)> fn)
{
    entries_.push_back({first, last, CommandCode::command, [fn = std::move(fn)](UINT id, CommandUI*) {
                            fn(id);
                            return TRUE;
                        }});
}

void CommandTarget::on_command_ex(UINT first, UINT last, std::function<BOOL(UINT)> fn)
{
    entries_.push_back(
        {first, last, CommandCode::command, [fn = std::move(fn)](UINT id, CommandUI*) { return fn(id); }});
}

void CommandTarget::on_update(UINT id, std::function<void(CommandUI&)> fn)
{
    on_update_range(id, id, std::move(fn));
}

void CommandTarget::on_update_range(UINT first, UINT last, std::function<void(CommandUI&)> fn)
{
    entries_.push_back({first, last, CommandCode::update, [fn = std::move(fn)](UINT, CommandUI* ui) {
                            if (!ui) return FALSE;
                            ui->reset_routing();
                            fn(*ui);
                            // A handler that asked to continue lets the next target answer too.
                            return ui->continue_routing() ? FALSE : TRUE;
                        }});
}

bool CommandTarget::has_own_command(UINT id) const
{
    for (const auto& e : entries_)
        if (e.code == CommandCode::command && id >= e.first && id <= e.last) return true;
    return false;
}

BOOL CommandTarget::dispatch_own(UINT id, CommandCode code, CommandUI* ui)
{
    if (code == CommandCode::probe) return has_own_command(id) ? TRUE : FALSE;
    // The newest registration is asked first, so a derived class (whose constructor runs after
    // its base's) overrides a handler of its base; an "EX" handler that answers FALSE lets the
    // search go on to older ones.
    for (std::size_t i = entries_.size(); i-- > 0;) {
        const Entry& e = entries_[i];
        if (e.code != code || id < e.first || id > e.last) continue;
        // Copy: the handler may register further handlers and move the table.
        auto fn = e.fn;
        if (fn(id, ui)) return TRUE;
    }
    return FALSE;
}

BOOL CommandTarget::OnCmdMsg(UINT id, CommandCode code, CommandUI* ui)
{
    return dispatch_own(id, code, ui);
}

bool route_update(CommandTarget& target, CommandUI& ui, bool disable_unhandled)
{
    if (target.OnCmdMsg(ui.m_nID, CommandCode::update, &ui)) return true;
    if (ui.enable_set() || ui.check_set() || ui.text_set() || ui.radio_set()) return true;
    // Both ways: a bar keeps its buttons between idle moments, so a button greyed while nothing
    // answered it (no document window yet) is enabled again once a handler answers it.
    if (disable_unhandled) ui.Enable(target.OnCmdMsg(ui.m_nID, CommandCode::probe, nullptr) ? TRUE : FALSE);
    return false;
}

}  // namespace platform::frame
