/*
 * Carries the behaviour the item views share: commands, the context menu, keys, links, searches
 * and drag and drop, worked out against one document and its current edit item. Accelerators,
 * context menu choices and WM_COMMAND messages meet in run_command, which has the document make
 * the change and announces it where needed. edit_mode gates what is allowed, and structural
 * commands need the value 2. The host is reached through frame_, from which the browser pane and
 * the search helper are fetched. busy is above zero while a selection or a notification is being
 * passed to the document.
 */
#include "view_core.h"

#include <common/hyperlink.h>
#include <common/web_search.h>
#include <platform/com/connection.h>
#include <platform/com/runtime.h>
#include <platform/com/variant.h>
#include <platform/ui/control.h>
#include <platform/ui/clipboard.h>
#include <platform/ui/control_site.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <revertix/revertix.h>
#include <rostelpane/ids.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <utility>

#include "rostelpane_strings.h"

namespace rostelpane {

using platform::ComPtr;

namespace {

// Returned by reference, so that set_url_opener can replace the function held in the static.
UrlOpener& opener()
{
    // The desktop opens the page through the UI service, which a scripted run records.
    static UrlOpener o = [](const std::u16string& address) { return platform::ui::service().open_address(address); };
    return o;
}

// The keyboard table of both views.
const ACCEL kKeys[] = {
    {FVIRTKEY, VK_ESCAPE, 32768},
    {FVIRTKEY | FSHIFT, VK_F1, 57669},
    {FVIRTKEY | FCONTROL, 'C', 57634},
    {FVIRTKEY | FCONTROL, VK_INSERT, 57634},
    {FVIRTKEY | FSHIFT, VK_DELETE, 57635},
    {FVIRTKEY | FCONTROL, 'X', 57635},
    {FVIRTKEY | FCONTROL, 'V', 57637},
    {FVIRTKEY | FSHIFT, VK_INSERT, 57637},
    {FVIRTKEY, VK_F1, 57670},
    {FVIRTKEY, VK_INSERT, 32776},
    {FVIRTKEY | FALT, VK_INSERT, 32771},
    {FVIRTKEY, VK_DELETE, 32778},
    {FVIRTKEY, VK_RETURN, 32777},
    {FVIRTKEY, VK_F12, 32781},
    {FVIRTKEY, VK_F1 + 3, 32779},
    {FVIRTKEY, VK_F1 + 5, 57680},
    {FVIRTKEY | FSHIFT, VK_F1 + 5, 57681},
};

// Takes the getter as a member pointer, so one helper reads name, address and object name. A null
// item gives an empty string.
std::u16string text_of(IRostel* item, HRESULT (IRostel::*get)(BSTR*))
{
    platform::Bstr text;
    if (item) (item->*get)(text.put());
    return text.str();
}

// The item libraries' clipboard formats, registered when the library loads.
const UINT kItemFormat = RegisterClipboardFormat(u"Rostel.Document.1");
[[maybe_unused]] const UINT kFormFormat = RegisterClipboardFormat(u"Tablon.Document.1");

}  // namespace

void ViewCore::drop_cursor(DWORD effect, bool over)
{
    // Qt stacks override cursors. shown records that one entry is pushed: later calls change that
    // entry, and leaving pops it once. Pushing at every drag move would leave cursors behind after
    // the drag.
    static bool shown = false;
    if (!over) {
        if (shown) QGuiApplication::restoreOverrideCursor();
        shown = false;
        return;
    }
    // The bits are tested in order, so an effect with several of them shows the first that
    // matches: copy and link together give the copy cursor, and no bit gives the forbidden one.
    const Qt::CursorShape shape = (effect & DROPEFFECT_MOVE)   ? Qt::DragMoveCursor
                                  : (effect & DROPEFFECT_COPY) ? Qt::DragCopyCursor
                                  : (effect & DROPEFFECT_LINK) ? Qt::DragLinkCursor
                                                               : Qt::ForbiddenCursor;
    if (shown)
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(shape));
    shown = true;
}

std::recursive_mutex& tree_fill_lock()
{
    // Recursive, so that a thread already holding the lock can take it again without blocking
    // itself.
    static std::recursive_mutex m;
    return m;
}

// A lock of its own, so that a thread holding tree_fill_lock does not hold up one that wants this.
std::recursive_mutex& list_fill_lock()
{
    static std::recursive_mutex m;
    return m;
}

