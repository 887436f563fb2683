// Feeds arbitrary page origins, addresses and message texts to the editor's browser wrapper
// (`CWebView2Control`) as a browser would hand them over: the wrapper is made ready on a small
// stand-in browser and controller, then one event goes through its own handler.
//
// The first byte chooses the event and the set-up:
//   bit 0      0 a posted message (the same origin is also put to the permission handler),
//              1 a navigation about to start
//   bits 1-2   the host mapped to a folder: none, "pages.example", "Pages.EXAMPLE", or
//              "pages.example" mapped and then a second mapping refused (which forgets it)
//   bit 3      the message is no string (the page posted another value)
//   bit 4      the browser cannot tell the message's origin
//   bit 5      the event comes from another browser than the wrapper's
//   bit 6      the navigation handler refuses the navigation
//   bit 7      the message is the one the browser's message bridge makes of the origin, the kind
//              (bit 3 clear: a string) and the text, as a real page's post arrives (bit 4 unused)
// The rest is the origin (or address), a NUL byte, and the message text (UTF-8).
//
// What the wrapper promises: a message reaches the page handler only from the editor's own
// pages (an origin in the "velta" scheme, or https with exactly the mapped host and at most a
// port), as the text the page posted, and only when it is a string; a permission is allowed
// only to the same origins; a navigation's handler sees the address as given and the
// navigation is cancelled exactly when the handler refuses it; events from another browser
// reach no handler. Nothing may crash, hang or leak.
#include <common/testing/browser_stub.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/object.h>
#include <platform/com/runtime.h>
#include <platform/web/webview2.h>

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "internal.h"
#include "webview2_control.h"

namespace {

using apps_common::CWebView2Control;
using apps_common::WebView2Wrapper;
using platform::ComObject;
using platform::ComPtr;

LPWSTR heap_copy(const std::u16string& s)
{
    auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(char16_t)));
    std::copy(s.c_str(), s.c_str() + s.size() + 1, out);
    return out;
}

// The browser as far as the wrapper uses it: registrations are taken, a folder mapping
// answers as told, everything else is not there.
class StandInBrowser final : public ComObject<StandInBrowser, common::testing::BrowserStub> {
public:
    HRESULT mapping_answer = S_OK;

    HRESULT get_Source(LPWSTR* uri) override
    {
        *uri = nullptr;
        return E_NOTIMPL;
    }
    HRESULT add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler*, EventRegistrationToken* t) override
    {
        return taken(t);
    }
    HRESULT remove_NavigationStarting(EventRegistrationToken) override { return S_OK; }
    HRESULT add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*, EventRegistrationToken* t) override
    {
        return taken(t);
    }
    HRESULT remove_NavigationCompleted(EventRegistrationToken) override { return S_OK; }
    HRESULT add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler*, EventRegistrationToken* t) override
    {
        return taken(t);
    }
    HRESULT remove_DOMContentLoaded(EventRegistrationToken) override { return S_OK; }
    HRESULT add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler*, EventRegistrationToken* t) override
    {
        return taken(t);
    }
    HRESULT remove_HistoryChanged(EventRegistrationToken) override { return S_OK; }
    HRESULT add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler*, EventRegistrationToken* t) override
    {
        return taken(t);
    }
    HRESULT remove_WebMessageReceived(EventRegistrationToken) override { return S_OK; }
    HRESULT add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler*, EventRegistrationToken* t) override
    {
        return taken(t);
    }
    HRESULT remove_PermissionRequested(EventRegistrationToken) override { return S_OK; }
    HRESULT add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler*, EventRegistrationToken* t) override
    {
        return taken(t);
    }
    HRESULT remove_WindowCloseRequested(EventRegistrationToken) override { return S_OK; }
    HRESULT SetVirtualHostNameToFolderMapping(LPCWSTR, LPCWSTR, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND) override
    {
        return mapping_answer;
    }
    HRESULT ClearVirtualHostNameToFolderMapping(LPCWSTR) override { return S_OK; }

private:
    HRESULT taken(EventRegistrationToken* token)
    {
        token->value = ++next_token_;
        return S_OK;
    }
    long long next_token_ = 0;
};

