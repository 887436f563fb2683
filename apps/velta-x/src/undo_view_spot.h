#pragma once
// Where the network view looks after Undo and Redo. A step hands back a whole snapshot of the
// project, its scroll position with it, and that position is the one of an older moment: the
// view jumped to another part of the schedule. The view keeps where the planner was looking and
// moves only when the objects the step changed lie outside it.
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/ui/window.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct IPlanwork;

namespace veltax {

// One object of the current layer: its kind ('n' node, 'a' activity, 'c' comment), its JSON text
// as the layer wrote it (an activity's with its nodes' cells in place of their numbers, which a
// deletion elsewhere renumbers), and the sheet cells (column, item row) it stands on, at most two.
// A node's or comment's text lies in the layer's text, which must outlive the object.
struct LayerObject {
    char kind = 0;
    std::u16string_view text;
    std::u16string own_text;  // an activity's text with its nodes' cells; `text` is then empty
    std::array<std::pair<long, long>, 2> cells{};
    std::size_t cell_count = 0;

    std::u16string_view key() const { return own_text.empty() ? text : std::u16string_view(own_text); }
};

// The project's current layer (its IUnknown identity); null without one.
platform::ComPtr<IUnknown> CurrentLayerOf(IPlanwork* project);

// The layer's own JSON text; empty when it cannot be had.
platform::Bstr LayerText(IUnknown* layer);

// The objects of a layer's JSON text (LayerText); empty when it cannot be read.
std::vector<LayerObject> ReadLayerObjects(std::u16string_view layer_text);

// The cells of the objects that differ between the two states: those as they stand afterwards,
// or, when the step only took objects away, where they stood before.
std::vector<std::pair<long, long>> ChangedCells(const std::vector<LayerObject>& before,
                                                const std::vector<LayerObject>& after);

// The view's scroll position, the current layer and its text before a step. A step that does
// not change a layer keeps the layer object itself; the text is read into objects only when the
// layer was changed.
struct ViewSpot {
    LONG left_column = 0;
    LONG top_row = 0;
    platform::ComPtr<IUnknown> layer;
    platform::Bstr text;
};

ViewSpot TakeViewSpot(IPlanwork* project);

// After the step: the scroll position goes back to the spot's, then moves so that the changed
// cells are in the part of `view_window` (the network view's window) that shows the network.
void ShowChangedObjects(IPlanwork* project, HWND view_window, const ViewSpot& spot);

// A snapshot also brings back the layers' current nodes of its moment (the file keeps them): one
// of them would wait as the start of single input, often off the shown part, and the next click
// drew an activity from it. Every layer lets go of its current node.
void ForgetCurrentNodes(IPlanwork* project);

}  // namespace veltax
