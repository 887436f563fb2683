/*
 * Builds and runs the dialog in which a user adds, copies, renames and deletes the entries of a
 * yearly or weekly master library; one template serves both. Edits go straight to the live
 * library, so OnInitDialog first takes a JSON snapshot, which OnCancel writes back and OnOK leaves
 * unused. The tree mirrors the library: an item's lParam is its entry's position, and the handlers
 * turn the selected item into an index through it. A change to the library must therefore be
 * followed by a refill or renumbering of the tree before positions are used again. The editor
 * beside the tree is a hosted control that show_entry attaches to the master at a given position.
 */
#include "master_org_dlg.h"

#include <common/json_face.h>
#include <platform/com/variant.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/ui.h>
#include <platform/ui/monitor.h>

#include <vector>

#include "calrest_strings.h"

namespace calrest {

using namespace platform::ui;

namespace {

// The guidance and status texts share this id, since nothing here looks them up.
constexpr int kLabel = -1;
// Style bits that only describe the look of the desktop controls.
constexpr DWORD kTrackSelect = 0x0200;   // TVS_TRACKSELECT
constexpr DWORD kSingleExpand = 0x0400;  // TVS_SINGLEEXPAND
constexpr DWORD kInfoTip = 0x0800;       // TVS_INFOTIP
constexpr WPARAM kNormalImages = 0;      // TVSIL_NORMAL
constexpr int kImageSize = 20;
constexpr int kItemHeight = 22;
// Key colour that becomes the mask of the tree image; a drawn part in this colour would vanish.
constexpr COLORREF kTransparent = RGB(255, 0, 255);

// The geometry of the two dialogs, in dialog units (x, y, width, height).
struct Box {
    int x, y, cx, cy;
};
// The boxes are filled by position in the two tables below, so reordering these fields would
// silently move controls. All of them but editor go into the dialog template; OnInitDialog uses
// editor to place the hosted control.
struct Layout {
    int cx, cy;
    Box tree, ok, cancel, create, rename, remove, copy, guidance, editor, progress, status;
};
// The right-hand controls end 7 units before the edge: the editor at 125 + 187 = 312 of 319, and
// likewise Cancel at 262 + 50 and the progress bar at 232 + 80.
constexpr Layout kYearLayout{319,
                             231,
                             {7, 83, 112, 95},
                             {203, 196, 50, 14},
                             {262, 196, 50, 14},
                             {7, 181, 52, 14},
                             {67, 181, 52, 14},
                             {7, 196, 52, 14},
                             {67, 196, 52, 14},
                             {7, 7, 112, 73},
                             {125, 7, 187, 184},
                             {232, 214, 80, 14},
                             {7, 214, 221, 14}};
// The same 7-unit margin holds here: the editor ends at 126 + 130 = 256 of 263.
constexpr Layout kWeekLayout{263,
                             205,
                             {7, 56, 112, 91},
                             {144, 168, 50, 14},
                             {202, 168, 50, 14},
                             {7, 151, 52, 14},
                             {67, 151, 52, 14},
                             {7, 168, 52, 14},
                             {67, 168, 52, 14},
                             {7, 7, 249, 32},
                             {126, 44, 130, 115},
                             {176, 188, 80, 14},
                             {7, 188, 167, 14}};

template <typename K> const Layout& layout_of()
{
    return K::kYearly ? kYearLayout : kWeekLayout;
}

// Runs while the Dialog base is being constructed, before any member of MasterOrgDlg exists, so it
// may use only the static parts of K and D.
template <typename K> DialogTemplate organise_template()
{
    using D = MasterOrgDlg<K>;
    namespace s = strings;
    const Layout& l = layout_of<K>();
    auto at = [](int id, ControlKind kind, const Box& b, std::u16string_view text = {}, DWORD style = 0, DWORD ex = 0) {
        return control(id, kind, b.x, b.y, b.cx, b.cy, std::u16string(text), style, ex);
    };
    DialogTemplate t;
    t.caption = K::kYearly ? s::kYearOrganiseCaption : s::kWeekOrganiseCaption;
    t.cx = l.cx;
    t.cy = l.cy;
    t.style = WS_CAPTION;
    t.controls = {
        at(D::kTree, ControlKind::TreeView, l.tree, {},
           TVS_EDITLABELS | TVS_FULLROWSELECT | kTrackSelect | kSingleExpand | kInfoTip | TVS_SHOWSELALWAYS |
               WS_BORDER | WS_HSCROLL | WS_TABSTOP,
           WS_EX_CLIENTEDGE),
        at(D::kOk, ControlKind::Button, l.ok, s::kOk, BS_DEFPUSHBUTTON | WS_TABSTOP),
        at(IDCANCEL, ControlKind::Button, l.cancel, s::kCancel, WS_TABSTOP),
        at(D::kCreate, ControlKind::Button, l.create, s::kCreate, WS_TABSTOP),
        at(D::kRename, ControlKind::Button, l.rename, s::kRename, WS_TABSTOP),
        at(D::kDelete, ControlKind::Button, l.remove, s::kDelete, WS_TABSTOP),
        at(D::kCopy, ControlKind::Button, l.copy, s::kCopy, WS_TABSTOP),
        at(kLabel, ControlKind::Static, l.guidance, K::kYearly ? s::kYearGuidance : s::kWeekGuidance),
        at(K::kProgress, ControlKind::Progress, l.progress, s::kProgress),
        at(kLabel, ControlKind::Static, l.status, K::kYearly ? s::kYearStatus : s::kWeekStatus, SS_SUNKEN),
    };
    return t;
}

// The tree's one image, our own drawing: a calendar leaf with a red head, 20 x 20 pixels over
// the transparent colour.
HIMAGELIST make_tree_images()
{
    HIMAGELIST list = ImageList_Create(kImageSize, kImageSize, ILC_COLOR32 | ILC_MASK, 1, 0);
    if (!list) return nullptr;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(kImageSize * kImageSize * 4), 0);
    // Fills the half-open rectangle from (x0, y0) up to but not including (x1, y1). Pixels are
    // four bytes in blue, green, red order, so (2, 3) starts at byte (3 * 20 + 2) * 4 = 248. The
    // fourth byte stays 0.
    auto put = [&](int x0, int y0, int x1, int y1, COLORREF c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::size_t at = static_cast<std::size_t>((y * kImageSize + x) * 4);
                bits[at] = GetBValue(c);
                bits[at + 1] = GetGValue(c);
                bits[at + 2] = GetRValue(c);
            }
    };
    // Later calls paint over earlier ones: background first, then the grey border, the red head
    // and the white page.
    put(0, 0, kImageSize, kImageSize, kTransparent);
    put(2, 3, 18, 18, RGB(128, 128, 128));
    put(3, 4, 17, 8, RGB(200, 0, 0));
    put(3, 8, 17, 17, RGB(255, 255, 255));
    // Six day marks of 2 x 2 pixels, at x = 5, 9, 13 and y = 10, 13, all inside the white page.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            put(5 + col * 4, 10 + row * 3, 7 + col * 4, 12 + row * 3, RGB(0, 0, 0));
    // The image list copies the pixels, so the bitmap can go when the function returns. If the
    // bitmap cannot be made, the list is returned empty.
    platform::GdiOwner<HBITMAP> picture(CreateBitmap(kImageSize, kImageSize, 1, 32, bits.data()));
    if (picture) ImageList_AddMasked(list, picture.get(), kTransparent);
    return list;
}

}  // namespace

