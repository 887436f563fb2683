#pragma once
// CVeltaLayerTab: the strip of layer tabs below the network view, one tab per layer of the
// project and a last "※" tab that adds a layer. The strip only selects layers: what choosing a
// tab does is the view's. While the tabs are rebuilt the strip is not ready: no activation
// reaches the view and the active tab is not set from outside.
#include <platform/com/com_ptr.h>
#include <platform/com/unknown.h>
#include <platform/frame/tab_strip.h>

#include <functional>
#include <memory>

struct IPlanwork;
class QObject;

namespace veltax {

// The control id of the bar of tabs inside the strip.
inline constexpr UINT kLayerTabBarId = 0xE904;

// The label of the tab after the layers.
inline constexpr char16_t kNewLayerTabLabel[] = u"※";

class CVeltaLayerTab : public platform::frame::TabStrip {
public:
    CVeltaLayerTab();
    ~CVeltaLayerTab();

    BOOL Create(HWND parent, UINT id);

    // Rebuilds the tabs from the project (none: only the "※" tab); answers true when the
    // project's current layer differs from the one kept at the last rebuild.
    bool FillFromDocument(IPlanwork* project);
    // Refused while the strip is not ready.
    BOOL SetActiveTab(int index);
    bool ready() const { return ready_; }

    // Called after a left click on the tab that is (still) the active one.
    std::function<void()> on_active_tab_click;

    // The layer kept at the last rebuild (not a new reference).
    IUnknown* kept_layer() const { return kept_layer_.get(); }

private:
    bool ready_ = true;
    platform::ComPtr<IUnknown> kept_layer_;
    std::unique_ptr<QObject> click_filter_;
};

}  // namespace veltax
