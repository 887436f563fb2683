// What the editors' property panes do alike (see property_pane_frame.h).
#include "property_pane_frame.h"

#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/ui/qt.h>
#include <platform/ui/window.h>

#include <QAction>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <sysquote/iqsysobj.h>
#include <sysquote/iqsysquote.h>
#include <sysquote/isysquoteitem.h>
#include <vector>

namespace apps_common {

using platform::ComPtr;

namespace {

// A null object or an interface the object lacks both give an empty pointer, so callers test the
// result only. The reference QueryInterface adds belongs to the returned ComPtr.
template <typename I> ComPtr<I> face_of(IUnknown* object)
{
    ComPtr<I> face;
    if (object) object->QueryInterface(uuidof<I>(), face.put_void());
    return face;
}

}  // namespace

void SetToolBarIcons(platform::frame::ToolBar& bar, std::span<const ToolBarIcon> icons)
{
    QToolBar* widget = bar.bar();
    if (!widget) return;
    // Each action's object name is its command in decimal, so command 154 is matched against
    // "154". The buttons must exist already, which is why CreateGridToolBar() loads them before it
    // calls this.
    for (QAction* action : widget->actions())
        for (const auto& [command, icon] : icons)
            if (action->objectName() == QString::number(command)) action->setIcon(platform::ui::suite_icon(icon));
}

bool CreateGridToolBar(platform::frame::DockingPane& pane, platform::frame::ToolBar& bar,
                       std::span<const PaneToolButton> more)
{
    const HWND self = pane.hwnd();
    if (!bar.Create(self, self, &pane, pane.frame(), kGridToolBarId)) return false;
    const PaneToolButton grid_buttons[] = {{kExpandAllPropertiesCommand, u"すべて展開", u"property-expand"},
                                           {kSortPropertiesCommand, u"名前順に並べ替え", u"property-sort"}};
    std::vector<PaneToolButton> buttons(std::begin(grid_buttons), std::end(grid_buttons));
    // The caller's buttons follow the two grid buttons, and this order is the one handed to
    // LoadToolBar().
    buttons.insert(buttons.end(), more.begin(), more.end());
    std::vector<UINT> ids;
    std::vector<ToolBarIcon> icons;
    for (const PaneToolButton& b : buttons) {
        ids.push_back(b.command);
        icons.emplace_back(b.command, b.icon);
    }
    bar.LoadToolBar(ids);
    for (const PaneToolButton& b : buttons)
        bar.SetButtonTooltip(b.command, b.tip);
    SetToolBarIcons(bar, icons);
    return true;
}

void LayOutPropertyPane(HWND pane, platform::frame::ToolBar& bar, platform::frame::PropertyGrid& grid)
{
    // A size message can come before the grid is created or after it is gone; nothing is moved
    // then.
    if (!IsWindow(pane) || !IsWindow(grid.hwnd())) return;
    RECT client{};
    GetClientRect(pane, &client);
    const int width = std::max<int>(client.right - client.left, 0);
    const int height = std::max<int>(client.bottom - client.top, 0);
    const bool has_bar = IsWindow(bar.hwnd());
    const int bar_height = has_bar ? bar.CalcFixedHeight() : 0;
    if (has_bar)
        SetWindowPos(bar.hwnd(), nullptr, client.left, client.top, width, bar_height, SWP_NOACTIVATE | SWP_NOZORDER);
    // In a client area 300 high with a bar of 26 the grid starts 26 down and is 274 high; in one
    // 20 high the difference of -6 is raised to 0.
    SetWindowPos(grid.hwnd(), nullptr, client.left, client.top + bar_height, width, std::max(height - bar_height, 0),
                 SWP_NOACTIVATE | SWP_NOZORDER);
}

void FocusPropertyGrid(platform::frame::PropertyGrid& grid)
{
    if (QTreeView* tree = grid.view()) tree->setFocus();
}

bool PropertyButtonPressed(const platform::frame::PropertyGrid& grid)
{
    // The grid is a few levels deep: a walk down each branch needs no list of its own.
    const auto pressed = [](const platform::frame::PropertyGridProperty* p, const auto& self) -> bool {
        if (!p) return false;
        if (p->IsButtonPressed()) return true;
        for (int i = 0; i < p->GetSubItemsCount(); ++i)
            if (self(p->GetSubItem(i), self)) return true;
        return false;
    };
    for (int i = 0; i < grid.GetPropertyCount(); ++i)
        if (pressed(grid.GetProperty(i), pressed)) return true;
    return false;
}

void DeferredRebuild::post(HWND pane)
{
    // Several requests before the pane handles the message collapse into one rebuild.
    if (posted_) return;
    posted_ = true;
    PostMessage(pane, message_, 0, 0);
}

bool DeferredRebuild::take(UINT msg)
{
    if (msg != message_) return false;
    // Cleared before the caller rebuilds, so a request made during the rebuild posts a new message
    // instead of being dropped.
    posted_ = false;
    return true;
}

void PropertyPane::OnSize(int, int)
{
    AdjustLayout();
}

void PropertyPane::OnSetFocus()
{
    FocusPropertyGrid(m_wndPropList);
}

void PropertyPane::AdjustLayout()
{
    LayOutPropertyPane(hwnd(), m_wndToolBar, m_wndPropList);
}

DocumentNotice ClassifyDocumentNotice(long code)
{
    // The codes 1 to 5, -1 and -10 ask for a refresh and -2 announces the end; a code not listed,
    // such as 0, is ignored by the pane.
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case -1:
    case -10:
        return DocumentNotice::changed;
    case -2:
        return DocumentNotice::closing;
    default:
        return DocumentNotice::other;
    }
}