// chosen_ has two roles: until OK it is the name fill_tree looks for to set preselect_, and OnOK
// overwrites it with the name of the selected entry.
template <typename K>
MasterOrgDlg<K>::MasterOrgDlg(typename K::Library* library, std::u16string preselect)
    : Dialog(organise_template<K>()), library_(platform::ComPtr<typename K::Library>::borrow(library)),
      chosen_(std::move(preselect))
{}

template <typename K> MasterOrgDlg<K>::~MasterOrgDlg() = default;

template <typename K> BOOL MasterOrgDlg<K>::OnInitDialog()
{
    // Centred in the work area of the nearest display, not over another window.
    RECT frame{};
    MONITORINFO monitor{};
    // GetMonitorInfo fails unless the size is set beforehand.
    monitor.cbSize = sizeof monitor;
    if (GetWindowRect(hwnd(), &frame) &&
        GetMonitorInfo(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        const int w = frame.right - frame.left, h = frame.bottom - frame.top;
        // The work area need not start at 0, hence the added origin. With a work area from 0 to
        // 1920 and a dialog 480 wide, the left edge lands at 720. The zero width and height are
        // ignored because of SWP_NOSIZE.
        SetWindowPos(hwnd(), nullptr, work.left + (work.right - work.left - w) / 2,
                     work.top + (work.bottom - work.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Must come before the user can change anything, because this snapshot is what OnCancel
    // restores.
    if (auto json = library_.template query<IQJson>()) json->GetJson(snapshot_.put());

    const Box& e = layout_of<K>().editor;
    editor_.create(hwnd(), K::view_clsid(), kEditor, units().rect(e.x, e.y, e.cx, e.cy), true);
    images_.reset(make_tree_images());
    // A tree view does not destroy the image list it is given, so images_ keeps ownership and must
    // hold it while the tree uses it.
    SendDlgItemMessage(kTree, TVM_SETIMAGELIST, kNormalImages, reinterpret_cast<LPARAM>(images_.get()));
    SendDlgItemMessage(kTree, TVM_SETITEMHEIGHT, kItemHeight);

    if (HTREEITEM first = fill_tree()) {
        SendDlgItemMessage(kTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));
        EnableDlgItem(kEditor, true);
        // Selecting an item by message does not load the editor, because OnNotify reacts only to
        // mouse and keyboard selection; the entry is shown explicitly.
        show_entry(preselect_);
        SendDlgItemMessage(kTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item_at(preselect_)));
    }
    return TRUE;
}

// Rebuilds the tree from the library and returns the first item, or null when there are no entries
// or no enumerator. Old item handles are invalid afterwards, so callers find items again with
// item_at.
template <typename K> HTREEITEM MasterOrgDlg<K>::fill_tree()
{
    SendDlgItemMessage(kTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // The loop below relies on this setting to receive names from the enumerator; a value that is
    // not a string counts as an empty name.
    library_->put_EnumType(0);
    platform::ComPtr<IEnumVARIANT> names;
    if (FAILED(library_->QueryInterface(uuidof<IEnumVARIANT>(), names.put_void())) || !names) return nullptr;
    names->Reset();
    HTREEITEM first = nullptr;
    for (int k = 0;; ++k) {
        platform::Variant name;
        ULONG fetched = 0;
        if (names->Next(1, name.put(), &fetched) != S_OK || fetched != 1) break;
        const std::u16string text(name.get().vt == VT_BSTR ? platform::bstr_view(name.get().bstrVal) : u"");
        // Only the label gets the substitute text; the comparison with chosen_ below uses the
        // real, possibly empty, name.
        std::u16string label = text.empty() ? std::u16string(strings::kNoName) : text;
        TVINSERTSTRUCTW insert{};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
        insert.item.pszText = label.data();
        insert.item.iImage = insert.item.iSelectedImage = 0;
        insert.item.lParam = k;
        auto* item = reinterpret_cast<HTREEITEM>(
            SendDlgItemMessage(kTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        if (!first) first = item;
        // With duplicate names the last match wins: for "A", "B", "B" and chosen_ "B", preselect_
        // ends as 2.
        if (text == chosen_) preselect_ = k;
    }
    return first;
}

// Answers -1 for a null item or a failed query, so callers can pass caret() on without checking
// for a selection.
template <typename K> int MasterOrgDlg<K>::position_of(HTREEITEM item) const
{
    TVITEMW tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    if (!item || !SendDlgItemMessage(kTree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return -1;
    return static_cast<int>(tv.lParam);
}

// Entries are all inserted at root level, so walking the siblings reaches each of them. Positions
// are compared through lParam, not by counting items.
template <typename K> HTREEITEM MasterOrgDlg<K>::item_at(int position) const
{
    auto next = [this](UINT code, HTREEITEM from) {
        return reinterpret_cast<HTREEITEM>(
            SendDlgItemMessage(kTree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
    };
    for (HTREEITEM item = next(TVGN_ROOT, nullptr); item; item = next(TVGN_NEXT, item))
        if (position_of(item) == position) return item;
    return nullptr;
}

template <typename K> HTREEITEM MasterOrgDlg<K>::caret() const
{
    return reinterpret_cast<HTREEITEM>(SendDlgItemMessage(kTree, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

template <typename K> void MasterOrgDlg<K>::show_entry(int position)
{
    IUnknown* master = nullptr;  // lent by the library
    // Library indexes are 16-bit, hence the cast. The lent pointer must not be released here.
    if (FAILED(library_->FindIndex(static_cast<SHORT>(position), &master)) || !master || !editor_.hwnd()) return;
    if (auto view = hosted_control_face<typename K::View>(hwnd(), kEditor)) view->Attach(master);
}

// Returns the new entry's position, or -1 on failure. The count before the addition is that
// position, while the name uses count + 1: with three entries the new one is at position 3 and
// numbered 4.
template <typename K> int MasterOrgDlg<K>::add_entry(platform::ComPtr<IUnknown> master)
{
    SHORT count = 0;
    if (!master || FAILED(library_->get_Count(&count))) return -1;
    const platform::Bstr name(
        strings::format_number(K::kYearly ? strings::kYearNewEntry : strings::kWeekNewEntry, count + 1L));
    if (FAILED(library_->Add(name.get(), master.get()))) return -1;
    // Detaching only after Add has succeeded matters: on the failure path above, the smart pointer
    // still owns the new master and releases it.
    static_cast<void>(master.detach());  // the library holds it now
    return count;
}

template <typename K> void MasterOrgDlg<K>::after_add(int position)
{
    fill_tree();
    if (position < 0) return;
    // OnInitDialog enables the editor only if the library has entries, so the first entry added to
    // an empty library needs this.
    EnableDlgItem(kEditor, true);
    show_entry(position);
    HTREEITEM item = item_at(position);
    SendDlgItemMessage(kTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    // Opens the label for editing at once, so the user can replace the generated name; the text
    // arrives in OnNotify.
    SendDlgItemMessage(kTree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item));
}

// Copies by reading the selected master into a record and creating a new master from that. The
// copy gets a generated name, not the source's.
template <typename K> void MasterOrgDlg<K>::copy_entry()
{
    int position = -1;
    IUnknown* source = nullptr;  // lent by the library
    typename K::Record record;
    const int from = position_of(caret());
    if (from >= 0 && SUCCEEDED(library_->FindIndex(static_cast<SHORT>(from), &source)) &&
        SUCCEEDED(record.LoadFromMaster(source)))
        position = add_entry(platform::ComPtr<IUnknown>::adopt(record.CreateMaster()));
    after_add(position);
}

// The items behind the deleted one move up one position, so that each item's data is again its
// entry's position.
template <typename K> void MasterOrgDlg<K>::delete_entry()
{
    HTREEITEM item = caret();
    const int position = position_of(item);
    // The library goes first: if it refuses, the tree is left untouched and the two stay in step.
    if (position < 0 || FAILED(library_->RemoveIndex(static_cast<SHORT>(position)))) return;
    SendDlgItemMessage(kTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
    auto next = [this](UINT code, HTREEITEM from) {
        return reinterpret_cast<HTREEITEM>(
            SendDlgItemMessage(kTree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
    };
    for (HTREEITEM it = next(TVGN_ROOT, nullptr); it; it = next(TVGN_NEXT, it)) {
        const int p = position_of(it);
        // After deleting position 1 of 0 to 3, the items holding 2 and 3 become 1 and 2, while 0
        // is skipped.
        if (p <= position) continue;
        TVITEMW tv{};
        tv.mask = TVIF_PARAM;
        tv.hItem = it;
        tv.lParam = p - 1;
        SendDlgItemMessage(kTree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    }
    // Shown only after the renumbering, since the item that took over the selection may have
    // carried its old position until then.
    if (const int shown = position_of(caret()); shown >= 0) show_entry(shown);
}

template <typename K> bool MasterOrgDlg<K>::OnCommand(WORD id, WORD code, HWND)
{
    if (code != BN_CLICKED) return false;
    switch (id) {
    case kOk:
        OnOK();
        return true;
    case kCreate:
        after_add(add_entry(platform::ComPtr<IUnknown>::adopt(typename K::Record().CreateMaster())));
        return true;
    case kCopy:
        copy_entry();
        return true;
    case kRename:
        // Only starts the edit; the library is renamed when TVN_ENDLABELEDIT arrives.
        if (HTREEITEM item = caret()) SendDlgItemMessage(kTree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item));
        return true;
    case kDelete:
        delete_entry();
        return true;
    default:
        return false;
    }
}

template <typename K> bool MasterOrgDlg<K>::OnNotify(int, NMHDR* nm, LRESULT& result)
{
    if (nm->idFrom != static_cast<UINT_PTR>(kTree)) return false;
    if (nm->code == TVN_ENDLABELEDIT) {
        const auto* edit = reinterpret_cast<const NMTVDISPINFO*>(nm);
        result = FALSE;
        // The text is null when the edit was cancelled; the title then stays, and FALSE makes the
        // tree keep its old label.
        if (edit->item.pszText) {
            library_->put_Title(static_cast<SHORT>(edit->item.lParam), platform::Bstr(edit->item.pszText).get());
            result = TRUE;  // the item takes the text
        }
        return true;
    }
    if (nm->code == TVN_SELCHANGED) {
        const auto* change = reinterpret_cast<const NMTREEVIEW*>(nm);
        // Selection changes made by code are ignored. During delete_entry the tree picks a new
        // item whose lParam is not yet renumbered, and loading by it would show the wrong entry.
        if (change->action == TVC_BYMOUSE || change->action == TVC_BYKEYBOARD)
            show_entry(static_cast<int>(change->itemNew.lParam));
        return true;
    }
    return false;
}

// A label still being edited is taken before the name is read, as when the focus leaves it.
template <typename K> void MasterOrgDlg<K>::OnOK()
{
    // Ending the edit sends TVN_ENDLABELEDIT before this call returns, so put_Title has run by the
    // time get_Title reads the name.
    SendDlgItemMessage(kTree, TVM_ENDEDITLABELNOW, FALSE);
    // Without a selection position_of gives -1, which becomes 0, the first entry. If get_Title
    // fails, chosen_ ends up empty.
    const int position = std::max(0, position_of(caret()));
    platform::Bstr name;
    chosen_ = SUCCEEDED(library_->get_Title(static_cast<SHORT>(position), name.put())) ? std::u16string(name.view())
                                                                                       : std::u16string();
    EndDialog(IDOK);
}

// A label still being edited is dropped first: it must not rename an entry of the restored
// library.
template <typename K> void MasterOrgDlg<K>::OnCancel()
{
    SendDlgItemMessage(kTree, TVM_ENDEDITLABELNOW, TRUE);
    if (auto json = library_.template query<IQJson>()) json->SetJson(snapshot_.get());
    EndDialog(IDCANCEL);
}

template <typename K> void MasterOrgDlg<K>::OnDestroy()
{
    // Takes the hosted control down with the window, as the dialog object itself can live on for
    // its result to be read.
    editor_.destroy();
}

// The member templates are defined in this source file, so a further kind of library needs its own
// instantiation here to link.
template class MasterOrgDlg<YearOrganiseKind>;
template class MasterOrgDlg<WeekOrganiseKind>;

}  // namespace calrest
