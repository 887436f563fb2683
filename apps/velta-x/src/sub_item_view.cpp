// The sub-item pane (see sub_item_view.h): creation, layout, binding, the list of masters, the
// item tree, the change sink and the pane's commands.
#include "sub_item_view.h"

#include <platform/com/ole_control.h>
#include <platform/com/variant.h>
#include <platform/frame/app.h>
#include <platform/ui/control.h>
#include <platform/ui/controls.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <rostelpane/ids.h>
#include <rostelpane/iviews.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iplanwork.h>
#include <schedra/isubitems.h>

#include "doc_undo_step.h"
#include "velta_doc.h"
#include "velta_ids.h"

namespace veltax {

using platform::ComPtr;

namespace {

// The pane's texts.
constexpr char16_t kSubItemColumn[] = u"補助項目名";
constexpr char16_t kSubItemTreeName[] = u"SubItemViewer";
constexpr char16_t kSubItemNoLibrary[] = u"項目ライブラリを登録できる環境が設定されていません";
// One button's texts: the label stands on the button and the prompt becomes its tooltip. An id
// here must also be in the list given to LoadToolBar and have a handler in register_commands.
struct SubItemButton {
    UINT id;
    const char16_t* label;
    const char16_t* prompt;
};
constexpr SubItemButton kSubItemButtons[] = {
    {ID_SUBITEM_ADD, u"補助項目の追加", u"補助項目をプロジェクトファイルに追加します。"},
    {ID_SUBITEM_DELETE, u"補助項目の削除", u"プロジェクトファイルから指定した補助項目を削除します。"},
    {ID_SUBITEM_PRIMARY, u"主項目", u"プロジェクトの主項目に戻します。"},
    {ID_SUBITEM_REGISTER, u"ライブラリへ登録", u"現在の主項目を項目ライブラリに登録します。"},
};
constexpr int kSubItemColumnWidth = 200;
// The change notice of a new current master.
constexpr LONG kSubItemMasterChanged = 5;

// COM guarantees one IUnknown pointer per object, whichever interface it is asked through, so this
// is the form in which objects are handed to the sink, the tree and the notices. Null in gives
// null out.
ComPtr<IUnknown> sub_identity(IUnknown* object)
{
    ComPtr<IUnknown> out;
    if (object) object->QueryInterface(IID_IUnknown, out.put_void());
    return out;
}

}  // namespace

CSubItemView::CSubItemView()
{
    register_commands();
}

// The sink is unadvised while the project is still held, then the project and the tree go. After
// WM_DESTROY the tree is already released and release_tree returns at once.
CSubItemView::~CSubItemView()
{
    unadvise_sink();
    m_pPlanwork = nullptr;
    release_tree();
}

// The tree drops its items before the reference that make_contents took is given back. Clearing
// the pointer makes a second call harmless, which matters because both WM_DESTROY and the
// destructor come here.
void CSubItemView::release_tree()
{
    if (!m_pTreeView) return;
    m_pTreeView->Detach();
    m_pTreeView->Release();
    m_pTreeView = nullptr;
}

// ---- creation and layout ----

int CSubItemView::OnCreate()
{
    if (DockingPane::OnCreate() == -1) return -1;
    // Hidden, the pane shows nothing of the project: its contents (and the tree's library) come
    // with its first showing.
    if (!IsWindowVisible(hwnd())) {
        contents_due_ = true;
        return 0;
    }
    // A pane that is visible at its creation must have its list and tree. When either is missing
    // the window is destroyed and -1 reported, unlike the first-showing path, which ignores the
    // result.
    if (make_contents()) return 0;
    ::DestroyWindow(hwnd());
    return -1;
}

bool CSubItemView::make_contents()
{
    // Cleared before anything can fail, so a failed attempt is not repeated at the next showing.
    contents_due_ = false;
    const HWND self = hwnd();
    // Made with an empty rectangle; AdjustLayout gives the list its place once the toolbar and the
    // tree exist.
    m_wndList = platform::ui::create_control_px(
        self, platform::ui::ControlKind::ListView, static_cast<int>(kSubItemListId), RECT{0, 0, 0, 0},
        LVS_REPORT | LVS_SHOWSELALWAYS | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER);
    if (!m_wndList) return false;
    SendMessage(m_wndList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // LVCOLUMN takes a non-const text pointer, hence the local copy of the constant.
    std::u16string column(kSubItemColumn);
    LVCOLUMN col{};
    col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    col.fmt = LVCFMT_LEFT;
    col.cx = kSubItemColumnWidth;
    col.pszText = column.data();
    SendMessage(m_wndList, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&col));

    // A toolbar that cannot be created is no failure: the pane goes on without it, and
    // AdjustLayout then counts its height as 0.
    if (m_wndToolBar.Create(self, self, this, frame(), kSubItemToolBarId)) {
        m_wndToolBar.LoadToolBar({ID_SUBITEM_ADD, ID_SUBITEM_DELETE, platform::frame::ID_SEPARATOR, ID_SUBITEM_PRIMARY,
                                  platform::frame::ID_SEPARATOR, ID_SUBITEM_REGISTER});
        for (const SubItemButton& b : kSubItemButtons) {
            m_wndToolBar.SetButtonText(b.id, b.label);
            m_wndToolBar.SetButtonTooltip(b.id, b.prompt);
        }
    }

    RECT client{};
    GetClientRect(self, &client);
    constexpr DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_VSCROLL;
    // detach moves the reference out of the smart pointer into the raw member, so release_tree has
    // to give it back.
    if (SUCCEEDED(
            m_wndTreeView.CreateControl(CLSID_RostelTreeView, kSubItemTreeName, style, client, self, kSubItemTreeId)))
        if (ComPtr<IRostelTreeView> tree = m_wndTreeView.control<IRostelTreeView>()) m_pTreeView = tree.detach();
    if (!m_pTreeView) {
        // Without its item tree the pane has nothing to show the masters' items in: made at the
        // frame's creation the pane is not made at all, made at its first showing it stands
        // with the list alone.
        m_wndTreeView.DestroyWindow();
        return false;
    }
    // The callback captures this pane and passes messages to the tree before normal dispatch. It
    // is set after the tree is known to exist.
    platform::ui::set_pre_translate(self, [this](MSG* msg) { return PreTranslateMessage(msg) != FALSE; });
    AdjustLayout();
    return true;
}

void CSubItemView::AdjustLayout()
{
    const HWND self = hwnd();
    if (!IsWindow(self)) return;
    RECT client{};
    GetClientRect(self, &client);
    // The children reach one pixel past the client area on each side, so their outer borders fall
    // outside it. A client of 300 x 400 with a 28 pixel toolbar gives width 302 and a list height
    // of (400 - 28 + 2) / 2 = 187. The list starts at y 27 and the tree at 214, with height 400 -
    // 187 - 28 + 2 = 187, ending at 401. With an odd height the tree gets the spare pixel.
    const int left = client.left - 1, top = client.top - 1;
    const int width = client.right - client.left + 2, height = client.bottom - client.top;
    const int bar = m_wndToolBar.hwnd() ? m_wndToolBar.CalcFixedHeight() : 0;
    // The list and the tree share the height below the toolbar.
    const int list = (height - bar + 2) / 2;
    constexpr UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (IsWindow(m_wndToolBar.hwnd())) SetWindowPos(m_wndToolBar.hwnd(), nullptr, left, top, width, bar, flags);
    if (IsWindow(m_wndList)) SetWindowPos(m_wndList, nullptr, left, top + bar, width, list, flags);
    if (IsWindow(m_wndTreeView.hwnd()))
        SetWindowPos(m_wndTreeView.hwnd(), nullptr, left, top + bar + list, width, height - list - bar + 2, flags);
}

void CSubItemView::OnSize(int, int)
{
    AdjustLayout();
}

void CSubItemView::OnShowWindow(bool shown)
{
    if (!shown) return;
    // The contents must exist before AttachDocument below, which fills the list and the tree. The
    // result is ignored: without a tree the pane keeps its list.
    if (contents_due_) make_contents();
    // Every showing binds the pane again: it shows the project as it is now.
    AttachDocument();
    fit_shown_size();
}

// ---- binding ----

void CSubItemView::AttachDocument()
{
    // Unbinding first means the sink is never advised on two projects at once and the tree lets
    // the former items go.
    DetachDocument();
    platform::frame::FrameWindow* main = PaneMainWindow();
    platform::frame::Document* doc = main ? main->GetActiveDocument() : nullptr;
    if (!doc) return;
    auto* vdoc = dynamic_cast<CVeltaXDoc*>(doc);
    // A document of another class, or one without a project, leaves m_pPlanwork null. ReloadList
    // then just empties the list and RefreshItemTree leaves the tree detached.
    if (IPlanwork* project = vdoc ? vdoc->m_pPlanwork.get() : nullptr) {
        m_pPlanwork = ComPtr<IPlanwork>(project);
        advise_sink(sub_identity(project).get());
    }
    ReloadList();
    RefreshItemTree();
    if (m_pTreeView) m_pTreeView->put_EditMode(0);
}

// The tree lets go of its items first, then the listening ends, and the project reference goes
// last. Calling it again on an unbound pane is harmless, and AttachDocument relies on that.
void CSubItemView::DetachDocument()
{
    if (m_pTreeView) m_pTreeView->Detach();
    unadvise_sink();
    m_pPlanwork = nullptr;
}

bool CSubItemView::HasWindow() const
{
    return IsWindow(hwnd());
}

void CSubItemView::Attach(platform::frame::Document*, IUnknown*)
{
    AttachDocument();
}

void CSubItemView::Detach()
{
    DetachDocument();
}

// The answer -1 means the primary item but also comes back without a project, so callers that must
// tell the two apart test m_pPlanwork as well.
SHORT CSubItemView::current_master() const
{
    SHORT master = -1;
    if (m_pPlanwork) m_pPlanwork->get_SubMasterID(&master);
    return master;
}

void CSubItemView::notify_master_changed()
{
    // The pane's own sink is the sender: the other listeners hear of it, this pane does not.
    if (m_pPlanwork)
        m_pPlanwork->RequestNotify(static_cast<IPropertyNotifySink*>(&m_xPropertyNotifySink), kSubItemMasterChanged);
}

// ---- the list and the tree ----

void CSubItemView::ReloadList()
{
    if (!IsWindow(m_wndList)) return;
    // Emptying and filling the list is no choice of the user: the rows' selection changes on
    // the way do not reach the project.
    filling_ = true;
    SendMessage(m_wndList, LVM_DELETEALLITEMS, 0, 0);
    if (m_pPlanwork) {
        ComPtr<ISubItems> masters;
        m_pPlanwork->QueryInterface(IID_ISubItems, masters.put_void());
        SHORT count = 0;
        if (masters) masters->get_Count(&count);
        int row = 0;
        for (SHORT i = 0; i < count; ++i) {
            ComPtr<IDispatch> item;
            ComPtr<IRostelDocument> items;
            ComPtr<IRostel> rostel;
            if (FAILED(masters->Item(i, item.put())) || !item) continue;
            // An element arrives as IDispatch; its name is reached through IRostelDocument and
            // from there IRostel.
            item->QueryInterface(IID_IRostelDocument, items.put_void());
            if (items) items->QueryInterface(IID_IRostel, rostel.put_void());
            if (!rostel) continue;
            platform::Bstr name;
            rostel->get_Name(name.put());
            // pszText wants a writable pointer, so the name is copied. The list view makes its own
            // copy during the SendMessage, and the buffer need not outlive the loop step.
            std::u16string text(name.view());
            LVITEM lv{};
            lv.mask = LVIF_TEXT;
            lv.iItem = row++;
            lv.pszText = text.data();
            SendMessage(m_wndList, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&lv));
        }
        // Must be cleared before the selection below: LVM_SETITEMSTATE sends LVN_ITEMCHANGED back
        // before it returns, and OnListItemChanged ignores notices while the flag is set.
        filling_ = false;
        // The current master's row is selected through the selection handler, as a click does.
        if (const SHORT master = current_master(); master >= 0) {
            LVITEM state{};
            state.stateMask = LVIS_SELECTED;
            state.state = LVIS_SELECTED;
            SendMessage(m_wndList, LVM_SETITEMSTATE, static_cast<WPARAM>(master), reinterpret_cast<LPARAM>(&state));
        }
    }
    // Covers the path without a project, where the reset inside the block is not reached.
    filling_ = false;
    InvalidateRect(m_wndList, nullptr, TRUE);
}

