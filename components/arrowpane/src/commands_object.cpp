// The commands on single network objects: the file's standard font, inserting and splitting an
// activity, the critical attributes, the progress line's properties and the reset of embedded
// objects; the property pages with the host's browser, hyperlinks and web searches, and the
// navigation through the host's browser or the desktop.
#include <common/hyperlink.h>
#include <common/web_search.h>
#include <platform/com/runtime.h>
#include <platform/com/variant.h>
#include <platform/ui/control_site.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>
#include <platform/web/webview2.h>

#include <penline/ids.h>
#include <penline/iqrect2.h>
#include <shellmate/islmshelhelper.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojobject.h>
#include <schedra/iqthunderline.h>
#include <stockpage/stockpage.h>
#include <string>

#include "arrowpane_strings.h"
#include "commands_step.h"
#include "commands_support.h"
#include "proj_view.h"
#include "property_frame.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

// What the container answers for a host object request.
constexpr UINT kHostBrowser = 39002;
constexpr UINT kHostShellHelper = 39005;

// The text of one of an object's string properties, read through the face that has it.
template <class Face> std::u16string object_text(IUnknown* object, HRESULT (STDMETHODCALLTYPE Face::*get)(BSTR*))
{
    platform::Bstr text;
    if (auto face = ComPtr<IUnknown>(object).query<Face>()) (face.get()->*get)(text.put());
    return text.str();
}

std::u16string object_address(IUnknown* object, int kind)
{
    if (kind == 0) return object_text<IProjNode>(object, &IProjNode::get_URL);
    if (kind == 1) return object_text<IProjAct>(object, &IProjAct::get_URL);
    return object_text<IProjComment>(object, &IProjComment::get_URL);
}

// The cursor in the window's client coordinates.
POINT cursor_in(HWND hwnd)
{
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(hwnd, &pt);
    return pt;
}

}  // namespace

bool CProjView::OnStandardFont(bool node)
{
    auto plan = document_.query<IPlanwork>();
    ComPtr<IUnknown> object = CurrentObjectOf(CurrentLayer().get(), node ? 0 : 1);
    if (!plan) return true;
    if (!object) {
        MessageBeep(0);
        return false;
    }
    CommandStep step(document_.get());
    HRESULT hr = E_NOINTERFACE;
    if (auto n = object.query<IProjNode>(); node && n) hr = n->put_TextFont(nullptr);
    if (auto a = object.query<IProjAct>(); !node && a) hr = a->put_TextFont(nullptr);
    step.close(SUCCEEDED(hr));
    if (SUCCEEDED(hr)) plan->NotifyChanged();
    return true;
}

bool CProjView::OnActInsertOrSplit(UINT id)
{
    auto layer = CurrentLayer();
    if (!document_ || !layer) return true;
    ComPtr<IUnknown> act = CurrentObjectOf(layer.get(), 1);
    if (!act) {
        MessageBeep(0);
        return true;
    }
    const bool insert = id == 32828 || id == 32829;
    const bool before = id == 32828 || id == 32826;
    CommandStep step(document_.get());
    if (insert) layer->put_IsWorkDays(work_days_);
    ComPtr<IUnknown> node;
    if (FAILED(layer->DevideAct(act.get(), insert ? 1 : 0, before ? 1 : 0, node.put())) || !node) return true;
    if (!insert) layer->put_CurrentActivity(nullptr);
    // The new node follows the mouse until it is placed.
    RunEdit(ViewEdit::NodeMove, ViewEditRequest{cursor_in(control_window()), 0, node.get()});
    step.complete();
    return true;
}

bool CProjView::OnCriticalAttribute()
{
    auto plan = document_.query<IPlanwork>();
    auto layer = CurrentLayer();
    if (!plan || !layer) return true;
    ComPtr<IUnknown> object = CurrentObjectOf(layer.get(), 1);
    auto act = object.query<IProjAct>();
    if (!act) {
        MessageBeep(0);
        return true;
    }
    CommandStep step(document_.get());
    const std::u16string snapshot = GetDocumentJsonBackup(document_.get());
    // The pages edit a copy, so that the attribute before them stays to compare with.
    ComPtr<IUnknown> previous, copy;
    act->get_DrawAttribute(0, previous.put());
    if (auto box = previous.query<IQRect2>(); box && SUCCEEDED(box->Clone(copy.put())) && copy)
        act->put_DrawAttribute(0, copy.get());
    const CLSID pages[] = {CLSID_QRect2Prop, CLSID_QStd64ColorProp};
    const std::u16string colors = FrameAliases(0, false);
    const HRESULT hr = ShowPropertyFrame(CommandOwner(*this), strings::kCriticalCaption, act.get(), 2, pages,
                                         document_.get(), colors.c_str(), nullptr);
    ComPtr<IUnknown> now;
    act->get_DrawAttribute(0, now.put());
    VARIANT_BOOL same = VARIANT_TRUE;
    if (auto box = now.query<IQRect2>(); box && previous) box->IsSame(previous.get(), &same);
    if (now && !same) layer->SetCriticalDrawAttribute(now.get());
    if (hr == S_OK) {
        plan->NotifyChanged();
        step.complete();
    } else {
        step.revoke();
        SetDocumentJsonBackup(document_.get(), snapshot);
        request_notify(-12, false);
    }
    return true;
}

bool CProjView::OnProgressLineProperties()
{
    if (auto line = CurrentLayer().query<IQThunderLine>()) line->ShowProperty(control_window());
    return true;
}

