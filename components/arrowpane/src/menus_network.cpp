// The network's context menu: what lies under the pointer chooses the popup and becomes the
// current object; the adapters of the node, activity and comment popups; the double click.
#include <platform/com/ole_control.h>
#include <platform/gdi/api.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <penline/iveltadrawhelper.h>
#include <shellmate/islmshelhelper.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojobject.h>

#include "arrowpane_strings.h"
#include "commands_support.h"
#include "menus_support.h"
#include "proj_view.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

// A device context of the view's window for the hit tests of one menu or click.
struct MenuDc {
    explicit MenuDc(HWND window) : hwnd(window), dc(GetDC(window)) {}
    ~MenuDc()
    {
        if (dc) ReleaseDC(hwnd, dc);
    }
    MenuDc(const MenuDc&) = delete;
    MenuDc& operator=(const MenuDc&) = delete;
    HWND hwnd;
    HDC dc;
};

// The kinds of object the network hit tests find, in the layer's terms.
enum class NetHit { none, comment, node, activity };

// The current layer when it can be edited; a layer that cannot beeps, and answers none.
ComPtr<IProjLayer> editable_layer(CProjView& view)
{
    auto layer = view.CurrentLayer();
    LONG can_edit = 1;
    if (layer) layer->get_CanEdit(&can_edit);
    if (layer && !can_edit) {
        MessageBeep(0);
        return nullptr;
    }
    return layer;
}

}  // namespace

void CProjView::OnNetworkContextMenu(POINT pt)
{
    auto layer = editable_layer(*this);
    if (!layer) return;
    HWND hwnd = control_window();
    selected_rows_.clear();
    row_anchor_ = -1;
    selection_edits_.row_move = false;
    const RECT pane = NetworkPaneRect();
    int popup = -1;
    {
        MenuDc window_dc(hwnd);
        HDC dc = window_dc.dc;
        // The first object under the point, in the order the menus prefer them.
        const auto hit = [&](ComPtr<IUnknown>& object) {
            RECT r{};
            int part = -1;
            if (HitTestComment(pane, pt, &part, &object)) return NetHit::comment;
            if (HitNodeText(dc, pane, pt, &r, &object)) return NetHit::node;
            if (HitActText(dc, pane, pt, &r, &object)) return NetHit::activity;
            if (HitNode(dc, pane, pt, &object)) return NetHit::node;
            if (HitAct(dc, pane, pt, &object)) return NetHit::activity;
            return NetHit::none;
        };
        const auto toggle_mode = [&] {
            command_state.context_kind = 0;
            if (input_mode_ == 1) EndPendingStart();
            input_mode_ = input_mode_ == 0 ? 1 : 0;
        };
        if (selection_.size() < 2) {
            if (input_mode_ >= 1 && input_mode_ <= 3) {
                if (input_mode_ == 1) EndPendingStart();
                input_mode_ = 0;
                command_state.context_kind = 0;
            } else if (input_mode_ == 4) {
                if (HitProgressLine(pt, nullptr))
                    popup = kThunderPopup;
                else
                    input_mode_ = 0;
            } else {
                ComPtr<IUnknown> object;
                const NetHit kind = hit(object);
                if (kind == NetHit::none) {
                    toggle_mode();
                } else {
                    SelectOne(0, object.get());
                    if (kind == NetHit::comment) {
                        layer->put_CurrentComment(object.get());
                        popup = kCmtPopup;
                        command_state.context_kind = 0;
                    } else if (kind == NetHit::node) {
                        layer->put_CurrentNode(object.get());
                        popup = kNodePopup;
                        command_state.context_kind = 2;
                    } else {
                        layer->put_CurrentActivity(object.get());
                        popup = kActPopup;
                        command_state.context_kind = 1;
                    }
                }
            }
        } else {
            // A point on one of the selected objects keeps the selection and offers its menu.
            for (IUnknown* selected : selection_) {
                auto face = ComPtr<IUnknown>(selected).query<IProjObject>();
                HRGN region = nullptr;
                if (!face || FAILED(face->CreateHitRegion(draw_helper_.get(), dc, 0, &region)) || !region) continue;
                const bool inside = PtInRegion(region, pt.x, pt.y);
                DeleteObject(region);
                if (inside) {
                    popup = kAreaPopup;
                    break;
                }
            }
            if (popup == kAreaPopup) {
                command_state.context_kind = 0;
                ComPtr<IUnknown> object;
                const NetHit kind = hit(object);
                layer->put_CurrentComment(kind == NetHit::comment ? object.get() : nullptr);
                layer->put_CurrentNode(kind == NetHit::node ? object.get() : nullptr);
                layer->put_CurrentActivity(kind == NetHit::activity ? object.get() : nullptr);
            } else {
                toggle_mode();
            }
        }
    }
    context_menu_ = CreateViewMenu();
    if (popup >= 0) {
        invalidate(false);
        POINT screen = pt;
        ClientToScreen(hwnd, &screen);
        TrackPopupMenu(GetSubMenu(context_menu_, popup), TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd, nullptr);
    } else {
        SelectOne(0, nullptr);
        invalidate(false);
    }
    DestroyMenu(context_menu_);
    context_menu_ = nullptr;
    ShowModeStatus();
    if (popup < 0) PostMessage(GetParent(hwnd), PVN_NETWORK_CLICK, 0, 0);
}

