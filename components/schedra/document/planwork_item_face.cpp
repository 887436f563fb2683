// The document's item face (the root of an item tree of layers) and column face, passed on to
// the layer list; and the operations that keep the item columns and the texts of the item rows
// in step.
#include <platform/com/ole.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayers.h>

#include <algorithm>

#include "planwork.h"
#include "planwork_item_face.h"

namespace schedra {

using platform::ComPtr;

namespace {

// The most texts an item row carries: its stored record counts them in one byte.
constexpr std::size_t kMaxRowTexts = 255;

// The document's own interface I, reached from one of its faces.
template <typename I> ComPtr<I> document_face(IUnknown* face)
{
    // The HRESULT is not looked at: by the COM contract a refused QueryInterface leaves a null
    // pointer, so callers must test the result before using it.
    ComPtr<I> out;
    face->QueryInterface(uuidof<I>(), out.put_void());
    return out;
}

// The layer list of the document as the interface I, or null.
template <typename I> ComPtr<I> layer_list_face(IUnknown* face)
{
    ComPtr<IUnknown> list;
    if (FAILED(face->QueryInterface(IID_IProjLayers, list.put_void())) || !list) return {};
    return list.query<I>();
}

// Calls the member on the layer list's face; S_FALSE without one.
template <typename I, typename... P, typename... A>
HRESULT on_layer_list(IUnknown* face, HRESULT (STDMETHODCALLTYPE I::*member)(P...), A... args)
{
    // The ComPtr holds a reference to the list until the forwarded call has returned, even if that
    // call changes the document.
    const auto list = layer_list_face<I>(face);
    // S_FALSE passes a SUCCEEDED test, and the output arguments are then left as they came in. A
    // method that must give a value without a list therefore sets its default before it calls
    // this.
    return list ? (list.get()->*member)(args...) : S_FALSE;
}

// The document's site when it is an item, or null.
ComPtr<IRostel> item_site(IUnknown* face)
{
    ComPtr<IRostel> site;
    // GetSite is asked for IRostel directly, so a site that is not an item ends up as null, the
    // same as no site at all.
    if (auto with_site = document_face<IObjectWithSite>(face))
        with_site->GetSite(IID_IRostel, site.put_void());
    return site;
}

}  // namespace

// ---- IRostel ----

HRESULT PlanworkRostelFace::get_URL(BSTR* pVal)
{
    // The output is cleared even though the call fails, so a caller that frees the string
    // regardless does not free a stray pointer.
    if (pVal) *pVal = nullptr;
    return E_NOTIMPL;
}

HRESULT PlanworkRostelFace::get_ObjectEx(IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    const auto plan = document_face<IPlanwork>(this);
    ComPtr<IUnknown> object;
    if (!plan || FAILED(plan->get_ObjectEx(object.put())) || !object) return S_FALSE;
    // This QueryInterface adds the reference the caller receives; the one held by the local
    // pointer ends on return. An object without IDispatch gives the failure code here, not
    // S_FALSE.
    return object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(pVal));
}

HRESULT PlanworkRostelFace::put_ObjectEx(IDispatch* newVal)
{
    const auto plan = document_face<IPlanwork>(this);
    if (!plan) return E_FAIL;
    ComPtr<IUnknown> object;
    // The dispatch pointer is turned into the object's IUnknown before it is handed on. A null
    // newVal skips this and reaches the document as null.
    if (newVal) newVal->QueryInterface(IID_IUnknown, object.put_void());
    return plan->put_ObjectEx(object.get());
}

// The parent is the item the document is sited in. A document that stands alone has none and
// answers S_FALSE with a null output.
HRESULT PlanworkRostelFace::get_Parent(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    const auto site = item_site(this);
    if (!site) return S_FALSE;
    return site->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}

