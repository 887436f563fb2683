#pragma once
// Small reads and writes of item nodes (IRostel) and item documents (IRostelDocument) for the
// network objects: names, attached objects, children, and an extended combo box filled with an
// item tree. An object that is not an item (or not a document) gives an empty or null answer.
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/ui/types.h>

#include <string>
#include <string_view>

namespace schedra {

std::u16string GetItemName(IUnknown* item);
void SetItemName(IUnknown* item, std::u16string_view text);
// The item's ObjectEx (counted), or null.
platform::ComPtr<IDispatch> GetItemObject(IUnknown* item);
// 1 for a null object or an item without children, else 0.
int IsItemLeaf(IUnknown* item);
SHORT GetItemChildCount(IUnknown* item);
// The document's Root (counted), or null.
platform::ComPtr<IUnknown> GetItemDocumentRoot(IUnknown* document);
// The name of the root's child at the 0-based index, or the child itself.
std::u16string GetRootChildName(IUnknown* document, SHORT index);
platform::ComPtr<IUnknown> GetRootChildObject(IUnknown* document, SHORT index);

// The item at the row (the root's child at the 0-based index) of the document's item tree:
// E_FAIL and null without a document that has an item document; null and S_OK without a root
// or an item at the row.
platform::ComPtr<IUnknown> GetRowItem(IUnknown* document, SHORT row, HRESULT& hr);
// The item at the row handed out with its reference (null when there is none), or GetRowItem's
// failure; E_POINTER for a null out-pointer.
HRESULT AnswerRowItem(IUnknown* document, SHORT row, IUnknown** out);
// Makes `target` take over the content of `given`: a copy of the given item (its Clone) is saved
// into a memory storage and the target loads from it, so the tree keeps its own object.
// E_NOINTERFACE when `given` is no item; S_FALSE, with no effect, when the target is missing or
// cannot load a storage; otherwise the result of the first failing step or of the load.
HRESULT LoadItemFromCopy(IUnknown* target, IUnknown* given);

// Inserts the parent's children into the extended combo box from `index` on, each followed by
// its own children one level deeper: the name as text, image and selected image 1 for a leaf
// and 2 for an item with children, overlay 2, indent 2 per level. `index` ends at the next free
// position. Nothing without a window or when the parent cannot enumerate its children.
void FillItemComboEx(HWND box, IUnknown* parent, int& index, int depth);

}  // namespace schedra