// Hands back the opener set before, so that the caller can restore it. An empty function may be
// set: navigate tests for it and reports the page as not opened.
UrlOpener set_url_opener(UrlOpener o)
{
    return std::exchange(opener(), std::move(o));
}

std::u16string expand_search(std::u16string_view templ, std::u16string_view name, std::u16string_view url,
                             std::u16string_view object_name, const std::function<std::u16string()>& ask)
{
    // Each step works on the result of the one before. The typed text comes last and is passed as
    // a function, so no input dialog opens before the other values are in place.
    std::u16string text(templ);
    common::ReplaceFirstEncoded(text, u"%NAME%", name);
    common::ReplaceFirstEncoded(text, u"%URL%", url);
    common::ReplaceFirstEncoded(text, u"%OBJNAME%", object_name);
    common::ReplaceEachAsked(text, u"%INP%", ask);
    return text;
}

ViewCore::ViewCore(Owner& owner) : owner_(owner)
{
    // The same table is walked by key_pressed, so a key gives the same command by either route.
    accel_ = CreateAcceleratorTable(kKeys, static_cast<int>(std::size(kKeys)));
}

ViewCore::~ViewCore()
{
    // Does nothing when no connection was made, since point_ is empty then.
    unadvise();
    if (accel_) DestroyAcceleratorTable(accel_);
}

// ---- the document ----

HRESULT ViewCore::advise(IUnknown* sink)
{
    ComPtr<IConnectionPointContainer> cpc = doc.query<IConnectionPointContainer>();
    if (!cpc) return E_NOINTERFACE;
    HRESULT hr = cpc->FindConnectionPoint(IID_IRostelNotifySink, point_.put());
    if (FAILED(hr)) return hr;
    hr = point_->Advise(sink, &cookie_);
    // A set point_ is how unadvise knows there is a connection to end, so a refused Advise must
    // not leave it behind.
    if (FAILED(hr)) point_.reset();
    return hr;
}

// May be called again or without a connection. The cookie means something only to the point that
// gave it, so both are cleared together.
void ViewCore::unadvise()
{
    if (point_) point_->Unadvise(cookie_);
    point_.reset();
    cookie_ = 0;
}

// The item the commands act on. It is empty without a document or a current item, so callers test
// the result.
ComPtr<IRostel> ViewCore::edit_item() const
{
    ComPtr<IUnknown> edit;
    if (doc) doc->get_Edit(edit.put());
    return edit.query<IRostel>();
}

ComPtr<IUnknown> ViewCore::root_item() const
{
    ComPtr<IUnknown> root;
    if (doc) doc->get_Root(root.put());
    return root;
}

HRESULT ViewCore::put_edit_mode(SHORT value)
{
    // A value outside 0 to 2 leaves the old mode in place: 3 gives E_INVALIDARG. Mode 0 turns off
    // the view's own keys and double click, 1 keeps them but refuses structural commands and
    // drops, and 2 allows those too.
    if (value < 0 || value > 2) return E_INVALIDARG;
    edit_mode = value;
    return S_OK;
}

HRESULT ViewCore::put_sort_mode(SHORT value)
{
    if (value < 0 || value > 2) return E_INVALIDARG;
    sort_mode = value;
    return S_OK;
}

void ViewCore::request_notify(IUnknown* sender, LONG id, IUnknown* item)
{
    if (!doc) return;
    // A counter and not a flag, so that a nested call falls back to the outer level instead of
    // clearing it. drag does not change the selection while it is above zero.
    ++busy;
    doc->RequestNotify(sender, static_cast<ULONG>(id), item);
    --busy;
}

// True means the message is finished and result is set. The focus and destroy cases do their part
// and still return false, so that the control's own handling goes on.
bool ViewCore::common_message(HWND hwnd, UINT msg, WPARAM wp, LRESULT& result, QWidget* inner)
{
    switch (msg) {
    case WM_SETFOCUS:
        if (inner && !inner->hasFocus()) inner->setFocus();
        return false;
    case WM_DESTROY:
        // The drop registration belongs to the window, so it is taken back while the handle is
        // still valid.
        RevokeDragDrop(hwnd);
        return false;
    case WM_COMMAND:
        // The low word of WM_COMMAND is the id. The high word only tells a menu choice from an
        // accelerator and is left out.
        if (!run_command(LOWORD(wp))) return false;
        result = 0;
        return true;
    default:
        return false;
    }
}