void CSubItemView::RefreshItemTree()
{
    // A hidden pane leaves the tree as it is and records that it is out of date. WM_PAINT reads
    // the flag and calls here again once the pane is drawn.
    if (!m_pTreeView || !IsVisible()) {
        m_bTreeShown = FALSE;
        return;
    }
    m_bTreeShown = TRUE;
    // Detached before the new items are looked up, so a lookup that fails leaves an empty tree and
    // not the former master's items.
    m_pTreeView->Detach();
    if (!m_pPlanwork) return;
    const SHORT master = current_master();
    ComPtr<IUnknown> items;
    // A negative index stands for the primary item, whose items belong to the project itself.
    // Otherwise the index selects from the masters: 2 attaches what Item(2) returns.
    if (master < 0) {
        ComPtr<IRostelDocument> own;
        m_pPlanwork->QueryInterface(IID_IRostelDocument, own.put_void());
        items = sub_identity(own.get());
    } else {
        ComPtr<ISubItems> masters;
        ComPtr<IDispatch> item;
        m_pPlanwork->QueryInterface(IID_ISubItems, masters.put_void());
        if (masters) masters->Item(master, item.put());
        items = sub_identity(item.get());
    }
    if (items) m_pTreeView->Attach(items.get());
}

void CSubItemView::OnListItemChanged(int row, UINT new_state, UINT old_state)
{
    // Besides refills, this ignores notices that arrive while no project is bound, such as during
    // teardown.
    if (!m_pPlanwork || filling_) return;
    // With LVIS_FOCUSED = 1 and LVIS_SELECTED = 2, a click on row 2 that yields a new state of 3
    // makes master 2 current. A row going from 2 to 0 returns to the primary item. The old state
    // is compared for equality, so going from 3 to 0 matches neither branch and changes nothing.
    if (new_state & LVIS_SELECTED) {
        m_pPlanwork->put_SubMasterID(static_cast<SHORT>(row));
    } else if (old_state == LVIS_SELECTED) {
        m_pPlanwork->put_SubMasterID(-1);
    } else {
        return;
    }
    // The master is already stored in the project at this point, as both calls depend on it: the
    // tree reads it back through current_master and listeners may do the same.
    RefreshItemTree();
    notify_master_changed();
}