namespace {

// The popups of the node, the activity and the comment: the entries that need the object, the
// link entry, and what goes without the object.
struct ObjectPopup {
    int kind;  // 0 node, 1 activity, 2 comment
    std::initializer_list<UINT> greyed;
    std::initializer_list<UINT> removed;
    UINT link;
};

const ObjectPopup kObjectPopups[] = {
    {0, {32820, 32823, 32861, 32822}, {207, 32775, 33066, 32998, 32999}, 33066},
    {1, {32824, 32861, 32828, 32829, 32826, 32827}, {206, 32775, 32778, 32776}, 32778},
    {2, {32849, 32861}, {32777}, 32777},
};

}  // namespace

// The adapters share one walk: without the object its entries go grey or away; with it, what
// the object lacks goes away, searches and the embedded object's verbs come in.
static void prepare_object_popup(CProjView& view, HMENU menu, int kind)
{
    const ObjectPopup& shape = kObjectPopups[kind];
    auto layer = view.CurrentLayer();
    ComPtr<IUnknown> object = view.document() ? CurrentObjectOf(layer.get(), kind) : ComPtr<IUnknown>();
    if (!object) {
        for (UINT id : shape.greyed)
            EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
        for (UINT id : shape.removed)
            DeleteMenu(menu, id, MF_BYCOMMAND);
        TidySeparators(menu);
        return;
    }
    auto node = object.query<IProjNode>();
    auto act = object.query<IProjAct>();
    auto comment = object.query<IProjComment>();
    platform::Bstr address;
    ComPtr<IDispatch> embedded;
    ComPtr<IFontDisp> font;
    if (kind == 0 && node) {
        if (node->CanDelete() != S_OK) EnableMenuItem(menu, 32861, MF_BYCOMMAND | MF_GRAYED);
        node->get_TextFont(font.put());
        node->get_ObjectEx(embedded.put());
        node->get_URL(address.put());
        ComPtr<IUnknown> layers_unknown;
        SHORT layers = 0;
        if (auto plan = ComPtr<IUnknown>(view.document()).query<IPlanwork>()) plan->get_Layers(layers_unknown.put());
        if (auto all = layers_unknown.query<IProjLayers>()) all->get_Count(&layers);
        if (layers <= 1) {
            DeleteMenu(menu, 32998, MF_BYCOMMAND);
            DeleteMenu(menu, 32999, MF_BYCOMMAND);
        }
        LONG event = 0;
        node->get_IsEvent(&event);
        if (!event) DeleteMenu(menu, 32780, MF_BYCOMMAND);
    } else if (kind == 1 && act) {
        act->get_TextFont(font.put());
        act->get_ObjectEx(embedded.put());
        act->get_URL(address.put());
        LONG critical = 0;
        act->get_IsCritical(&critical);
        if (!critical) DeleteMenu(menu, 32776, MF_BYCOMMAND);
    } else if (kind == 2 && comment) {
        comment->get_URL(address.put());
    }
    if (kind != 2) {
        // An object without a font of its own already shows the file's standard font.
        if (!font) DeleteMenu(menu, kind == 0 ? 207u : 206u, MF_BYCOMMAND);
        if (embedded) AddVerbMenu(menu, embedded.get(), view.command_state.verbs);
        if (ISLMShelHelper* shell = view.shell_helper()) {
            HMENU searches = CreatePopupMenu();
            shell->CreateSearchesMenu(reinterpret_cast<LONG_PTR>(searches));
            OLECHAR label[4096] = {};
            GetMenuString(menu, 32775, label, 4096, MF_BYCOMMAND);
            if (!ModifyMenu(menu, 32775, MF_BYCOMMAND | MF_POPUP, reinterpret_cast<UINT_PTR>(searches), label))
                DestroyMenu(searches);
        } else {
            DeleteMenu(menu, 32775, MF_BYCOMMAND);
        }
    }
    // The link entry keeps its label; it goes only when there is nowhere to go.
    if (address.empty()) DeleteMenu(menu, shape.link, MF_BYCOMMAND);
    TidySeparators(menu);
}