// ---- the host ----

HRESULT ViewCore::init()
{
    HWND frame = nullptr;
    const HRESULT hr = platform::ui::GetInPlaceFrameWindow(owner_.view_site(), &frame);
    // frame_ changes only on success, so a failed lookup keeps the earlier handle.
    if (FAILED(hr)) return hr;
    frame_ = frame;
    return S_OK;
}

void ViewCore::refresh_host_link()
{
    // Both pointers are dropped first, so that nothing from an earlier host is used if the present
    // one does not offer it. shell_ may be empty afterwards, even if ensure_shell had made a
    // helper, so ensure_shell must run again before its next use.
    browser_.reset();
    shell_.reset();
    if (owner_.view_site()) init();
    if (!IsWindow(frame_)) return;
    if (ComPtr<IUnknown> b = platform::ui::RequestHostObject(frame_, kHostBrowser)) browser_ = b.query<IRostelWebView>();
    if (ComPtr<IUnknown> s = platform::ui::RequestHostObject(frame_, kHostShellHelper))
        shell_ = s.query<ISLMShelHelper>();
}

// Tries three sources in turn: the helper already held, the one the host offers, and last an
// instance made here. False means none was to be had.
bool ViewCore::ensure_shell()
{
    if (shell_) return true;
    if (IsWindow(frame_))
        if (ComPtr<IUnknown> s = platform::ui::RequestHostObject(frame_, kHostShellHelper))
            shell_ = s.query<ISLMShelHelper>();
    if (shell_) return true;
    ComPtr<ISLMShelHelper> made;
    if (FAILED(CoCreateInstance(CLSID_SLMShelHelper, nullptr, CLSCTX_INPROC_SERVER, uuidof<ISLMShelHelper>(),
                                made.put_void())))
        return false;
    // Only a helper made here is given the search directory; the host's is used as it comes.
    platform::Bstr dir(strings::kSearchDirectory);
    made->put_SearchDirectory(dir.get());
    shell_ = made;
    return true;
}

// Uses browser_ as it stands, which is why the callers here run refresh_host_link just before.
void ViewCore::navigate(const std::u16string& address)
{
    // A stored link is followed only as a web page (in the browser pane when there is one);
    // anything else is refused with its address shown.
    common::FollowHyperlink(owner_.view_window(), address, [&](std::u16string_view web) {
        // A string_view does not promise a terminator, and Navigate takes a terminated string.
        const std::u16string page(web);
        // When there is a browser pane its answer is final: a failed Navigate is not tried again
        // with the opener.
        if (browser_) return SUCCEEDED(browser_->Navigate(page.c_str()));
        return opener() && opener()(page);
    });
}

// ---- selection, activation, double click ----

void ViewCore::select_by_user(IUnknown* item, IUnknown* sender)
{
    // The document's edit item is moved first and the notification goes out last, so that whoever
    // is notified finds the new item current.
    if (!doc || !item) return;
    ++busy;
    doc->put_Edit(item);
    --busy;
    if (ComPtr<IRostel> node = ComPtr<IUnknown>(item).query<IRostel>()) activate(node.get());
    request_notify(sender, ROSTEL_CHANGED_MOVE, item);
}

void ViewCore::activate(IRostel* item)
{
    // The item says how it is activated: 0 asks the host to close the object, 1 follows the item's
    // link, 2 starts the first verb, and other values do nothing.
    if (!auto_activate || !item) return;
    SHORT how = 0;
    item->get_AutoActivate(&how);
    switch (how) {
    case 0:
        // Posted and not sent, so the host acts only after the selection change under way has had
        // the chance to finish.
        if (HWND parent = IsWindow(frame_) ? GetParent(frame_) : nullptr)
            PostMessage(parent, WM_COMMAND, kHostCloseObject, 0);
        break;
    case 1:
        refresh_host_link();
        navigate(text_of(item, &IRostel::get_URL));
        break;
    case 2:
        // With a frame the host runs the verb; without one the item is activated directly.
        if (IsWindow(frame_))
            PostMessage(frame_, WM_COMMAND, kVerbFirst, 0);
        else
            item->ObjectActivate(0, nullptr);
        break;
    default:
        break;
    }
}