// ---- change notices ----

HRESULT CSubItemView::OnDocumentChanged(DISPID dispid)
{
    switch (dispid) {
    // These notices rebind the whole pane. A hidden pane skips them, because OnShowWindow binds it
    // again anyway.
    case 5:
    case -1:
    case -10:
    case -12:
        if (IsWindowVisible(hwnd())) AttachDocument();
        return S_OK;
    // Posted, not done here, so the list is rebuilt after the notifying call has returned. WM_USER
    // in WindowProc does the work.
    case 16:
        if (IsWindowVisible(hwnd())) PostMessage(hwnd(), WM_USER, 0, 0);
        return S_OK;
    // Obeyed by a hidden pane too, since it may still hold the project from an earlier showing.
    case -2:
        DetachDocument();
        return S_OK;
    default:
        return S_FALSE;
    }
}

// ---- commands ----

void CSubItemView::register_commands()
{
    using platform::frame::CommandUI;
    on_command(ID_SUBITEM_ADD, [this] { OnAddSubItem(); });
    on_command(ID_SUBITEM_DELETE, [this] { OnDeleteSubItem(); });
    on_command(ID_SUBITEM_PRIMARY, [this] { OnPrimaryItem(); });
    on_command(ID_SUBITEM_REGISTER, [this] { OnRegisterLibrary(); });
    for (UINT id : {ID_SUBITEM_ADD, ID_SUBITEM_REGISTER})
        on_update(id, [this](CommandUI& ui) { ui.Enable(m_pPlanwork != nullptr); });
    // Deleting needs a current sub-item master; the primary item (-1) cannot be removed, so the
    // button is off while it is current.
    on_update(ID_SUBITEM_DELETE, [this](CommandUI& ui) { ui.Enable(m_pPlanwork && current_master() >= 0); });
    on_update(ID_SUBITEM_PRIMARY, [this](CommandUI& ui) {
        ui.Enable(m_pPlanwork != nullptr);
        // The explicit project test keeps the button unchecked when nothing is bound, where
        // current_master also answers -1.
        ui.SetCheck(m_pPlanwork && current_master() == -1 ? 1 : 0);
    });
}

