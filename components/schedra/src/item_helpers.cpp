/*
 * Wraps the COM calls on item nodes and item documents so that callers need no interface queries
 * of their own. Each helper first asks the object for the interface it needs, and a null or
 * foreign object ends in an empty answer instead of an error, except where a result code is
 * returned. The lookups by index go from the document to its root and from there to the child.
 * LoadItemFromCopy works on a clone, and FillItemComboEx walks the tree recursively with one
 * running position.
 */
#include "item_helpers.h"

#include "com_clone.h"

#include <platform/com/memory.h>
#include <platform/com/variant.h>
#include <platform/ui/window.h>

#include <new>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>

namespace schedra {

using platform::ComPtr;

namespace {

ComPtr<IRostel> item_of(IUnknown* object)
{
    ComPtr<IRostel> item;
    if (object) object->QueryInterface(IID_IRostel, item.put_void());
    return item;
}

ComPtr<IUnknown> root_child(IUnknown* document, SHORT index)
{
    // The temporary root lives to the end of this statement, and item_of takes a reference of its
    // own, so `root` stays valid afterwards.
    const auto root = item_of(GetItemDocumentRoot(document).get());
    ComPtr<IUnknown> child;
    if (root) root->FindIndex(index, child.put());
    return child;
}

}  // namespace

std::u16string GetItemName(IUnknown* item)
{
    const auto node = item_of(item);
    if (!node) return {};
    platform::Bstr name;
    node->get_Name(name.put());
    return std::u16string(platform::bstr_view(name.get()));
}

void SetItemName(IUnknown* item, std::u16string_view text)
{
    const auto node = item_of(item);
    if (!node) return;
    platform::Bstr name(text);
    // An item whose new name cannot be allocated keeps its old name, and the caller gets an
    // exception.
    if (!name.get()) throw std::bad_alloc();
    node->put_Name(name.get());
}

ComPtr<IDispatch> GetItemObject(IUnknown* item)
{
    ComPtr<IDispatch> object;
    if (const auto node = item_of(item)) node->get_ObjectEx(object.put());
    return object;
}

int IsItemLeaf(IUnknown* item)
{
    // An object that is no item counts 0 children and so is a leaf too.
    return GetItemChildCount(item) == 0 ? 1 : 0;
}

SHORT GetItemChildCount(IUnknown* item)
{
    SHORT count = 0;
    if (const auto node = item_of(item)) node->get_ChildCount(&count);
    return count;
}

ComPtr<IUnknown> GetItemDocumentRoot(IUnknown* document)
{
    ComPtr<IRostelDocument> doc;
    ComPtr<IUnknown> root;
    if (document && SUCCEEDED(document->QueryInterface(IID_IRostelDocument, doc.put_void())) && doc)
        doc->get_Root(root.put());
    return root;
}

std::u16string GetRootChildName(IUnknown* document, SHORT index)
{
    return GetItemName(root_child(document, index).get());
}

ComPtr<IUnknown> GetRootChildObject(IUnknown* document, SHORT index)
{
    return root_child(document, index);
}

ComPtr<IUnknown> GetRowItem(IUnknown* document, SHORT row, HRESULT& hr)
{
    hr = S_OK;
    ComPtr<IRostelDocument> items;
    // Tested here because root_child gives null both for a wrong document and for an empty row;
    // only this check tells them apart.
    if (!document || FAILED(document->QueryInterface(IID_IRostelDocument, items.put_void())) || !items) {
        hr = E_FAIL;
        return {};
    }
    return root_child(document, row);
}

HRESULT AnswerRowItem(IUnknown* document, SHORT row, IUnknown** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    HRESULT hr = S_OK;
    ComPtr<IUnknown> item = GetRowItem(document, row, hr);
    if (FAILED(hr)) return hr;
    *out = item.detach();
    return S_OK;
}

HRESULT LoadItemFromCopy(IUnknown* target, IUnknown* given)
{
    const auto item = item_of(given);
    if (!item) return E_NOINTERFACE;
    ComPtr<IUnknown> clone;
    HRESULT hr = item->Clone(clone.put());
    if (FAILED(hr)) return hr;
    ComPtr<ILockBytes> bytes;
    ComPtr<IStorage> storage;
    if (FAILED(hr = SaveObjectToMemoryStorage(clone.get(), bytes.put(), storage.put()))) return hr;
    ComPtr<IPersistStorage> persist;
    // Reached only after the copy was saved, so a failing Clone or save is reported even when the
    // target is missing.
    if (!target || FAILED(target->QueryInterface(IID_IPersistStorage, persist.put_void())) || !persist) return S_FALSE;
    return persist->Load(storage.get());
}

// Goes depth first: for A with children A1 and A2, then B, starting at index 0 and depth 0, the
// positions are 0, 1, 2, 3, the indents 0, 2, 2, 0, and `index` ends at 4.
void FillItemComboEx(HWND box, IUnknown* parent, int& index, int depth)
{
    if (!box || !parent) return;
    ComPtr<IEnumVARIANT> children;
    if (FAILED(parent->QueryInterface(IID_IEnumVARIANT, children.put_void())) || !children) return;
    // The enumerator is the parent itself, so an earlier walk may have left its position at the
    // end.
    children->Reset();
    for (;;) {
        VARIANT v;
        VariantInit(&v);
        ULONG fetched = 0;
        if (children->Next(1, &v, &fetched) != S_OK || fetched == 0) break;
        IUnknown* const child = v.punkVal;  // borrowed: no reference came with it
        if (!child) continue;
        const int leaf = IsItemLeaf(child);
        std::u16string name = GetItemName(child);
        COMBOBOXEXITEMW entry{};
        entry.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_OVERLAY | CBEIF_INDENT;
        entry.iItem = index;
        entry.pszText = name.data();
        entry.iImage = entry.iSelectedImage = leaf ? 1 : 2;
        entry.iOverlay = 2;
        entry.iIndent = 2 * depth;
        SendMessage(box, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
        ++index;
        if (!leaf) FillItemComboEx(box, child, index, depth + 1);
    }
}

}  // namespace schedra
