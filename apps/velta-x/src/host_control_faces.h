#pragma once
// The faces of the component controls that the editor's control host panes hold: the outline
// view and the project print panel (the resource graph's is the graph library's own). Each is
// created by class identifier; the panes bind it to the open project and let it go again, and
// the print panel is also asked to re-read the project and to print.
#include <platform/com/dispatch.h>
#include <platform/com/guid.h>
#include <platform/com/unknown.h>

#include "tablon_faces.h"

namespace veltax {

// The outline view control (coclass COutlineView).
inline constexpr CLSID kOutlineViewClass = make_guid("459E8672-C89B-4D3D-AD97-1996EC6B2BAD");
// The project print panel (coclass VeltaXPrintCtrl).
inline constexpr CLSID kVeltaXPrintCtrlClass = make_guid("29ED4354-481F-47F5-859C-31602EA37D51");
// The resource graph control is apps_common::kQGraphClass; its face IQGraph comes from the graph
// library's header. The editor reaches the members it uses (Attach, Detach) by name through the
// face's IDispatch, as the print-form commands reach the graph's settings.

}  // namespace veltax

// The outline view control: Init, Attach and Detach after IDispatch (dispatch ids 1, 4 and 5).
// Attach binds the control to a project (E_NOINTERFACE for anything else); Detach lets it go.
PLATFORM_INTERFACE(IOutlineView, IDispatch, "637535B9-1386-441F-8DC5-9DE5ABB1123E")
{
    virtual HRESULT STDMETHODCALLTYPE Init() = 0;
    virtual HRESULT STDMETHODCALLTYPE Attach(IUnknown * pDocUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE Detach() = 0;
};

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