void CSubItemView::OnAddSubItem()
{
    // The item quick library of the main frame adds the chosen item file as a master.
    if (platform::frame::FrameWindow* main = PaneMainWindow())
        SendMessage(main->hwnd(), WM_COMMAND, ID_LIB_ITEMSELECT, 0);
}

void CSubItemView::OnPrimaryItem()
{
    if (!m_pPlanwork) return;
    // Keeps the project for the whole call: the notice at the end reaches this pane's own sink,
    // whose AttachDocument clears and resets m_pPlanwork while this method is still running.
    ComPtr<IPlanwork> project = m_pPlanwork;
    DocUndoStep step(project.get());
    project->put_SubMasterID(-1);
    // Closed before the notice goes out, so whatever listeners do in response lies outside this
    // step.
    step.close();
    // Every listener hears of it, this pane's own sink included.
    ComPtr<IUnknown> sender = sub_identity(m_pTreeView);
    project->RequestNotify(sender.get(), kSubItemMasterChanged);
}

void CSubItemView::OnDeleteSubItem()
{
    if (!m_pPlanwork) return;
    ComPtr<IPlanwork> project = m_pPlanwork;
    ComPtr<ISubItems> masters;
    project->QueryInterface(IID_ISubItems, masters.put_void());
    // Read before the step is opened: with the primary item current the method leaves without
    // having started one.
    const SHORT master = current_master();
    if (!masters || master < 0) return;
    ComPtr<IDispatch> item;
    masters->Item(master, item.put());
    ComPtr<IUnknown> identity = sub_identity(item.get());
    // The removal and the return to the primary item (whose own step nests in this one) are one
    // undo step.
    DocUndoStep step(project.get());
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UNKNOWN;
    // The variant only borrows the pointer that identity holds, so it is not passed to
    // VariantClear, which would release a reference it does not own.
    v.punkVal = identity.get();
    masters->Remove(v, TRUE);
    // The current index pointed at the removed master, so the project goes back to -1. The call
    // also sends the notice through which this pane rebuilds its list.
    OnPrimaryItem();
    step.close();
    if (platform::frame::FrameWindow* main = PaneMainWindow())
        if (platform::frame::Document* doc = main->GetActiveDocument()) doc->SetModifiedFlag(TRUE);
}

