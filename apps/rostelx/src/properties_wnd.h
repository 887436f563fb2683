#pragma once
// CPropertiesWnd: the docking pane that edits the current item of the active document: its
// name, hyperlink and auto-run setting, and what kind of object it holds. The pane follows one
// document at a time through a change sink on its item document; every edit is one undo step.
// Its toolbar expands and sorts the grid as the form editor's pane does, and links the hyperlink
// with the active web view: the page shown goes to the link, or the link's page is shown.
#include <platform/com/com_ptr.h>
#include <platform/frame/docking.h>
#include <platform/com/connection.h>
#include <platform/frame/property_grid.h>
#include <platform/frame/toolbar.h>

#include <memory>
#include <string>

#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>

#include "property_pane_frame.h"

namespace rostelx {

class CRostelXDoc;
class CPropertiesWnd;

// Grid item indices (each item's data).
inline constexpr DWORD_PTR kPropName = 0;
inline constexpr DWORD_PTR kPropUrl = 1;
inline constexpr DWORD_PTR kPropObject = 2;
inline constexpr DWORD_PTR kPropAutoActivate = 3;
// The group of the four (its data keeps it apart from the items when searched by data).
inline constexpr DWORD_PTR kGroup = 100;

class CItemPropertyGrid : public platform::frame::PropertyGrid {
public:
    explicit CItemPropertyGrid(CPropertiesWnd& pane) : pane_(pane) {}
    void OnPropertyChanged(platform::frame::PropertyGridProperty* prop) const override;

private:
    CPropertiesWnd& pane_;
};

class CPropertiesWnd : public apps_common::GridToolBarPane<CPropertiesWnd, platform::frame::DockingPane> {
public:
    CPropertiesWnd();
    ~CPropertiesWnd() override;

    int OnCreate() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // Follows `doc` (the previous document is let go first); null detaches.
    void AttachDocument(CRostelXDoc* doc);
    void DetachDocument();
    CRostelXDoc* document() const { return doc_; }
    // Rebuilds the grid from the current item; `building` shows the object's name, a refresh
    // whether the item has an object at all.
    void FillItemProperties(bool building = false);
    // Applies an edited grid value to the current item as one undo step.
    void OnPropertyChanged(platform::frame::PropertyGridProperty* prop);
    // The change notices of the attached item document.
    void OnChanged(LONG code);
    // The toolbar's links with the active web view: the hyperlink's page shown there (a beep when
    // the hyperlink is empty or there is no view), and the page shown there taken as the
    // hyperlink, as an edit of the item (a beep when there is none).
    void OnGoToLink();
    void OnTakeLink();
    // The hyperlink the grid shows.
    std::u16string LinkValue() const;

    platform::frame::ToolBar m_wndToolBar;
    CItemPropertyGrid m_wndPropList{*this};

private:
    class Sink;
    std::unique_ptr<Sink> sink_;
    CRostelXDoc* doc_ = nullptr;
    platform::ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
    platform::ComPtr<IRostel> current_item() const;
};

// The auto-run setting's text for a value, and back ("なし" for anything else).
std::u16string AutoActivateText(SHORT value);
SHORT AutoActivateValue(std::u16string_view text);

}  // namespace rostelx
