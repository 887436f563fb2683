#pragma once
// One undo step for a change made through the form view's selection: the control records an
// object between put_Semapho(1, object) and put_Semapho(0, object), and the brackets nest into
// one step. A change to several selected objects goes through one object that stands for them
// all, which the control cannot undo; each selected object is therefore recorded in its own
// bracket, nested inside the others, so one Undo puts every one of them back.
#include <platform/com/com_ptr.h>

#include <tablonpane/itablonview.h>

#include <utility>
#include <vector>

namespace apps_common {

// Runs change() inside one undo step of view. With more than one object selected every
// selected object is recorded; otherwise `edited` (the object the change goes to) is.
template <typename Change> void RecordedSelectionChange(ITablonView* view, IUnknown* edited, Change&& change)
{
    if (!view) {
        change();
        return;
    }
    std::vector<platform::ComPtr<IUnknown>> recorded;
    SHORT count = 0;
    view->get_SelCount(&count);
    for (SHORT i = 0; count > 1 && i < count; ++i) {
        IUnknown* member = nullptr;  // lent by the control
        if (view->Selections(i, &member) == S_OK && member) recorded.emplace_back(member);
    }
    if (recorded.empty() && edited) recorded.emplace_back(edited);
    for (const platform::ComPtr<IUnknown>& member : recorded)
        view->put_Semapho(1, member.get());
    std::forward<Change>(change)();
    for (auto it = recorded.rbegin(); it != recorded.rend(); ++it)
        view->put_Semapho(0, it->get());
}

}  // namespace apps_common
