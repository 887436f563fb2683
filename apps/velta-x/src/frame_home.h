#pragma once
// The home tab's elements following the network's selection: each function brings the elements
// of one panel of the command bar up to date from the network view control (the selection's
// values, else the defaults for new objects) and answers how many elements it changed. An element
// that already shows the value is not set again.
#include <platform/ui/types.h>

namespace platform::frame {
class CommandBar;
}
struct IProjView;
struct IPlanwork;

namespace veltax {

struct HomeSyncSource {
    IProjView* control = nullptr;
    IPlanwork* project = nullptr;
    // The default line shape and line type, as their commands (32850.., 32857..).
    int line_shape_cmd = 32850;
    int line_style_cmd = 32857;
};

// The font name and size lists and the font colour.
int SyncNetworkFontElements(platform::frame::CommandBar& bar, const HomeSyncSource& source);
// The line shape and type buttons, the width list and the line colour (selected activities).
int SyncLineElements(platform::frame::CommandBar& bar, const HomeSyncSource& source);
// The bar shape, thickness and fill lists and the fill colour (selected activities).
int SyncBarElements(platform::frame::CommandBar& bar, const HomeSyncSource& source);
// The node shape, position and date text buttons (selected nodes).
int SyncNodeElements(platform::frame::CommandBar& bar, const HomeSyncSource& source);
// The comment shape, text placement, fill and frame elements (selected comments).
int SyncCommentElements(platform::frame::CommandBar& bar, const HomeSyncSource& source);
// The five in order; nothing without a control and a project.
int SyncHomeElements(platform::frame::CommandBar& bar, const HomeSyncSource& source);

}  // namespace veltax
