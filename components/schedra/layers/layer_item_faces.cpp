// The layer as an item node of the layer list (IRostel) and the columns of its activity list
// (IRostelColumn). Its position, siblings and parent come from the document's layer list; its
// children are its activities.
#include <platform/com/variant.h>

#include <cstdio>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayers.h>

#include "member_access.h"
#include "proj_layer.h"
#include "schedra_strings.h"

namespace schedra {

using platform::ComPtr;

namespace {

// One heading of the activity list with the format code that GetColumnInfo hands out as it stands.
// The width is kept apart, in the layer's col_widths_ under the same index, because put_ColWidth
// can change it.
struct LayerColumn {
    const char16_t* name;
    SHORT format;
};
// The place in this table is the column index callers use, so reordering rows renumbers the
// columns and parts them from the widths in col_widths_. If kColumns grew without a new row here,
// the code would still compile and the extra entry would have a null name, which GetColumnInfo
// cannot turn into a string view.
constexpr LayerColumn kActColumns[CProjLayer::kColumns] = {{u"番号", 1},
                                                           {u"レイヤ名", 0},
                                                           {u"項目名", 0},
                                                           {u"作業名", 0},
                                                           {u"開始", 0},
                                                           {u"終了", 0},
                                                           {u"進捗率", 1},
                                                           {u"期間", 1},
                                                           {u"実働", 1},
                                                           {u"所要", 1},
                                                           {u"フロート", 1},
                                                           {u"コスト", 1},
                                                           {u"ハイパーリンク先", 0},
                                                           {u"オブジェクト", 0}};

// Hands out a new BSTR that the caller must free. The length goes along with the text, so embedded
// zeros survive. An empty text still yields an allocated string, which is why a null result can be
// read as lack of memory.
HRESULT give(BSTR* out, std::u16string_view text)
{
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

bool in_table(SHORT index, std::size_t size)
{
    // In a table of 8 entries the indices 0 to 7 pass, while 8 and -1 are refused. The sign is
    // tested first because the cast would turn a negative index into a huge one.
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

}  // namespace

HRESULT CProjLayer::get_Name(BSTR* pVal)
{
    return give(pVal, name_);
}
HRESULT CProjLayer::put_Name(BSTR newVal)
{
    // A null BSTR counts as an empty string in COM, so it clears the name instead of failing.
    // SysStringLen reads the stored length and so keeps text after an embedded zero.
    name_.assign(newVal ? newVal : u"", newVal ? SysStringLen(newVal) : 0);
    dirty_ = true;
    return S_OK;
}
HRESULT CProjLayer::get_URL(BSTR* pVal)
{
    give(pVal, u"");
    return E_NOTIMPL;
}
// Succeeds with a null pointer, so a caller has to test the pointer and not just the result.
HRESULT CProjLayer::get_ObjectEx(IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    return S_OK;
}
HRESULT CProjLayer::get_Sysquote(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    return S_OK;
}
HRESULT CProjLayer::get_AutoActivate(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    return S_OK;
}
HRESULT CProjLayer::get_ShowChildren(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = show_children_;
    return S_OK;
}
HRESULT CProjLayer::put_ShowChildren(LONG newVal)
{
    // Unlike put_Name this does not set dirty_, so the change does not mark the layer as edited.
    return show_children_ = newVal, S_OK;
}
HRESULT CProjLayer::get_EditMode(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 1;
    return S_OK;
}
HRESULT CProjLayer::get_ObjectName(BSTR* pVal)
{
    return give(pVal, u"");
}

HRESULT CProjLayer::get_Count(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    // The output is 0 beforehand and the list's own result is ignored, so a layer without an
    // activity list counts as empty and the call still succeeds.
    if (acts_) acts_->get_Count(pVal);
    return S_OK;
}

// Gives the first activity, not a collection; the others are reached from it through its sibling
// calls, as get_PrevEx does with get_Tail. Having no activity list is a success with a null
// pointer.
HRESULT CProjLayer::get_Children(IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!acts_) return S_OK;
    return acts_->Item(0, pVal);
}

HRESULT CProjLayer::FindIndex(SHORT nIndex, IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    if (!acts_) return S_OK;
    ComPtr<IDispatch> item;
    // A success without an item is passed on with the output still null, so S_OK alone does not
    // promise an object here.
    const HRESULT hr = acts_->Item(nIndex, item.put());
    if (FAILED(hr) || !item) return hr;
    return item->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnk));
}