void ViewCore::post_properties()
{
    HWND view = owner_.view_window();
    HWND at = IsWindow(view) ? GetParent(view) : nullptr;
    // Each step goes up before it posts, so the view's direct parent is passed over, and at most
    // ten windows are reached. For a view in A, in B, in C, the command goes to B and C, and the
    // loop ends when C has no parent.
    for (int level = 0; at && level < 10; ++level) {
        at = GetParent(at);
        if (at) PostMessage(at, WM_COMMAND, kHostProperties, 0);
    }
}

void ViewCore::double_click(IRostel* item)
{
    if (edit_mode == 0 || !item) return;
    // This only queues messages, so it does not wait for the host before the item is asked to show
    // its properties.
    post_properties();
    item->ShowProperty(frame_);
}

// ---- commands ----

bool ViewCore::structural_allowed() const
{
    // Tested by add, add sibling, delete, cut and both pastes. The other commands in run_command
    // run without it.
    return edit_mode == 2;
}

// True means that the id belongs to the view, not that anything was done. A command without a
// document, or in a mode that forbids it, is still taken, so that it does not travel on to another
// handler.
bool ViewCore::run_command(UINT id)
{
    const bool ours = (id >= kSearchFirst && id <= kSearchLast) || (id >= kVerbFirst && id <= kVerbLast) ||
                      id == kCmdPasteAdd || id == kCmdExpandAll || id == kCmdCollapseAll || id == kCmdAddSibling ||
                      id == kCmdSearch || id == kCmdAdd || id == kCmdProperties || id == kCmdDelete ||
                      id == kCmdToggle || id == kCmdGo || id == kCmdCopy || id == kCmdCut || id == kCmdPaste;
    if (!ours) return false;
    // Verb ids are claimed but not carried out here; activate posts its verb to the frame instead.
    if (!doc || (id >= kVerbFirst && id <= kVerbLast)) return true;
    ComPtr<IRostel> edit = edit_item();
    if (id >= kSearchFirst && id <= kSearchLast) {
        web_search(id);
        return true;
    }
    switch (id) {
    case kCmdProperties:
        post_properties();
        break;
    case kCmdAdd:
        if (structural_allowed()) doc->Add(nullptr, TRUE);
        break;
    case kCmdAddSibling:
        if (structural_allowed()) doc->AddEx(nullptr, FALSE, TRUE, TRUE);
        break;
    case kCmdDelete: {
        if (!structural_allowed() || !edit) break;
        ComPtr<IUnknown> root = root_item();
        // The root stays, and so does an item the owner wants to keep. Items are compared with
        // same_object because two interface pointers to one COM object can differ in value.
        if (platform::same_object(edit.get(), root.get()) || owner_.keeps(edit.get())) break;
        doc->Remove(edit.get(), TRUE);
        break;
    }
    case kCmdToggle:
        if (edit) {
            // The open state lives in the item, not in the view: it is read, inverted (nonzero
            // becomes 0, and 0 becomes 1) and announced together with the item.
            LONG show = 0;
            edit->get_ShowChildren(&show);
            edit->put_ShowChildren(show ? 0 : 1);
            doc->RequestNotify(nullptr, ROSTEL_CHANGED_ITEM, edit.get());
        }
        break;
    case kCmdExpandAll:
    case kCmdCollapseAll:
        if (edit) {
            edit->SetVisible(id == kCmdExpandAll ? 1 : 0);
            // One notification without an item stands for the whole change, where a toggle names
            // the item it changed.
            doc->RequestNotify(nullptr, static_cast<ULONG>(ROSTEL_CHANGED_ANY), nullptr);
        }
        break;
    case kCmdCut:
        if (structural_allowed()) doc->DoCut();
        break;
    case kCmdCopy:
        doc->DoCopy();
        break;
    case kCmdPaste:
    case kCmdPasteAdd: {
        if (!structural_allowed()) break;
        // Read before the paste. It does not hold the paste back: DoPaste is tried either way, and
        // the answer only decides, with its S_OK, whether the host is told.
        LONG can = 0;
        doc->get_CanPaste(&can);
        // TRUE replaces the edit item and FALSE adds to it, and the host gets a different command
        // for each.
        if (doc->DoPaste(id == kCmdPaste ? TRUE : FALSE) == S_OK && can && IsWindow(frame_))
            PostMessage(frame_, WM_COMMAND, id == kCmdPaste ? kHostItemReplaced : kHostItemPasted, 0);
        break;
    }
    case kCmdSearch: {
        if (!ensure_shell()) break;
        HMENU popup = CreatePopupMenu();
        shell_->CreateSearchesMenu(reinterpret_cast<LONG_PTR>(popup));
        POINT pt{};
        GetCursorPos(&pt);
        // TPM_RETURNCMD gives the choice back as the result and posts no command, so the menu can
        // be destroyed before the search starts.
        const UINT chosen = static_cast<UINT>(
            TrackPopupMenu(popup, TPM_RETURNCMD | TPM_CENTERALIGN, pt.x, pt.y, 0, owner_.view_window(), nullptr));
        DestroyMenu(popup);
        // A result outside the search range starts no search.
        if (chosen >= kSearchFirst && chosen <= kSearchLast) web_search(chosen);
        break;
    }
    case kCmdGo:
        if (edit) {
            refresh_host_link();
            navigate(text_of(edit.get(), &IRostel::get_URL));
        }
        break;
    default:
        break;
    }
    return true;
}

