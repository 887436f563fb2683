#pragma once
// IProjLayerIndex: a layer's spatial index of its network. Views and painters ask it for the
// nodes and activities that can show in a rectangle, so that a paint or a hit test visits those
// alone, not the whole layer. The index keeps each object's box in sheet cells (column and item
// row), so scrolling and zooming leave it as it is; it is made again after the network changes.
// In-process only: the lists are filled with borrowed pointers.
#include <platform/com/unknown.h>
#include <platform/gdi/types.h>

#include <vector>

PLATFORM_INTERFACE(IProjLayerIndex, IUnknown, "5C1E7A52-2F0B-4E38-9D6A-3B7F41C2A9E0")
{
    // The nodes and the activities that can show in `rect` (logical units of the screen for
    // bPrint 0, of print otherwise), each list in the order the layer's collection walks them.
    // A node can show when its point lies within the rectangle widened by a column and a row
    // unit; an activity when its box of cells meets it, or when the visibility rules of its
    // shape say so. The pointers are borrowed, the collections' own, valid until the network
    // changes. S_FALSE (lists empty) when the layer cannot answer so (no sheet, rows of negative
    // height, a sorted activity list, objects of another library): the caller walks everything.
    virtual HRESULT STDMETHODCALLTYPE FindInRect(LONG bPrint, const RECT* rect, std::vector<IUnknown*>* nodes,
                                                 std::vector<IUnknown*>* acts) = 0;
    // The generation of the layer's network the index was last made for: a caller keeping
    // something of the network between searches learns by it that the network has changed.
    virtual HRESULT STDMETHODCALLTYPE get_Generation(ULONGLONG * value) = 0;
};