bool ReadSystemStrings(IUnknown* meta, const std::function<void(const SystemString&)>& each)
{
    auto strings = face_of<IQSysquote>(meta);
    auto host = face_of<IQSysObj>(meta);
    if (!strings || !host) return false;
    SHORT bound = 0;
    host->GetSysCount(&bound);
    auto entries = face_of<IEnumVARIANT>(strings.get());
    // Both interfaces are there but the table cannot be enumerated: this counts as an empty table,
    // so the result is true without a callback.
    if (!entries) return true;
    entries->Reset();
    for (;;) {
        VARIANT element;
        VariantInit(&element);
        ULONG fetched = 0;
        // The table hands out its own entries, without a reference of their own.
        if (entries->Next(1, &element, &fetched) != S_OK || fetched != 1) break;
        // An IDispatch is an IUnknown too and shares the variant's storage, so punkVal serves both
        // types. An element of another type is skipped and the loop goes on.
        auto item = (element.vt == VT_UNKNOWN || element.vt == VT_DISPATCH) ? face_of<ISysquoteItem>(element.punkVal)
                                                                            : ComPtr<ISysquoteItem>();
        if (!item) continue;
        SystemString entry;
        item->get_ID(&entry.id);
        item->get_SysID(&entry.field);
        // An entry's id past the host's count widens the fields the host is asked for.
        bound = std::max(bound, entry.id);
        platform::Bstr name;
        item->get_Name(name.put());
        entry.name = name.str();
        if (entry.field >= 0 && entry.field < bound) {
            LONG supplied = 0;
            platform::Bstr caption;
            if (SUCCEEDED(host->GetSysInfo(entry.field, &entry.kind, caption.put(), &supplied))) {
                entry.caption = caption.str();
                // The caption is kept even when the host supplies no value. With a supplied value
                // of a kind other than text or date, the entry carries the kind alone and its text
                // stays empty.
                if (supplied != 0) {
                    entry.from_host = true;
                    if (entry.kind == kSystemTextField) {
                        platform::Bstr text;
                        host->GetSysText(entry.field, text.put());
                        entry.text = text.str();
                    } else if (entry.kind == kSystemDateField) {
                        // Zero is a valid DATE, so date_read is what tells a date that was read
                        // from a failed call.
                        entry.date_read = SUCCEEDED(host->GetSysDate(entry.field, &entry.date));
                    }
                }
            }
        }
        // A field below 0 or past the bound, a failed GetSysInfo() and a field the host does not
        // supply all end here with the entry's own data.
        if (!entry.from_host) {
            platform::Bstr data;
            item->get_Data(data.put());
            entry.text = data.str();
        }
        // The entry lives for one turn of the loop; a callback that wants to keep it has to copy
        // it.
        each(entry);
    }
    return true;
}

}  // namespace apps_common