void ViewCore::web_search(UINT id)
{
    // The helper gives two parts for the id: a base used as it stands, and a template that
    // expand_search fills from the edit item. The address is the two joined.
    ComPtr<IRostel> edit = edit_item();
    if (!edit || !ensure_shell()) return;
    platform::Bstr base;
    VARIANT param;
    VariantInit(&param);
    if (FAILED(shell_->GetSearchesURL(static_cast<LONG>(id), base.put(), &param))) return;
    std::u16string templ;
    // A parameter that is not a string leaves the template empty, so the address is the base
    // alone. The text is copied here because VariantClear frees the original.
    if (param.vt == VT_BSTR && param.bstrVal) templ = param.bstrVal;
    VariantClear(&param);
    HWND owner = owner_.view_window();
    const std::u16string tail = expand_search(
        templ, text_of(edit.get(), &IRostel::get_Name), text_of(edit.get(), &IRostel::get_URL),
        text_of(edit.get(), &IRostel::get_ObjectName), [&]() {
            platform::Bstr typed;
            // A dialog not ended with S_OK gives an empty text for its place; the search itself
            // goes on.
            if (shell_->DoParamInputDlg(owner, typed.put()) != S_OK) return std::u16string();
            return typed.str();
        });
    // Must stay after the last use of shell_, the input dialog included, because the refresh drops
    // it.
    refresh_host_link();
    navigate(base.str() + tail);
}

// ---- the context menu ----

