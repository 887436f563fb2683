#pragma once
// The faces of the component controls that the editor's control host panes hold: the project
// print panel (the outline view's and the resource graph's are their libraries' own). Each is
// created by class identifier; the panes bind it to the open project and let it go again, and
// the print panel is also asked to re-read the project and to print.
#include <platform/com/dispatch.h>
#include <platform/com/guid.h>
#include <platform/com/unknown.h>

#include <treepane/treepane.h>

#include "tablon_faces.h"

namespace veltax {

// The outline view control (coclass COutlineView); its face IOutlineView comes from the outline
// library's header.
inline constexpr CLSID kOutlineViewClass = CLSID_COutlineView;
// The project print panel (coclass VeltaXPrintCtrl).
inline constexpr CLSID kVeltaXPrintCtrlClass = make_guid("29ED4354-481F-47F5-859C-31602EA37D51");
// The resource graph control is apps_common::kQGraphClass; its face IQGraph comes from the graph
// library's header. The editor reaches the members it uses (Attach, Detach) by name through the
// face's IDispatch, as the print-form commands reach the graph's settings.

}  // namespace veltax

// The project print panel, slot by slot after IDispatch (dispatch ids 1 to 5). Attach with a
// project fills the panel (null empties it), Detach lets the project go, SetTablonView gives the
// print-form view to print through, DoPrint prints with the panel's settings (S_FALSE when it did
// not), Reflesh re-reads the attached project (S_FALSE without one).
PLATFORM_INTERFACE(IVeltaXPrintCtrl, IDispatch, "1598061F-E056-4E51-80B0-B9044943E0C4")
{
    virtual HRESULT STDMETHODCALLTYPE Attach(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE Detach() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTablonView(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE DoPrint() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reflesh() = 0;
};
