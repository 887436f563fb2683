/*
 * Wraps an asynchronously created browser behind plain calls and C-style callbacks. Creation runs
 * in two completions, environment then controller; the second one stores the browser, registers
 * events, replays a remembered navigation and reports success. Whether the browser pointer is set
 * decides what most calls do, and event handlers compare it with the sender, so clearing it on
 * closing also shuts out late events. Results of browser calls mostly pass through one helper that
 * records the last error. Lifetime rests on the shared reference count: the caller owns one
 * reference, and running scripts and event registrations hold others.
 */
#include "webview2_control.h"

#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/ui/window.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace apps_common {

namespace {

using platform::ComObject;
using platform::ComPtr;

// Upper limit, in milliseconds, on how long a waiting script call pumps events before it gives up.
constexpr int webview2_sync_script_ms = 3000;

// Copies into COM task memory because callers release results through freeMemory, which uses
// CoTaskMemFree. The count includes the terminator, so "ab" takes three characters; null is
// answered when the allocation fails.
LPWSTR webview2_heap_copy(const std::u16string& s)
{
    auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(WCHAR)));
    if (!out) return nullptr;
    std::memcpy(out, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
    return out;
}

// Takes ownership of a string the browser allocated: it is copied, then freed, so the caller must
// not touch the pointer again. Null gives an empty string, and CoTaskMemFree accepts null.
std::u16string webview2_take(LPWSTR s)
{
    std::u16string r = s ? std::u16string(s) : std::u16string();
    CoTaskMemFree(s);
    return r;
}

// Changes only A to Z, so the result does not depend on the locale and other characters compare
// exactly.
std::u16string webview2_lower(std::u16string s)
{
    for (auto& c : s)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return s;
}

// One script's completion: hands the result to a callback, or into a slot a waiting call reads.
// It keeps the wrapper alive until the browser answers.
class WebView2ScriptDone final : public ComObject<WebView2ScriptDone, ICoreWebView2ExecuteScriptCompletedHandler> {
public:
    using Slot = std::shared_ptr<std::optional<std::u16string>>;
    WebView2ScriptDone(CWebView2Control* owner, WebView2ScriptCallback callback, Slot slot)
        : owner_(owner), callback_(callback), slot_(std::move(slot))
    {
        // Paired with the Release in the destructor. The wrapper therefore outlives a script still
        // running, even if its caller calls destroy first.
        owner_->AddRef();
    }
    ~WebView2ScriptDone() override { owner_->Release(); }
    HRESULT Invoke(HRESULT errorCode, LPCWSTR json) override
    {
        // A null result becomes an empty string. A waiting call thus sees a filled slot and stops
        // waiting even when the script yielded nothing.
        const std::u16string result = json ? json : u"";
        // The slot is shared with the waiting call, so an answer that arrives after the timeout
        // still lands in valid memory and is simply dropped with the handler.
        if (slot_)
            slot_->emplace(result);
        else if (callback_)
            callback_(owner_, result.c_str());
        return errorCode;
    }

private:
    CWebView2Control* owner_;
    WebView2ScriptCallback callback_;
    Slot slot_;
};

// Takes the place of a null callback in executeScript, for callers that do not care about the
// result.
void webview2_no_result(WebView2Wrapper*, LPCWSTR) {}

}  // namespace