class StandInController final : public ComObject<StandInController, ICoreWebView2Controller> {
public:
    explicit StandInController(ComPtr<StandInBrowser> browser) : browser_(std::move(browser)) {}
    HRESULT get_IsVisible(BOOL* v) override
    {
        *v = TRUE;
        return S_OK;
    }
    HRESULT put_IsVisible(BOOL) override { return S_OK; }
    HRESULT get_Bounds(RECT* r) override
    {
        *r = RECT{};
        return S_OK;
    }
    HRESULT put_Bounds(RECT) override { return S_OK; }
    HRESULT get_ZoomFactor(double* f) override
    {
        *f = 1;
        return S_OK;
    }
    HRESULT put_ZoomFactor(double) override { return S_OK; }
    HRESULT get_ParentWindow(HWND* parent) override
    {
        *parent = nullptr;
        return S_OK;
    }
    HRESULT Close() override { return S_OK; }
    HRESULT get_CoreWebView2(ICoreWebView2** core) override
    {
        browser_->AddRef();
        *core = browser_.get();
        return S_OK;
    }

private:
    ComPtr<StandInBrowser> browser_;
};

class MessageArgs final : public ComObject<MessageArgs, ICoreWebView2WebMessageReceivedEventArgs> {
public:
    MessageArgs(std::u16string source, std::u16string text, bool is_string, bool source_known)
        : source_(std::move(source)), text_(std::move(text)), is_string_(is_string), source_known_(source_known)
    {
    }
    HRESULT get_Source(LPWSTR* source) override
    {
        *source = nullptr;
        if (!source_known_) return E_FAIL;
        *source = heap_copy(source_);
        return S_OK;
    }
    HRESULT get_WebMessageAsJson(LPWSTR* json) override
    {
        *json = heap_copy(text_);
        return S_OK;
    }
    HRESULT TryGetWebMessageAsString(LPWSTR* text) override
    {
        *text = nullptr;
        if (!is_string_) return E_INVALIDARG;
        *text = heap_copy(text_);
        return S_OK;
    }

private:
    std::u16string source_, text_;
    bool is_string_, source_known_;
};

class PermissionArgs final : public ComObject<PermissionArgs, ICoreWebView2PermissionRequestedEventArgs> {
public:
    explicit PermissionArgs(std::u16string uri) : uri_(std::move(uri)) {}
    HRESULT get_Uri(LPWSTR* uri) override
    {
        *uri = heap_copy(uri_);
        return S_OK;
    }
    HRESULT get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* k) override
    {
        *k = COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS;
        return S_OK;
    }
    HRESULT get_IsUserInitiated(BOOL* v) override
    {
        *v = FALSE;
        return S_OK;
    }
    HRESULT get_State(COREWEBVIEW2_PERMISSION_STATE* s) override
    {
        *s = state;
        return S_OK;
    }
    HRESULT put_State(COREWEBVIEW2_PERMISSION_STATE s) override
    {
        state = s;
        return S_OK;
    }
    COREWEBVIEW2_PERMISSION_STATE state = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;

private:
    std::u16string uri_;
};

class StartingArgs final : public ComObject<StartingArgs, ICoreWebView2NavigationStartingEventArgs> {
public:
    explicit StartingArgs(std::u16string uri) : uri_(std::move(uri)) {}
    HRESULT get_Uri(LPWSTR* uri) override
    {
        *uri = heap_copy(uri_);
        return S_OK;
    }
    HRESULT get_IsUserInitiated(BOOL* v) override
    {
        *v = FALSE;
        return S_OK;
    }
    HRESULT get_IsRedirected(BOOL* v) override
    {
        *v = FALSE;
        return S_OK;
    }
    HRESULT get_Cancel(BOOL* c) override
    {
        *c = cancel;
        return S_OK;
    }
    HRESULT put_Cancel(BOOL c) override
    {
        cancel = c;
        ++cancel_writes;
        return S_OK;
    }
    HRESULT get_NavigationId(ULONGLONG* id) override
    {
        *id = 1;
        return S_OK;
    }
    BOOL cancel = FALSE;
    int cancel_writes = 0;

private:
    std::u16string uri_;
};