HRESULT CProjLayer::Remove(IUnknown* pUnk)
{
    if (!acts_) return S_FALSE;
    VARIANT v;
    VariantInit(&v);
    v.punkVal = pUnk;
    return acts_->Remove(v, 1);
}

HRESULT CProjLayer::Clear()
{
    if (acts_) acts_->RemoveAll(1);
    return S_OK;
}

// Gives the bare address with no reference added. It is stored as a CProjLayer*, and internal()
// must cast it back to exactly that type: in a class with several interface bases, a pointer to
// one of them can have another address.
HRESULT CProjLayer::_GetInternalPointer(void** ppVal)
{
    if (!ppVal) return E_POINTER;
    *ppVal = this;
    return S_OK;
}

// Finds the implementation object behind a COM pointer, or null when it is not a layer of this
// library. The result carries no reference of its own, so it is good for as long as the caller
// keeps the object alive.
CProjLayer* CProjLayer::internal(IUnknown* object)
{
    // A layer of this library is known by its type at once: every activity and node asks this
    // of its layer when it is attached, tens of thousands of times as a project is read.
    if (CProjLayer* const own = OwnObject<CProjLayer>(object)) return own;
    ComPtr<IRostel> item;
    void* self = nullptr;
    // The answer must be S_OK exactly; another success code such as S_FALSE is not taken as an
    // address.
    if (!object || FAILED(object->QueryInterface(IID_IRostel, item.put_void())) || !item ||
        item->_GetInternalPointer(&self) != S_OK || !self)
        return nullptr;
    // Only layers of this library answer their own address through the item face; the class id
    // rules out another implementer's answer.
    ComPtr<IPersist> persist;
    CLSID clsid{};
    if (FAILED(object->QueryInterface(IID_IPersist, persist.put_void())) || !persist ||
        FAILED(persist->GetClassID(&clsid)) || clsid != CLSID_ProjLayer)
        return nullptr;
    return static_cast<CProjLayer*>(self);
}

HRESULT CProjLayer::SetVisible(LONG bShow)
{
    // Visibility is passed on to the activities, and the layer's own is_show_ is not changed here.
    // An activity without the item interface is skipped, and the results of the calls are not
    // reported.
    each_act([&](IProjAct* act) {
        ComPtr<IRostel> item;
        if (SUCCEEDED(act->QueryInterface(IID_IRostel, item.put_void())) && item) item->SetVisible(bShow);
    });
    return S_OK;
}

HRESULT CProjLayer::ShowProperty(HWND hWnd)
{
    ComPtr<IPlanwork> plan;
    // A document that is absent or has no IPlanwork gives S_FALSE, which still passes as success;
    // NotifyChanged answers the same case with E_FAIL.
    if (!document_ || FAILED(document_->QueryInterface(IID_IPlanwork, plan.put_void())) || !plan) return S_FALSE;
    return plan->ShowProperty(hWnd, 4);
}

HRESULT CProjLayer::NotifyChanged(LONG)
{
    ComPtr<IPlanwork> plan;
    if (!document_ || FAILED(document_->QueryInterface(IID_IPlanwork, plan.put_void())) || !plan) return E_FAIL;
    return plan->NotifyChanged();
}

// ---- the layer among its siblings ----

ComPtr<IRostel> CProjLayer::layer_list() const
{
    // Stays null when there is no document, when it has no layer list or when that list lacks the
    // item interface; list_item turns all three into S_FALSE.
    ComPtr<IRostel> list;
    ComPtr<IProjLayers> layers;
    if (document_ && SUCCEEDED(document_->QueryInterface(IID_IProjLayers, layers.put_void())) && layers)
        layers->QueryInterface(IID_IRostel, list.put_void());
    return list;
}

// Fetches the layer at a position of the list. S_OK is returned just when an object was stored: a
// success without one becomes S_FALSE, and a failure code goes through unchanged. get_PrevEx
// relies on this when it uses the pointer after testing for S_OK alone.
HRESULT CProjLayer::list_item(SHORT position, IUnknown** pVal) const
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    const auto list = layer_list();
    if (!list) return S_FALSE;
    const HRESULT hr = list->FindIndex(position, pVal);
    return hr == S_OK && *pVal ? S_OK : (FAILED(hr) ? hr : S_FALSE);
}

