#pragma once
// The main frame's panes and navigation pages whose contents come later: each is an empty pane
// (or page window) with its id and caption, so that the frame's layout, its commands and the
// saved pane layout work already.
#include <platform/frame/docking.h>

#include "nav_page.h"

namespace veltax {

class PanePlaceholder : public platform::frame::DockingPane {};

// A page of the navigation bar whose contents come later: a plain child window with its id.
class PagePlaceholder : public CNavigationPage {};

}  // namespace veltax
