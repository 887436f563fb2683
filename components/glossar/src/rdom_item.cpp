/*
 * Wraps single XML nodes as COM objects: one class for resource rows with ten columns, one for
 * progress entries with three. Values are read from the node's attributes on each call, so a
 * wrapper shows later edits to its node without being refreshed. Moving to a parent or child makes
 * a new wrapper, except right below the data root, where the parent is asked of the root object. A
 * resource row refers to its root either by a counted reference or by an uncounted owner with a
 * shared alive flag, and passes column widths and change notices to it. Progress entries keep
 * their own fixed columns.
 */
#include "rdom_item.h"

#include <platform/com/memory.h>

#include <cstdio>

#include "resource_dialog.h"
#include "resource_doc.h"

namespace glossar {

namespace {

HRESULT text_out(std::u16string_view text, BSTR* out)
{
    if (!out) return E_POINTER;
    *out = platform::bstr_from(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Gives out the stored node with a reference added for the caller; null is passed on with S_OK.
// The pointer is the node's IXMLDOMNode face, so comparing objects for identity needs a query for
// IUnknown first.
HRESULT node_out(IXMLDOMNode* node, IUnknown** out)
{
    if (!out) return E_POINTER;
    *out = node;
    if (node) node->AddRef();
    return S_OK;
}

// An object that is no XML node yields null. The put_DOMNode methods rely on this and still return
// S_OK, leaving the wrapper without a node.
platform::ComPtr<IXMLDOMNode> node_of(IUnknown* unk)
{
    platform::ComPtr<IXMLDOMNode> node;
    if (unk) unk->QueryInterface(IID_IXMLDOMNode, node.put_void());
    return node;
}

// Accepts an object as root only if it answers for IXMLDOMDocument, then keeps the object's own
// IUnknown rather than the document's. The control passes because it answers for its document's
// interface, and it can still be asked for IRostel afterwards.
platform::ComPtr<IUnknown> document_root(IUnknown* unk)
{
    platform::ComPtr<IUnknown> root;
    platform::ComPtr<IXMLDOMDocument> document;
    if (unk && SUCCEEDED(unk->QueryInterface(IID_IXMLDOMDocument, document.put_void())) && document)
        unk->QueryInterface(IID_IUnknown, root.put_void());
    return root;
}

platform::ComPtr<IRostel> rostel_of(IUnknown* unk)
{
    platform::ComPtr<IRostel> rostel;
    if (unk) unk->QueryInterface(IID_IRostel, rostel.put_void());
    return rostel;
}

// Counts all child nodes, text and comments among them, not just elements. A missing node or a
// failed call counts as 0.
SHORT child_count(IXMLDOMNode* node)
{
    if (!node) return 0;
    platform::ComPtr<IXMLDOMNodeList> children;
    LONG length = 0;
    if (FAILED(node->get_childNodes(children.put())) || !children || FAILED(children->get_length(&length))) return 0;
    return static_cast<SHORT>(length);
}

// Uses the same child list as child_count, so indexes run from 0 to that count less one. Outside
// that range the result is null.
platform::ComPtr<IXMLDOMNode> child_at(IXMLDOMNode* node, SHORT index)
{
    platform::ComPtr<IXMLDOMNode> child;
    platform::ComPtr<IXMLDOMNodeList> children;
    if (node && index >= 0 && SUCCEEDED(node->get_childNodes(children.put())) && children)
        children->get_item(index, child.put());
    return child;
}

// The parent of a wrapper: the root's own parent when the node lies right under the data root,
// else a new wrapper of the same kind over the parent node.
template <typename W, typename Attach>
HRESULT parent_of(IXMLDOMNode* node, IUnknown* root, Attach attach, IUnknown** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!node) return S_OK;
    platform::ComPtr<IXMLDOMNode> parent;
    node->get_parentNode(parent.put());
    if (!parent) return S_OK;
    // A node right under the data root has the root's own parent, which for the control is the
    // control itself. Without a usable root the code goes on and wraps the data root node like
    // another parent.
    if (NameIs(parent.get(), kDataRoot)) {
        if (auto rostel = rostel_of(root)) return rostel->get_Parent(out);
    }
    auto wrapper = W::make();
    if (!wrapper) return E_OUTOFMEMORY;
    // The caller supplies the attaching step because the two classes differ: resource rows pass
    // their root on, progress entries do not.
    attach(*wrapper, parent.get());
    return wrapper->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
}

}  // namespace

// Makes the text of one cell of a resource row. The amount in column 6 is computed, not stored: a
// price of 1200 and a volume of 2.5 give 3000. A column outside 0 to 9 returns false and leaves
// out untouched, which get_ColName turns into E_INVALIDARG.
bool ResourceCellText(IXMLDOMNode* node, int column, std::u16string& out)
{
    auto text = [&](std::u16string_view name) { return AttributeText(node, name); };
    // Each cell reads only the attributes it shows: a list view reads ten cells of every item.
    auto price = [&] { return TextToDouble(text(u"price")); };
    auto volume = [&] { return TextToDouble(text(u"volume")); };
    switch (column) {
    case 0: out = NumberText(static_cast<SHORT>(TextToLong(text(u"resID")))); return true;
    case 1: out = text(u"name"); return true;
    case 2: out = FormatAmount(price(), 0); return true;
    case 3: out = FormatAmount(volume(), 2); return true;
    case 4: out = text(u"unit"); return true;
    case 5: out = text(u"baseUnit"); return true;
    case 6: out = FormatAmount(price() * volume(), 0); return true;
    case 7: out = NumberText(static_cast<SHORT>(TextToLong(text(u"term")))); return true;
    // Only the exact text "true" counts as set; a missing attribute or "1" reads as not set, just
    // as in get_r_flag.
    case 8: out = text(u"dailyFlag") == u"true" ? u"日割" : u"全日"; return true;
    case 9: out = text(u"others"); return true;
    default: return false;
    }
}

// ---- RDOMItem -------------------------------------------------------------------------------

std::span<const platform::DispMember> CRDOMItem::dispatch_table(const IRDOMItem*)
{
    using C = CRDOMItem;
    using namespace platform;
    // Static, as the span handed back refers to these rows and does not copy them.
    static const DispMember table[] = {
        disp_property<&C::get_r_id, &C::put_r_id>(1, u"r_id", VT_I2),
        disp_property<&C::get_r_name, &C::put_r_name>(2, u"r_name", VT_BSTR),
        disp_property<&C::get_r_price, &C::put_r_price>(3, u"r_price", VT_R8),
        disp_property<&C::get_r_volume, &C::put_r_volume>(4, u"r_volume", VT_R8),
        disp_property<&C::get_r_unit, &C::put_r_unit>(5, u"r_unit", VT_BSTR),
        disp_property<&C::get_r_baseunit, &C::put_r_baseunit>(6, u"r_baseunit", VT_BSTR),
        disp_property<&C::get_r_money, &C::put_r_money>(7, u"r_money", VT_R8),
        disp_property<&C::get_r_term, &C::put_r_term>(8, u"r_term", VT_I2),
        disp_property<&C::get_r_flag, &C::put_r_flag>(9, u"r_flag", VT_I4),
        disp_property<&C::get_r_comment, &C::put_r_comment>(10, u"r_comment", VT_BSTR),
        disp_property<&C::get_DOMNode, &C::put_DOMNode>(11, u"DOMNode", VT_UNKNOWN),
        disp_property<&C::get_Root, &C::put_Root>(12, u"Root", VT_UNKNOWN),
    };
    return table;
}

// Sets the counted form: root_ holds a reference, and the owner and its flag are cleared. At most
// one of root_ and owner_ is in use, and root() tests owner_ first, so a leftover owner would hide
// the new root.
void CRDOMItem::attach(IXMLDOMNode* node, IUnknown* root)
{
    node_ = platform::ComPtr<IXMLDOMNode>(node);
    owner_ = nullptr;
    owner_alive_.reset();
    root_ = document_root(root);
}

// Sets the uncounted form used for items in the control's list. The owner is stored as a bare
// pointer, since the control already holds the item, and alive must be the flag that this same
// owner clears when it goes.
void CRDOMItem::attach_owned(IXMLDOMNode* node, IUnknown* owner, std::shared_ptr<const bool> alive)
{
    node_ = platform::ComPtr<IXMLDOMNode>(node);
    root_.reset();
    owner_ = owner;
    owner_alive_ = std::move(alive);
}

// Gives a new wrapper the same kind of link to the root as other has, so wrappers reached from a
// list item do not keep the control alive either.
void CRDOMItem::attach_like(IXMLDOMNode* node, const CRDOMItem& other)
{
    if (other.owner_)
        attach_owned(node, other.owner_, other.owner_alive_);
    else
        attach(node, other.root_.get());
}

// Returns a counted reference, which keeps the root in being while the caller uses it. When the
// owner's flag is false the result is null, and the methods take the same path as for an item that
// never had a root.
platform::ComPtr<IUnknown> CRDOMItem::root() const
{
    if (owner_) return owner_alive_ && *owner_alive_ ? platform::ComPtr<IUnknown>(owner_) : platform::ComPtr<IUnknown>();
    return root_;
}

std::u16string CRDOMItem::text(std::u16string_view attribute) const
{
    return AttributeText(node_.get(), attribute);
}

platform::ComPtr<IRostelColumn> CRDOMItem::root_columns() const
{
    platform::ComPtr<IRostelColumn> columns;
    if (auto r = root()) r->QueryInterface(IID_IRostelColumn, columns.put_void());
    return columns;
}

HRESULT CRDOMItem::get_r_id(SHORT* pVal)
{
    // Without a node the id is -1, whereas price, volume, money and term give 0.
    return value_out(pVal, node_ ? static_cast<SHORT>(TextToLong(text(u"resID"))) : SHORT{-1});
}
HRESULT CRDOMItem::get_r_name(BSTR* pVal) { return text_out(text(u"name"), pVal); }
HRESULT CRDOMItem::get_r_price(double* pVal) { return value_out(pVal, node_ ? TextToDouble(text(u"price")) : 0.0); }
HRESULT CRDOMItem::get_r_volume(double* pVal) { return value_out(pVal, node_ ? TextToDouble(text(u"volume")) : 0.0); }
HRESULT CRDOMItem::get_r_unit(BSTR* pVal) { return text_out(text(u"unit"), pVal); }
HRESULT CRDOMItem::get_r_baseunit(BSTR* pVal) { return text_out(text(u"baseUnit"), pVal); }
HRESULT CRDOMItem::get_r_money(double* pVal)
{
    return value_out(pVal, node_ ? TextToDouble(text(u"price")) * TextToDouble(text(u"volume")) : 0.0);
}
HRESULT CRDOMItem::get_r_term(SHORT* pVal)
{
    return value_out(pVal, node_ ? static_cast<SHORT>(TextToLong(text(u"term"))) : SHORT{0});
}
HRESULT CRDOMItem::get_r_flag(LONG* pVal) { return value_out(pVal, LONG{text(u"dailyFlag") == u"true" ? 1 : 0}); }
HRESULT CRDOMItem::get_r_comment(BSTR* pVal) { return text_out(text(u"others"), pVal); }

HRESULT CRDOMItem::get_DOMNode(IUnknown** pVal) { return node_out(node_.get(), pVal); }
HRESULT CRDOMItem::put_DOMNode(IUnknown* newVal)
{
    node_ = node_of(newVal);
    return S_OK;
}
HRESULT CRDOMItem::get_Root(IUnknown** pVal)
{
    // detach passes the reference that root() took on to the caller, so no further AddRef is
    // needed.
    if (!pVal) return E_POINTER;
    *pVal = root().detach();
    return S_OK;
}
HRESULT CRDOMItem::put_Root(IUnknown* newVal)
{
    // Leaves the owner form first, since root() would otherwise go on answering with the owner. An
    // object that is no document leaves the item without a root.
    owner_ = nullptr;
    owner_alive_.reset();
    root_ = document_root(newVal);
    return S_OK;
}

HRESULT CRDOMItem::get_Parent(IUnknown** pVal)
{
    // Held in a local because parent_of takes the root as a bare pointer and calls it.
    const auto r = root();
    return parent_of<CRDOMItem>(
        node_.get(), r.get(), [this](CRDOMItem& w, IXMLDOMNode* n) { w.attach_like(n, *this); }, pVal);
}
HRESULT CRDOMItem::put_Parent(IUnknown* newVal)
{
    auto rostel = rostel_of(root().get());
    return rostel ? rostel->put_Parent(newVal) : S_FALSE;
}
HRESULT CRDOMItem::get_Count(SHORT* pVal) { return value_out(pVal, child_count(node_.get())); }
HRESULT CRDOMItem::FindIndex(SHORT nIndex, IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    auto child = child_at(node_.get(), nIndex);
    if (!child) return S_OK;
    // A fresh wrapper is made on each call, so asking twice for one index gives two objects over
    // the same node.
    auto item = CRDOMItem::make();
    if (!item) return E_OUTOFMEMORY;
    item->attach_like(child.get(), *this);
    return item->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnk));
}
HRESULT CRDOMItem::ShowProperty(HWND hWnd)
{
    // The dialog edits elements only; a text or comment node answers S_FALSE without showing it.
    auto element = node_.query<IXMLDOMElement>();
    if (!element) return S_FALSE;
    platform::ComPtr<IXMLDOMDocument> document;
    element->get_ownerDocument(document.put());
    if (RunResourceDialog(hWnd, document.get(), element) != IDOK) return S_FALSE;
    // Sent only after OK, so a cancelled dialog causes no notice. It goes to the root, and the
    // control passes it on to its site.
    NotifyChanged(-1);
    return S_OK;
}
HRESULT CRDOMItem::NotifyChanged(LONG lCHID)
{
    auto rostel = rostel_of(root().get());
    return rostel ? rostel->NotifyChanged(lCHID) : S_OK;
}