HRESULT CProjLayer::get_Parent(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    ComPtr<IProjLayers> layers;
    if (document_ && SUCCEEDED(document_->QueryInterface(IID_IProjLayers, layers.put_void())) && layers)
        return layers->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
    // Having no parent is S_OK with a null pointer, which is why get_NextEx tests the pointer in
    // its loop and not the result.
    return S_OK;
}

// The position is worked out afresh by walking the whole list, so get_Prev, get_Next and get_Tail
// cost a walk per call. Without a document or a layer list the answer is position 0 in a range of
// 1, as if the layer stood alone. A layer the list does not hold also reports position 0.
HRESULT CProjLayer::GetSelfPosition(SHORT* pnPos, SHORT* pnRange)
{
    if (!pnPos || !pnRange) return E_POINTER;
    *pnPos = 0;
    *pnRange = 1;
    if (!document_) return S_OK;
    ComPtr<IProjLayers> layers;
    if (FAILED(document_->QueryInterface(IID_IProjLayers, layers.put_void())) || !layers) return S_OK;
    SHORT count = 0, range = 0, position = -1;
    layers->get_Count(&count);
    IUnknown* const self = static_cast<IProjLayer*>(const_cast<CProjLayer*>(this));
    // The loop goes on after the layer is found because the range has to be counted to the end.
    // The test for a negative position keeps the first match.
    for (SHORT i = 0; i < count; ++i) {
        ComPtr<IDispatch> item;
        if (layers->Item(i, item.put()) != S_OK || !item) continue;
        ComPtr<IRostel> node;
        if (FAILED(item->QueryInterface(IID_IRostel, node.put_void())) || !node) continue;
        ++range;
        // Two interface pointers to one object may differ in address. COM promises a single
        // address for IUnknown alone, so both sides are asked for it before they are compared.
        ComPtr<IUnknown> identity;
        item->QueryInterface(IID_IUnknown, identity.put_void());
        ComPtr<IUnknown> mine;
        self->QueryInterface(IID_IUnknown, mine.put_void());
        if (position < 0 && identity == mine) position = i;
    }
    *pnRange = range;
    *pnPos = position < 0 ? 0 : position;
    return S_OK;
}

HRESULT CProjLayer::get_Head(IUnknown** pVal)
{
    return list_item(0, pVal);
}
HRESULT CProjLayer::get_Sibling(SHORT nPos, IUnknown** pVal)
{
    return list_item(nPos, pVal);
}
HRESULT CProjLayer::get_Tail(IUnknown** pVal)
{
    SHORT pos = 0, range = 1;
    GetSelfPosition(&pos, &range);
    // The range is a count, so with 5 layers the last one is at index 4.
    return list_item(static_cast<SHORT>(range - 1), pVal);
}
HRESULT CProjLayer::get_Prev(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!document_) return S_FALSE;
    SHORT pos = 0, range = 1;
    GetSelfPosition(&pos, &range);
    return pos >= 1 ? list_item(static_cast<SHORT>(pos - 1), pVal) : S_FALSE;
}
HRESULT CProjLayer::get_Next(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!document_) return S_FALSE;
    SHORT pos = 0, range = 1;
    GetSelfPosition(&pos, &range);
    // With 3 layers, position 1 leads to 2, while position 2 is not below 3 - 1 and gives S_FALSE.
    return pos < range - 1 ? list_item(static_cast<SHORT>(pos + 1), pVal) : S_FALSE;
}

// Refused for any argument, with the output cleared first. A layer's activities are reached
// through get_Children or FindIndex instead.
HRESULT CProjLayer::get_ChildNext(IUnknown*, IUnknown** pVal)
{
    if (pVal) *pVal = nullptr;
    return E_INVALIDARG;
}

