#pragma once
// The item tree view control sited in a property page: made by class identifier in a site window
// that carries the control's id, sunken, at a rectangle of the page, and reached through its
// tree-view face. Keys typed into the control pass the page's pre-translate chain first, so the
// frame's mnemonics and accelerators keep working while the tree has the focus.
#include <platform/com/com_ptr.h>
#include <platform/ui/control_site.h>

#include <rostelpane/iviews.h>

namespace schedra {

class ItemTreeSite {
public:
    ItemTreeSite() = default;
    ~ItemTreeSite() { destroy(); }
    ItemTreeSite(const ItemTreeSite&) = delete;
    ItemTreeSite& operator=(const ItemTreeSite&) = delete;

    // The class the pages make for their tree. Tests put another class here (one that is no tree,
    // or one that is not registered) to see a page without its tree.
    static CLSID& tree_class();

    // Makes the control in a site window with id `id` at `rect` (pixels) of `page`.
    HRESULT create(HWND page, int id, const RECT& rect);
    // The control's tree-view face; null without a control or when the control has none.
    platform::ComPtr<IRostelTreeView> view() const { return window_.control<IRostelTreeView>(); }
    HWND hwnd() const { return window_.hwnd(); }
    void destroy() { window_.DestroyWindow(); }

private:
    platform::ui::ControlWindow window_;
};

}  // namespace schedra