HRESULT PlanworkRostelFace::get_Children(IDispatch** pVal)
{
    return on_layer_list(this, &IRostel::get_Children, pVal);
}
HRESULT PlanworkRostelFace::get_AutoActivate(SHORT* pVal)
{
    return on_layer_list(this, &IRostel::get_AutoActivate, pVal);
}
HRESULT PlanworkRostelFace::put_AutoActivate(SHORT newVal)
{
    return on_layer_list(this, &IRostel::put_AutoActivate, newVal);
}
HRESULT PlanworkRostelFace::get_ShowChildren(LONG* pVal)
{
    return on_layer_list(this, &IRostel::get_ShowChildren, pVal);
}
HRESULT PlanworkRostelFace::put_ShowChildren(LONG newVal)
{
    return on_layer_list(this, &IRostel::put_ShowChildren, newVal);
}
HRESULT PlanworkRostelFace::get_Count(SHORT* pVal)
{
    return on_layer_list(this, &IRostel::get_Count, pVal);
}
HRESULT PlanworkRostelFace::Add(IUnknown* pUnk)
{
    return on_layer_list(this, &IRostel::Add, pUnk);
}
HRESULT PlanworkRostelFace::InsertHead(IUnknown* pUnk)
{
    return on_layer_list(this, &IRostel::InsertHead, pUnk);
}
HRESULT PlanworkRostelFace::InsertAfter(IUnknown* pOrg, IUnknown* pUnk)
{
    return on_layer_list(this, &IRostel::InsertAfter, pOrg, pUnk);
}
HRESULT PlanworkRostelFace::Remove(IUnknown* pUnk)
{
    return on_layer_list(this, &IRostel::Remove, pUnk);
}

HRESULT PlanworkRostelFace::_GetInternalPointer(void** ppVal)
{
    if (!ppVal) return E_POINTER;
    *ppVal = dynamic_cast<void*>(this);  // the document object itself
    // No reference is added, because the output is a bare address and not an interface pointer. It
    // must not be released, and it is good only while the document lives.
    return S_OK;
}

HRESULT PlanworkRostelFace::ShowProperty(HWND hWnd)
{
    const auto plan = document_face<IPlanwork>(this);
    return plan ? plan->ShowProperty(hWnd, 3) : E_FAIL;
}

HRESULT PlanworkRostelFace::get_ChildNext(IUnknown* pUnk, IUnknown** pVal)
{
    return on_layer_list(this, &IRostel::get_ChildNext, pUnk, pVal);
}
HRESULT PlanworkRostelFace::Clear()
{
    return on_layer_list(this, &IRostel::Clear);
}

// The document is told first and the enclosing item after it. If the document fails, the news goes
// no further up; without an enclosing item the answer is S_FALSE although the document was told.
// The change id reaches only the site.
HRESULT PlanworkRostelFace::NotifyChanged(LONG lCHID)
{
    const auto plan = document_face<IPlanwork>(this);
    if (!plan) return E_FAIL;
    if (const HRESULT hr = plan->NotifyChanged(); FAILED(hr)) return hr;
    const auto site = item_site(this);
    return site ? site->NotifyChanged(lCHID) : S_FALSE;
}

// The document is a root standing alone at its level: position 0 in a range of 1. This agrees with
// the sibling queries below, which find no neighbour.
HRESULT PlanworkRostelFace::GetSelfPosition(SHORT* pnPos, SHORT* pnRange)
{
    if (!pnPos || !pnRange) return E_POINTER;
    *pnPos = 0, *pnRange = 1;
    return S_OK;
}

namespace {
// Shared answer of the sibling queries: the output is cleared and S_FALSE says there is none, so a
// walk along the siblings ends here.
HRESULT no_neighbour(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    return S_FALSE;
}
}  // namespace

HRESULT PlanworkRostelFace::get_Next(IUnknown** pVal)
{
    return no_neighbour(pVal);
}
HRESULT PlanworkRostelFace::get_Prev(IUnknown** pVal)
{
    return no_neighbour(pVal);
}
HRESULT PlanworkRostelFace::get_Head(IUnknown** pVal)
{
    return no_neighbour(pVal);
}
HRESULT PlanworkRostelFace::get_Tail(IUnknown** pVal)
{
    return no_neighbour(pVal);
}
HRESULT PlanworkRostelFace::get_Sibling(SHORT, IUnknown** pVal)
{
    return no_neighbour(pVal);
}