void CSubItemView::OnRegisterLibrary()
{
    if (!m_pPlanwork) {
        AfxMessageBox(kSubItemNoLibrary, MB_OK);
        return;
    }
    // Posted, so this handler returns before the main frame acts on the command, whereas
    // OnAddSubItem waits for the frame.
    if (platform::frame::FrameWindow* main = PaneMainWindow()) PostMessage(main->hwnd(), WM_COMMAND, ID_LIB_ITEMREG, 0);
}

// ---- messages ----

LRESULT CSubItemView::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    // Answered here so that the base class does not erase the background.
    case WM_ERASEBKGND:
        return FALSE;
    case WM_PAINT:
        // A pane that was hidden when the master changed catches up now.
        if (!m_bTreeShown) RefreshItemTree();
        break;
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
        if (hdr && hdr->idFrom == kSubItemListId && hdr->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lp);
            OnListItemChanged(change->iItem, change->uNewState, change->uOldState);
            return 0;
        }
        break;
    }
    // Sent by the pane to itself from OnDocumentChanged for notice 16. The project binding stays;
    // just the shown contents are read again.
    case WM_USER:
        ReloadList();
        RefreshItemTree();
        SetFocus(hwnd());
        return 0;
    // The project is unbound while the tree still exists, and the tree reference is released
    // before its host window goes. The base class sees the message last.
    case WM_DESTROY:
        contents_due_ = false;
        DetachDocument();
        release_tree();
        m_wndTreeView.DestroyWindow();
        break;
    default:
        break;
    }
    return ControlPane::WindowProc(msg, wp, lp);
}

BOOL CSubItemView::PreTranslateMessage(MSG* msg)
{
    if (!msg || !m_pTreeView) return FALSE;
    ComPtr<IOleControl> control;
    m_pTreeView->QueryInterface(IID_IOleControl, control.put_void());
    // The tree's mnemonic answer is a gate: unless it is S_OK, the accelerator is not tried and
    // the message goes on to normal dispatch.
    if (!control || control->OnMnemonic(msg) != S_OK) return FALSE;
    ComPtr<IOleInPlaceActiveObject> active;
    m_pTreeView->QueryInterface(IID_IOleInPlaceActiveObject, active.put_void());
    return active && active->TranslateAccelerator(msg) == S_OK;
}

}  // namespace veltax