HRESULT CRDOMItem::get_Columns(SHORT* pVal) { return value_out(pVal, SHORT{10}); }
HRESULT CRDOMItem::GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth)
{
    // The root goes first because it holds the widths changed through put_ColWidth, and it checks
    // the arguments itself. The code below serves an item without a root and gives the default
    // widths.
    if (auto columns = root_columns()) return columns->GetColumnInfo(nIndex, pName, pFmt, pWidth);
    if (!pName || !pFmt || !pWidth) return E_POINTER;
    if (nIndex < 0 || nIndex >= 10) return E_INVALIDARG;
    *pName = platform::bstr_from(kResourceColumns[nIndex].title);
    *pFmt = kResourceColumns[nIndex].format;
    *pWidth = kResourceColumns[nIndex].width;
    return S_OK;
}
HRESULT CRDOMItem::get_ColWidth(SHORT nIndex, SHORT* pVal)
{
    if (auto columns = root_columns()) return columns->get_ColWidth(nIndex, pVal);
    // Without a root the width is 50 for whatever index is asked; the index is not checked on this
    // path.
    return value_out(pVal, SHORT{50});
}
HRESULT CRDOMItem::put_ColWidth(SHORT nIndex, SHORT newVal)
{
    auto columns = root_columns();
    // Widths are kept by the root and not by the item, so without a root the new value is dropped
    // and S_OK returned.
    return columns ? columns->put_ColWidth(nIndex, newVal) : S_OK;
}
HRESULT CRDOMItem::get_ColFormat(SHORT nIndex, SHORT* pVal)
{
    if (auto columns = root_columns()) return columns->get_ColFormat(nIndex, pVal);
    if (!pVal) return E_POINTER;
    if (nIndex < 0 || nIndex >= 10) return E_INVALIDARG;
    *pVal = kResourceColumns[nIndex].format;
    return S_OK;
}
HRESULT CRDOMItem::get_ColName(SHORT nIndex, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    std::u16string cell;
    // Here the name of a column is this row's cell text; the titles come from GetColumnInfo.
    if (!ResourceCellText(node_.get(), nIndex, cell)) return E_INVALIDARG;
    return text_out(cell, pVal);
}

