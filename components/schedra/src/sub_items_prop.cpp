/*
 * Runs a property page that lets the user pick the main item area or one master from a list.
 * Opening the page finds the project among the page's objects, creates the item tree and fills the
 * master list. Selecting an entry sends a notification, which clones that master and attaches the
 * clone to the tree. The pending choice lives in current_ and main_chosen_, while filling_ mutes
 * the notifications that the page causes itself by rebuilding the list.
 */
#include "sub_items_prop.h"

#include <platform/com/memory.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/ui/controls.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/service.h>

#include "item_helpers.h"
#include "schedra_strings.h"

namespace schedra {

namespace sub_items_page {

using platform::ui::control;
using platform::ui::ControlKind;
using K = CSubItemsProp;
namespace s = strings;

// Where the tree sits, in dialog units (x, y, width, height).
constexpr int kTreeX = 112, kTreeY = 36, kTreeCx = 166, kTreeCy = 122;
// In pixels: two more than the 20-pixel height of the page's images.
constexpr int kEntryHeight = 22;

// The item tree is not among these controls, as OnInitDialog creates it at kTreeX. Its left edge
// at 112 is five units right of the master list, which ends at 7 + 100 = 107, and its right edge
// at 112 + 166 = 278 leaves the margin of 7 in the width of 285.
platform::ui::DialogTemplate page_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    t.controls = {
        control(K::kMainArea, ControlKind::Button, 7, 7, 60, 10, std::u16string(s::kSubItemsMain),
                BS_AUTORADIOBUTTON | BS_NOTIFY | WS_GROUP | WS_TABSTOP),
        control(K::kPrimaryName, ControlKind::Static, 70, 8, 208, 8, std::u16string(s::kSubItemsPrimaryName), SS_LEFT),
        control(K::kMasters, ControlKind::Button, 7, 22, 60, 10, std::u16string(s::kSubItemsMasters),
                BS_AUTORADIOBUTTON | BS_NOTIFY),
        control(K::kMasterList, ControlKind::TreeView, 7, 36, 100, 122, {},
                TVS_FULLROWSELECT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS | WS_TABSTOP | WS_BORDER),
        control(K::kAdd, ControlKind::Button, 7, 163, 48, 14, std::u16string(s::kSubItemsAdd), WS_TABSTOP),
        control(K::kDelete, ControlKind::Button, 59, 163, 48, 14, std::u16string(s::kSubItemsDelete), WS_TABSTOP),
        control(K::kSaveMaster, ControlKind::Button, 200, 163, 78, 14, std::u16string(s::kSubItemsSave), WS_TABSTOP),
    };
    return t;
}

// The picture of a master in the list: a small sheet of item rows on the magenta key.
void draw_master(HDC dc, int left, int)
{
    platform::GdiOwner<HBRUSH> paper(CreateSolidBrush(RGB(255, 255, 255)));
    // Declared after the brush so that it is destroyed first: a brush has to be out of the device
    // context before it is deleted.
    platform::GdiSelection selected(dc, paper.get());
    Rectangle(dc, left + 4, 2, left + 16, 18);
    // Gives three rows, at 6, 10 and 14, inside the sheet that spans 2 to 18.
    for (int y = 6; y <= 14; y += 4) {
        MoveToEx(dc, left + 6, y, nullptr);
        LineTo(dc, left + 14, y);
    }
}

}  // namespace sub_items_page

CSubItemsProp::CSubItemsProp()
    : NetPropPage(sub_items_page::page_template(), std::u16string(strings::kSubItemsTitle),
                  std::u16string(strings::kSubItemsTitle))
{}

CSubItemsProp::~CSubItemsProp()
{
    // A tree view does not destroy the image list it was given, so the page has to.
    if (images_) ImageList_Destroy(images_);
}

SHORT CSubItemsProp::master_count() const
{
    SHORT n = 0;
    if (subs_) subs_->get_Count(&n);
    return n;
}

HRESULT CSubItemsProp::Activate(HWND parent, LPCRECT rect, BOOL modal)
{
    const HRESULT hr = page_activate(parent, rect, modal);
    if (FAILED(hr)) return hr;
    if (!tree_.view()) {
        // No tree to show the items in: the page forgets the control.
        tree_.destroy();
        return S_FALSE;
    }
    return S_OK;
}

