// The layer tab strip (see layer_tab.h).
#include "layer_tab.h"

#include <platform/com/memory.h>
#include <platform/ui/window.h>

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>
#include <QTimer>

#include <rostelstore/irostel.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>

namespace veltax {

namespace {

// A left press on a tab is checked once the tab bar has handled it (which may have switched
// tabs, or been turned back by the view).
class ActiveTabClickFilter : public QObject {
public:
    explicit ActiveTabClickFilter(CVeltaLayerTab* strip) : strip_(strip) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            // The right button's menu is the view's: it hears WM_CONTEXTMENU from the strip at the
            // screen point, after the press has made the tab under it the current layer.
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            const HWND strip = strip_->hwnd();
            if (IsWindow(strip))
                if (HWND view = GetParent(strip); IsWindow(view))
                    SendMessage(view, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(strip),
                                MAKELPARAM(static_cast<WORD>(at.x()), static_cast<WORD>(at.y())));
            return true;
        }
        // The bar's own context-menu event would ask a second time.
        if (event->type() == QEvent::ContextMenu) return true;
        if (event->type() != QEvent::MouseButtonPress) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        QPointer<QTabBar> bar = qobject_cast<QTabBar*>(watched);
        const QPoint at = mouse->position().toPoint();
        QTimer::singleShot(0, this, [this, bar, at] {
            if (!bar) return;
            const int index = bar->tabAt(at);
            if (index >= 0 && index == strip_->GetActiveTab() && strip_->on_active_tab_click)
                strip_->on_active_tab_click();
        });
        return false;
    }

private:
    CVeltaLayerTab* strip_;
};

// The name of a layer (empty when it has none).
std::u16string layer_name(IDispatch* item)
{
    platform::ComPtr<IRostel> rostel;
    if (!item || FAILED(item->QueryInterface(IID_IRostel, rostel.put_void())) || !rostel) return {};
    platform::Bstr name;
    if (FAILED(rostel->get_Name(name.put()))) return {};
    return std::u16string(name.view());
}

}  // namespace

CVeltaLayerTab::CVeltaLayerTab() = default;

CVeltaLayerTab::~CVeltaLayerTab()
{
    click_filter_.reset();
    kept_layer_.reset();
}

BOOL CVeltaLayerTab::Create(HWND parent, UINT id)
{
    if (!TabStrip::Create(parent, RECT{0, 0, 0, 0}, id)) return FALSE;
    EnableInPlaceEdit(true);
    // The bar of tabs is a control of its own, so that scripts and tests find it by id.
    platform::ui::attach_window(bar(), {}, static_cast<int>(kLayerTabBarId));
    click_filter_ = std::make_unique<ActiveTabClickFilter>(this);
    bar()->installEventFilter(click_filter_.get());
    return TRUE;
}

BOOL CVeltaLayerTab::SetActiveTab(int index)
{
    if (!ready_) return FALSE;
    return TabStrip::SetActiveTab(index);
}

bool CVeltaLayerTab::FillFromDocument(IPlanwork* project)
{
    ready_ = false;
    EnableActivateNotify(false);
    SetRedraw(false);
    RemoveAllTabs();

    bool changed = false;
    int active = -1;
    if (project) {
        platform::ComPtr<IUnknown> current;
        project->get_CurrentLayer(current.put());
        if (current.get() != kept_layer_.get()) {
            kept_layer_ = current;
            changed = true;
        }
        platform::ComPtr<IProjLayers> layers;
        SHORT count = 0;
        if (SUCCEEDED(project->QueryInterface(IID_IProjLayers, layers.put_void())) && layers &&
            SUCCEEDED(layers->get_Count(&count))) {
            for (SHORT i = 0; i < count; ++i) {
                platform::ComPtr<IDispatch> item;
                if (FAILED(layers->Item(i, item.put())) || !item) continue;
                platform::ComPtr<IProjLayer> layer;
                if (FAILED(item->QueryInterface(IID_IProjLayer, layer.put_void())) || !layer) continue;
                const int tab = AddTab(layer_name(item.get()));
                platform::ComPtr<IUnknown> identity;
                item->QueryInterface(IID_IUnknown, identity.put_void());
                if (current && identity.get() == current.get()) active = tab;
            }
        }
    }
    AddTab(kNewLayerTabLabel);

    TabStrip::SetActiveTab(active);
    SetRedraw(true);
    place_bar();
    EnableActivateNotify(true);
    ready_ = true;
    return changed;
}

}  // namespace veltax