bool CProjView::OnResetObjects()
{
    if (!document_ || selection_.empty()) return true;
    CommandStep step(document_.get());
    // The selection only names its objects; they are held while they change.
    const std::vector<ComPtr<IUnknown>> objects(selection_.begin(), selection_.end());
    for (const auto& object : objects) {
        SHORT type = -1;
        if (auto face = object.query<IProjObject>(); !face || FAILED(face->get_ObjectType(&type))) continue;
        if (auto node = object.query<IProjNode>(); type == 0 && node) node->ObjectRelease();
        if (auto act = object.query<IProjAct>(); type == 1 && act) act->ObjectRelease();
    }
    step.complete();
    return true;
}

HRESULT CProjView::ShowObjectProperty(int kind)
{
    auto plan = document_.query<IPlanwork>();
    if (!plan) return S_FALSE;
    ComPtr<IUnknown> object = CurrentObjectOf(CurrentLayer().get(), kind);
    if (!object) return S_FALSE;
    UpdateNavigateTargets();
    // The pages of the object may navigate through the host's browser.
    IUnknown* browser = browser_.get();
    HRESULT hr = E_NOINTERFACE;
    if (auto n = object.query<IProjNode>(); kind == 0 && n) {
        n->put_BrowserUnknown(browser);
        hr = n->ShowProperty(0);
    } else if (auto a = object.query<IProjAct>(); kind == 1 && a) {
        a->put_BrowserUnknown(browser);
        hr = a->ShowProperty(0);
    } else if (auto c = object.query<IProjComment>(); kind == 2 && c) {
        c->put_BrowserUnknown(browser);
        hr = c->ShowProperty(0);
    }
    if (hr == S_OK) plan->RequestNotify(nullptr, 1);
    return S_OK;
}

namespace {

void tell_host_navigated(HWND hwnd)
{
    NMHDR header{hwnd, kViewNotifyId, PVN_HYPERLINK_NAVIGATED};
    SendMessage(GetParent(hwnd), WM_NOTIFY, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&header));
}

}  // namespace

HRESULT CProjView::NavigateObjectLink(int kind)
{
    if (!document_) return S_FALSE;
    ComPtr<IUnknown> object = CurrentObjectOf(CurrentLayer().get(), kind);
    if (!object) return S_FALSE;
    const std::u16string address = object_address(object.get(), kind);
    UpdateNavigateTargets();
    const HRESULT hr = Navigate(address.c_str());
    tell_host_navigated(control_window());
    return hr;
}

HRESULT CProjView::OnWebSearchCommand(UINT id)
{
    if (!document_ || !shell_helper_) return S_FALSE;
    const SHORT kind = command_state.context_kind;
    if (kind != 1 && kind != 2) return S_FALSE;
    ComPtr<IUnknown> object = CurrentObjectOf(CurrentLayer().get(), kind == 1 ? 1 : 0);
    if (!object) return S_FALSE;
    // Held across the dialogs, which may let the host replace its helper.
    ComPtr<ISLMShelHelper> shell = shell_helper_;
    platform::Bstr base;
    VARIANT param;
    VariantInit(&param);
    if (FAILED(shell->GetSearchesURL(static_cast<LONG>(id), base.put(), &param))) {
        VariantClear(&param);
        return S_FALSE;
    }
    // A parameter that is no text counts as empty.
    std::u16string text = param.vt == VT_BSTR ? std::u16string(platform::bstr_view(param.bstrVal)) : u"";
    VariantClear(&param);
    if (kind == 1) {
        common::ReplaceFirstEncoded(text, u"%NAME%", object_text<IProjAct>(object.get(), &IProjAct::get_Name));
        common::ReplaceFirstEncoded(text, u"%URL%", object_text<IProjAct>(object.get(), &IProjAct::get_URL));
        LONG act_id = 0;
        object.query<IProjAct>()->get_ActID(&act_id);
        const std::string digits = std::to_string(static_cast<unsigned long>(static_cast<ULONG>(act_id)));
        common::ReplaceFirstEncoded(text, u"%ID%", std::u16string(digits.begin(), digits.end()));
    } else {
        common::ReplaceFirstEncoded(text, u"%NAME%", object_text<IProjNode>(object.get(), &IProjNode::get_Name));
        common::ReplaceFirstEncoded(text, u"%URL%", object_text<IProjNode>(object.get(), &IProjNode::get_URL));
    }
    HWND hwnd = control_window();
    common::ReplaceEachAsked(text, u"%INP%", [&] {
        platform::Bstr typed;
        if (shell->DoParamInputDlg(hwnd, typed.put()) != S_OK) return std::u16string();
        return typed.str();
    });
    const std::u16string address = base.str() + text;
    UpdateNavigateTargets();
    Navigate(address.c_str());
    tell_host_navigated(hwnd);
    return S_OK;
}

HRESULT CProjView::UpdateNavigateTargets()
{
    browser_ = nullptr;
    // Init forgets the shell helper and finds the frame window again.
    if (const HRESULT hr = Init(); FAILED(hr)) return hr;
    if (ComPtr<IUnknown> found = platform::ui::RequestHostObject(frame_window_, kHostBrowser))
        browser_ = found.query<ICoreWebView2_3>();
    if (ComPtr<IUnknown> found = platform::ui::RequestHostObject(frame_window_, kHostShellHelper))
        shell_helper_ = found.query<ISLMShelHelper>();
    return S_OK;
}

HRESULT CProjView::Navigate(const OLECHAR* address)
{
    const std::u16string_view text = address ? std::u16string_view(address) : std::u16string_view();
    if (navigator) {
        navigator(text);
        return S_OK;
    }
    if (browser_) {
        // The browser face is the one AttachBrowser and the host's answer were asked for.
        auto* browser = static_cast<ICoreWebView2_3*>(browser_.get());
        return text.empty() ? browser->Resume() : browser->Navigate(address);
    }
    // A stored link reaches the desktop only as a web page; anything else is refused, shown.
    return common::FollowHyperlink(control_window(), text);
}

}  // namespace arrowpane