BOOL CSubItemsProp::OnInitDialog()
{
    begin_initialising();
    filling_ = true;
    subs_.reset();
    document_.reset();
    // Stops at the first object that has a master list. document_ is reset on each pass, so that
    // it comes from the same object as subs_; if no object has a list, it belongs to the last one
    // asked.
    for (const auto& object : objects()) {
        document_.reset();
        object->QueryInterface(IID_IPlanwork, document_.put_void());
        if (SUCCEEDED(object->QueryInterface(IID_ISubItems, subs_.put_void())) && subs_) break;
    }
    const RECT where =
        units().rect(sub_items_page::kTreeX, sub_items_page::kTreeY, sub_items_page::kTreeCx, sub_items_page::kTreeCy);
    tree_.create(hwnd(), kTree, where);
    if (!tree_.view()) {
        // This early exit has to close the initialising state as well. Activate then finds no view
        // and answers S_FALSE.
        end_initialising();
        return TRUE;
    }
    if (subs_) {
        platform::Bstr name, source;
        subs_->get_PrimaryName(name.put());
        subs_->get_ItemDataSource(source.put());
        // A BSTR can be null for an empty text, and a u16string must not be built from a null
        // pointer.
        primary_name_ = name.get() ? std::u16string(name.get()) : std::u16string();
        data_source_ = source.get() ? std::u16string(source.get()) : std::u16string();
        subs_->get_SubMasterID(&current_);
    }
    main_chosen_ = current_ == -1;
    SetDlgItemText(kPrimaryName, primary_name_);
    if (main_chosen_) {
        // CheckRadioButton clears every button in the id range, here 1142 to 1143, before it
        // checks one. The name label, 1141, lies outside the range.
        CheckRadioButton(kMainArea, kMasters, kMainArea);
        show_main_area();
    } else {
        CheckRadioButton(kMainArea, kMasters, kMasters);
    }
    images_ = CreatePageImages(20, 20, 1, &sub_items_page::draw_master);
    if (images_)
        SendDlgItemMessage(kMasterList, TVM_SETIMAGELIST, 0 /* the normal list */, reinterpret_cast<LPARAM>(images_));
    SendDlgItemMessage(kMasterList, TVM_SETITEMHEIGHT, sub_items_page::kEntryHeight);
    if (subs_) {
        fill_masters();
        update_controls();
    } else {
        // Without a master list nothing on the page can be chosen.
        for (int id : {kMainArea, kMasters, kMasterList, kDelete})
            EnableDlgItem(id, false);
        EnableWindow(tree_.hwnd(), FALSE);
    }
    filling_ = false;
    end_initialising();
    return TRUE;
}

