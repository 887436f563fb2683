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
    // The search of a paint that draws what falls on `rect` itself and keeps the drawing
    // helper's settings of the last activity shown: the nodes as FindInRect finds them; the
    // activities whose route's box of cells meets `rect` grown by `reach` (logical units), kind
    // 0, and those that only the visibility rules of their shapes show in `rect`: kind 3 when their
    // texts can stand anywhere (a leader, a font of their own or upright text), else kind 1 when
    // the row their texts stand on lies within the grown rectangle's rows, else 2. Both lists in the
    // order the layer's collection walks them, `kinds` beside `acts`; `gaps` (may be null) beside
    // them the least horizontal distance (logical units) from the columns each activity spans,
    // widened by one, to `rect`, 0 where they meet; `name_lengths` (may be null) beside them, for
    // kind 1, the length of the activity's name in UTF-16 units as get_Name gives it, read
    // without making the text, and -1 for the other kinds and for objects the layer's library
    // did not make (the caller asks those). S_FALSE as FindInRect.
    virtual HRESULT STDMETHODCALLTYPE FindInRectSplit(LONG bPrint, const RECT* rect, LONG reach,
                                                      std::vector<IUnknown*>* nodes, std::vector<IUnknown*>* acts,
                                                      std::vector<BYTE>* kinds, std::vector<LONG>* gaps,
                                                      std::vector<LONG>* name_lengths) = 0;
    // The generation of the layer's network the index was last made for: a caller keeping
    // something of the network between searches learns by it that the network has changed.
    virtual HRESULT STDMETHODCALLTYPE get_Generation(ULONGLONG * value) = 0;
    // Every activity of the layer told to its progress line in the order of the layer's list, as
    // CheckActualLine tells each, for a painter that draws only part of the network: those the
    // line leaves out by their dates and progress alone are passed over without the round trips
    // of the whole test. S_FALSE when the layer has no progress line.
    virtual HRESULT STDMETHODCALLTYPE CheckActualLines() = 0;
    // A count that moves whenever anything of the process's networks changes that the places of
    // their objects or their progress lines read: geometry, links, progress, work, dates, any
    // plain field and every change notice of a document. A painter keeping what it worked out of
    // those between paints keeps it while the count and its own view of the sheet stand.
    virtual HRESULT STDMETHODCALLTYPE get_InputsGeneration(ULONGLONG * value) = 0;
};