// ---- ProgressItem ---------------------------------------------------------------------------

std::span<const platform::DispMember> CProgressItem::dispatch_table(const IProgressItem*)
{
    using C = CProgressItem;
    using namespace platform;
    static const DispMember table[] = {
        disp_property<&C::get_DOMNode, &C::put_DOMNode>(1, u"DOMNode", VT_UNKNOWN),
        disp_property<&C::get_Root, &C::put_Root>(2, u"Root", VT_UNKNOWN),
        disp_property<&C::get_p_id, &C::put_p_id>(3, u"p_id", VT_I2),
        disp_property<&C::get_x_id, &C::put_x_id>(4, u"x_id", VT_I4),
    };
    return table;
}

// The root is always a counted reference here; progress entries have no uncounted owner form.
void CProgressItem::attach(IXMLDOMNode* node, IUnknown* root)
{
    node_ = platform::ComPtr<IXMLDOMNode>(node);
    root_ = document_root(root);
}

// The value -1 means there is no node; get_p_id and get_x_id use the same mark.
SHORT CProgressItem::ratio() const
{
    return node_ ? static_cast<SHORT>(TextToLong(AttributeText(node_.get(), u"ratio"))) : SHORT{-1};
}

HRESULT CProgressItem::get_DOMNode(IUnknown** pVal) { return node_out(node_.get(), pVal); }
HRESULT CProgressItem::put_DOMNode(IUnknown* newVal)
{
    node_ = node_of(newVal);
    return S_OK;
}
HRESULT CProgressItem::get_Root(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = root_.get();
    if (*pVal) (*pVal)->AddRef();
    return S_OK;
}
HRESULT CProgressItem::put_Root(IUnknown* newVal)
{
    root_ = document_root(newVal);
    return S_OK;
}
HRESULT CProgressItem::get_p_id(SHORT* pVal)
{
    return value_out(pVal, node_ ? static_cast<SHORT>(TextToLong(AttributeText(node_.get(), u"progID"))) : SHORT{-1});
}
HRESULT CProgressItem::get_x_id(LONG* pVal)
{
    return value_out(pVal, node_ ? static_cast<LONG>(TextToLong(AttributeText(node_.get(), u"pos"))) : LONG{-1});
}

