#pragma once
// What the editors' property panes do alike around their grid: the toolbar across the top with the
// suite's pictures on its buttons, the grid below it, the focus handed to the grid, the form's
// change notices a pane answers, and the meta form's system strings read from their host.
#include <platform/com/types.h>
#include <platform/frame/property_grid.h>
#include <platform/frame/toolbar.h>

#include <functional>
#include <span>
#include <string>
#include <utility>

#include "control_pane.h"

namespace apps_common {

// A toolbar button's command and the name of the suite picture it shows.
using ToolBarIcon = std::pair<UINT, const char16_t*>;

// Puts each named picture on the toolbar's button of that command; other buttons keep theirs.
void SetToolBarIcons(platform::frame::ToolBar& bar, std::span<const ToolBarIcon> icons);

// A button of a property pane's toolbar: its command, its tooltip and the suite picture it shows.
struct PaneToolButton {
    UINT command;
    const char16_t* tip;
    const char16_t* icon;
};

// The toolbar of the form and item panes (its resource id) and its two grid commands: 154 expands
// every item of the grid, 151 sorts the grid by name and back.
inline constexpr UINT kGridToolBarId = 183;
inline constexpr UINT kExpandAllPropertiesCommand = 154;
inline constexpr UINT kSortPropertiesCommand = 151;

// Creates the pane's grid toolbar: the expand and sort buttons, then `more`, with their tooltips and
// pictures, no gripper and no borders. Its commands go to the pane (its owner), not through the
// frame.
bool CreateGridToolBar(platform::frame::DockingPane& pane, platform::frame::ToolBar& bar,
                       std::span<const PaneToolButton> more = {});

// Gives a pane with a grid (m_wndPropList) and a toolbar (m_wndToolBar) the grid toolbar's two
// commands: Derived's OnExpandAllProperties (every item expanded, unless Derived remembers more)
// and the sort, checked while the grid is sorted by name. Base is the pane's base class.
template <class Derived, class Base> class GridToolBarPane : public Base {
public:
    void OnExpandAllProperties() { self().m_wndPropList.ExpandAll(); }
    void OnSortProperties() { self().m_wndPropList.SetAlphabeticMode(!self().m_wndPropList.IsAlphabeticMode()); }

protected:
    GridToolBarPane()
    {
        this->on_command(kExpandAllPropertiesCommand, [this] { self().OnExpandAllProperties(); });
        this->on_command(kSortPropertiesCommand, [this] { self().OnSortProperties(); });
        this->on_update(kExpandAllPropertiesCommand, [](platform::frame::CommandUI&) {});
        this->on_update(kSortPropertiesCommand, [this](platform::frame::CommandUI& ui) {
            ui.SetCheck(self().m_wndPropList.IsAlphabeticMode() ? 1 : 0);
        });
    }
    bool CreateGridToolBar(std::span<const PaneToolButton> more = {})
    {
        return apps_common::CreateGridToolBar(*this, self().m_wndToolBar, more);
    }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
};

// Lays a property pane out: the toolbar (when it has a window) across the top at its own height,
// the grid below it over the rest. The names take half the grid, at least 80 pixels, so that they
// read whole in a pane of the usual width.
void LayOutPropertyPane(HWND pane, platform::frame::ToolBar& bar, platform::frame::PropertyGrid& grid);

// Hands the keyboard focus to the grid's tree.
void FocusPropertyGrid(platform::frame::PropertyGrid& grid);

// Whether an item of the grid, at any depth, runs its dialog or palette: such an item keeps its
// button pressed until it is done, and its grid must keep its items meanwhile.
bool PropertyButtonPressed(const platform::frame::PropertyGrid& grid);

// A rebuild of a pane's grid that has to wait for the pane's next message (an item's own handler
// runs): the pane's own message is posted once until the pane takes it.
class DeferredRebuild {
public:
    explicit DeferredRebuild(UINT message) : message_(message) {}
    // Posts the message to the pane unless it is on its way already.
    void post(HWND pane);
    // Whether the message is the rebuild's (it is then no longer on its way).
    bool take(UINT msg);

private:
    UINT message_;
    bool posted_ = false;
};

// A property pane: its toolbar across the top and its grid below it, which takes the focus. The
// pane itself creates both and fills the grid.
class PropertyPane : public ControlPane {
public:
    void OnSize(int cx, int cy) override;
    void OnSetFocus() override;
    // The toolbar across the top at its own height, the grid below it over the rest.
    void AdjustLayout();

    platform::frame::ToolBar m_wndToolBar;
    platform::frame::PropertyGrid m_wndPropList;

protected:
    PropertyPane() = default;
};

// What a change notice of a form or item document asks of a pane that shows it.
enum class DocumentNotice {
    changed,  // the content changed: the pane shows it again
    closing,  // the document goes away: the pane lets it go
    other,    // nothing for the pane
};
DocumentNotice ClassifyDocumentNotice(long code);

// One entry of the meta form's system strings, with its value: the host's text or date when the
// host supplies the field, else the entry's own data.
struct SystemString {
    SHORT id = 0;
    SHORT field = -1;  // the host's field, -1 for none
    std::u16string name;
    std::u16string caption;  // the host's caption of the field (empty when the host has none)
    // Whether the host supplies the value, and of which kind (kSystemTextField, kSystemDateField or
    // another).
    bool from_host = false;
    SHORT kind = 0;
    std::u16string text;  // the host's text, or the entry's data when the host does not supply it
    bool date_read = false;
    DATE date = 0;
};
// The system field kinds whose value the host gives as a text and as a date.
inline constexpr SHORT kSystemTextField = 8, kSystemDateField = 9;

// Calls back with each system string of the meta form, in the table's order. False (and no call)
// when the meta form has no string table or no host of the fields.
bool ReadSystemStrings(IUnknown* meta, const std::function<void(const SystemString&)>& each);

}  // namespace apps_common
