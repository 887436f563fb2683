/*
 * Runs a property page that shows one tree item and lets the user edit it or walk and change the
 * tree around it. take_objects picks the item, its document and an optional browser from the page
 * objects, and fill copies the item's state into the controls. Edits mark the page dirty until
 * OnApply writes them back. Commands that move through the tree or add and remove items first
 * apply pending edits, then act on the document or item, then call retarget, which adopts the
 * document's Edit item and refills the page. filling_ separates text set by the code from text
 * typed by the user.
 */
#include "rostel_prop.h"

#include <platform/com/memory.h>
#include <platform/ui/controls.h>
#include <platform/ui/ime.h>
#include <platform/ui/service.h>
#include <rostelstore/item_name.h>

#include <utility>

#include "node_access.h"
#include "rostelstore_strings.h"

namespace rostelstore {

namespace {

using platform::ComPtr;
using platform::ui::control;
using platform::ui::ControlKind;

// Builds the page layout in code: the visible controls first, then the hidden ones appended with
// their flag set. The ids come from CRostelProp, so OnCommand and fill address the same controls.
platform::ui::DialogTemplate page_template()
{
    using S = std::u16string;
    platform::ui::DialogTemplate t;
    t.cx = 300;
    t.cy = 116;
    t.style = WS_CHILD;
    t.controls = {
        control(CRostelProp::kToolbar, ControlKind::Toolbar, 0, 0, 300, 28, {}, TBSTYLE_FLAT),
        control(-1, ControlKind::Static, 4, 40, 41, 8, S(strings::kPageNameLabel)),
        control(CRostelProp::kName, ControlKind::Edit, 63, 37, 216, 14, {}, ES_AUTOHSCROLL | WS_TABSTOP,
                WS_EX_CLIENTEDGE),
        control(-1, ControlKind::Static, 4, 57, 54, 8, S(strings::kPageLinkLabel)),
        control(CRostelProp::kLink, ControlKind::Edit, 63, 55, 216, 14, {}, ES_AUTOHSCROLL | WS_TABSTOP,
                WS_EX_CLIENTEDGE),
        control(-1, ControlKind::Static, 4, 76, 40, 8, S(strings::kPageActivateLabel)),
        control(CRostelProp::kActivate, ControlKind::ComboBox, 63, 73, 89, 53, {}, CBS_DROPDOWNLIST | WS_TABSTOP),
        control(CRostelProp::kCurrent, ControlKind::Button, 216, 73, 30, 14, S(strings::kPageCurrent), WS_TABSTOP),
        control(CRostelProp::kGo, ControlKind::Button, 249, 73, 30, 14, S(strings::kPageGo), WS_TABSTOP),
        control(CRostelProp::kPosition, ControlKind::ScrollBar, 285, 36, 10, 70, {}, SBS_VERT),
    };
    // Kept for their ids; the page never shows them.
    for (auto entry : {control(CRostelProp::kObject, ControlKind::Button, 2, 92, 46, 14, S(strings::kPageObject)),
                      control(CRostelProp::kObjectName, ControlKind::Edit, 63, 91, 183, 14),
                      control(CRostelProp::kClear, ControlKind::Button, 249, 91, 30, 14, S(strings::kPageClear))}) {
        entry.hidden = true;
        t.controls.push_back(entry);
    }
    return t;
}

// One toolbar entry, in display order. A command of 0 marks a separator, which OnInitDialog adds
// without text.
struct ToolButton {
    int image;
    int command;
    std::u16string_view text;
};
constexpr ToolButton kTools[] = {
    {2, CRostelProp::kNew, strings::kToolNew},   {3, CRostelProp::kDelete, strings::kToolDelete},
    {-1, 0, {}},                                 {4, CRostelProp::kChildren, strings::kToolChildren},
    {-1, 0, {}},                                 {5, CRostelProp::kUp, strings::kToolUp},
    {6, CRostelProp::kDown, strings::kToolDown}, {7, CRostelProp::kPrev, strings::kToolPrev},
    {8, CRostelProp::kNext, strings::kToolNext},
};

// Reads a text property through a pointer to its getter, so name and hyperlink share one path. A
// null item gives an empty string.
std::u16string prop_text_of(IRostel* item, HRESULT (IRostel::*get)(BSTR*))
{
    platform::Bstr text;
    if (item) (item->*get)(text.put());
    return text.str();
}

// Folds the letters A to Z and nothing else: 'A' (65) becomes 97, 'a'. Any other character,
// full-width letters included, has to match exactly, and the result does not depend on the locale.
bool equal_ignoring_case(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

CRostelProp::CRostelProp() : PropertyPageImpl(page_template(), std::u16string(strings::kPageTitle)) {}

BOOL CRostelProp::OnInitDialog()
{
    HWND bar = GetDlgItem(kToolbar);
    // The toolbar has to be told the structure size before the first TB_ADDBUTTONS.
    SendMessage(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    images_ = make_page_images();
    SendMessage(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_.get()));
    for (const ToolButton& b : kTools) {
        TBBUTTON tb{};
        tb.iBitmap = b.image;
        tb.idCommand = b.command;
        tb.fsState = TBSTATE_ENABLED;
        tb.fsStyle = b.command ? BTNS_BUTTON : BTNS_SEP;
        // A string_view need not end in a null, so the label is copied into a string that outlives
        // the SendMessage call below.
        const std::u16string text(b.text);
        tb.iString = b.command ? reinterpret_cast<INT_PTR>(text.c_str()) : 0;
        SendMessage(bar, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&tb));
    }
    // The position in this list is the activation value itself: fill selects by it and OnApply
    // stores the selected index, so the order must not change.
    for (std::u16string_view entry : {strings::kPageActivateNone, strings::kPageActivateLink}) {
        const std::u16string text(entry);
        ::SendDlgItemMessage(hwnd(), kActivate, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Names are typed in Japanese, addresses in Latin letters.
    if (HIMC ime = ImmGetContext(GetDlgItem(kName))) ImmSetOpenStatus(ime, TRUE);
    if (HIMC ime = ImmGetContext(GetDlgItem(kLink))) ImmSetOpenStatus(ime, FALSE);
    // Runs last, because fill needs the buttons and the combo box entries to exist.
    take_objects();
    fill();
    return TRUE;
}

void CRostelProp::OnObjectsChanged()
{
    // Objects can be set before the window exists; OnInitDialog then collects them itself.
    if (!hwnd()) return;
    take_objects();
    fill();
}

void CRostelProp::OnDestroy()
{
    ::SendDlgItemMessage(hwnd(), kToolbar, TB_SETIMAGELIST, 0, 0);
    item_.reset();
    doc_.reset();
    browser_.reset();
    PropertyPageImpl::OnDestroy();
}

void CRostelProp::take_objects()
{
    // All three are dropped first, so a new selection without a document or browser cannot keep
    // using the old one.
    item_.reset();
    doc_.reset();
    browser_.reset();
    const auto& list = objects();
    if (!list.empty() && list[0]) item_ = node_of(list[0].get());
    if (item_) {
        ComPtr<IUnknown> doc;
        item_->get_Document(doc.put());
        if (doc) doc_ = doc.query<IRostelDocument>();
    }
    // The second object counts as a browser when exactly two objects are given; with any other
    // number browser_ stays null.
    if (list.size() == 2 && list[1]) browser_ = list[1].query<IRostelWebView>();
}

// ---- filling and button states ----

void CRostelProp::tool_enable(int command, bool on)
{
    ::SendDlgItemMessage(hwnd(), kToolbar, TB_ENABLEBUTTON, static_cast<WPARAM>(command), on ? 1 : 0);
    ::SendDlgItemMessage(hwnd(), kToolbar, TB_INDETERMINATE, static_cast<WPARAM>(command), 0);
}

// Greys a button's look without touching its enabled state; tool_enable clears this mark again
// once an item is present.
void CRostelProp::tool_indeterminate(int command, bool on)
{
    ::SendDlgItemMessage(hwnd(), kToolbar, TB_INDETERMINATE, static_cast<WPARAM>(command), on ? 1 : 0);
}

// With no item, or when the count cannot be read, the answer is false.
bool CRostelProp::has_children() const
{
    SHORT count = 0;
    return item_ && SUCCEEDED(item_->get_Count(&count)) && count > 0;
}

// A missing item, a result other than S_OK and a null parent all count as root, so doubtful cases
// disable deleting and moving up.
bool CRostelProp::is_root() const
{
    ComPtr<IUnknown> parent;
    return !item_ || item_->get_Parent(parent.put()) != S_OK || !parent;
}

void CRostelProp::fill()
{
    // Setting an edit's text raises EN_CHANGE just as typing does. While this flag is set
    // OnCommand ignores it, so filling does not mark the page dirty. Each exit from fill has to
    // clear it.
    filling_ = true;
    HWND h = hwnd();
    // kDown is left out and keeps the enabled state it was added with; move_down decides at click
    // time what it may do.
    constexpr int kStructural[] = {kNew, kDelete, kUp, kPrev, kNext};
    if (!item_) {
        ::SendDlgItemMessage(h, kActivate, CB_SETCURSEL, 0, 0);
        EnableWindow(GetDlgItem(kName), FALSE);
        for (int c : {kNew, kDelete, kChildren, kUp, kPrev, kNext})
            tool_indeterminate(c, true);
        for (int id : {kActivate, kCurrent, kLink, kPosition})
            EnableWindow(GetDlgItem(id), FALSE);
        edit_mode_ = 0;
        filling_ = false;
        return;
    }
    ::SetDlgItemText(h, kName, prop_text_of(item_.get(), &IRostel::get_Name).c_str());
    root_ = is_root();
    // Cleared before the call, so a getter that fails without writing leaves the page in mode 0,
    // with editing disabled.
    edit_mode_ = 0;
    item_->get_EditMode(&edit_mode_);
    // Mode 2 opens everything; any other nonzero mode opens just the name.
    const bool full = edit_mode_ == 2;
    EnableWindow(GetDlgItem(kName), edit_mode_ != 0);
    for (int c : kStructural)
        tool_enable(c, full);
    tool_enable(kChildren, true);
    for (int id : {kActivate, kCurrent, kLink, kPosition})
        EnableWindow(GetDlgItem(id), full);
    if (full) {
        SetFocus(GetDlgItem(kName));
        ::SendDlgItemMessage(h, kName, EM_SETSEL, 0, -1);
    }
    const std::u16string url = prop_text_of(item_.get(), &IRostel::get_URL);
    ::SetDlgItemText(h, kLink, url.c_str());
    EnableWindow(GetDlgItem(kGo), !url.empty() && browser_);
    SHORT activate = 0;
    // The combo box has entries 0 and 1. A stored value outside them, such as 3, or a failed read
    // is shown as 0, and the next apply writes that 0 back.
    if (FAILED(item_->get_AutoActivate(&activate)) || activate < 0 || activate > 1) activate = 0;
    ::SendDlgItemMessage(h, kActivate, CB_SETCURSEL, static_cast<WPARAM>(activate), 0);
    // Must follow the loop over kStructural, which has just enabled both buttons.
    if (full && root_) {
        tool_enable(kDelete, false);
        tool_enable(kUp, false);
    }
    if (!has_children()) tool_enable(kChildren, false);
    // Without a browser pane there is no address to take.
    if (!browser_) EnableWindow(GetDlgItem(kCurrent), FALSE);

    // These defaults describe a single item at position 0, should the call below not fill them in.
    SHORT pos = 0, range = 1;
    item_->GetSelfPosition(&pos, &range);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    si.nMin = 0;
    // Positions count from 0: a range of 5 gives nMax 4, and with a page of 1 the thumb can reach
    // 0 to 4. A range of 1 gives nMax 0, and the bar is disabled below.
    si.nMax = range > 0 ? range - 1 : 0;
    si.nPage = 1;
    si.nPos = pos;
    si.nTrackPos = pos;
    SetScrollInfo(GetDlgItem(kPosition), SB_CTL, &si, TRUE);
    if (full) EnableWindow(GetDlgItem(kPosition), range > 1);
    filling_ = false;
}

void CRostelProp::update_buttons()
{
    // Looks at the text in the edit rather than the stored hyperlink, so the button follows typing
    // that is not yet applied.
    if (browser_) EnableWindow(GetDlgItem(kGo), !GetDlgItemText(kLink).empty());
    // Refines what fill set: in mode 2 fill enables previous and next without asking whether such
    // an item exists, so retarget calls this after fill.
    if (item_ && edit_mode_ == 2) {
        const bool parent = !is_root();
        tool_enable(kDelete, parent);
        tool_enable(kUp, parent);
        ComPtr<IUnknown> next, prev;
        tool_enable(kNext, item_->get_NextEx(next.put()) == S_OK);
        tool_enable(kPrev, item_->get_PrevEx(-1, prev.put()) == S_OK);
    }
    tool_enable(kChildren, has_children());
}

// If the document yields no Edit item, the current item stays and is shown again. The refill
// overwrites the edits, so typed text must have been applied before this is called.
void CRostelProp::retarget()
{
    if (!doc_) return;
    ComPtr<IUnknown> edit;
    doc_->get_Edit(edit.put());
    if (ComPtr<IRostel> node = node_of(edit.get())) item_ = node;
    fill();
    update_buttons();
}

// ---- apply and commands ----

HRESULT CRostelProp::OnApply()
{
    if (!item_) return S_OK;
    const std::u16string typed = GetDlgItemText(kName);
    platform::Bstr url(GetDlgItemText(kLink));
    if (rostelstore::IsBlankItemName(typed)) {
        // The rest of the page still applies; the name edit shows the name the item keeps.
        const std::u16string text(strings::kBlankNameRefused), caption(strings::kPropertiesCaption);
        MessageBoxW(hwnd(), text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
        // Putting the old name back must not count as typing; the earlier flag value is restored
        // rather than assumed to be false.
        const bool was_filling = std::exchange(filling_, true);
        ::SetDlgItemText(hwnd(), kName, prop_text_of(item_.get(), &IRostel::get_Name).c_str());
        filling_ = was_filling;
    } else {
        item_->put_Name(platform::Bstr(typed).get());
    }
    item_->put_URL(url.get());
    const LRESULT sel = ::SendDlgItemMessage(hwnd(), kActivate, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 when nothing is selected, and the stored activation is then left
    // alone.
    if (sel >= 0) item_->put_AutoActivate(static_cast<SHORT>(sel));
    // One notification after all the properties are written, so listeners see the finished item.
    item_->NotifyChanged(ROSTEL_CHANGED_ITEM);
    return S_OK;
}

void CRostelProp::apply_first()
{
    if (IsDirty()) Apply();
}

void CRostelProp::changed()
{
    if (!IsDirty()) SetDirty(true);
}

bool CRostelProp::OnCommand(WORD id, WORD code, HWND control)
{
    switch (id) {
    case kNew:
        new_item();
        return true;
    case kDelete:
        delete_item();
        return true;
    case kChildren:
        toggle_children();
        return true;
    case kUp:
        move_up();
        return true;
    case kDown:
        move_down();
        return true;
    case kPrev:
    case kNext:
        move_prev_next(id == kNext);
        return true;
    case kCurrent:
        take_current_address();
        return true;
    case kGo:
        go_to_link();
        return true;
    case kActivate:
        if (code == CBN_SELCHANGE && !filling_) changed();
        return true;
    case kName:
    case kLink:
        // During typing the buttons are updated but the item is not; it changes in OnApply.
        if (code == EN_CHANGE && !filling_) {
            changed();
            update_buttons();
        }
        return true;
    default:
        return PropertyPageImpl::OnCommand(id, code, control);
    }
}

void CRostelProp::new_item()
{
    if (!doc_) return;
    apply_first();
    if (doc_->AddEx(nullptr, FALSE, TRUE, TRUE) != S_OK) return;
    changed();
    retarget();
}

void CRostelProp::delete_item()
{
    if (!doc_) {
        MessageBeep(0);
        return;
    }
    ComPtr<IUnknown> root;
    doc_->get_Root(root.put());
    // Compares object identity through same_object, since the two pointers have different
    // interface types. The root is never removed from here, even if its button was left enabled.
    if (!item_ || platform::same_object(item_.get(), root.get())) return;
    apply_first();
    if (doc_->Remove(item_.get(), TRUE) != S_OK) return;
    changed();
    retarget();
}

// Takes effect on the item at once, without waiting for an apply, and leaves typed name and
// hyperlink text in place because the page is not refilled.
void CRostelProp::toggle_children()
{
    if (!item_) return;
    LONG show = 0;
    item_->get_ShowChildren(&show);
    item_->put_ShowChildren(show ? 0 : 1);
    item_->NotifyChanged(ROSTEL_CHANGED_ITEM);
    changed();
}

void CRostelProp::move_up()
{
    if (!item_) return;
    apply_first();
    if (item_->MoveParent() == S_OK) retarget();
}

void CRostelProp::move_down()
{
    if (!item_) return;
    apply_first();
    // When there is no child to move to and the mode allows editing, a child is added and the move
    // is tried again. For the root, or without a document, it beeps and stops instead. In mode 0
    // nothing is added and the page is just refilled.
    if (item_->MoveChild() != S_OK && edit_mode_ != 0) {
        ComPtr<IUnknown> root;
        if (doc_) doc_->get_Root(root.put());
        if (!doc_ || platform::same_object(item_.get(), root.get())) {
            MessageBeep(0);
            return;
        }
        if (doc_->Add(nullptr, TRUE) == S_OK) changed();
        item_->MoveChild();
    }
    retarget();
}

void CRostelProp::move_prev_next(bool next)
{
    if (!doc_) {
        MessageBeep(0);
        return;
    }
    apply_first();
    // The document does the moving here, unlike scroll, which moves through the item's own
    // methods.
    if ((next ? doc_->MoveNextEx() : doc_->MovePrevEx(-1)) == S_OK)
        retarget();
    else
        MessageBeep(0);
}

void CRostelProp::take_current_address()
{
    if (!browser_) return;
    LPOLESTR source = nullptr;
    if (FAILED(browser_->get_Source(&source)) || !source) return;
    std::u16string address(source);
    // The string belongs to the caller and is freed once it has been copied; nothing may read
    // source after this.
    CoTaskMemFree(source);
    if (equal_ignoring_case(address, strings::kBlankPage)) address = strings::kStartPage;
    ::SetDlgItemText(hwnd(), kLink, address.c_str());
    // Repeating this after the edit's own EN_CHANGE does no more work, as changed acts just on a
    // page that is not yet dirty.
    changed();
    update_buttons();
}

void CRostelProp::go_to_link()
{
    if (!browser_) return;
    const std::u16string address = GetDlgItemText(kLink);
    browser_->Navigate(address.c_str());
}

void CRostelProp::OnScroll(UINT msg, WORD code, int pos, HWND control)
{
    if (control != GetDlgItem(kPosition)) return PropertyPageImpl::OnScroll(msg, code, pos, control);
    scroll(code, pos);
}

// pos is used for the thumb codes alone; line and page steps both move by one item.
void CRostelProp::scroll(WORD code, int pos)
{
    if (!item_) return;
    SHORT at = 0, range = 1;
    item_->GetSelfPosition(&at, &range);
    HRESULT hr = S_FALSE;
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
        if (at <= 0) {
            MessageBeep(0);
            return;
        }
        apply_first();
        hr = item_->MovePrev();
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        // With a range of 5 the last position is 4, so a step down from 4 beeps and applies
        // nothing.
        if (at >= range - 1) {
            MessageBeep(0);
            return;
        }
        apply_first();
        hr = item_->MoveNext();
        break;
    // Tracking is handled like the final position, so the page follows the thumb while it is
    // dragged, and pending edits are applied at the first step.
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        apply_first();
        hr = item_->MovePosition(static_cast<SHORT>(pos));
        break;
    default:
        return;
    }
    // The refill also sets the bar from the new item's position; after any other result the page
    // stays as it is.
    if (hr == S_OK) retarget();
}

}  // namespace rostelstore