HMENU ViewCore::build_menu()
{
    using S = std::u16string;
    // The entries are all added first and then greyed or changed to suit the edit item. The caller
    // owns the menu returned and destroys it; submenus attached to it go with it.
    HMENU menu = CreatePopupMenu();
    auto add = [](HMENU m, UINT id, std::u16string_view text) {
        // AppendMenu needs a terminated string, which a string_view does not promise.
        const S t(text);
        AppendMenu(m, MF_STRING, id, t.c_str());
    };
    add(menu, kCmdProperties, strings::kMenuProperties);
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    add(menu, kCmdAdd, strings::kMenuAdd);
    add(menu, kCmdAddSibling, strings::kMenuAddSibling);
    add(menu, kCmdDelete, strings::kMenuDelete);
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    HMENU levels = CreatePopupMenu();
    add(levels, kCmdToggle, strings::kMenuCollapse);
    add(levels, kCmdExpandAll, strings::kMenuExpandAll);
    add(levels, kCmdCollapseAll, strings::kMenuCollapseAll);
    const S levels_text(strings::kMenuLevels);
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(levels), levels_text.c_str());
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    add(menu, kCmdCut, strings::kMenuCut);
    add(menu, kCmdCopy, strings::kMenuCopy);
    add(menu, kCmdPaste, strings::kMenuPaste);
    add(menu, kCmdPasteAdd, strings::kMenuPasteAdd);
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    add(menu, kCmdSearch, strings::kMenuSearch);
    add(menu, kCmdGo, strings::kMenuGo);

    auto grey = [menu](std::initializer_list<UINT> ids) {
        // Looking up by command also finds entries in submenus, which is how the toggle entry
        // under the levels submenu is reached from the top menu.
        for (UINT id : ids)
            EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
    };
    ComPtr<IRostel> edit = edit_item();
    // The tests further down all ask the edit item or the document, so the menu is finished here
    // when either is lacking.
    if (!doc || edit_mode == 0 || !edit) {
        grey({kCmdProperties, kCmdAdd, kCmdAddSibling, kCmdDelete, kCmdToggle, kCmdCut, kCmdCopy, kCmdPaste,
              kCmdPasteAdd, kCmdSearch, kCmdGo});
        return menu;
    }
    ComPtr<IUnknown> root = root_item();
    // In line with run_command, which does not delete the root.
    if (platform::same_object(edit.get(), root.get())) grey({kCmdDelete, kCmdCut, kCmdAddSibling});
    SHORT count = 0;
    edit->get_Count(&count);
    if (count > 0) {
        LONG show = 0;
        edit->get_ShowChildren(&show);
        // The caption names what the command will do: an item showing its children offers to
        // collapse, another to expand. An item without children has nothing to toggle.
        const S caption(show ? strings::kMenuCollapse : strings::kMenuExpand);
        ModifyMenu(menu, kCmdToggle, MF_BYCOMMAND | MF_STRING, kCmdToggle, caption.c_str());
    } else {
        grey({kCmdToggle});
    }
    if (text_of(edit.get(), &IRostel::get_URL).empty()) grey({kCmdGo});
    LONG can_paste = 0;
    doc->get_CanPaste(&can_paste);
    // Starts at 2, so an item whose getter leaves the value alone counts as fully editable.
    SHORT item_mode = 2;
    edit->get_EditMode(&item_mode);
    if (!can_paste || item_mode != 2) grey({kCmdPaste, kCmdPasteAdd});
    if (ensure_shell()) {
        HMENU searches = CreatePopupMenu();
        shell_->CreateSearchesMenu(reinterpret_cast<LONG_PTR>(searches));
        const S text(strings::kMenuSearch);
        // The plain entry becomes a submenu filled by the helper. A choice there whose id lies in
        // the search range goes through run_command straight to web_search, without the separate
        // popup of kCmdSearch.
        ModifyMenu(menu, kCmdSearch, MF_BYCOMMAND | MF_POPUP, reinterpret_cast<UINT_PTR>(searches), text.c_str());
    } else {
        grey({kCmdSearch});
    }
    // Both modes must be 2: a view in mode 2 still greys these entries for an item in mode 1.
    if (edit_mode != 2 || item_mode != 2)
        grey({kCmdProperties, kCmdAddSibling, kCmdAdd, kCmdDelete, kCmdCut, kCmdCopy, kCmdPaste});
    return menu;
}

void ViewCore::context_menu(POINT screen)
{
    HMENU menu = build_menu();
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_CENTERALIGN | TPM_RIGHTBUTTON,
                                                         screen.x, screen.y, 0, owner_.view_window(), nullptr));
    // Destroyed before the command runs, as the command may open a menu or a dialog of its own. A
    // result of 0 means that nothing was chosen.
    DestroyMenu(menu);
    if (chosen) run_command(chosen);
}

// ---- keys ----

HRESULT ViewCore::translate_accelerator(MSG* msg)
{
    if (!msg) return E_POINTER;
    // The arrow keys stay with the inner control, as in key_pressed. S_FALSE tells the caller that
    // the key was not taken.
    if (msg->message == WM_KEYDOWN && msg->wParam >= 37 && msg->wParam <= 40) return S_FALSE;
    if (edit_mode == 0) return S_FALSE;
    HWND view = owner_.view_window();
    // The view's own table comes first, and the host's control site sees only what it leaves.
    if (accel_ && IsWindow(view) && TranslateAccelerator(view, accel_, msg)) return S_OK;
    ComPtr<IOleControlSite> site;
    if (IOleClientSite* client = owner_.view_site())
        client->QueryInterface(IID_IOleControlSite, site.put_void());
    if (!site) return S_FALSE;
    // The site takes the modifiers as a bit mask: Shift adds 1, Ctrl 2 and Alt 4, so Shift and Alt
    // held together give 5. A negative key state means the key is down.
    DWORD modifiers = 0;
    if (GetKeyState(VK_SHIFT) < 0) modifiers |= 1;
    if (GetKeyState(VK_CONTROL) < 0) modifiers |= 2;
    if (GetKeyState(VK_MENU) < 0) modifiers |= 4;
    return site->TranslateAccelerator(msg, modifiers) == S_OK ? S_OK : S_FALSE;
}

