#pragma once
// The classes of the component controls that the editor's control host panes hold: the outline
// view, the project print panel and the resource graph (their faces are their libraries' own).
// Each is created by class identifier; the panes bind it to the open project and let it go again,
// and the print panel is also asked to re-read the project and to print.
#include <platform/com/dispatch.h>
#include <platform/com/guid.h>
#include <platform/com/unknown.h>

#include <pressdesk/pressdesk.h>
#include <treepane/treepane.h>

#include "tablon_faces.h"

namespace veltax {

// The outline view control (coclass COutlineView); its face IOutlineView comes from the outline
// library's header.
inline constexpr CLSID kOutlineViewClass = CLSID_COutlineView;
// The project print panel (coclass VeltaXPrintCtrl); its face IVeltaXPrintCtrl comes from the print
// panel library's header.
inline constexpr CLSID kVeltaXPrintCtrlClass = CLSID_VeltaXPrintCtrl;
// The resource graph control is apps_common::kQGraphClass; its face IQGraph comes from the graph
// library's header. The editor reaches the members it uses (Attach, Detach) by name through the
// face's IDispatch, as the print-form commands reach the graph's settings.

}  // namespace veltax
