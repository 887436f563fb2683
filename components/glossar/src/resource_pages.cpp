/*
 * Provides two property pages for a resource document: one lists its resources and lets the user
 * add, edit and delete them, the other shows the document's comment. The list page works directly
 * on the DOM and rebuilds its rows after an add or an edit. Its rule is that rows_[i] is the node
 * shown in row i of the list control, so both must change together. Edits are in the document
 * before Apply, which only tells the list controls to update.
 */
#include "resource_pages.h"

#include <platform/ui/service.h>

#include <glossar/irdom.h>
#include <string>

#include "resource_dialog.h"
#include "resource_doc.h"

namespace glossar {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;

platform::ui::DialogTemplate list_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 280;
    t.cy = 170;
    t.style = WS_CHILD;
    // LVS_SINGLESEL allows one selected row at most, so current() needs to ask only for the first.
    // LVS_SHOWSELALWAYS keeps that row visible while a button has the focus.
    t.controls = {
        control(CRDOMList::kList, ControlKind::ListView, 5, 5, 270, 140, {},
                LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_BORDER, WS_EX_CLIENTEDGE),
        control(CRDOMList::kAdd, ControlKind::Button, 5, 151, 50, 14, u"追加", WS_TABSTOP),
        control(CRDOMList::kDelete, ControlKind::Button, 60, 151, 50, 14, u"削除", WS_TABSTOP),
        control(CRDOMList::kMaster, ControlKind::Button, 225, 151, 50, 14, u"マスター", WS_TABSTOP),
    };
    return t;
}

platform::ui::DialogTemplate prop_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 280;
    t.cy = 170;
    t.style = WS_CHILD;
    t.controls = {
        control(-1, ControlKind::Static, 7, 9, 45, 8, u"名称："),
        control(CRDOMProp::kName, ControlKind::Edit, 55, 7, 218, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER),
        control(-1, ControlKind::Static, 7, 27, 45, 8, u"コメント："),
        control(CRDOMProp::kComment, ControlKind::Edit, 55, 25, 218, 138, {},
                ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP | WS_BORDER),
    };
    return t;
}

struct ListColumn {
    std::u16string_view title;
    int format;
    int width;
};
// fill() writes its cells by position in this table, so moving or inserting a column here means
// changing the indexes there.
constexpr ListColumn kListColumns[] = {
    {u"ID", LVCFMT_RIGHT, 40},    {u"リソース名", LVCFMT_LEFT, 100}, {u"単価", LVCFMT_RIGHT, 80},
    {u"数量", LVCFMT_RIGHT, 80}, {u"単位", LVCFMT_CENTER, 60},      {u"金額", LVCFMT_RIGHT, 80},
};

// Null unless exactly one object is selected and it answers IXMLDOMDocument; the pages then stay
// empty.
platform::ComPtr<IXMLDOMDocument> document_of_single(const std::vector<platform::ComPtr<IUnknown>>& objects)
{
    platform::ComPtr<IXMLDOMDocument> document;
    if (objects.size() == 1 && objects.front())
        objects.front()->QueryInterface(IID_IXMLDOMDocument, document.put_void());
    return document;
}

// Takes the text by value because the control wants a writable pointer; the copy lives until
// SendMessage returns.
void set_cell(HWND list, int row, int column, std::u16string text)
{
    LVITEMW cell{};
    cell.iSubItem = column;
    cell.pszText = text.data();
    SendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
}

}  // namespace

// ---- RDOMList -------------------------------------------------------------------------------

CRDOMList::CRDOMList() : PropertyPageImpl(list_template(), u"データリスト") {}

BOOL CRDOMList::OnInitDialog()
{
    HWND lv = GetDlgItem(kList);
    // Deletes the first column until none is left, so columns already present are not doubled.
    while (SendMessage(lv, LVM_DELETECOLUMN, 0, 0)) {
    }
    int index = 0;
    for (const ListColumn& c : kListColumns) {
        std::u16string header(c.title);
        LVCOLUMNW column{LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM, c.format, c.width, header.data(), 0, index};
        SendMessage(lv, LVM_INSERTCOLUMN, static_cast<WPARAM>(index++), reinterpret_cast<LPARAM>(&column));
    }
    SendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    // Has to come before fill(), which reads the resources from document_.
    document_ = document_of_single(objects());
    fill();
    return TRUE;
}