// The name given here is the layer list's answer, not one read from the document.
HRESULT PlanworkRostelFace::get_ObjectName(BSTR* pVal)
{
    return on_layer_list(this, &IRostel::get_ObjectName, pVal);
}
HRESULT PlanworkRostelFace::FindIndex(SHORT nIndex, IUnknown** ppUnk)
{
    return on_layer_list(this, &IRostel::FindIndex, nIndex, ppUnk);
}
HRESULT PlanworkRostelFace::InsertBefore(IUnknown* pOrg, IUnknown* pUnk)
{
    return on_layer_list(this, &IRostel::InsertBefore, pOrg, pUnk);
}
HRESULT PlanworkRostelFace::SetVisible(LONG bShow)
{
    return on_layer_list(this, &IRostel::SetVisible, bShow);
}
HRESULT PlanworkRostelFace::get_ChildCount(SHORT* pVal)
{
    return on_layer_list(this, &IRostel::get_ChildCount, pVal);
}
HRESULT PlanworkRostelFace::get_EditMode(SHORT* pVal)
{
    return on_layer_list(this, &IRostel::get_EditMode, pVal);
}
HRESULT PlanworkRostelFace::MoveNextEx()
{
    return on_layer_list(this, &IRostel::MoveNextEx);
}
HRESULT PlanworkRostelFace::MovePrevEx(SHORT nLevel)
{
    return on_layer_list(this, &IRostel::MovePrevEx, nLevel);
}
HRESULT PlanworkRostelFace::AddEx(IUnknown* pUnk, LONG bChild, LONG bMove)
{
    return on_layer_list(this, &IRostel::AddEx, pUnk, bChild, bMove);
}
// Unlike get_Next, which stops at the root, this walk is handed to the layer list.
HRESULT PlanworkRostelFace::get_NextEx(IUnknown** pVal)
{
    return on_layer_list(this, &IRostel::get_NextEx, pVal);
}
HRESULT PlanworkRostelFace::get_PrevEx(SHORT nLevel, IUnknown** pVal)
{
    return on_layer_list(this, &IRostel::get_PrevEx, nLevel, pVal);
}
HRESULT PlanworkRostelFace::RemoveAll()
{
    return on_layer_list(this, &IRostel::RemoveAll);
}

// ---- IRostelColumn ----

HRESULT PlanworkColumnFace::get_Columns(SHORT* pVal)
{
    // Zero is set before forwarding, so that without a layer list a caller looping over the
    // columns has nothing to visit.
    if (!pVal) return E_POINTER;
    *pVal = 0;
    return on_layer_list(this, &IRostelColumn::get_Columns, pVal);
}
HRESULT PlanworkColumnFace::GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth)
{
    return on_layer_list(this, &IRostelColumn::GetColumnInfo, nIndex, pName, pFmt, pWidth);
}
HRESULT PlanworkColumnFace::get_ColWidth(SHORT nIndex, SHORT* pVal)
{
    // The default width of 50 stands when no layer list answers.
    if (!pVal) return E_POINTER;
    *pVal = 50;
    return on_layer_list(this, &IRostelColumn::get_ColWidth, nIndex, pVal);
}
HRESULT PlanworkColumnFace::put_ColWidth(SHORT nIndex, SHORT newVal)
{
    return on_layer_list(this, &IRostelColumn::put_ColWidth, nIndex, newVal);
}
HRESULT PlanworkColumnFace::get_ColFormat(SHORT nIndex, SHORT* pVal)
{
    return on_layer_list(this, &IRostelColumn::get_ColFormat, nIndex, pVal);
}
HRESULT PlanworkColumnFace::get_ColName(SHORT nIndex, BSTR* pVal)
{
    // The caller gets a string it owns in either case: an allocated empty one when there is no
    // list, otherwise whatever the list supplies.
    if (!pVal) return E_POINTER;
    *pVal = SysAllocString(u"");
    const auto list = layer_list_face<IRostelColumn>(this);
    if (!list) return S_FALSE;
    // The placeholder is freed before the list writes its own string over the pointer; otherwise
    // it would leak.
    SysFreeString(*pVal);
    *pVal = nullptr;
    return list->get_ColName(nIndex, pVal);
}
HRESULT PlanworkColumnFace::get_IsColVisible(SHORT, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 1;
    return S_OK;
}
HRESULT PlanworkColumnFace::get_IsColPrint(SHORT, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 1;
    return S_OK;
}
HRESULT PlanworkColumnFace::ColumnUpdate()
{
    const auto plan = document_face<IPlanwork>(this);
    return plan ? plan->NotifyChanged() : E_FAIL;
}
// Ids and positions are the same number, matching the column face's FindIndex, which returns the
// id it is given.
HRESULT PlanworkColumnFace::get_ColID(SHORT nIndex, SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nIndex;
    return S_OK;
}

// Item views reach the document's item face through its vtable; by name it offers nothing.
std::span<const platform::DispMember> CPlanwork::dispatch_table(const IRostel*)
{
    return {};
}

// ---- the item columns and the texts of the item rows ----

