#pragma once
// The panes that follow the open project. When a view becomes active the main frame attaches
// them to its document, in a fixed order, and when the project goes it detaches them again. Each
// pane takes part through one of the small faces below, which the pane's class implements and
// the main frame lists in its FramePaneLinks; a pane that is not listed (one without contents
// yet) is left alone.
#include <platform/com/com_ptr.h>
#include <platform/com/unknown.h>

#include <functional>
#include <string>
#include <string_view>

namespace platform::frame {
class Document;
}

namespace veltax {

// A pane that attaches to the open project and lets go of it.
class ProjectPaneLink {
public:
    virtual ~ProjectPaneLink() = default;
    // Whether the pane's window exists; a pane without one is neither attached nor detached.
    virtual bool HasWindow() const = 0;
    // The active document (never null) and its project (null when the document holds none).
    virtual void Attach(platform::frame::Document* doc, IUnknown* project) = 0;
    virtual void Detach() = 0;
};

// The print-form view pane: its control is handed to the print panel.
class FormPaneLink : public ProjectPaneLink {
public:
    // The pane's print-form control; null when it has none.
    virtual platform::ComPtr<IUnknown> Control() const = 0;
    // The control's zoom in percent (0 when it gives none), and setting it (the control then
    // shows the form again).
    virtual int GetScale() const = 0;
    virtual void SetScale(int percent) = 0;
    // Whether the control fits the whole page into the pane; its zoom then follows the pane's
    // size and a scale set from outside changes nothing.
    virtual bool ShowsWholePage() const { return false; }
};

// The property pane: keeps the project it shows (and its change notices) until detached.
class PropertyPaneLink : public ProjectPaneLink {
public:
    // Whether the pane still holds a project from an earlier attach.
    virtual bool HoldsProject() const = 0;
    // Shows the held project's properties again.
    virtual void Refresh() = 0;
    // When a value was the last thing edited in the pane, the pane takes the keyboard back and
    // forgets that value; answers whether it did.
    virtual bool TakeFocusBack() { return false; }
};

// The web companion pane.
class WebPaneLink : public ProjectPaneLink {
public:
    // Lets the pane's browser go to the address; false when the pane has no browser for it.
    virtual bool Navigate(std::u16string_view address) = 0;
    // Closing the project clears the pane's state flag.
    virtual void ClearState() = 0;
    // The page the pane's browser shows: its address (empty while it shows none) and its title
    // (empty when the page gives none).
    virtual std::u16string CurrentAddress() const { return {}; }
    virtual std::u16string CurrentTitle() const { return {}; }
};

// The print settings pane with its print panel control.
class PrintPanelLink {
public:
    virtual ~PrintPanelLink() = default;
    // Whether the pane's window exists and holds its print panel control.
    virtual bool HasControl() const = 0;
    virtual void Attach(IUnknown* project) = 0;
    // The print-form control the panel prints through (null lets go of it).
    virtual void SetTablonView(IUnknown* form_control) = 0;
    virtual void Detach() = 0;
    virtual void Repaint() = 0;
};

// The panes of the main frame, by role (not owned; null: the pane takes no part).
struct FramePaneLinks {
    FormPaneLink* form = nullptr;
    PropertyPaneLink* properties = nullptr;
    ProjectPaneLink* acts = nullptr;
    WebPaneLink* web = nullptr;
    ProjectPaneLink* sub_item = nullptr;
    ProjectPaneLink* graph = nullptr;
    ProjectPaneLink* outline = nullptr;
    PrintPanelLink* print = nullptr;
    // The folder page shows its folder again after an attach.
    std::function<void()> refresh_folder;
    // The active view's network control lets go of the project (and of its links to the
    // frame's browser and shell helper).
    std::function<void()> detach_network;
};

// Whether an address taken from a shortcut, a search or the profile may be followed. The
// program's browser pane opens web pages, local files and the program's own pages; the
// desktop's browser is handed web pages only.
bool AddressMayBeFollowed(std::u16string_view address, bool in_browser_pane);

}  // namespace veltax