// Rebuilds the list from the collection and selects the entry of current_. Nothing is selected
// when current_ is -1.
void CSubItemsProp::fill_masters()
{
    HWND list = GetDlgItem(kMasterList);
    // Deleting entries can move the selection; OnNotify ignores such changes while this is set, so
    // current_ survives the rebuild.
    filling_ = true;
    SendMessage(list, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    HTREEITEM remembered = nullptr;
    platform::ComPtr<IUnknown> walk_unknown;
    platform::ComPtr<IEnumVARIANT> walk;
    if (subs_ && SUCCEEDED(subs_->get__NewEnum(walk_unknown.put())) && walk_unknown)
        walk_unknown->QueryInterface(IID_IEnumVARIANT, walk.put_void());
    if (walk) {
        walk->Reset();
        // k counts skipped members too. If member 1 is no item document, the entries carry 0 and
        // 2, which are still the right indices for Item and SubMasterID.
        for (SHORT k = 0;; ++k) {
            VARIANT v;
            VariantInit(&v);
            ULONG fetched = 0;
            if (walk->Next(1, &v, &fetched) != S_OK || fetched == 0) break;
            IUnknown* const master = v.punkVal;  // borrowed: no reference came with it
            platform::ComPtr<IRostelDocument> items;
            if (!master || FAILED(master->QueryInterface(IID_IRostelDocument, items.put_void())) || !items) continue;
            std::u16string name = GetItemName(GetItemDocumentRoot(items.get()).get());
            TVINSERTSTRUCTW insert{};
            insert.hParent = TVI_ROOT;
            insert.hInsertAfter = TVI_LAST;
            insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
            insert.item.pszText = name.data();
            insert.item.iImage = insert.item.iSelectedImage = 0;
            insert.item.lParam = k;
            auto* entry =
                reinterpret_cast<HTREEITEM>(SendMessage(list, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
            if (k == current_) remembered = entry;
        }
    }
    filling_ = false;
    // filling_ is already false here on purpose: the selection change has to reach OnNotify, which
    // shows the master's copy in the tree.
    if (remembered) SendMessage(list, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(remembered));
}

void CSubItemsProp::update_controls()
{
    if (!subs_) return;
    const SHORT n = master_count();
    // With two masters and the main area chosen, the list and the tree are disabled, but the
    // masters button and Delete stay enabled.
    const bool masters = !main_chosen_ && n >= 1;
    EnableDlgItem(kMasterList, masters);
    if (tree_.hwnd()) EnableWindow(tree_.hwnd(), masters ? TRUE : FALSE);
    EnableDlgItem(kMasters, n >= 1);
    EnableDlgItem(kDelete, n >= 1);
    CheckRadioButton(kMainArea, kMasters, main_chosen_ ? kMainArea : kMasters);
}

bool CSubItemsProp::show_copy(IRostelDocument* source)
{
    auto view = tree_.view();
    if (!view || !source) return false;
    platform::ComPtr<IUnknown> copy;
    if (FAILED(source->Clone(copy.put())) || !copy) return false;
    const platform::ComPtr<IUnknown> root = GetItemDocumentRoot(copy.get());
    if (FAILED(view->AttachEx(copy.get(), root.get()))) return false;
    // The previous copy is released only now, when the view has been attached to the new one. A
    // failed attach keeps the old copy alive.
    shown_ = std::move(copy);
    return true;
}

void CSubItemsProp::show_main_area()
{
    if (!document_) return;
    platform::ComPtr<IRostelDocument> items;
    if (SUCCEEDED(document_->QueryInterface(IID_IRostelDocument, items.put_void())) && items) show_copy(items.get());
}

bool CSubItemsProp::show_master(SHORT index)
{
    if (!subs_) return false;
    platform::ComPtr<IDispatch> master;
    if (FAILED(subs_->Item(index, master.put())) || !master) return false;
    platform::ComPtr<IRostelDocument> items;
    if (FAILED(master->QueryInterface(IID_IRostelDocument, items.put_void())) || !items) return false;
    return show_copy(items.get());
}

bool CSubItemsProp::OnCommand(WORD id, WORD code, HWND control)
{
    // The radio buttons have BS_NOTIFY and so report focus changes too; only real clicks are
    // handled here, and none while the page is being set up.
    if (code != BN_CLICKED || initialising()) return NetPropPage::OnCommand(id, code, control);
    switch (id) {
    case kMainArea:
        if (!document_) {
            auto view = tree_.view();
            // Without a project there is no main area to show, so the tree is emptied instead. If
            // that fails, the previous choice stands.
            if (!view || FAILED(view->Detach())) return true;
        }
        main_chosen_ = true;
        current_ = -1;
        update_controls();
        show_main_area();
        mark_dirty();
        return true;
    case kMasters:
        // current_ is kept. After the main area it is -1, so no entry is selected until the user
        // picks one, and an Apply before that writes -1.
        main_chosen_ = false;
        fill_masters();
        update_controls();
        mark_dirty();
        return true;
    case kAdd:
        return true;
    case kDelete:
        delete_master();
        return true;
    case kSaveMaster:
        // Masters are saved to the item library by the library's own program.
        if (!document_) AfxMessageBox(strings::kSubItemsNoLibrary, MB_OK);
        return true;
    default:
        break;
    }
    return NetPropPage::OnCommand(id, code, control);
}

// Deletes the selected master at once and takes the current index back from the list, dropping an
// unapplied choice. If 0 is stored and the user selects and deletes 2, the list keeps 0, and
// refilling selects and shows master 0.
void CSubItemsProp::delete_master()
{
    HWND list = GetDlgItem(kMasterList);
    auto* selected = reinterpret_cast<HTREEITEM>(SendMessage(list, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!selected || !subs_) {
        AfxMessageBox(strings::kSubItemsNoneSelected, MB_OK | MB_ICONSTOP);
        return;
    }
    TVITEMW entry{};
    entry.mask = TVIF_PARAM | TVIF_HANDLE;
    entry.hItem = selected;
    SendMessage(list, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry));
    platform::ComPtr<IDispatch> master;
    if (SUCCEEDED(subs_->Item(static_cast<SHORT>(entry.lParam), master.put())) && master) {
        platform::Variant which(static_cast<IUnknown*>(master.get()));
        subs_->Remove(which.get(), TRUE);
    }
    // The list keeps its own current master right; the page follows it.
    subs_->get_SubMasterID(&current_);
    // The view lets go of the copy before the page drops its reference to it.
    if (auto view = tree_.view()) view->Detach();
    shown_.reset();
    filling_ = true;
    SendMessage(list, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(selected));
    // The remaining entries carry outdated indices: after deleting 0 of three they still hold 1
    // and 2, while the list now counts 0 and 1. Refilling numbers them anew.
    fill_masters();
    // With the last master gone, only the main area is left to choose.
    if (master_count() < 1) {
        main_chosen_ = true;
        current_ = -1;
        update_controls();
        show_main_area();
    }
    mark_dirty();
}

bool CSubItemsProp::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (nm && id == kMasterList && nm->code == TVN_SELCHANGED) {
        if (filling_ || !tree_.view()) return true;
        const auto* change = reinterpret_cast<const NMTREEVIEW*>(nm);
        // lParam is the index that fill_masters stored in the entry.
        current_ = static_cast<SHORT>(change->itemNew.lParam);
        if (show_master(current_)) mark_dirty();
        return true;
    }
    return NetPropPage::OnNotify(id, nm, result);
}

void CSubItemsProp::OnDestroy()
{
    // The view is detached while its control still exists, and the control goes before the page's
    // own teardown.
    if (auto view = tree_.view()) view->Detach();
    tree_.destroy();
    NetPropPage::OnDestroy();
}

HRESULT CSubItemsProp::OnApply()
{
    // A choice the list refuses leaves the project's current master as it was.
    if (subs_) subs_->put_SubMasterID(current_);
    return S_OK;
}

}  // namespace schedra