// What the wrapper's callbacks saw (they are plain functions).
struct Seen {
    int messages = 0;
    std::u16string message;
    int starting = 0;
    std::u16string address;
    bool refuse = false;
};
Seen* g_seen = nullptr;

void on_message(WebView2Wrapper*, LPCWSTR text)
{
    ++g_seen->messages;
    g_seen->message = text ? text : u"";
}

bool on_starting(WebView2Wrapper*, LPCWSTR uri)
{
    ++g_seen->starting;
    g_seen->address = uri ? uri : u"";
    return !g_seen->refuse;
}

std::u16string lower(std::u16string s)
{
    for (auto& c : s)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return s;
}

// The editor's own origins in their plainest form: the "velta" scheme, or https whose whole
// authority is the mapped host, optionally followed by a port.
bool own_origin(const std::u16string& origin, const std::u16string& host)
{
    const std::u16string s = lower(origin);
    if (s.starts_with(u"velta:")) return true;
    const std::u16string https = u"https://";
    if (host.empty() || !s.starts_with(https)) return false;
    const std::size_t end = s.find_first_of(u"/?#", https.size());
    const std::u16string authority = s.substr(https.size(), end == std::u16string::npos ? end : end - https.size());
    const std::u16string h = lower(host);
    if (!authority.starts_with(h)) return false;
    const std::u16string port = authority.substr(h.size());
    if (port.empty()) return true;
    return port[0] == u':' && std::all_of(port.begin() + 1, port.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

void one_event(std::uint8_t choice, fuzz::Bytes bytes)
{
    const std::string_view rest = fuzz::chars_of(bytes);
    const std::size_t nul = rest.find('\0');
    const std::string_view first = rest.substr(0, nul);
    const std::string_view second = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    const std::u16string origin =
        QString::fromUtf8(first.data(), static_cast<qsizetype>(first.size())).toStdU16String();
    const std::u16string text =
        QString::fromUtf8(second.data(), static_cast<qsizetype>(second.size())).toStdU16String();

    const bool navigation = choice & 1;
    const int mapping = (choice >> 1) & 3;
    const bool not_string = choice & 8;
    const bool source_unknown = choice & 16;
    const bool other_browser = choice & 32;
    const bool from_bridge = choice & 128;
    Seen seen;
    seen.refuse = choice & 64;
    g_seen = &seen;

    auto browser = StandInBrowser::make();
    auto controller = StandInController::make(browser);
    auto wrapper = CWebView2Control::make(nullptr, nullptr, nullptr);
    if (!browser || !controller || !wrapper) std::abort();
    wrapper->Invoke(S_OK, controller.get());
    if (wrapper->state() != CWebView2Control::Ready) std::abort();
    if (!wrapper->setWebMessageReceivedHandler(&on_message) || !wrapper->setNavigationStartingHandler(&on_starting))
        std::abort();

    std::u16string mapped;
    if (mapping != 0) {
        mapped = mapping == 2 ? u"Pages.EXAMPLE" : u"pages.example";
        if (!wrapper->setVirtualHostNameToFolderMapping(mapped.c_str(), u"/nowhere",
                                                        COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_DENY))
            std::abort();
        if (mapping == 3) {
            // A later mapping the browser refuses leaves no host mapped.
            browser->mapping_answer = E_INVALIDARG;
            if (wrapper->setVirtualHostNameToFolderMapping(u"other.example", u"/nowhere",
                                                           COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_DENY))
                std::abort();
            mapped.clear();
        }
    }

    auto stranger = StandInBrowser::make();
    ICoreWebView2* sender = nullptr;
    if (other_browser)
        sender = stranger.get();
    else
        sender = browser.get();

    // The browser hands addresses over as C strings: what follows a NUL is never seen.
    std::u16string shown_origin = origin.substr(0, origin.find(u'\0'));
    std::u16string expected_message = text.substr(0, text.find(u'\0'));
    if (!navigation) {
        ComPtr<ICoreWebView2WebMessageReceivedEventArgs> args;
        if (from_bridge) {
            args = platform::web::detail::read_post(QString::fromStdU16String(origin),
                                                    QString::fromLatin1(not_string ? "j" : "s"),
                                                    QString::fromStdU16String(text));
            if (!args) return;
            // The bridge shows a mapped folder's origin as https.
            LPWSTR source = nullptr;
            if (FAILED(args->get_Source(&source))) std::abort();
            shown_origin = source ? std::u16string(source) : std::u16string();
            CoTaskMemFree(source);
            LPWSTR string = nullptr;
            if (SUCCEEDED(args->TryGetWebMessageAsString(&string))) expected_message = string ? string : u"";
            CoTaskMemFree(string);
        } else {
            args = MessageArgs::make(origin, text, !not_string, !source_unknown);
        }
        const bool source_lost = source_unknown && !from_bridge;
        const HRESULT hr = wrapper->Invoke(sender, args.get());
        if (other_browser != (hr == E_UNEXPECTED)) std::abort();
        if (seen.messages > 1) std::abort();
        if (seen.messages == 1) {
            if (other_browser || not_string || source_lost || !own_origin(shown_origin, mapped)) std::abort();
            if (seen.message != expected_message.substr(0, expected_message.find(u'\0'))) std::abort();
        }
        // A plain own origin with a string is taken.
        const bool plain_own = shown_origin == u"velta://app" ||
                               (!mapped.empty() && shown_origin == u"https://" + lower(mapped));
        if (plain_own && !other_browser && !not_string && !source_lost && seen.messages != 1) std::abort();

        auto permission = PermissionArgs::make(from_bridge ? shown_origin : origin);
        const HRESULT permission_hr = wrapper->Invoke(sender, permission.get());
        if (other_browser) {
            if (permission_hr != E_UNEXPECTED || permission->state != COREWEBVIEW2_PERMISSION_STATE_DEFAULT)
                std::abort();
        } else {
            const auto expected = own_origin(shown_origin, mapped) ? COREWEBVIEW2_PERMISSION_STATE_ALLOW
                                                                   : COREWEBVIEW2_PERMISSION_STATE_DENY;
            if (permission->state != expected) std::abort();
        }
    } else {
        auto args = StartingArgs::make(origin);
        const HRESULT hr = wrapper->Invoke(sender, args.get());
        if (other_browser) {
            if (hr != E_UNEXPECTED || seen.starting != 0 || args->cancel_writes != 0) std::abort();
        } else {
            if (seen.starting != 1 || seen.address != shown_origin) std::abort();
            if ((args->cancel != FALSE) != seen.refuse || args->cancel_writes > 1) std::abort();
        }
    }
    wrapper = nullptr;  // closes its browser through the stand-in controller
    g_seen = nullptr;
}

void write_seeds()
{
    const auto event = [](std::string origin, std::string text) { return origin + '\0' + text; };
    const struct {
        const char* name;
        std::uint8_t choice;
        std::string input;
    } seeds[] = {
        {"velta", 0, event("velta://app", "open")},
        {"mapped", 2, event("https://pages.example", "{\"command\":\"show\"}")},
        {"mapped-port", 4, event("HTTPS://PAGES.example:8443/index.html?x#y", "工程表")},
        {"userinfo", 2, event("https://pages.example:x@evil.example/", "steal")},
        {"suffix", 2, event("https://pages.example.evil.example", "steal")},
        {"forgotten", 6, event("https://pages.example", "stale")},
        {"object", 8 | 2, event("https://pages.example", "{\"a\":1}")},
        {"no-source", 16, event("velta://app", "x")},
        {"stranger", 32, event("velta://app", "x")},
        {"navigate", 1, event("https://example.com/page", "")},
        {"navigate-refused", 1 | 64, event("velta://app/index.html", "")},
        {"bridge-folder", 128 | 2, event("webview-folder://pages.example", "\"open\"")},
        {"bridge-foreign", 128 | 2, event("https://pages.example.evil.example", "\"steal\"")},
    };
    for (const auto& s : seeds) fuzz::write_seed(s.name, s.choice, s.input);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size, 1u << 16);
    if (!input) return 0;
    one_event(input->first, input->rest);
    return 0;
}