void CProjView::PrepareNodePopup(HMENU menu)
{
    prepare_object_popup(*this, menu, 0);
}

void CProjView::PrepareActPopup(HMENU menu)
{
    prepare_object_popup(*this, menu, 1);
}

void CProjView::PrepareCommentPopup(HMENU menu)
{
    prepare_object_popup(*this, menu, 2);
}

void CProjView::OnNetworkDoubleClick(POINT pt)
{
    auto layer = editable_layer(*this);
    if (!layer) return;
    HWND hwnd = control_window();
    if (input_mode_ == 4) {
        if (HitProgressLine(pt, nullptr)) SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(32768, 0), 0);
        return;
    }
    const RECT pane = NetworkPaneRect();
    ComPtr<IUnknown> object;
    NetHit kind = NetHit::none;
    {
        MenuDc window_dc(hwnd);
        HDC dc = window_dc.dc;
        RECT r{};
        int part = -1;
        if (HitTestComment(pane, pt, &part, &object))
            kind = NetHit::comment;
        else if (HitNodeText(dc, pane, pt, &r, &object))
            kind = NetHit::node;
        else if (HitActText(dc, pane, pt, &r, &object))
            kind = NetHit::activity;
        else if (HitAct(dc, pane, pt, &object))
            kind = NetHit::activity;
        else if (HitNode(dc, pane, pt, &object))
            kind = NetHit::node;
    }
    if (kind == NetHit::comment) {
        RunEdit(ViewEdit::CommentEdit, ViewEditRequest{pt, 0, object.get()});
        return;
    }
    // An embedded object opens; an object without one shows its pages.
    ComPtr<IDispatch> embedded;
    if (auto node = object.query<IProjNode>(); kind == NetHit::node && node) {
        node->get_ObjectEx(embedded.put());
        if (embedded)
            node->ObjectActivate(-2, 0);
        else
            node->ShowProperty(reinterpret_cast<LONG_PTR>(hwnd));
    } else if (auto act = object.query<IProjAct>(); kind == NetHit::activity && act) {
        act->get_ObjectEx(embedded.put());
        if (embedded)
            act->ObjectActivate(-2, 0);
        else
            act->ShowProperty(reinterpret_cast<LONG_PTR>(hwnd));
    }
}

}  // namespace arrowpane