HRESULT CProgressItem::get_Name(BSTR* pVal) { return text_out(u"進捗率", pVal); }
HRESULT CProgressItem::get_Parent(IUnknown** pVal)
{
    // Wrappers made for a parent carry no root, as FindIndex's do not.
    return parent_of<CProgressItem>(
        node_.get(), root_.get(), [](CProgressItem& w, IXMLDOMNode* n) { w.attach(n, nullptr); }, pVal);
}
HRESULT CProgressItem::put_Parent(IUnknown* newVal)
{
    auto rostel = rostel_of(root_.get());
    return rostel ? rostel->put_Parent(newVal) : S_FALSE;
}
HRESULT CProgressItem::get_Count(SHORT* pVal) { return value_out(pVal, child_count(node_.get())); }
HRESULT CProgressItem::FindIndex(SHORT nIndex, IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    auto child = child_at(node_.get(), nIndex);
    if (!child) return S_OK;
    auto item = CProgressItem::make();
    if (!item) return E_OUTOFMEMORY;
    // Made without a root, so the child's NotifyChanged does nothing and returns S_OK, and its
    // put_Parent returns S_FALSE.
    item->attach(child.get(), nullptr);
    return item->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnk));
}
HRESULT CProgressItem::NotifyChanged(LONG lCHID)
{
    auto rostel = rostel_of(root_.get());
    return rostel ? rostel->NotifyChanged(lCHID) : S_OK;
}