// Drops the DOM references with the window, so a page object that lives on does not keep the
// document alive.
void CRDOMList::OnDestroy()
{
    rows_.clear();
    selected_.reset();
    document_.reset();
    PropertyPageImpl::OnDestroy();
}

// Rebuilds everything from the DOM. Children other than pm:Resource get no row, so a row number is
// not a child index. Without a document or a data root the list is just left empty.
void CRDOMList::fill()
{
    HWND lv = GetDlgItem(kList);
    SendMessage(lv, LVM_DELETEALLITEMS, 0, 0);
    rows_.clear();
    platform::ComPtr<IXMLDOMNode> root = DataRoot(document_.get());
    platform::ComPtr<IXMLDOMNode> child;
    if (root) root->get_firstChild(child.put());
    while (child) {
        if (NameIs(child.get(), kResource)) {
            const int row = static_cast<int>(rows_.size());
            const std::u16string id = AttributeText(child.get(), u"resID");
            // The id is shown as a number: "007" appears as 7, a missing one as 0.
            std::u16string first = NumberText(TextToLong(id));
            LVITEMW it{};
            it.mask = LVIF_TEXT | LVIF_PARAM;
            it.iItem = row;
            it.pszText = first.data();
            // A borrowed pointer: the entry added to rows_ below is what keeps the node alive
            // while its row exists.
            it.lParam = reinterpret_cast<LPARAM>(child.get());
            SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
            const double price = TextToDouble(AttributeText(child.get(), u"price"));
            const double volume = TextToDouble(AttributeText(child.get(), u"volume"));
            set_cell(lv, row, 1, AttributeText(child.get(), u"name"));
            set_cell(lv, row, 2, FormatAmount(price, 0));
            set_cell(lv, row, 3, FormatAmount(volume, 2));
            set_cell(lv, row, 4, AttributeText(child.get(), u"unit"));
            // Worked out from the unrounded values: price "1200" and volume "2.5" show as "1,200",
            // "2.50" and "3,000".
            set_cell(lv, row, 5, FormatAmount(price * volume, 0));
            rows_.push_back(child);
        }
        platform::ComPtr<IXMLDOMNode> next;
        child->get_nextSibling(next.put());
        child = std::move(next);
    }
}

// Compares pointers, not content; -1 means that the node has no row.
int CRDOMList::row_of(IXMLDOMNode* node) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].get() == node) return static_cast<int>(i);
    return -1;
}

bool CRDOMList::OnCommand(WORD id, WORD code, HWND control)
{
    if (code != BN_CLICKED) return PropertyPageImpl::OnCommand(id, code, control);
    switch (id) {
    case kAdd: add_resource(); return true;
    case kDelete: delete_selected(); return true;
    case kMaster: platform::ui::service().message_box(hwnd(), u"インプリメントされていません", u"", MB_OK); return true;
    default: return PropertyPageImpl::OnCommand(id, code, control);
    }
}

bool CRDOMList::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (id != kList || !nm) return PropertyPageImpl::OnNotify(id, nm, result);
    if (nm->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(nm);
        // Losing the selection is ignored, so selected_ keeps the last chosen node. The bounds
        // check is needed because the control can send this notice while fill() is inserting a row
        // that rows_ does not hold yet.
        if ((change->uNewState & LVIS_SELECTED) && change->iItem >= 0 &&
            static_cast<std::size_t>(change->iItem) < rows_.size())
            selected_ = rows_[static_cast<std::size_t>(change->iItem)];
        return true;
    }
    if (nm->code == NM_DBLCLK) {
        edit_selected();
        return true;
    }
    return PropertyPageImpl::OnNotify(id, nm, result);
}