// The way in for keys that arrive at the inner Qt widget. True means the key was used, and the
// widget then does nothing more with it.
bool ViewCore::key_pressed(UINT vk, bool shift, bool ctrl, bool alt)
{
    HWND view = owner_.view_window();
    if (!IsWindow(view)) return false;
    if (vk >= 37 && vk <= 40) return false;  // the inner control moves its selection
    // The accelerator table reads the modifiers from the message's key state.
    MSG msg{view, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 0, 0, {}};
    if (edit_mode != 0) {
        // The table is walked by hand so that the modifiers passed in are the ones compared. All
        // three must agree: Ctrl+C gives 57634, while Ctrl+Shift+C matches no entry and goes on to
        // the host.
        const ACCEL* hit = nullptr;
        for (const ACCEL& a : kKeys)
            if (a.key == vk && ((a.fVirt & FSHIFT) != 0) == shift && ((a.fVirt & FCONTROL) != 0) == ctrl &&
                ((a.fVirt & FALT) != 0) == alt)
                hit = &a;
        if (hit) {
            // Sent and not posted, so the command has run by the time the key is reported as used.
            // The 1 in the high word marks an accelerator.
            SendMessage(view, WM_COMMAND, MAKEWPARAM(hit->cmd, 1), 0);
            return true;
        }
    }
    // Keys the view does not take go to its host.
    msg.hwnd = GetParent(view);
    // A view without a parent has no one to pass the key to, and the answer is false.
    return msg.hwnd && platform::ui::pre_translate_message(&msg);
}

// ---- drag and drop ----

ComPtr<IRostelDocument> ViewCore::source_document(IDataObject* data)
{
    // Empty when the data is not itself a document, which the callers take as data from elsewhere.
    ComPtr<IRostelDocument> d;
    if (data) data->QueryInterface(IID_IRostelDocument, d.put_void());
    return d;
}

DWORD ViewCore::keys_effect(DWORD keys)
{
    // The pair is tested first because the Ctrl test would match it too. Ctrl+Shift links, Ctrl
    // copies, and Shift alone or no key moves.
    if ((keys & MK_CONTROL) && (keys & MK_SHIFT)) return DROPEFFECT_LINK;
    if (keys & MK_CONTROL) return DROPEFFECT_COPY;
    return DROPEFFECT_MOVE;
}

DWORD ViewCore::effect_for(DWORD keys, bool data_is_document) const
{
    if (edit_mode == 0 || edit_mode == 1) return DROPEFFECT_NONE;
    // Other data is copied whatever keys are held, so even without Ctrl the effect is a copy and
    // not a move.
    if (!data_is_document) return DROPEFFECT_COPY;
    return keys_effect(keys);
}

// Gives the source's live edit item when the data is a document, or else a new item loaded from
// the storage in the data. The result is empty if any step fails.
ComPtr<IRostel> ViewCore::dragged_item(IDataObject* data)
{
    if (!data) return {};
    if (ComPtr<IRostelDocument> source = source_document(data)) {
        ComPtr<IUnknown> edit;
        source->get_Edit(edit.put());
        return edit.query<IRostel>();
    }
    // Another program's item travels as the item format's storage, as on the clipboard.
    FORMATETC format{static_cast<CLIPFORMAT>(kItemFormat), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&format, &medium))) return {};
    ComPtr<IStorage> storage;
    // storage takes a reference of its own before the medium is released, or the pointer would be
    // gone by the time it is loaded.
    if (medium.tymed == TYMED_ISTORAGE && medium.pstg) storage = ComPtr<IStorage>(medium.pstg);
    ReleaseStgMedium(&medium);
    if (!storage) return {};
    ComPtr<IRostel> item;
    if (FAILED(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void())) || !item)
        return {};
    ComPtr<IPersistStorage> persist = item.query<IPersistStorage>();
    if (!persist || FAILED(persist->Load(storage.get()))) return {};
    return item;
}

