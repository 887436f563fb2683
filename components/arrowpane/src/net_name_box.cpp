// The in-place name box: an extended combo box below the new or clicked activity (or event
// node) that offers the names of the project's item master and runs its own message loop until
// Return, Escape or a click elsewhere ends it.
#include <chronoruler/iqtimescale.h>
#include <platform/gdi/api.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/ime.h>
#include <platform/ui/window.h>

#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>
#include <schedra/isubitems.h>

#include "net_edits.h"
#include "proj_view.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

constexpr int kNameBoxId = 103;
constexpr int kNameBoxLimit = 4096;
constexpr int kNameBoxMaxDepth = 32;
constexpr int kNameBoxMaxItems = 10000;
constexpr COLORREF kNameBoxKey = RGB(255, 0, 255);

// The box's pictures: 0 unused, 1 an item without children (a sheet), 2 one with children (a
// folder), on the magenta key.
HIMAGELIST name_box_images()
{
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 0);
    if (!list) return nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP strip = CreateCompatibleBitmap(screen, 48, 16);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, strip);
    const RECT all{0, 0, 48, 16};
    HBRUSH key = CreateSolidBrush(kNameBoxKey);
    FillRect(dc, &all, key);
    DeleteObject(key);
    HBRUSH paper = CreateSolidBrush(RGB(255, 255, 255));
    HBRUSH folder = CreateSolidBrush(RGB(240, 200, 80));
    HGDIOBJ old_brush = SelectObject(dc, paper);
    Rectangle(dc, 19, 1, 29, 15);
    SelectObject(dc, folder);
    Rectangle(dc, 33, 4, 47, 14);
    Rectangle(dc, 33, 2, 39, 5);
    SelectObject(dc, old_brush);
    DeleteObject(paper);
    DeleteObject(folder);
    SelectObject(dc, old);
    DeleteDC(dc);
    ImageList_AddMasked(list, strip, kNameBoxKey);
    DeleteObject(strip);
    return list;
}

ComPtr<IRostel> name_box_heading(IUnknown* object)
{
    ComPtr<IUnknown> heading;
    if (auto act = ComPtr<IUnknown>(object).query<IProjAct>())
        act->get_HeadingObject(heading.put());
    else if (auto node = ComPtr<IUnknown>(object).query<IProjNode>())
        node->get_HeadingObject(heading.put());
    return heading.query<IRostel>();
}

// The item tree whose names the box offers: the object's own item row without a sub-item master,
// else that master's root; the document's root when neither gives one.
ComPtr<IRostel> name_box_root(const CProjView& view, IUnknown* object)
{
    auto plan = NetPlan(view);
    if (!plan) return {};
    SHORT master = -1;
    plan->get_SubMasterID(&master);
    ComPtr<IRostel> root;
    if (master == -1) {
        root = name_box_heading(object);
    } else if (auto masters = ComPtr<IUnknown>(view.document()).query<ISubItems>()) {
        ComPtr<IDispatch> item;
        if (SUCCEEDED(masters->Item(master, item.put())) && item) {
            ComPtr<IUnknown> top;
            if (auto doc = ComPtr<IUnknown>(item.get()).query<IRostelDocument>(); doc && SUCCEEDED(doc->get_Root(top.put())))
                root = top.query<IRostel>();
        }
    }
    if (!root) {
        ComPtr<IUnknown> top;
        if (SUCCEEDED(plan->get_Root(top.put()))) root = top.query<IRostel>();
    }
    return root;
}

std::u16string name_box_name(IRostel* item)
{
    platform::Bstr name;
    if (item) item->get_Name(name.put());
    return NetText(name.get());
}

SHORT name_box_children(IRostel* item)
{
    SHORT n = 0;
    if (!item || FAILED(item->get_Count(&n)) || n < 0) return 0;
    return n;
}