// Steps forward through the tree with parents before their children: the first activity if there
// is one, else the next layer, else whatever follows the nearest ancestor that has a next item.
// S_FALSE means the end of the tree.
HRESULT CProjLayer::get_NextEx(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    SHORT count = 0;
    if (acts_ && SUCCEEDED(acts_->get_Count(&count)) && count > 0) return FindIndex(0, pVal);
    if (get_Next(pVal) == S_OK) return S_OK;
    // Climb from the parent upward to the first ancestor that has a next item.
    ComPtr<IUnknown> at;
    get_Parent(at.put());
    while (at) {
        ComPtr<IRostel> item;
        if (FAILED(at->QueryInterface(IID_IRostel, item.put_void())) || !item) break;
        if (item->get_Next(pVal) == S_OK) return S_OK;
        ComPtr<IUnknown> up;
        // An item that names itself as its parent would keep the loop running forever, so it ends
        // the climb. A null parent ends it through the loop condition.
        if (item->get_Parent(up.put()) != S_OK || up == at) break;
        at = up;
    }
    return S_FALSE;
}

// Steps backward: to the previous layer and down into its last descendants, or to the parent when
// there is no previous layer. nLevel limits the descent: 0 gives the previous layer itself, 1 the
// last of its activities, and a negative value goes down as far as there are children.
HRESULT CProjLayer::get_PrevEx(SHORT nLevel, IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    ComPtr<IUnknown> at;
    if (get_Prev(at.put()) != S_OK) return get_Parent(pVal);
    for (SHORT level = 0; nLevel < 0 || level < nLevel; ++level) {
        ComPtr<IRostel> item;
        if (FAILED(at->QueryInterface(IID_IRostel, item.put_void())) || !item) break;
        // get_Children yields the first child, and its get_Tail the last one of that row. Whenever
        // a step fails, the loop ends with the deepest item reached so far, so a previous layer
        // without activities is itself the answer.
        ComPtr<IDispatch> child;
        if (item->get_Children(child.put()) != S_OK || !child) break;
        ComPtr<IRostel> first;
        if (FAILED(child->QueryInterface(IID_IRostel, first.put_void())) || !first) break;
        ComPtr<IUnknown> last;
        if (first->get_Tail(last.put()) != S_OK || !last) break;
        at = last;
    }
    *pVal = at.detach();
    return S_OK;
}

namespace {
HRESULT layers_document_op(IUnknown* document, const std::function<HRESULT(IRostelDocument*)>& op)
{
    ComPtr<IRostelDocument> list;
    if (!document || FAILED(document->QueryInterface(IID_IProjLayers, list.put_void())) || !list) return E_FAIL;
    return op(list.get());
}
}  // namespace

HRESULT CProjLayer::MoveChild()
{
    return layers_document_op(document_, [](IRostelDocument* d) { return d->MoveChild(); });
}
HRESULT CProjLayer::MoveNextEx()
{
    return layers_document_op(document_, [](IRostelDocument* d) { return d->MoveNextEx(); });
}
HRESULT CProjLayer::MovePrevEx(SHORT nLevel)
{
    return layers_document_op(document_, [=](IRostelDocument* d) { return d->MovePrevEx(nLevel); });
}

// ---- IRostelColumn ----

HRESULT CProjLayer::get_Columns(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = static_cast<SHORT>(kColumns);
    return S_OK;
}

// The three outputs are optional. The name comes last, so if its allocation fails the format and
// width have already been written.
HRESULT CProjLayer::GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth)
{
    if (!in_table(nIndex, kColumns)) return E_INVALIDARG;
    const auto& column = kActColumns[nIndex];
    if (pFmt) *pFmt = column.format;
    if (pWidth) *pWidth = col_widths_[static_cast<std::size_t>(nIndex)];
    return pName ? give(pName, column.name) : S_OK;
}

HRESULT CProjLayer::get_ColWidth(SHORT nIndex, SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    if (!in_table(nIndex, kColumns)) return E_INVALIDARG;
    *pVal = col_widths_[static_cast<std::size_t>(nIndex)];
    return S_OK;
}
HRESULT CProjLayer::put_ColWidth(SHORT nIndex, SHORT newVal)
{
    if (!in_table(nIndex, kColumns)) return E_INVALIDARG;
    col_widths_[static_cast<std::size_t>(nIndex)] = newVal;
    return S_OK;
}