namespace {
// Title, format and width of the three columns. The root is not asked for these, as the control's
// widths belong to the ten resource columns.
constexpr ColumnSpec kProgressColumns[3] = {{u"番号", 1, 50}, {u"位置", 1, 70}, {u"進捗率", 1, 50}};
}

HRESULT CProgressItem::get_Columns(SHORT* pVal) { return value_out(pVal, SHORT{3}); }
HRESULT CProgressItem::GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth)
{
    if (!pName || !pFmt || !pWidth) return E_POINTER;
    if (nIndex < 0 || nIndex >= 3) return E_INVALIDARG;
    *pName = platform::bstr_from(kProgressColumns[nIndex].title);
    *pFmt = kProgressColumns[nIndex].format;
    *pWidth = kProgressColumns[nIndex].width;
    return S_OK;
}
HRESULT CProgressItem::get_ColWidth(SHORT nIndex, SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    if (nIndex < 0 || nIndex >= 3) return E_INVALIDARG;
    *pVal = kProgressColumns[nIndex].width;
    return S_OK;
}
HRESULT CProgressItem::get_ColFormat(SHORT nIndex, SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    if (nIndex < 0 || nIndex >= 3) return E_INVALIDARG;
    *pVal = 1;
    return S_OK;
}
HRESULT CProgressItem::get_ColName(SHORT nIndex, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    SHORT id = 0;
    LONG pos = 0;
    // An entry with progID 3, pos 12 and ratio 40 shows "3", "12" and "40%". Without a node both
    // calls store -1, and the cells read "-1", "-1" and "-1%".
    get_p_id(&id);
    get_x_id(&pos);
    switch (nIndex) {
    case 0: return text_out(NumberText(id), pVal);
    case 1: return text_out(NumberText(pos), pVal);
    case 2: return text_out(NumberText(ratio()) + u"%", pVal);
    default: return E_INVALIDARG;
    }
}

}  // namespace glossar
