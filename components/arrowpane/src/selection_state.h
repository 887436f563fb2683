#pragma once
// What the view keeps for the edits of its selection as a whole: the temporary layer that holds
// copies of the selected objects during one clipboard, transfer or move operation, and the
// chooser of target layers that a layer copy or transfer asks.
#include <platform/com/com_ptr.h>
#include <platform/com/types.h>

#include <functional>
#include <vector>

struct IProjLayer;

namespace arrowpane {

class CProjView;

// The answer of the target-layer chooser.
struct LayerTargets {
    SHORT mode = 1;                                // 0 all other layers, 1 the chosen layers, 2 a new layer
    std::vector<platform::ComPtr<IUnknown>> layers;  // the chosen targets (the document owns them)
};

// Shows the target-layer chooser over the view with `targets` prepared (mode 1); answers false
// when the user cancelled.
using LayerTargetChooser = std::function<bool(CProjView& view, LayerTargets& targets)>;

struct SelectionEditState {
    // The layer outside the project's layer list made from the selection; none between
    // operations.
    platform::ComPtr<IProjLayer> selection_layer;
    // Who asks for the target layers of a layer copy or transfer (none: the view's dialog).
    LayerTargetChooser choose_targets;
    // Set by the release that ends a row range when the row selection was empty before: the next
    // press on one of those rows drags the whole block.
    bool row_move = false;
};

}  // namespace arrowpane
