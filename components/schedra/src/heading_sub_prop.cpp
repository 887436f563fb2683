/*
 * Puts one sheet row into a property page and writes the user's edits back. OnInitDialog takes the
 * heading object, queries it for its sheet, item and field-set interfaces, fills the controls from
 * them and only then subscribes to the document. From there data takes two paths: name edits go
 * straight to the item from OnCommand, while height, print flag and sub-data texts wait in their
 * controls until OnApply reads them. The initialising state keeps the page's own filling from
 * counting as user edits, and OnDestroy ends the subscription before the base class tears down.
 */
#include "heading_sub_prop.h"

#include <platform/com/connection.h>
#include <platform/com/runtime.h>
#include <platform/ui/controls.h>
#include <platform/ui/service.h>

#include <algorithm>
#include <penline/ids.h>
#include <penline/iqline2.h>

#include "item_helpers.h"
#include "schedra_strings.h"
#include "text_input_dlg.h"

namespace schedra {

namespace heading_sub {

using platform::ui::control;
using platform::ui::ControlKind;
using K = CHeadingSubProp;
namespace s = strings;

// Shared by the static labels, which are never looked up by id.
constexpr int kLabel = -1;

// The spin has UDS_SETBUDDYINT but no automatic buddy style, so it drives the height box only once
// OnInitDialog has sent UDM_SETBUDDY. ES_WANTRETURN lets Enter put a line break into the name.
platform::ui::DialogTemplate page_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    t.controls = {
        control(kLabel, ControlKind::Static, 7, 7, 80, 8, std::u16string(s::kHeadingNameLabel), SS_LEFT),
        control(K::kName, ControlKind::Edit, 7, 18, 271, 40, {},
                ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP | WS_BORDER),
        control(kLabel, ControlKind::Static, 7, 64, 80, 8, std::u16string(s::kHeadingSubDataLabel), SS_LEFT),
        control(K::kSubData, ControlKind::ListView, 7, 75, 271, 64, {},
                LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_BORDER),
        control(kLabel, ControlKind::Static, 7, 150, 24, 8, std::u16string(s::kHeadingHeightLabel), SS_LEFT),
        control(K::kHeight, ControlKind::Edit, 32, 148, 36, 12, {}, WS_TABSTOP | WS_BORDER),
        control(K::kSpin, ControlKind::UpDown, 68, 148, 11, 12, {}, UDS_SETBUDDYINT | UDS_ARROWKEYS),
        control(K::kMinHeight, ControlKind::Button, 84, 147, 56, 14, std::u16string(s::kHeadingMinHeight), WS_TABSTOP),
        control(K::kPrint, ControlKind::Button, 148, 149, 44, 10, std::u16string(s::kHeadingPrint),
                BS_AUTOCHECKBOX | WS_TABSTOP),
        control(K::kAllLines, ControlKind::Button, 200, 147, 78, 14, std::u16string(s::kHeadingAllLines), WS_TABSTOP),
    };
    return t;
}

// The text of a row of the list, whole.
std::u16string row_text(HWND list, int row)
{
    std::u16string text(256, u'\0');
    for (;;) {
        LVITEMW item{};
        item.iSubItem = 0;
        // Set anew on each pass, because the resize below may move the buffer.
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(text.size());
        const auto got = static_cast<std::size_t>(
            SendMessage(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
        // The message returns the characters copied, without the terminator, so a full buffer may
        // mean a cut text. With 256 characters of room, 254 is accepted; 255 could be exact or
        // cut, so the buffer grows to 512 and the text is read again.
        if (got + 1 < text.size()) {
            text.resize(got);
            return text;
        }
        text.resize(text.size() * 2);
    }
}

void set_row_text(HWND list, int row, const std::u16string& text)
{
    // LVITEMW takes a pointer to non-const text, hence the copy.
    std::u16string copy = text;
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = copy.data();
    SendMessage(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace heading_sub

CHeadingSubProp::CHeadingSubProp()
    : NetPropPage(heading_sub::page_template(), std::u16string(strings::kHeadingSubTitle),
                  std::u16string(strings::kHeadingSubTitle))
{}

// Gives 0 without a field set, so the loops that start at column 1 then do nothing.
SHORT CHeadingSubProp::column_count() const
{
    SHORT count = 0;
    if (fields_) fields_->get_Count(&count);
    return count;
}

BOOL CHeadingSubProp::OnInitDialog()
{
    // Setting the height text raises EN_CHANGE; until end_initialising, OnCommand passes that to
    // the base class instead of marking the page dirty.
    begin_initialising();
    heading_ = first_object<IProjItem>();
    if (heading_) {
        heading_->get_HeadingPosition(&row_);
        // Starts as 1 so that a row whose title state is not reported counts as a title, for which
        // Apply writes neither height nor texts.
        LONG title = 1;
        heading_->get_IsTitle(&title);
        is_title_ = title != 0;
        // These are further interfaces of the heading object itself, so a non-null sheet_ implies
        // a non-null heading_. Any of them may be missing, and later code tests each before use.
        heading_->QueryInterface(IID_IQSheetDC, sheet_.put_void());
        heading_->QueryInterface(IID_IRostel, item_.put_void());
        heading_->QueryInterface(IID_IRostelFieldSet, fields_.put_void());
        // Becomes the lower limit of the spin and the value the minimum height button enters.
        heading_->GetMinSize(&min_height_);
    }
    if (item_) {
        item_->get_Document(document_.put());
        name_ = GetItemName(item_.get());
        SetDlgItemText(kName, name_);
    }
    SendDlgItemMessage(kSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(kHeight)));
    if (!heading_) {
        // Nothing to edit: an empty page.
        for (int id : {kName, kSubData, kHeight, kSpin, kMinHeight, kPrint, kAllLines})
            EnableDlgItem(id, false);
    } else if (!is_title_) {
        fill_sub_data();
        if (sheet_) {
            SHORT height = 0;
            LONG shown = 0;
            sheet_->get_ItemHeight(row_, &height);
            sheet_->get_ItemVisibility(row_, &shown);
            SetDlgItemInt(kHeight, height, true);
            CheckDlgButton(kPrint, shown ? BST_CHECKED : BST_UNCHECKED);
        }
    } else {
        // The title row has only its name.
        for (int id : {kHeight, kSpin, kMinHeight, kAllLines, kSubData})
            EnableDlgItem(id, false);
        ShowDlgItem(kPrint, false);
    }
    end_initialising();
    // Comes last because OnChanged marks the page dirty, which filling the controls must not do.
    listen();
    return TRUE;
}

// Sheet column i goes to list row i - 1, and column 0 is not listed: with a count of 4, columns 1
// to 3 fill rows 0 to 2. OnApply relies on the same shift when it reads the rows back.
void CHeadingSubProp::fill_sub_data()
{
    HWND list = GetDlgItem(kSubData);
    SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    RECT client{};
    GetClientRect(list, &client);
    std::u16string heading(strings::kHeadingSubDataColumn);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    // Report view shows items only under a column, so one without a header spans the whole client
    // width.
    column.cx = client.right - client.left;
    column.pszText = heading.data();
    SendMessage(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    if (!sheet_ || !fields_) return;
    const SHORT count = column_count();
    for (SHORT i = 1; i < count; ++i) {
        platform::Bstr text;
        sheet_->get_ItemText(row_, i, text.put());
        // A null BSTR stands for an empty text; its row is still inserted, or the later rows would
        // no longer match their columns.
        std::u16string shown = text.get() ? std::u16string(text.get()) : std::u16string();
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i - 1;
        item.pszText = shown.data();
        SendMessage(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
}

// Each failure simply leaves the page without outside updates. The members are set only after
// Advise succeeds, so stop_listening never ends a subscription that was not made. By COM's rules
// the connection point holds a reference to its sink, so the page stays referenced until Unadvise.
void CHeadingSubProp::listen()
{
    if (!document_) return;
    platform::ComPtr<IConnectionPointContainer> container;
    if (FAILED(document_->QueryInterface(IID_IConnectionPointContainer, container.put_void())) || !container) return;
    platform::ComPtr<IConnectionPoint> point;
    if (FAILED(container->FindConnectionPoint(IID_IRostelNotifySink, point.put())) || !point) return;
    DWORD cookie = 0;
    if (FAILED(point->Advise(static_cast<IRostelNotifySink*>(this), &cookie))) return;
    point_ = std::move(point);
    cookie_ = cookie;
}

// Clears both members, so a second call does nothing.
void CHeadingSubProp::stop_listening()
{
    if (point_ && cookie_) point_->Unadvise(cookie_);
    point_.reset();
    cookie_ = 0;
}

HRESULT CHeadingSubProp::OnChanged(LONG, IUnknown*)
{
    if (item_) {
        name_ = GetItemName(item_.get());
        // Only a different name is put into the box, so the caret of a user typing stays put.
        if (hwnd() && GetDlgItemText(kName) != name_) SetDlgItemText(kName, name_);
    }
    // Any notification marks the page dirty, even one that leaves the name as it was.
    mark_dirty();
    return S_OK;
}

bool CHeadingSubProp::OnCommand(WORD id, WORD code, HWND control)
{
    // Handled ahead of the initialising test, so the input method also follows focus that arrives
    // while the page is being filled: open for the name, closed for the digits of the height.
    if (code == EN_SETFOCUS && (id == kName || id == kHeight)) {
        if (id == kName)
            OpenIme(control);
        else
            CloseIme(control);
        return true;
    }
    if (initialising()) return NetPropPage::OnCommand(id, code, control);
    if (id == kName && code == EN_CHANGE) {
        if (item_) {
            const std::u16string text = GetDlgItemText(kName);
            // OnChanged stores name_ before it touches the box, so a change coming from there
            // compares equal here and is not sent back to the item.
            if (text != name_) {
                SetItemName(item_.get(), text);
                mark_dirty();
            }
        }
        return true;
    }
    // The number is not checked while it is typed, as a half-entered height may be out of range;
    // OnApply does that.
    if (id == kHeight && code == EN_CHANGE) {
        mark_dirty();
        return true;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case kMinHeight:
            SetDlgItemInt(kHeight, min_height_, true);
            mark_dirty();
            return true;
        case kPrint:
            mark_dirty();
            return true;
        case kAllLines:
            give_all_rows_this_line();
            return true;
        default:
            break;
        }
    }
    return NetPropPage::OnCommand(id, code, control);
}

bool CHeadingSubProp::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (!nm || initialising()) return NetPropPage::OnNotify(id, nm, result);
    if (id == kSpin && nm->code == UDN_DELTAPOS) {
        // The spin keeps its default range, which runs downwards: the change is turned round so
        // that the up arrow raises the height, and a step past the minimum or 50 goes nowhere.
        auto* ud = reinterpret_cast<NMUPDOWN*>(nm);
        // At 20 the up arrow arrives as -1 and is turned into +1, giving 21. At 50 the same click
        // would give 51, so the delta becomes 0 and the height stays.
        int delta = -ud->iDelta;
        const int next = ud->iPos + delta;
        if (next < min_height_ || next > kHighestHeight) delta = 0;
        ud->iDelta = delta;
        mark_dirty();
        // Zero lets the control carry out the step with the delta just stored; a nonzero result
        // would cancel it.
        result = 0;
        return true;
    }
    if (id == kSubData && nm->code == NM_DBLCLK) {
        edit_sub_data();
        return true;
    }
    return NetPropPage::OnNotify(id, nm, result);
}

void CHeadingSubProp::edit_sub_data()
{
    HWND list = GetDlgItem(kSubData);
    // Gives -1 when no row is selected, which leads to the message below.
    const auto row = static_cast<int>(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (row < 0 || row >= column_count()) {
        AfxMessageBox(strings::kHeadingNoRow, MB_OK | MB_ICONSTOP);
        return;
    }
    CTextInputDlg dialog(heading_sub::row_text(list, row));
    if (dialog.DoModal(hwnd()) != IDOK) return;
    // The new text lives only in the list until OnApply writes it to the sheet.
    heading_sub::set_row_text(list, row, dialog.text());
    mark_dirty();
}

// Reads style, width and colour from this row's line once, then gives them to each other row,
// either by rewriting the line that row has or by putting in a new one. The sheet is changed at
// once, without waiting for Apply.
bool CHeadingSubProp::give_all_rows_this_line()
{
    if (!sheet_) return false;
    platform::ComPtr<IUnknown> found;
    sheet_->get_ItemLine(row_, found.put());
    platform::ComPtr<IQLine2> line;
    if (found) found->QueryInterface(IID_IQLine2, line.put_void());
    if (!line) {
        MessageBeep(0);
        return false;
    }
    // This alters the row's own line object too, giving it the same IsExType value as the copies.
    line->put_IsExType(1);
    line->UpdateCache();
    SHORT style = 0, width = 0;
    OLE_COLOR color = 0;
    line->GetProperty(&style, &width, &color);
    // One class object makes every copy, rather than a look-up of the class for each row.
    platform::ComPtr<IClassFactory> factory;
    // If this fails, new_copy returns null and the loop below leaves the rows alone.
    CoGetClassObject(CLSID_QLine2, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.put_void());
    const auto new_copy = [&] {
        platform::ComPtr<IQLine2> copy;
        if (factory && SUCCEEDED(factory->CreateInstance(nullptr, IID_IQLine2, copy.put_void())) && copy) {
            copy->put_IsExType(1);
            copy->SetProperty(style, width, color);
            copy->UpdateCache();
        }
        return copy;
    };
    // A row's own line is written over in place when it ends up as a new copy would: then a row
    // costs no new object. A new line refuses a style or width out of the setter's range (a file
    // may hold one) and keeps its default there, which a line written over would not: such a
    // line goes out as new copies. The source's own object, should a row share it, is left as
    // it is.
    const platform::ComPtr<IQLine2> first = new_copy();
    SHORT first_style = 0, first_width = 0;
    OLE_COLOR first_color = 0;
    const bool in_place = first && SUCCEEDED(first->GetProperty(&first_style, &first_width, &first_color)) &&
                          first_style == style && first_width == width && first_color == color;
    // COM objects are compared by their IUnknown pointers; other interface pointers of one object
    // may differ.
    const platform::ComPtr<IUnknown> source = line.query<IUnknown>();
    bool first_used = false;
    SHORT rows = 0;
    sheet_->get_ItemCount(&rows);
    for (SHORT r = 0; r < rows && first; ++r) {
        if (r == row_) continue;
        platform::ComPtr<IQLine2> own;
        if (in_place) {
            platform::ComPtr<IUnknown> held;
            sheet_->get_ItemLine(r, held.put());
            // own stays null when the row has no line, shares the source object or holds a line of
            // another kind; such a row gets a new copy.
            if (held && held != source) held->QueryInterface(IID_IQLine2, own.put_void());
        }
        if (own) {
            // Clears whatever the old line held, as new_copy does not set IsPrint on the lines it
            // makes.
            own->put_IsPrint(0);
            own->put_IsExType(1);
            own->SetProperty(style, width, color);
            own->UpdateCache();
            sheet_->put_ItemLine(r, own.get());
            continue;
        }
        // The line made for the comparison serves the first row that needs a new one; first_used
        // then makes later rows get their own, so no two share an object.
        platform::ComPtr<IQLine2> copy = first_used ? new_copy() : first;
        first_used = true;
        // Rows already done keep the new line, and the remaining ones keep their old.
        if (!copy) break;
        sheet_->put_ItemLine(r, copy.get());
    }
    // One notification covers all the rows.
    heading_->NotifyChanged();
    return true;
}

void CHeadingSubProp::OnDestroy()
{
    // Done before the base class runs, so no document change reaches the page during its teardown.
    stop_listening();
    NetPropPage::OnDestroy();
}

HRESULT CHeadingSubProp::OnApply()
{
    if (!sheet_) return S_OK;
    if (!is_title_) {
        BOOL read = FALSE;
        int height = GetDlgItemInt(kHeight, &read, true);
        if (height < kLowestHeight || height > kHighestHeight) {
            // An entry of 75 is stored as 50 and 1 as 2. The box is corrected as well, so it shows
            // what the sheet receives.
            height = std::clamp(height, kLowestHeight, kHighestHeight);
            SetDlgItemInt(kHeight, height, true);
            AfxMessageBox(strings::kHeadingHeightCorrected, MB_OK);
        }
        sheet_->put_ItemHeight(row_, static_cast<SHORT>(height));
        sheet_->put_ItemVisibility(row_, IsDlgButtonChecked(kPrint) == BST_CHECKED ? 1 : 0);
    }
    // Applies to title rows too. The name is cut here to its first 4096 UTF-16 units, which the
    // writes during typing do not do.
    if (item_) SetItemName(item_.get(), GetDlgItemText(kName).substr(0, kMaxName));
    if (!is_title_ && fields_) {
        HWND list = GetDlgItem(kSubData);
        const SHORT count = column_count();
        // Writes every listed column, edited or not, taking column i from list row i - 1 as
        // fill_sub_data laid them out.
        for (SHORT i = 1; i < count; ++i) {
            const std::u16string text = heading_sub::row_text(list, i - 1);
            platform::Bstr value(text);
            sheet_->put_ItemText(row_, i, value.get());
        }
    }
    return S_OK;
}

}  // namespace schedra