platform::ComPtr<IXMLDOMNode> CRDOMList::current() const
{
    // The row the list shows selected, else the one last remembered.
    const auto row = SendMessage(GetDlgItem(kList), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    if (row >= 0 && static_cast<std::size_t>(row) < rows_.size()) return rows_[static_cast<std::size_t>(row)];
    // Needed after fill(), which leaves no row selected: a resource just edited can be edited
    // again without a new click.
    return selected_;
}

void CRDOMList::edit_selected()
{
    selected_ = current();
    auto element = selected_.query<IXMLDOMElement>();
    // A null element must not go on: RunResourceDialog would take it as a request for a new
    // resource.
    if (!element || !document_) return;
    if (RunResourceDialog(hwnd(), document_.get(), element) != IDOK) return;
    // The dialog has already written to the element, so only the display is refreshed here.
    fill();
    SetDirty(true);
}

void CRDOMList::add_resource()
{
    // Checked before the dialog opens, so the user does not fill in a resource that has no place
    // to go.
    auto root = DataRoot(document_.get());
    if (!root) return;
    platform::ComPtr<IXMLDOMElement> element;
    if (RunResourceDialog(hwnd(), document_.get(), element) != IDOK || !element) return;
    platform::ComPtr<IXMLDOMNode> added;
    // The new element joins the document only here; after a cancel it is simply released.
    if (FAILED(root->appendChild(element.get(), added.put()))) return;
    fill();
    if (!rows_.empty()) {
        // appendChild puts the element last, so its row is the last one too. Selecting it sends
        // LVN_ITEMCHANGED, which also makes it the remembered node.
        const int last = static_cast<int>(rows_.size()) - 1;
        LVITEMW mark{};
        mark.state = mark.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessage(GetDlgItem(kList), LVM_SETITEMSTATE, static_cast<WPARAM>(last), reinterpret_cast<LPARAM>(&mark));
    }
    SetDirty(true);
}

void CRDOMList::delete_selected()
{
    selected_ = current();
    if (!selected_) return;
    const int row = row_of(selected_.get());
    if (row < 0) return;
    // Takes over the reference so the node outlives its entry in rows_ until it is out of the
    // tree, and leaves selected_ empty so current() cannot return a deleted node.
    platform::ComPtr<IXMLDOMNode> node = std::move(selected_);
    selected_.reset();
    rows_.erase(rows_.begin() + row);
    // With the entry and the row both gone the indexes still agree: after deleting row 1 of three,
    // the former row 2 is 1 in both. No refill is needed.
    SendMessage(GetDlgItem(kList), LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
    platform::ComPtr<IXMLDOMNode> parent, removed;
    node->get_parentNode(parent.put());
    if (parent) parent->removeChild(node.get(), removed.put());
    SetDirty(true);
}

// Objects that do not answer IRDOMCtl are passed over, and the answer is S_OK whatever the updates
// return.
HRESULT CRDOMList::OnApply()
{
    for (const auto& object : objects()) {
        platform::ComPtr<IRDOMCtl> control;
        if (object && SUCCEEDED(object->QueryInterface(IID_IRDOMCtl, control.put_void())) && control)
            control->UpdateRapper();
    }
    return S_OK;
}

// ---- RDOMProp -------------------------------------------------------------------------------

CRDOMProp::CRDOMProp() : PropertyPageImpl(prop_template(), u"リソース") {}

BOOL CRDOMProp::OnInitDialog()
{
    auto document = document_of_single(objects());
    if (!document) return TRUE;
    platform::ComPtr<IXMLDOMNode> child;
    document->get_firstChild(child.put());
    while (child) {
        // "#comment" is the node name the DOM gives to comments. Only those at the top level are
        // visited, and with several the last one stays in the field.
        if (NameIs(child.get(), u"#comment")) {
            platform::Variant value;
            child->get_nodeValue(value.put());
            if (value.get().vt == VT_BSTR) SetDlgItemText(kComment, platform::bstr_view(value.get().bstrVal));
        }
        platform::ComPtr<IXMLDOMNode> next;
        child->get_nextSibling(next.put());
        child = std::move(next);
    }
    return TRUE;
}

}  // namespace glossar