// These formats belong to the layer list and not to kActColumns, so the request goes to the list's
// own column interface. It fails with E_FAIL when the document offers no such list.
HRESULT CProjLayer::get_ColFormat(SHORT nIndex, SHORT* pVal)
{
    ComPtr<IRostelColumn> columns;
    ComPtr<IProjLayers> layers;
    if (document_ && SUCCEEDED(document_->QueryInterface(IID_IProjLayers, layers.put_void())) && layers &&
        SUCCEEDED(layers->QueryInterface(IID_IRostelColumn, columns.put_void())) && columns)
        return columns->get_ColFormat(nIndex, pVal);
    return E_FAIL;
}
HRESULT CProjLayer::put_ColFormat(SHORT nIndex, SHORT newVal)
{
    ComPtr<IRostelColumn> columns;
    ComPtr<IProjLayers> layers;
    if (document_ && SUCCEEDED(document_->QueryInterface(IID_IProjLayers, layers.put_void())) && layers &&
        SUCCEEDED(layers->QueryInterface(IID_IRostelColumn, columns.put_void())) && columns)
        return columns->put_ColFormat(nIndex, newVal);
    return E_FAIL;
}

// Gives this layer's cell text in the layer list, not a heading. The indices 0 to 7 are those of
// that list and have nothing to do with the activity columns of GetColumnInfo. For another index
// the output stays null.
HRESULT CProjLayer::get_ColName(SHORT nIndex, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    switch (nIndex) {
    case 0: {
        ComPtr<IPlanwork> plan;
        ComPtr<IUnknown> current;
        bool is_current = false;
        if (document_ && SUCCEEDED(document_->QueryInterface(IID_IPlanwork, plan.put_void())) && plan &&
            SUCCEEDED(plan->get_CurrentLayer(current.put())) && current) {
            // The current layer may arrive through a different interface, so both sides are
            // reduced to their IUnknown. If the current layer cannot be had, is_current stays
            // false and two blanks are given.
            ComPtr<IUnknown> mine, theirs;
            controlling_unknown()->QueryInterface(IID_IUnknown, mine.put_void());
            current->QueryInterface(IID_IUnknown, theirs.put_void());
            is_current = mine == theirs;
        }
        return give(pVal, is_current ? strings::kLayerCurrentMark : u"  ");
    }
    case 1: {
        char text[8];
        // Four hexadecimal digits: an id of 26 gives 001A and -1 gives FFFF. Without the cast to
        // 16 bits, -1 would widen to eight digits, more than the buffer holds.
        std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(static_cast<std::uint16_t>(layer_id_)));
        std::u16string hex;
        for (const char* c = text; *c; ++c)
            hex.push_back(static_cast<char16_t>(*c));
        return give(pVal, hex);
    }
    case 2:
        return give(pVal, name_);
    case 3:
        return give(pVal, is_show_ ? strings::kLayerYes : strings::kLayerNo);
    case 4:
        return give(pVal, is_actual_line_ ? strings::kLayerYes : strings::kLayerNo);
    case 5:
        // Styles 0 and 1 share their labels, and the slant attribute picks between them, not the
        // style number. Styles 2 and 3 are both bars, and a value such as 4 or -1 gets the unknown
        // label.
        if (activity_style_ == 0 || activity_style_ == 1)
            return give(pVal, attrs_.is_slant ? strings::kLayerNetSlant : strings::kLayerNetFlat);
        return give(pVal, activity_style_ == 2 || activity_style_ == 3 ? strings::kLayerBar : strings::kLayerUnknown);
    case 6:
        // The style may have come from JSON text, where its range is not checked, so it is tested
        // against the table before it is used as an index. The date format below is handled in the
        // same way.
        return give(pVal, in_table(text_style_, std::size(strings::kLayerTextStyles))
                              ? strings::kLayerTextStyles[text_style_]
                              : strings::kLayerUnknown);
    case 7:
        return give(pVal, in_table(date_format_, std::size(strings::kLayerDateFormats))
                              ? strings::kLayerDateFormats[date_format_]
                              : strings::kLayerUnknown);
    default:
        return E_INVALIDARG;
    }
}

HRESULT CProjLayer::get_IsColVisible(SHORT, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 1;
    return S_OK;
}
HRESULT CProjLayer::get_IsColPrint(SHORT, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 1;
    return S_OK;
}
HRESULT CProjLayer::get_ColID(SHORT nIndex, SHORT* pVal)
{
    // A column's id is its index, given back without a range check.
    if (!pVal) return E_POINTER;
    *pVal = nIndex;
    return S_OK;
}

}  // namespace schedra