bool ViewCore::drops_into_itself(IUnknown* target, IDataObject* data) const
{
    ComPtr<IRostelDocument> source = source_document(data);
    // Only a drag within one document can land in its own branch, so other sources need no walk.
    if (!source || !platform::same_object(source.get(), doc.get())) return false;
    ComPtr<IUnknown> dragged;
    source->get_Edit(dragged.put());
    if (!dragged) return false;
    ComPtr<IUnknown> at(target);
    // The walk up ends at the root; the bound keeps a damaged tree from holding the drop.
    for (int depth = 0; at && depth < 100000; ++depth) {
        // The target itself is tested before its parents. With A above B above C, dragging A onto
        // C walks C, B, A and finds it; dragging C onto A walks up from A and never meets C.
        if (platform::same_object(at.get(), dragged.get())) return true;
        ComPtr<IRostel> item = at.query<IRostel>();
        ComPtr<IUnknown> parent;
        if (!item || item->get_Parent(parent.put()) != S_OK) return false;
        at = std::move(parent);
    }
    return false;
}

HRESULT ViewCore::drop_on(IUnknown* target, IDataObject* data, IRostel* dragged, int pos, DWORD effect, DWORD* out)
{
    *out = DROPEFFECT_NONE;
    // Position 0 replaces the target, higher positions are passed on to the document, and a
    // negative one is no drop place. S_FALSE stands for a refused drop.
    if (pos < 0 || !doc || !target || effect == DROPEFFECT_NONE) return S_FALSE;
    // The document takes no item onto itself or below itself: such a drop is refused here, before
    // a replacement is asked about that would not happen.
    if (drops_into_itself(target, data)) return S_FALSE;
    if (pos == 0) {
        // The question names what goes and what takes its place: the target and its branch are
        // replaced by the dragged item and its own.
        ComPtr<IRostel> replaced = ComPtr<IUnknown>(target).query<IRostel>();
        const std::u16string text =
            strings::OverwriteQuestion(text_of(replaced.get(), &IRostel::get_Name), text_of(dragged, &IRostel::get_Name));
        const std::u16string caption(strings::kConfirmCaption);
        // Any answer but Yes ends here, before the document has been touched.
        if (MessageBoxW(owner_.view_window(), text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return S_FALSE;
    }
    // Holds the target through DoDrop, which may take it out of the tree.
    ComPtr<IUnknown> keep(target);
    const HRESULT hr = doc->DoDrop(target, data, static_cast<SHORT>(pos));
    // Only a drop the document took tells the source what became of its item: a refusal (S_FALSE)
    // or a failure reports no effect, so that a move's source keeps the item.
    if (hr == S_OK) *out = effect;
    return hr;
}

void ViewCore::drag(IUnknown* item, bool is_selected)
{
    if (!doc || !item) return;
    // The drag is bracketed on the engine: SetSemapho(1) opens it, a completed drop ends with
    // SetSemapho(0) and Commit, and any other ending with Revoke and Commit. Each way out after
    // this point has to close it. Without an engine the drag runs unbracketed.
    ComPtr<IQCmdProc> engine = doc.query<IQCmdProc>();
    if (engine) engine->SetSemapho(1);
    if (!is_selected) {
        // The selection cannot be moved while the document is in the middle of a call, so the drag
        // is given up.
        if (busy) {
            if (engine) {
                engine->Revoke();
                engine->Commit();
            }
            return;
        }
        // The data dragged is the document itself, and dragged_item reads its edit item, so an
        // unselected item must be made current before the drag starts.
        select_by_user(item, nullptr);
    }
    ComPtr<IDataObject> data = doc.query<IDataObject>();
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT hr = data ? DoDragDrop(data.get(), owner_.view_drop_source(),
                                         DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect)
                            : DRAGDROP_S_CANCEL;
    // A drop the target refused ends as a cancelled drag: nothing goes and no step is kept.
    if (hr == DRAGDROP_S_DROP && effect != DROPEFFECT_NONE) {
        // Only a move removes the item from the source; a copy or a link leaves it where it is.
        if (effect == DROPEFFECT_MOVE)
            if (ComPtr<IRostel> edit = edit_item()) doc->Remove(edit.get(), TRUE);
        if (engine) {
            engine->SetSemapho(0);
            engine->Commit();
        }
    } else if (engine) {
        engine->Revoke();
        engine->Commit();
    }
}

}  // namespace rostelpane