void name_box_add(HWND box, const std::u16string& text, int image, int indent)
{
    std::u16string copy = text;
    COMBOBOXEXITEM item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT;
    item.iItem = -1;
    item.pszText = reinterpret_cast<LPWSTR>(copy.data());
    item.iImage = item.iSelectedImage = image;
    item.iIndent = indent;
    SendMessage(box, CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
}

// The root's items depth first, indented two steps per level.
void name_box_fill(HWND box, IRostel* parent, int level, int& added)
{
    if (level >= kNameBoxMaxDepth) return;
    const SHORT n = name_box_children(parent);
    for (SHORT i = 0; i < n && added < kNameBoxMaxItems; ++i) {
        ComPtr<IUnknown> child;
        if (FAILED(parent->FindIndex(i, child.put())) || !child) continue;
        auto item = child.query<IRostel>();
        if (!item) continue;
        const bool has_children = name_box_children(item.get()) > 0;
        name_box_add(box, name_box_name(item.get()), has_children ? 2 : 1, 2 * level);
        ++added;
        name_box_fill(box, item.get(), level + 1, added);
    }
}

bool name_box_mouse(UINT msg)
{
    return msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK;
}

// Runs the box until the user accepts (the text) or cancels (none).
std::optional<std::u16string> run_name_box(CProjView& view, const RECT& place, IUnknown* object,
                                           const std::u16string& current)
{
    HWND hwnd = NetWindow(view);
    SetCursor(LoadCursor(nullptr, MAKEINTRESOURCEW(IDC_ARROW)));
    HIMAGELIST images = name_box_images();
    ComPtr<IRostel> root = name_box_root(view, object);
    const bool drop = root && (name_box_children(root.get()) > 0 || !name_box_name(root.get()).empty());
    HWND box = platform::ui::create_control_px(hwnd, platform::ui::ControlKind::ComboBoxEx, kNameBoxId, place,
                                               WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL);
    if (!box) {
        if (images) ImageList_Destroy(images);
        return std::nullopt;
    }
    SendMessage(box, CB_LIMITTEXT, kNameBoxLimit);
    SendMessage(box, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    int added = 0;
    if (root) name_box_fill(box, root.get(), 0, added);
    if (added == 0 && root) name_box_add(box, name_box_name(root.get()), 1, 0);
    HWND edit = reinterpret_cast<HWND>(SendMessage(box, CBEM_GETEDITCONTROL));
    view.net_edits.name_box_edit = edit;
    if (edit) {
        if (!current.empty()) platform::ui::set_window_text(edit, current);
        SetFocus(edit);
        SetCapture(edit);
    }
    if (drop) SendMessage(box, CB_SHOWDROPDOWN, TRUE);

    // Keys and the box's own mouse input go on as usual; Return accepts, Escape cancels. A press
    // elsewhere is swallowed and takes the mouse from the box; the release that follows accepts,
    // as when the user clicks away from the box. (The release of the press that opened the box
    // comes before any such press and goes on as usual.)
    const auto own = [&](HWND target) { return target == box || target == edit || (box && IsChild(box, target)); };
    bool accepted = false, away = false;
    MSG msg{};
    for (;;) {
        if (!IsWindow(box)) break;  // the view went away under the box
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
            accepted = true;
            break;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
        if (name_box_mouse(msg.message) && !own(msg.hwnd)) {
            if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN) {
                if (!away) ReleaseCapture();
                away = true;
                continue;
            }
            if (away && (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP)) {
                accepted = true;
                break;
            }
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    const bool alive = IsWindow(box) != FALSE;
    // Text still being composed is part of an accepted name; it is finished before the name is
    // read (and dropped on cancel).
    if (HIMC ime = alive && edit ? ImmGetContext(edit) : nullptr) {
        ImmNotifyIME(ime, NI_COMPOSITIONSTR, accepted ? CPS_COMPLETE : CPS_CANCEL, 0);
        ImmReleaseContext(edit, ime);
    }
    std::u16string text = alive && edit ? platform::ui::window_text(edit) : std::u16string();
    ReleaseCapture();
    if (!alive) {
        if (images) ImageList_Destroy(images);
        view.net_edits.name_box_edit = nullptr;
        return std::nullopt;
    }
    SendMessage(box, CB_RESETCONTENT);
    DestroyWindow(box);
    if (images) ImageList_Destroy(images);
    view.net_edits.name_box_edit = nullptr;
    if (!accepted) return std::nullopt;
    return text;
}

// Names the object after its item row: the row is marked as edited and lends its address.
template <typename Object> void name_box_apply(Object* object, const std::u16string& text)
{
    object->put_Name(platform::Bstr(text).get());
    if (auto heading = name_box_heading(object)) {
        heading->put_EditMode(2);
        platform::Bstr url;
        if (SUCCEEDED(heading->get_URL(url.put()))) object->put_URL(url.get());
    }
}

template <typename Object> std::u16string name_box_current(Object* object)
{
    platform::Bstr name;
    object->get_Name(name.put());
    return NetText(name.get());
}

}  // namespace

RECT NameBoxRect(const RECT& r)
{
    RECT box{r.right - 200, r.bottom + 2, r.right, r.top + 150};
    if (box.left < 0) box.right -= box.left, box.left = 0;
    if (box.top < 0) box.bottom -= box.top, box.top = 0;
    return box;
}

bool EditActName(CProjView& view, const RECT& rect, UINT)
{
    auto layer = view.CurrentLayer();
    auto act = NetCurrent(layer.get(), 1).query<IProjAct>();
    if (!act) return false;
    const RECT place = NameBoxRect(rect);
    const std::u16string current = name_box_current(act.get());
    const auto text = run_name_box(view, place, act.get(), current);
    if (!text) return false;
    if (text->empty() || *text == current) {
        InvalidateRect(NetWindow(view), &place, FALSE);  // the box's area shows the network again
    } else {
        name_box_apply(act.get(), *text);
        LONG work = 0;
        SHORT line = 0;
        act->get_Work(&work);
        act->get_LineStyle(&line);
        if (work == 0 && line != 1 && line != 2) {
            // A newly named activity takes the working slots it spans as its work.
            if (auto scale = NetTimeScale(view)) {
                SHORT per_slot = 1;
                DATE from = 0, to = 0;
                LONG days = 0;
                scale->get_TimeScale(&per_slot);
                act->get_StartDate(&from);
                act->get_EndDate(&to);
                if (SUCCEEDED(scale->GetWorkDays(from, to, &days))) act->put_Work(per_slot * days);
            }
        }
        NetNotify(view, -1);
    }
    view.SelectOne(0, act.get());
    PostMessage(GetParent(NetWindow(view)), PVN_NETWORK_CLICK, 0, 0);
    return true;
}

bool EditNodeName(CProjView& view, const RECT& rect, UINT)
{
    auto layer = view.CurrentLayer();
    auto node = NetCurrent(layer.get(), 0).query<IProjNode>();
    if (!node) return false;
    const std::u16string current = name_box_current(node.get());
    const auto text = run_name_box(view, NameBoxRect(rect), node.get(), current);
    if (!text) return false;
    if (!text->empty() && *text != current) {
        name_box_apply(node.get(), *text);
        NetNotify(view, -1);
    }
    return true;
}

}  // namespace arrowpane