CWebView2Control::CWebView2Control(HWND parent, WebView2CreatedCallback created, void* userData)
    : parent_(parent), user_data_(userData), created_(created)
{
    last_error_ = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Only a successful initialisation may be balanced by CoUninitialize. S_FALSE (already
    // initialised on this thread) counts as success and needs balancing too; a thread already in
    // another apartment mode fails and must not be balanced.
    com_initialised_ = SUCCEEDED(last_error_);
}

CWebView2Control::~CWebView2Control()
{
    // The browser's interfaces have to be released while COM is still initialised, so closing
    // comes before CoUninitialize.
    close_web_view(false);
    if (com_initialised_) CoUninitialize();
}

CWebView2Control* CWebView2Control::create(HWND parent, WebView2CreatedCallback created, void* userData,
                                           LPCWSTR userDataFolder, HRESULT* started)
{
    // Set beforehand so that the caller sees this result if the object cannot be made; otherwise
    // the result of starting the environment overwrites it.
    if (started) *started = E_OUTOFMEMORY;
    auto made = CWebView2Control::make(parent, created, userData);
    if (!made) return nullptr;
    CWebView2Control* self = made.detach();  // the caller's reference
    const HRESULT hr = CreateCoreWebView2EnvironmentWithOptions(nullptr, userDataFolder, nullptr, self);
    if (started) *started = hr;
    if (FAILED(hr)) {
        // The creation callback runs inside this call, before create answers null, and the
        // caller's reference is released there. The object must not be used after it.
        self->fail_creation(hr);
        return nullptr;
    }
    return self;
}

// Reports the failure with a null wrapper and then gives up the caller's reference. When this
// happens after create has returned, the pointer the caller got is no longer its own: it must
// forget it and call neither destroy nor detach on it.
void CWebView2Control::fail_creation(HRESULT hr)
{
    last_error_ = hr;
    state_ = Failed;
    if (created_) created_(nullptr, hr, user_data_);
    Release();
}

HRESULT CWebView2Control::Invoke(HRESULT errorCode, ICoreWebView2Environment* environment)
{
    if (FAILED(errorCode) || !environment) {
        // A success code without an object is still a failure, so E_POINTER replaces it and the
        // callback never sees a null wrapper together with a success code.
        fail_creation(FAILED(errorCode) ? errorCode : E_POINTER);
        return S_OK;
    }
    // Second stage: the same object is passed as the completion handler, and the overload taking a
    // controller receives the answer.
    const HRESULT hr = environment->CreateCoreWebView2Controller(parent_, this);
    if (FAILED(hr)) {
        last_error_ = hr;
        state_ = Failed;
    }
    return S_OK;
}

HRESULT CWebView2Control::Invoke(HRESULT errorCode, ICoreWebView2Controller* controller)
{
    if (FAILED(errorCode) || !controller) {
        fail_creation(FAILED(errorCode) ? errorCode : E_POINTER);
        return S_OK;
    }
    // The interfaces stay in locals until every required step has passed, so a failure here leaves
    // the members empty and the wrapper still counts as having no browser.
    ComPtr<ICoreWebView2> core;
    HRESULT hr = controller->get_CoreWebView2(core.put());
    ComPtr<ICoreWebView2_3> core3;
    if (SUCCEEDED(hr)) {
        // The virtual host mapping calls belong to ICoreWebView2_3, so a runtime without that
        // interface is treated as a failed creation.
        core3 = core.query<ICoreWebView2_3>();
        if (!core3) hr = E_NOINTERFACE;
    }
    if (SUCCEEDED(hr)) {
        RECT client{};
        GetClientRect(parent_, &client);
        hr = controller->put_Bounds(client);
    }
    if (FAILED(hr)) {
        fail_creation(hr);
        return S_OK;
    }
    // The members must be set before events are registered and the remembered navigation is
    // replayed: the event handlers reject senders while core_ is empty, and navigate would only
    // store the address again.
    controller_ = ComPtr<ICoreWebView2Controller>(controller);
    core_ = core3;
    state_ = Ready;
    // Each event has a fixed place in tokens_, and close_web_view removes it by the same index. A
    // new event needs a place of its own and a matching removal there.
    core_->add_WindowCloseRequested(&close_part_, &tokens_[0]);
    core_->add_PermissionRequested(this, &tokens_[1]);
    core_->add_HistoryChanged(this, &tokens_[2]);
    core_->add_DOMContentLoaded(this, &tokens_[3]);
    core_->add_NavigationStarting(this, &tokens_[4]);
    core_->add_NavigationCompleted(this, &tokens_[5]);
    core_->add_WebMessageReceived(this, &tokens_[6]);
    // Content loading comes through a separate interface that may be absent. In that case the
    // event is never registered and creation still succeeds.
    if (ComPtr<ICoreWebView2ContentLoadingSource> loading = core_.query<ICoreWebView2ContentLoadingSource>())
        loading->add_ContentLoading(this, &tokens_[7]);
    if (has_pending_) {
        // The text is moved out and the flag cleared before navigating, so the request is replayed
        // once only.
        const std::u16string text = std::move(pending_);
        const int kind = pending_kind_;
        has_pending_ = false;
        pending_.clear();
        if (kind == 1)
            navigateToString(text.c_str());
        else
            navigate(text.c_str());
    }
    controller_->put_IsVisible(TRUE);
    // Called last, when the wrapper is ready, so the callback can install its handlers; the
    // setters refuse them any earlier.
    if (created_) created_(this, errorCode, user_data_);
    return S_OK;
}

// Removes the registrations, then the folder mapping, then drops the browser, and deals with the
// controller last. Both blocks test their pointer and empty it, so a second call, such as the one
// from the destructor after destroy, finds nothing left to do.
void CWebView2Control::close_web_view(bool forgetController)
{
    user_data_ = nullptr;
    if (core_) {
        core_->remove_WindowCloseRequested(tokens_[0]);
        core_->remove_WebMessageReceived(tokens_[6]);
        core_->remove_PermissionRequested(tokens_[1]);
        core_->remove_HistoryChanged(tokens_[2]);
        core_->remove_DOMContentLoaded(tokens_[3]);
        core_->remove_NavigationStarting(tokens_[4]);
        core_->remove_NavigationCompleted(tokens_[5]);
        if (ComPtr<ICoreWebView2ContentLoadingSource> loading = core_.query<ICoreWebView2ContentLoadingSource>())
            loading->remove_ContentLoading(tokens_[7]);
        if (!mapped_host_.empty()) core_->ClearVirtualHostNameToFolderMapping(mapped_host_.c_str());
        mapped_host_.clear();
        core_ = nullptr;
    }
    if (controller_) {
        // Detaching the pointer gives it up without a Release, leaving the controller open for its
        // owner; the other branch closes the browser itself.
        if (forgetController)
            (void)controller_.detach();  // its owner closes and releases it
        else {
            controller_->Close();
            controller_ = nullptr;
        }
    }
}

void CWebView2Control::destroy()
{
    // Closing first removes the event registrations, which hold references to this object. The
    // final Release may delete it, so nothing may follow.
    close_web_view(false);
    Release();
}

void CWebView2Control::detach()
{
    close_web_view(true);
    Release();
}

// The override is used only once a browser exists, because the core_ test comes first. An empty
// pointer means no browser or a failed query.
ComPtr<ICoreWebView2Settings> CWebView2Control::settings_object()
{
    if (!core_) return {};
    if (settings_override_) return settings_override_;
    ComPtr<ICoreWebView2Settings> s;
    if (!ok(core_->get_Settings(s.put()))) return {};
    return s;
}

// Refreshes the stored record and answers a pointer into this object: it must not be freed, and
// later calls change what it shows. A flag whose read fails keeps its previous value.
WebView2Settings* CWebView2Control::getSettings()
{
    auto s = settings_object();
    if (!s) return nullptr;
    const auto read = [&](HRESULT (ICoreWebView2Settings::*get)(BOOL*), unsigned char& flag) {
        BOOL v = FALSE;
        if (ok((s.get()->*get)(&v))) flag = v ? 1 : 0;
    };
    read(&ICoreWebView2Settings::get_IsScriptEnabled, settings_.IsScriptEnabled);
    read(&ICoreWebView2Settings::get_IsWebMessageEnabled, settings_.IsWebMessageEnabled);
    read(&ICoreWebView2Settings::get_AreDefaultScriptDialogsEnabled, settings_.AreDefaultScriptDialogsEnabled);
    read(&ICoreWebView2Settings::get_IsStatusBarEnabled, settings_.IsStatusBarEnabled);
    read(&ICoreWebView2Settings::get_AreDevToolsEnabled, settings_.AreDevToolsEnabled);
    read(&ICoreWebView2Settings::get_AreDefaultContextMenusEnabled, settings_.AreDefaultContextMenusEnabled);
    read(&ICoreWebView2Settings::get_AreHostObjectsAllowed, settings_.AreHostObjectsAllowed);
    read(&ICoreWebView2Settings::get_IsZoomControlEnabled, settings_.IsZoomControlEnabled);
    read(&ICoreWebView2Settings::get_IsBuiltInErrorPageEnabled, settings_.IsBuiltInErrorPageEnabled);
    return &settings_;
}

bool CWebView2Control::setSettings(const WebView2Settings* settings)
{
    if (!settings) return false;
    auto s = settings_object();
    if (!s) return false;
    // Copied before writing, so passing back the pointer from getSettings, edited in place, works
    // too.
    settings_ = *settings;
    using Put = HRESULT (ICoreWebView2Settings::*)(BOOL);
    const std::pair<Put, unsigned char> writes[] = {
        {&ICoreWebView2Settings::put_AreDefaultContextMenusEnabled, settings_.AreDefaultContextMenusEnabled},
        {&ICoreWebView2Settings::put_AreDefaultScriptDialogsEnabled, settings_.AreDefaultScriptDialogsEnabled},
        {&ICoreWebView2Settings::put_AreDevToolsEnabled, settings_.AreDevToolsEnabled},
        {&ICoreWebView2Settings::put_AreHostObjectsAllowed, settings_.AreHostObjectsAllowed},
        {&ICoreWebView2Settings::put_IsBuiltInErrorPageEnabled, settings_.IsBuiltInErrorPageEnabled},
        {&ICoreWebView2Settings::put_IsScriptEnabled, settings_.IsScriptEnabled},
        {&ICoreWebView2Settings::put_IsStatusBarEnabled, settings_.IsStatusBarEnabled},
        {&ICoreWebView2Settings::put_IsWebMessageEnabled, settings_.IsWebMessageEnabled},
        {&ICoreWebView2Settings::put_IsZoomControlEnabled, settings_.IsZoomControlEnabled},
    };
    // Stops at the first refused flag. Earlier ones in the table are already applied by then, so
    // false can mean a partial change, while settings_ holds all requested values until the next
    // getSettings.
    for (const auto& [put, flag] : writes)
        if (!ok((s.get()->*put)(flag ? TRUE : FALSE))) return false;
    return true;
}

bool CWebView2Control::executeScript(LPCWSTR script, WebView2ScriptCallback callback)
{
    // A waiting call pumps events; a new script started from inside it is refused likewise.
    if (!core_ || sync_waiting_) return false;
    auto done = WebView2ScriptDone::make(this, callback ? callback : &webview2_no_result, nullptr);
    return done && ok(core_->ExecuteScript(script ? script : u"", done.get()));
}

// Null means the script was not started, the wait ran out or the copy could not be allocated. A
// script that finished without a result gives an empty string instead, which still has to be
// freed.
LPWSTR CWebView2Control::executeScriptSync(LPCWSTR script)
{
    if (!core_ || sync_waiting_) return nullptr;
    auto slot = std::make_shared<std::optional<std::u16string>>();
    auto done = WebView2ScriptDone::make(this, nullptr, slot);
    if (!done || !ok(core_->ExecuteScript(script ? script : u"", done.get()))) return nullptr;
    // Drops the local reference so that the handler, and the wrapper reference it holds, lasts
    // only as long as the browser keeps it.
    done = nullptr;
    // Keeps this object alive while events run (a callback may destroy the wrapper meanwhile).
    ComPtr<IUnknown> keep(unknown());
    sync_waiting_ = true;
    QDeadlineTimer deadline(webview2_sync_script_ms);
    // The browser delivers its answer through this thread's events, so blocking without pumping
    // would never fill the slot. The deadline is checked only between rounds, so a slow event
    // handler can stretch the wait beyond the limit.
    while (!slot->has_value() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    sync_waiting_ = false;
    return slot->has_value() ? webview2_heap_copy(**slot) : nullptr;
}

LPWSTR CWebView2Control::getSource()
{
    if (!core_) return nullptr;
    LPWSTR s = nullptr;
    if (!ok(core_->get_Source(&s))) return nullptr;
    return s;  // allocated by the browser with CoTaskMemAlloc, freed by freeMemory
}

bool CWebView2Control::goBack()
{
    return core_ && ok(core_->GoBack());
}

bool CWebView2Control::goForward()
{
    return core_ && ok(core_->GoForward());
}

bool CWebView2Control::reload()
{
    return core_ && ok(core_->Reload());
}

bool CWebView2Control::stop()
{
    return !core_ || ok(core_->Stop());
}

// Without a browser only the latest request survives: navigate followed by navigateToString loads
// just the text. True then means remembered, not loaded.
bool CWebView2Control::navigate(LPCWSTR uri)
{
    if (!core_) {
        pending_ = uri ? uri : u"";
        pending_kind_ = 0;
        has_pending_ = true;
        return true;
    }
    return ok(core_->Navigate(uri ? uri : u""));
}

bool CWebView2Control::navigateToString(LPCWSTR html)
{
    if (!core_) {
        pending_ = html ? html : u"";
        pending_kind_ = 1;
        has_pending_ = true;
        return true;
    }
    return ok(core_->NavigateToString(html ? html : u""));
}

// Also moves the browser to the parent's top left corner; use move to keep an offset.
bool CWebView2Control::resize(int width, int height)
{
    return controller_ && ok(controller_->put_Bounds(RECT{0, 0, width, height}));
}

bool CWebView2Control::move(int x, int y, int width, int height)
{
    // The rectangle holds edges, not sizes: x 10, y 20, width 300 and height 200 give 10, 20, 310,
    // 220.
    return controller_ && ok(controller_->put_Bounds(RECT{x, y, x + width, y + height}));
}

bool CWebView2Control::canGoBack()
{
    BOOL v = FALSE;
    return core_ && ok(core_->get_CanGoBack(&v)) && v;
}

bool CWebView2Control::canGoForward()
{
    BOOL v = FALSE;
    return core_ && ok(core_->get_CanGoForward(&v)) && v;
}

// As with the setters below, one callback is held per event: setting again replaces it and null
// switches it off. The browser registration itself stays in place from creation to closing.
bool CWebView2Control::setHistoryChangedHandler(WebView2HistoryCallback callback)
{
    return store_when_ready(on_history_, callback);
}

bool CWebView2Control::setNavigationStartingHandler(WebView2NavigationStartingCallback callback)
{
    return store_when_ready(on_starting_, callback);
}

bool CWebView2Control::setNavigationCompletedHandler(WebView2NavigationCompletedCallback callback)
{
    return store_when_ready(on_completed_, callback);
}

bool CWebView2Control::setDomContentLoadedHandler(WebView2DomContentLoadedCallback callback)
{
    return store_when_ready(on_dom_loaded_, callback);
}

bool CWebView2Control::setWindowCloseRequestedHandler(WebView2WindowCloseCallback callback)
{
    return store_when_ready(on_close_, callback);
}

bool CWebView2Control::setWebMessageReceivedHandler(WebView2WebMessageCallback callback)
{
    return store_when_ready(on_message_, callback);
}

bool CWebView2Control::postWebMessageAsJson(LPCWSTR json)
{
    return core_ && json && ok(core_->PostWebMessageAsJson(json));
}

bool CWebView2Control::postWebMessageAsString(LPCWSTR text)
{
    return core_ && text && ok(core_->PostWebMessageAsString(text));
}

double CWebView2Control::zoomFactor(const double* value)
{
    if (!controller_) return -1;
    // Answers the requested value, without reading back what the browser applied.
    if (value) return ok(controller_->put_ZoomFactor(*value)) ? *value : -1;
    double factor = 0;
    return ok(controller_->get_ZoomFactor(&factor)) ? factor : -1;
}

// The host remembered here is the one isBuiltInOrigin accepts, so mapping another host moves that
// status to it. A failed mapping clears it, and no https page counts as built-in until a mapping
// succeeds.
bool CWebView2Control::setVirtualHostNameToFolderMapping(LPCWSTR hostName, LPCWSTR folder,
                                                         COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND accessKind)
{
    if (!core_ || !hostName || !*hostName || !folder || !*folder) return false;
    if (ok(core_->SetVirtualHostNameToFolderMapping(hostName, folder, accessKind))) {
        mapped_host_ = hostName;
        return true;
    }
    mapped_host_.clear();
    return false;
}

void CWebView2Control::freeMemory(void* memory)
{
    CoTaskMemFree(memory);
}

// Decides whose messages are delivered and whose permission requests are granted. Both sides are
// lowered first, so case does not matter. The colon is part of the scheme test: "velta:" matches,
// while "veltax:" does not.
bool CWebView2Control::isBuiltInOrigin(const std::u16string& originOrUri) const
{
    const std::u16string s = webview2_lower(originOrUri);
    if (s.starts_with(webview2_lower(program_scheme()) + u":")) return true;
    const std::u16string https = u"https://";
    if (mapped_host_.empty() || !s.starts_with(https)) return false;
    // The whole authority must be the mapped host with at most a port: in
    // "https://<host>:x@other/" the host before the colon is only a user name.
    const auto end = s.find_first_of(u"/?#", https.size());
    const std::u16string authority =
        s.substr(https.size(), end == std::u16string::npos ? std::u16string::npos : end - https.size());
    const std::u16string host = webview2_lower(mapped_host_);
    if (!authority.starts_with(host)) return false;
    // What follows the host must be empty or a colon with digits. With "pages" mapped,
    // "pages:8080" leaves ":8080" and passes; "pages.org" leaves ".org" and fails, so a longer
    // name sharing the beginning is not accepted.
    const std::u16string_view port = std::u16string_view(authority).substr(host.size());
    if (port.empty()) return true;
    return port.front() == u':' &&
           std::all_of(port.begin() + 1, port.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// One string shared by all wrappers, made on first use; it is answered by reference so that
// SetProgramScheme can replace it.
std::u16string& CWebView2Control::program_scheme()
{
    static std::u16string scheme(u"velta");
    return scheme;
}

// The scheme is given without its colon, which isBuiltInOrigin appends itself.
void CWebView2Control::SetProgramScheme(std::u16string_view scheme)
{
    program_scheme() = std::u16string(scheme);
}

HWND CWebView2Control::getFrameWindow()
{
    HWND parent = nullptr;
    if (!controller_ || !ok(controller_->get_ParentWindow(&parent))) return nullptr;
    return parent;
}

bool CWebView2Control::setContentLoadingHandler(WebView2ContentLoadingCallback callback)
{
    return store_when_ready(on_content_loading_, callback);
}

HRESULT CWebView2Control::Invoke(ICoreWebView2* sender, ICoreWebView2ContentLoadingEventArgs* args)
{
    // Only this wrapper's own browser raises its events.
    if (!core_ || sender != static_cast<ICoreWebView2*>(core_.get())) return E_UNEXPECTED;
    // The callback's own result goes back to the browser, unlike in the other events of this
    // class.
    if (on_content_loading_) return on_content_loading_(this, sender, args);
    return S_OK;
}

HRESULT CWebView2Control::Invoke(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args)
{
    if (!core_ || sender != static_cast<ICoreWebView2*>(core_.get())) return E_UNEXPECTED;
    if (!on_starting_ || !args) return S_OK;
    LPWSTR uri = nullptr;
    args->get_Uri(&uri);
    // The copy lives until the handler returns, so the callback must copy the address if it wants
    // to keep it. If the address could not be read, the callback gets an empty string.
    const std::u16string address = webview2_take(uri);
    if (!on_starting_(this, address.c_str())) args->put_Cancel(TRUE);
    return S_OK;
}

HRESULT CWebView2Control::Invoke(ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args)
{
    if (!core_ || sender != static_cast<ICoreWebView2*>(core_.get())) return E_UNEXPECTED;
    if (on_completed_) on_completed_(this, sender, args);
    return S_OK;
}

HRESULT CWebView2Control::Invoke(ICoreWebView2* sender, ICoreWebView2DOMContentLoadedEventArgs* args)
{
    if (!core_ || sender != static_cast<ICoreWebView2*>(core_.get())) return E_UNEXPECTED;
    if (on_dom_loaded_) on_dom_loaded_(this, sender, args);
    return S_OK;
}

HRESULT CWebView2Control::Invoke(ICoreWebView2* sender, IUnknown*)
{
    if (!core_ || sender != static_cast<ICoreWebView2*>(core_.get())) return E_UNEXPECTED;
    if (!on_history_) return S_OK;
    // The event carries no state, so both directions are asked afresh; a failed query leaves its
    // direction reported as unavailable.
    BOOL back = FALSE, forward = FALSE;
    sender->get_CanGoBack(&back);
    sender->get_CanGoForward(&forward);
    on_history_(this, back != 0, forward != 0);
    return S_OK;
}

HRESULT CWebView2Control::Invoke(ICoreWebView2* sender, ICoreWebView2PermissionRequestedEventArgs* args)
{
    if (!core_ || sender != static_cast<ICoreWebView2*>(core_.get())) return E_UNEXPECTED;
    if (!args) return E_INVALIDARG;
    LPWSTR uri = nullptr;
    // An address that cannot be read counts as foreign and is denied. Since a state is set for
    // each request, the decision is made here and not left to a prompt.
    const bool known = SUCCEEDED(args->get_Uri(&uri));
    const bool builtIn = known && isBuiltInOrigin(webview2_take(uri));
    return args->put_State(builtIn ? COREWEBVIEW2_PERMISSION_STATE_ALLOW : COREWEBVIEW2_PERMISSION_STATE_DENY);
}

HRESULT CWebView2Control::Invoke(ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args)
{
    if (!core_ || sender != static_cast<ICoreWebView2*>(core_.get())) return E_UNEXPECTED;
    if (!on_message_ || !args) return S_OK;
    LPWSTR source = nullptr;
    // The sending page is checked before the message is read. Messages from elsewhere are dropped
    // with S_OK, so the browser sees no error.
    if (FAILED(args->get_Source(&source)) || !isBuiltInOrigin(webview2_take(source))) return S_OK;
    LPWSTR text = nullptr;
    // Only messages posted as strings reach the callback; for other values this call fails and the
    // message is ignored.
    if (SUCCEEDED(args->TryGetWebMessageAsString(&text))) {
        const std::u16string message = webview2_take(text);
        on_message_(this, message.c_str());
    }
    return S_OK;
}

HRESULT CWebView2Control::WindowCloseRequested::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Answers only for the window-close interface and IUnknown, not for the wrapper's other
    // handlers. The AddRef counts on the owner, so a registration of this part keeps the whole
    // wrapper alive.
    if (riid == IID_IUnknown || riid == uuidof<ICoreWebView2WindowCloseRequestedEventHandler>()) {
        AddRef();
        *ppv = static_cast<ICoreWebView2WindowCloseRequestedEventHandler*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT CWebView2Control::WindowCloseRequested::Invoke(ICoreWebView2* sender, IUnknown* args)
{
    if (!owner_.core_ || sender != static_cast<ICoreWebView2*>(owner_.core_.get())) return E_UNEXPECTED;
    if (!owner_.on_close_) return E_NOTIMPL;
    // E_NOTIMPL tells the browser that the request was not handled, both when no callback is set
    // and when the callback answers false.
    return owner_.on_close_(&owner_, sender, args) ? S_OK : E_NOTIMPL;
}

}  // namespace apps_common