HRESULT CPlanwork::CheckFieldSet()
{
    if (!field_set_) return E_FAIL;
    // `most` becomes the highest index among the columns that report one. Since it starts at 0, a
    // set without such columns asks for no texts.
    SHORT count = 0, most = 0;
    field_set_->get_Count(&count);
    for (SHORT i = 0; i < count; ++i) {
        IUnknown* column = nullptr;  // the set lends its columns
        if (field_set_->get_Item(i, &column) != S_OK || !column) continue;
        ComPtr<IRostelField> field;
        SHORT index = 0;
        if (SUCCEEDED(column->QueryInterface(IID_IRostelField, field.put_void())) && field &&
            SUCCEEDED(field->get_Index(&index)))
            most = std::max(most, index);
    }
    const auto wanted = static_cast<std::size_t>(std::max<SHORT>(most, 0));
    // Tested before any row is touched, so a refusal leaves both the rows and the column numbers
    // as they were.
    if (wanted > kMaxRowTexts) return E_FAIL;  // no row could store that many texts
    // Rows only grow here. With column indexes 0, 1 and 4, a row of 2 texts is extended to 4 with
    // empty ones, while a row of 6 keeps all 6.
    if (sheet_.items)
        for (const auto& row : *sheet_.items)
            if (row->texts.size() < wanted) row->texts.resize(wanted);
    // Renumbering comes last, because the number of texts above was worked out from the indexes
    // the columns held until now.
    field_set_->Renumber();
    return S_OK;
}

HRESULT CPlanwork::RemoveItemField(IUnknown* pUnk)
{
    SHORT count = 0;
    if (!field_set_ || FAILED(field_set_->get_Count(&count)) || count == 0) return S_FALSE;
    ComPtr<IUnknown> wanted;
    // COM objects are compared by their IUnknown, the one pointer that is the same whichever
    // interface the caller passed. A null pUnk leaves `wanted` empty, matches no column and ends
    // in S_FALSE.
    if (pUnk) pUnk->QueryInterface(IID_IUnknown, wanted.put_void());
    for (SHORT p = 0; p < count; ++p) {
        IUnknown* column = nullptr;  // the set lends its columns
        ComPtr<IUnknown> identity;
        if (field_set_->get_Item(p, &column) != S_OK || !column) continue;
        column->QueryInterface(IID_IUnknown, identity.put_void());
        if (!wanted || identity.get() != wanted.get()) continue;
        // Refusing position 0 also keeps p at 1 or more below, where p - 1 is used as a text
        // position.
        if (p == 0) return E_INVALIDARG;  // the first column shows the item itself
        // Anything but S_OK, S_FALSE included, returns before the rows are edited, so texts are
        // erased only for a column that has really gone.
        const HRESULT hr = field_set_->Remove(column);
        if (hr != S_OK) return hr;
        // The local reference is dropped first; after the release that follows, `column` may be
        // dangling and is not used again.
        identity = nullptr;
        column->Release();  // the set hands back the reference it held
        // Column p shows text p - 1, as column 0 has no text. Removing column 3 erases texts[2]; a
        // row with only 2 texts has nothing there and is skipped.
        if (sheet_.items)
            for (const auto& row : *sheet_.items)
                if (row->texts.size() >= static_cast<std::size_t>(p))
                    row->texts.erase(row->texts.begin() + (p - 1));
        dirty_ = true;
        return S_OK;
    }
    return S_FALSE;
}

HRESULT CPlanwork::InsertAfterItemFieldString(SHORT nFieldNum, IUnknown* pUnk)
{
    if (nFieldNum < 0) return E_INVALIDARG;
    if (!field_set_) return S_OK;
    // All rows are checked before the field set changes, so that one full row cannot leave the
    // column inserted and the texts only partly shifted.
    if (sheet_.items)
        for (const auto& row : *sheet_.items)
            if (row->texts.size() >= kMaxRowTexts) return E_FAIL;  // no room for one more text
    // The set takes over a reference of its own.
    if (pUnk) pUnk->AddRef();
    // On failure the reference added for the set is taken back, and the rows have not been touched
    // yet.
    if (const HRESULT hr = field_set_->Insert(nFieldNum, pUnk); FAILED(hr)) {
        if (pUnk) pUnk->Release();
        return hr;
    }
    if (sheet_.items)
        for (const auto& row : *sheet_.items) {
            auto& texts = row->texts;
            // A row may hold fewer texts than there are columns, so the position is limited to its
            // end. For nFieldNum 1, texts "a", "b" become "a", "", "b"; for nFieldNum 5 the empty
            // text is appended as the third.
            const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(nFieldNum), texts.size());
            texts.insert(texts.begin() + static_cast<std::ptrdiff_t>(at), std::u16string());
        }
    dirty_ = true;
    return S_OK;
}

}  // namespace schedra
