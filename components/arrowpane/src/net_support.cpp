// Small pieces the network edits share: the document's faces, notices, the current objects and
// the undo step an edit opens itself.
#include <chronoruler/iqtimescale.h>
#include <platform/gdi/api.h>
#include <revertix/revertix.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojlayer.h>

#include "net_edits.h"
#include "proj_view.h"

namespace arrowpane {

using platform::ComPtr;

// A document without an IPlanwork face gives an empty pointer, and callers test for that before
// using it.
ComPtr<IPlanwork> NetPlan(const CProjView& view)
{
    return ComPtr<IUnknown>(view.document()).query<IPlanwork>();
}

// The scale the plan hands out comes first. The document's own IQTimeScale face is the fallback
// when there is no plan, no scale, or a scale object without that face.
ComPtr<IQTimeScale> NetTimeScale(const CProjView& view)
{
    auto plan = NetPlan(view);
    ComPtr<IUnknown> scale;
    if (plan) plan->get_TimeScale(scale.put());
    if (auto from_member = scale.query<IQTimeScale>()) return from_member;
    return ComPtr<IUnknown>(view.document()).query<IQTimeScale>();
}

void NetNotify(const CProjView& view, LONG code)
{
    if (auto plan = NetPlan(view)) plan->RequestNotify(nullptr, code);
}

// Kind 0 reads the current node, 1 the current activity, 2 the current comment. Any other kind,
// like a null layer, leaves the result empty.
ComPtr<IUnknown> NetCurrent(IProjLayer* layer, int kind)
{
    ComPtr<IUnknown> object;
    if (!layer) return object;
    if (kind == 0) layer->get_CurrentNode(object.put());
    if (kind == 1) layer->get_CurrentActivity(object.put());
    if (kind == 2) layer->get_CurrentComment(object.put());
    return object;
}

HWND NetWindow(const CProjView& view)
{
    return view.control_window();
}

HRESULT NetShowActProperty(CProjView& view, IUnknown* act)
{
    if (view.net_edits.show_property) return view.net_edits.show_property(act, NetWindow(view));
    auto a = ComPtr<IUnknown>(act).query<IProjAct>();
    return a ? a->ShowProperty(reinterpret_cast<LONG_PTR>(NetWindow(view))) : E_NOINTERFACE;
}

// The length is taken from the BSTR itself, so embedded null characters survive; a null BSTR
// becomes an empty string.
std::u16string NetText(BSTR text)
{
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

IUnknown* NetIdentity(IUnknown* object)
{
    ComPtr<IUnknown> id;
    if (object) object->QueryInterface(IID_IUnknown, id.put_void());
    return id.get();
}

NetWindowDc::NetWindowDc(HWND window) : hwnd(window), dc(GetDC(window)) {}

NetWindowDc::~NetWindowDc()
{
    if (dc) ReleaseDC(hwnd, dc);
}

ComPtr<IUnknown> NetNodeUnder(CProjView& view, POINT pt)
{
    NetWindowDc window(NetWindow(view));
    ComPtr<IUnknown> node;
    // On a miss the pointer is emptied, so whatever the hit test left in it cannot pass for a hit.
    if (!view.HitTestNodeCell(window.dc, view.NetworkPaneRect(), pt, &node)) node.reset();
    return node;
}

// A document without IQCmdProc makes the step inert: engine_ stays empty and close returns at
// once.
NetStep::NetStep(const CProjView& view) : engine_(ComPtr<IUnknown>(view.document()).query<IQCmdProc>())
{
    if (engine_) engine_->SetSemapho(1);
}

// Both outcomes end in Commit: success lowers the semaphore first, failure revokes first. Dropping
// the engine afterwards makes a second close do nothing.
void NetStep::close(bool completed)
{
    if (!engine_) return;
    if (completed)
        engine_->SetSemapho(0);
    else
        engine_->Revoke();
    engine_->Commit();
    engine_.reset();
}

}  // namespace arrowpane
