// The environment, controller and browser over QtWebEngine.
#include <platform/com/memory.h>
#include <platform/com/object.h>
#include <platform/ui/input_player.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bridge.h"
#include "engine_entry.h"
#include "internal.h"
#include "page_scripts.h"

using platform::ComObject;
using platform::ComPtr;

namespace platform::web::detail {
namespace {

// Messages larger than this are dropped: a page cannot make the program hold unbounded text.
constexpr qsizetype kMaxMessage = 16 * 1024 * 1024;

// Copies the text, with its closing NUL, into CoTaskMemAlloc memory that the caller frees with
// CoTaskMemFree. "abc" takes 4 units, 8 bytes; an empty string still gets a one-unit block, so
// success never yields a null pointer. On failure the out-parameter is left as it was.
HRESULT out_string(const QString& s, LPWSTR* out)
{
    if (!out) return E_POINTER;
    const std::u16string u = s.toStdU16String();
    auto* p = static_cast<LPWSTR>(CoTaskMemAlloc((u.size() + 1) * sizeof(char16_t)));
    if (!p) return E_OUTOFMEMORY;
    std::memcpy(p, u.c_str(), (u.size() + 1) * sizeof(char16_t));
    *out = p;
    return S_OK;
}

// Answers a value through an out-parameter.
template <typename T, typename V> HRESULT answer(T* out, V value)
{
    if (!out) return E_POINTER;
    *out = static_cast<T>(value);
    return S_OK;
}

// Null becomes a null QString, which the callers treat like an empty text: Navigate then refuses
// it as an invalid URL, while NavigateToString loads an empty page.
QString qs(LPCWSTR s)
{
    return s ? QString::fromUtf16(s) : QString();
}

// A page of a mapped folder shows its https address to the program.
QString shown(const QUrl& url)
{
    // The reverse of the rewrite in navigation_request; addresses of other schemes pass through
    // untouched.
    if (url.scheme() != QLatin1String(kFolderScheme)) return url.toString();
    QUrl u(url);
    u.setScheme(QStringLiteral("https"));
    return u.toString();
}
// Does for an origin that arrives as plain text what shown() does for a QUrl: only the scheme in
// front is exchanged, the host and what follows it stay.
QString shown_origin(const QString& origin)
{
    const QString prefix = QString::fromLatin1(kFolderScheme) + QStringLiteral("://");
    return origin.startsWith(prefix) ? QStringLiteral("https://") + origin.mid(prefix.size()) : origin;
}

// Handlers of one event, removed by their token.
template <typename H> class EventList {
public:
    // The counter belongs to the browser and is shared by its lists, so a token is unique across
    // events. It is raised before use: the first token is 1 and 0 is never handed out. The list
    // holds the handler through a ComPtr until it is removed or cleared.
    HRESULT add(H* handler, EventRegistrationToken* token, LONGLONG& next)
    {
        if (!handler || !token) return E_INVALIDARG;
        token->value = ++next;
        entries_.push_back({token->value, ComPtr<H>(handler)});
        return S_OK;
    }
    HRESULT remove(EventRegistrationToken token)
    {
        // A token that is not in the list removes nothing and still answers S_OK.
        std::erase_if(entries_, [&](const auto& e) { return e.first == token.value; });
        return S_OK;
    }
    template <typename F> void fire(F&& call)
    {
        // Calling from the copy keeps the iteration valid and the handlers referenced. A handler
        // removed during the round, even by close(), is still called in it; one added during the
        // round waits for the next event.
        const auto copy = entries_;  // handlers may add or remove handlers
        for (const auto& e : copy)
            call(e.second.get());
    }
    void clear() { entries_.clear(); }

private:
    std::vector<std::pair<LONGLONG, ComPtr<H>>> entries_;
};

// ---- event arguments ----

class StartingArgs final : public ComObject<StartingArgs, ICoreWebView2NavigationStartingEventArgs> {
public:
    StartingArgs(QString uri, bool user, bool redirect, ULONGLONG id)
        : uri_(std::move(uri)), user_(user), redirect_(redirect), id_(id)
    {
    }
    HRESULT get_Uri(LPWSTR* uri) override { return out_string(uri_, uri); }
    HRESULT get_IsUserInitiated(BOOL* v) override { return put(v, user_); }
    HRESULT get_IsRedirected(BOOL* v) override { return put(v, redirect_); }
    HRESULT get_Cancel(BOOL* v) override { return put(v, cancel); }
    HRESULT put_Cancel(BOOL v) override
    {
        cancel = v != 0;
        return S_OK;
    }
    HRESULT get_NavigationId(ULONGLONG* id) override { return answer(id, id_); }
    // Public because navigation_request reads it as soon as the handlers have returned. A handler
    // therefore has to cancel within its Invoke; setting it later has no effect.
    bool cancel = false;

private:
    static HRESULT put(BOOL* out, bool v) { return answer(out, v ? TRUE : FALSE); }
    QString uri_;
    bool user_, redirect_;
    ULONGLONG id_;
};

class CompletedArgs final : public ComObject<CompletedArgs, ICoreWebView2NavigationCompletedEventArgs> {
public:
    CompletedArgs(bool ok, COREWEBVIEW2_WEB_ERROR_STATUS status, ULONGLONG id) : ok_(ok), status_(status), id_(id) {}
    HRESULT get_IsSuccess(BOOL* v) override { return answer(v, ok_ ? TRUE : FALSE); }
    HRESULT get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* s) override { return answer(s, status_); }
    HRESULT get_NavigationId(ULONGLONG* id) override { return answer(id, id_); }

private:
    bool ok_;
    COREWEBVIEW2_WEB_ERROR_STATUS status_;
    ULONGLONG id_;
};

class DomArgs final : public ComObject<DomArgs, ICoreWebView2DOMContentLoadedEventArgs> {
public:
    explicit DomArgs(ULONGLONG id) : id_(id) {}
    HRESULT get_NavigationId(ULONGLONG* id) override { return answer(id, id_); }

private:
    ULONGLONG id_;
};

class ContentLoadingArgs final : public ComObject<ContentLoadingArgs, ICoreWebView2ContentLoadingEventArgs> {
public:
    explicit ContentLoadingArgs(ULONGLONG id) : id_(id) {}
    // The event is raised when a load starts, before its outcome is known, so the answer is a
    // constant.
    HRESULT get_IsErrorPage(BOOL* v) override { return answer(v, FALSE); }
    HRESULT get_NavigationId(ULONGLONG* id) override { return answer(id, id_); }

private:
    ULONGLONG id_;
};

// The JSON text is present for every message, the plain string only when the page posted a string.
class MessageArgs final : public ComObject<MessageArgs, ICoreWebView2WebMessageReceivedEventArgs> {
public:
    MessageArgs(QString source, QString json, std::optional<QString> text)
        : source_(std::move(source)), json_(std::move(json)), text_(std::move(text))
    {
    }
    HRESULT get_Source(LPWSTR* s) override { return out_string(source_, s); }
    HRESULT get_WebMessageAsJson(LPWSTR* j) override { return out_string(json_, j); }
    HRESULT TryGetWebMessageAsString(LPWSTR* t) override
    {
        // The result is nulled before the check, so a message that is not a string answers
        // E_INVALIDARG with a null pointer and not a stale one.
        if (!t) return E_POINTER;
        *t = nullptr;
        return text_ ? out_string(*text_, t) : E_INVALIDARG;
    }

private:
    QString source_, json_;
    std::optional<QString> text_;
};

}  // namespace

// Turns one post of the page into event arguments, or null when it must be dropped. Kind "s" with
// the text "hi", quotes included, gives that JSON and the plain string hi. Kind "j" with {"a":1}
// gives the JSON alone, and TryGetWebMessageAsString then fails.
ComPtr<ICoreWebView2WebMessageReceivedEventArgs> read_post(const QString& origin, const QString& kind,
                                                           const QString& text)
{
    // The size counts UTF-16 units, so 16,777,216 of them still pass, which is 32 MiB in memory.
    if (text.size() > kMaxMessage) return {};
    if (kind != QLatin1String("s") && kind != QLatin1String("j")) return {};
    // The JSON reader would end the text at a NUL and take what stands before it.
    if (text.contains(QChar(u'\0'))) return {};
    // The page's script writes the text with JSON.stringify, but a page can set the bridge's
    // attribute itself: a text that is no JSON is dropped, so that what the program is handed
    // as JSON always parses.
    const auto v = nlohmann::json::parse(text.toStdString(), nullptr, false);
    // Parsing runs with exceptions off, so malformed text shows up as a discarded value here.
    if (v.is_discarded()) return {};
    std::optional<QString> as_string;
    if (kind == QLatin1String("s")) {
        // The kind comes from the page too, so a claimed string has to prove to be one. The
        // opposite case, a JSON string sent as "j", is accepted but is not offered as a plain
        // string.
        if (!v.is_string()) return {};
        as_string = QString::fromStdString(v.get<std::string>());
    }
    auto args = MessageArgs::make(shown_origin(origin), text, as_string);
    return ComPtr<ICoreWebView2WebMessageReceivedEventArgs>(args.get());
}

namespace {

// Carries the handlers' decision back: on_permission reads the state once all of them have
// returned, so with several handlers the last one to set it decides.
class PermissionArgs final : public ComObject<PermissionArgs, ICoreWebView2PermissionRequestedEventArgs> {
public:
    PermissionArgs(QString uri, COREWEBVIEW2_PERMISSION_KIND kind) : uri_(std::move(uri)), kind_(kind) {}
    HRESULT get_Uri(LPWSTR* u) override { return out_string(uri_, u); }
    HRESULT get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* k) override { return answer(k, kind_); }
    HRESULT get_IsUserInitiated(BOOL* v) override { return answer(v, FALSE); }
    HRESULT get_State(COREWEBVIEW2_PERMISSION_STATE* s) override { return answer(s, state); }
    HRESULT put_State(COREWEBVIEW2_PERMISSION_STATE s) override
    {
        // A value outside the enumeration is refused and the earlier decision stays.
        if (s < COREWEBVIEW2_PERMISSION_STATE_DEFAULT || s > COREWEBVIEW2_PERMISSION_STATE_DENY) return E_INVALIDARG;
        state = s;
        return S_OK;
    }
    COREWEBVIEW2_PERMISSION_STATE state = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;

private:
    QString uri_;
    COREWEBVIEW2_PERMISSION_KIND kind_;
};

// For events that carry no data: handlers still receive a real object, not null.
class EmptyArgs final : public ComObject<EmptyArgs, IUnknown> {};

// A request for microphone and camera together is reported as a camera request, but the answer is
// applied to the original feature, so allowing it grants both. Features without a counterpart are
// still reported, as an unknown kind.
COREWEBVIEW2_PERMISSION_KIND permission_kind(QWebEnginePage::Feature f)
{
    switch (f) {
    case QWebEnginePage::MediaAudioCapture:
        return COREWEBVIEW2_PERMISSION_KIND_MICROPHONE;
    case QWebEnginePage::MediaVideoCapture:
    case QWebEnginePage::MediaAudioVideoCapture:
        return COREWEBVIEW2_PERMISSION_KIND_CAMERA;
    case QWebEnginePage::Geolocation:
        return COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION;
    case QWebEnginePage::Notifications:
        return COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS;
    default:
        return COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
    }
}

// Page needs only a pointer here; the member that calls into the browser is defined further down,
// once CoreWebView is complete.
class CoreWebView;

// The page: asks the browser about every navigation of its main frame, and answers script
// dialogs itself when the browser's settings turn them off.
class Page final : public QWebEnginePage {
public:
    Page(QWebEngineProfile* profile, CoreWebView* owner) : QWebEnginePage(profile), owner_(owner) {}
    // Called by close(). The page outlives the browser until the event loop deletes it, and from
    // here on it refuses navigations and no longer touches the owner.
    void forget_owner() { owner_ = nullptr; }
    bool dialogs = true;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) override;
    void javaScriptAlert(const QUrl& origin, const QString& msg) override
    {
        if (dialogs) QWebEnginePage::javaScriptAlert(origin, msg);
    }
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override
    {
        // With dialogs off nothing is shown and the script gets false, as if the user had
        // cancelled.
        return dialogs && QWebEnginePage::javaScriptConfirm(origin, msg);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& def, QString* result) override
    {
        // As for confirm; the result string is left untouched.
        return dialogs && QWebEnginePage::javaScriptPrompt(origin, msg, def, result);
    }

private:
    // Not a counted reference: the browser owns the page through the view and clears this pointer
    // in close(), which its destructor also runs.
    CoreWebView* owner_;
};

// Starts with everything on. apply_settings hands script, error_page, dialogs and context_menus to
// the engine; web_message is checked at each message in deliver and on_post. The remaining fields
// are only stored and read back.
struct SettingsRecord {
    bool script = true, web_message = true, dialogs = true, status_bar = true, dev_tools = true, context_menus = true,
         host_objects = true, zoom_control = true, error_page = true;
};

class Settings;

// One browser. Program calls that load something are queued to the event loop; the engine then
// asks navigation_request, which gives the navigation its id and may be told to cancel. For an
// accepted one, loadStarted, the page's DOM report and loadFinished lead to the content, DOM and
// completion events. Completion starts the polling that finally clears the busy property. After
// close() the object lives on as a shell until its last reference goes.
class CoreWebView final : public ComObject<CoreWebView, ICoreWebView2_3, ICoreWebView2ContentLoadingSource> {
public:
    CoreWebView(QWidget* parent, QWebEngineProfile* profile)
    {
        // The host's widget is the Qt parent, so destroying that widget also deletes the view
        // without close() being called. That is why the view, page and bridge are kept in
        // QPointers, which then turn null.
        view_ = new QWebEngineView(parent);
        page_ = new Page(profile, this);
        page_->setParent(view_);
        view_->setPage(page_);
        // A navigation leaves the keyboard where it is: the host moves the focus into the
        // browser when it wants it there.
        page_->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        channel_ = new QWebChannel(page_);
        bridge_ = new Bridge();
        bridge_->setParent(channel_);
        channel_->registerObject(QStringLiteral("webviewBridge"), bridge_);
        // The channel is published in the isolated world only, so the page's own scripts do not
        // find it. This world has to match the one the bridge script is given in install_scripts.
        page_->setWebChannel(channel_, QWebEngineScript::ApplicationWorld);
        // Injected scripts take effect when a document is created, so they have to be in place
        // before the first load.
        install_scripts();
        bridge_->on_post = [this](const QString& origin, const QString& kind, const QString& text) {
            on_post(origin, kind, text);
        };
        bridge_->on_dom_ready = [this] { on_dom_ready(); };
        // Receiver of the connections and timers below. Resetting it in close() cuts them all at
        // once, which matters because the lambdas capture a bare this.
        QObject* ctx = context_.get();
        QObject::connect(page_, &QWebEnginePage::loadFinished, ctx, [this](bool ok) { on_load_finished(ok); });
        // Handlers get no details; they ask get_CanGoBack and get_CanGoForward for the new state.
        QObject::connect(page_, &QWebEnginePage::urlChanged, ctx, [this](const QUrl&) { fire_history(); });
        // The view carries the page's title, by which a script names the page it waits for.
        QObject::connect(page_, &QWebEnginePage::titleChanged, ctx, [this](const QString& title) {
            if (view_) view_->setWindowTitle(title);
        });
        // current_ was set when navigation_request accepted the navigation, so the event carries
        // the same id as its NavigationStarting. A cancelled navigation leaves current_ alone.
        QObject::connect(page_, &QWebEnginePage::loadStarted, ctx, [this] {
            auto args = ContentLoadingArgs::make(current_);
            content_loading_.fire([&](auto* h) { h->Invoke(this, args.get()); });
        });
        QObject::connect(page_, &QWebEnginePage::windowCloseRequested, ctx, [this] {
            ComPtr<EmptyArgs> args = EmptyArgs::make();
            close_requested_.fire([&](auto* h) { h->Invoke(this, args.get()); });
        });
        QObject::connect(page_, &QWebEnginePage::featurePermissionRequested, ctx,
                         [this](const QUrl& origin, QWebEnginePage::Feature f) { on_permission(origin, f); });
        // Makes the page match the record from the start, whatever the profile's own defaults are.
        apply_settings();
    }
    ~CoreWebView() override { close(); }

    QWebEngineView* view() const { return view_; }
    // Also true when the host's widget took the view with it, since view_ is a QPointer.
    bool closed() const { return !view_; }
    SettingsRecord settings;

    void apply_settings()
    {
        if (!page_) return;
        QWebEngineSettings* s = page_->settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, settings.script);
        s->setAttribute(QWebEngineSettings::ErrorPageEnabled, settings.error_page);
        // The page answers script dialogs itself and so needs its own copy of the flag.
        page_->dialogs = settings.dialogs;
        view_->setContextMenuPolicy(settings.context_menus ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    }

    // Destroys the view and drops what the browser holds; later calls answer E_UNEXPECTED.
    void close()
    {
        // The lists go first, so nothing in the teardown below starts a new event. Releasing the
        // handlers also breaks a reference cycle when one of them holds this browser.
        navigation_starting_.clear();
        navigation_completed_.clear();
        dom_loaded_.clear();
        content_loading_.clear();
        history_changed_.clear();
        message_received_.clear();
        permission_requested_.clear();
        close_requested_.clear();
        // The mappings were made in this object's name, so they are dropped while the pointer is
        // still valid.
        unmap_all(this);
        context_.reset();  // no signal or timer reaches this object any more
        // The page stays alive until the event loop runs the deferred deletion, so its plain
        // pointer back has to be cleared now.
        if (page_) page_->forget_owner();
        if (bridge_) bridge_->on_post = nullptr, bridge_->on_dom_ready = nullptr;
        if (view_) {
            view_->hide();
            // Deferred, because close() may be called from an event handler, that is from inside
            // one of the page's own signals; deleting the page there would destroy it under the
            // running call.
            view_->deleteLater();  // the page, channel and bridge are its children
        }
        view_ = nullptr;
        page_ = nullptr;
        bridge_ = nullptr;
    }

    // Called by the page for each navigation of its main frame.
    bool navigation_request(const QUrl& url, bool user)
    {
        // An https address of a mapped host is refused here and loaded again under the folder
        // scheme. That load comes back to this method, no longer matches, and goes on below. So
        // the visitor's one navigation uses one id and raises one NavigationStarting, whose
        // address shown() turns back to https.
        if (url.scheme() == QLatin1String("https") && is_mapped(url.host())) {
            QUrl mapped(url);
            mapped.setScheme(QString::fromLatin1(kFolderScheme));
            // The engine is still waiting for the answer to this request, so the new load is left
            // to the event loop.
            QTimer::singleShot(0, page_, [p = QPointer<Page>(page_), mapped] {
                if (p) p->load(mapped);
            });
            return false;
        }
        // Cancelled navigations use up an id too, so ids only rise, which fire_completed relies
        // on.
        const ULONGLONG id = ++navigation_id_;
        auto args = StartingArgs::make(shown(url), user, false, id);
        navigation_starting_.fire([&](auto* h) { h->Invoke(this, args.get()); });
        // A cancelled navigation is still completed, from the event loop and with its own id. This
        // also ends the busy state that Navigate set. current_ and the DOM flags stay with the
        // page that remains loaded.
        if (args->cancel) {
            QTimer::singleShot(0, context_.get(),
                               [this, id] { fire_completed(id, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED); });
            return false;
        }
        // From here the later signals belong to this navigation. Clearing dom_fired_ allows one
        // new DOM event, and clearing completion_pending_ drops a completion the previous page was
        // still waiting for.
        current_ = id;
        dom_fired_ = false;
        completion_pending_ = false;
        set_busy(true);
        // Has to be taken before the new page draws: poll_shown takes the view as updated only
        // once its picture differs from this one.
        shown_before_ = grab_view();
        return true;
    }

    // ---- ICoreWebView2 ----
    HRESULT get_Settings(ICoreWebView2Settings** out) override;
    HRESULT get_Source(LPWSTR* uri) override
    {
        // Before the first load this is the page's empty URL, which comes back as an empty string.
        if (!page_) return E_UNEXPECTED;
        return out_string(shown(page_->url()), uri);
    }
    HRESULT Navigate(LPCWSTR uri) override
    {
        if (!page_) return E_UNEXPECTED;
        const QUrl url(qs(uri), QUrl::StrictMode);
        // An address without a scheme, such as "example.com", counts as relative and is refused; a
        // null or empty one is not valid.
        if (!url.isValid() || url.isRelative()) return E_INVALIDARG;
        // The navigation starts from the event loop, after this call returned.
        set_busy(true);
        // S_OK means only that the load is queued. The timer is tied to the page, so nothing is
        // loaded once the page is gone.
        QTimer::singleShot(0, page_, [p = QPointer<Page>(page_), url] {
            if (p) p->load(url);
        });
        return S_OK;
    }
    HRESULT NavigateToString(LPCWSTR html) override
    {
        if (!page_) return E_UNEXPECTED;
        const QString text = qs(html);
        // Counted in UTF-16 units: a text of exactly 2,097,152 still passes.
        if (text.size() > 2 * 1024 * 1024) return E_INVALIDARG;  // the engine's limit for such pages
        // Set now and not when the load begins, so whoever reads the property right after this
        // call already finds the view busy.
        set_busy(true);
        QTimer::singleShot(0, page_, [p = QPointer<Page>(page_), text] {
            if (p) p->setHtml(text);
        });
        return S_OK;
    }
// Writes the add and remove members of one event. Adding is refused on a closed browser; removing
// still answers S_OK there, because the emptied list simply has no such token. The tokens of all
// events come from next_token_.
#define EVENT_MEMBERS(Name, List, Handler)                                             \
    HRESULT add_##Name(Handler* handler, EventRegistrationToken* token) override       \
    {                                                                                  \
        return page_ ? List.add(handler, token, next_token_) : E_UNEXPECTED;           \
    }                                                                                  \
    HRESULT remove_##Name(EventRegistrationToken token) override { return List.remove(token); }
    EVENT_MEMBERS(NavigationStarting, navigation_starting_, ICoreWebView2NavigationStartingEventHandler)
    EVENT_MEMBERS(NavigationCompleted, navigation_completed_, ICoreWebView2NavigationCompletedEventHandler)
    EVENT_MEMBERS(DOMContentLoaded, dom_loaded_, ICoreWebView2DOMContentLoadedEventHandler)
    EVENT_MEMBERS(ContentLoading, content_loading_, ICoreWebView2ContentLoadingEventHandler)
    EVENT_MEMBERS(HistoryChanged, history_changed_, ICoreWebView2HistoryChangedEventHandler)
    EVENT_MEMBERS(WebMessageReceived, message_received_, ICoreWebView2WebMessageReceivedEventHandler)
    EVENT_MEMBERS(PermissionRequested, permission_requested_, ICoreWebView2PermissionRequestedEventHandler)
    EVENT_MEMBERS(WindowCloseRequested, close_requested_, ICoreWebView2WindowCloseRequestedEventHandler)
#undef EVENT_MEMBERS

    HRESULT ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override
    {
        // S_OK says that the script was handed to the engine; its outcome reaches only the
        // handler, later.
        if (!page_) return E_UNEXPECTED;
        if (!script) return E_INVALIDARG;
        // The script runs as a global expression; its value comes back as JSON text, a thrown
        // error as a failure.
        const std::string source = QString::fromUtf16(script).toStdString();
        // The script is embedded as a JSON string literal, so its quotes and line breaks cannot
        // end the wrapper. Calling eval indirectly runs it in the global scope, so a var it
        // declares stays visible to the page. The first character of the result tells success from
        // failure: "1+1" returns "12", of which the handler gets "2". A script without a value
        // yields null. One arg() call fills the text, so a %1 inside the script stays as it is.
        const QString wrapped = QStringLiteral(
                                    "(function(){try{var r=(0,eval)(%1);var t=JSON.stringify(r);"
                                    "return '1'+(t===undefined?'null':t);}catch(e){return '0'+String(e);}})()")
                                    .arg(QString::fromStdString(nlohmann::json(source).dump(-1, ' ', true,
                                                                     nlohmann::json::error_handler_t::replace)));
        // Holds the handler until the engine answers. A null handler is allowed; the script runs
        // and its result is dropped.
        ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> h(handler);
        page_->runJavaScript(wrapped, QWebEngineScript::MainWorld, [h](const QVariant& v) {
            if (!h) return;
            const QString s = v.toString();
            // Anything without the leading 1 counts as a failure: a thrown error, a value
            // JSON.stringify cannot write such as a circular object, or an empty answer from the
            // engine. The error's text is not passed on.
            if (s.startsWith(u'1')) {
                // This local owns the text, which is valid only during Invoke; a handler that
                // needs it longer has to copy it.
                const std::u16string json = s.mid(1).toStdU16String();
                h->Invoke(S_OK, json.c_str());
            } else {
                h->Invoke(DISP_E_EXCEPTION, u"null");
            }
        });
        return S_OK;
    }
    HRESULT PostWebMessageAsJson(LPCWSTR json) override
    {
        if (!page_) return E_UNEXPECTED;
        if (!json) return E_INVALIDARG;
        nlohmann::json value = nlohmann::json::parse(QString::fromUtf16(json).toStdString(), nullptr, false);
        // Malformed JSON is refused here, before anything reaches the page.
        if (value.is_discarded()) return E_INVALIDARG;
        return deliver(value);
    }
    HRESULT PostWebMessageAsString(LPCWSTR text) override
    {
        if (!page_) return E_UNEXPECTED;
        if (!text) return E_INVALIDARG;
        // The text is wrapped as a JSON string, so "5" reaches the page as a string, while
        // PostWebMessageAsJson with the same text delivers the number 5.
        return deliver(nlohmann::json(QString::fromUtf16(text).toStdString()));
    }
    HRESULT get_CanGoBack(BOOL* v) override
    {
        // On a closed browser the out-value is still written, as FALSE, along with E_UNEXPECTED.
        if (!v) return E_POINTER;
        *v = page_ && page_->history()->canGoBack() ? TRUE : FALSE;
        return page_ ? S_OK : E_UNEXPECTED;
    }
    HRESULT get_CanGoForward(BOOL* v) override
    {
        if (!v) return E_POINTER;
        *v = page_ && page_->history()->canGoForward() ? TRUE : FALSE;
        return page_ ? S_OK : E_UNEXPECTED;
    }
    HRESULT GoBack() override { return act(QWebEnginePage::Back); }
    HRESULT GoForward() override { return act(QWebEnginePage::Forward); }
    HRESULT Reload() override { return act(QWebEnginePage::Reload); }
    HRESULT Stop() override { return act(QWebEnginePage::Stop); }
    HRESULT get_DocumentTitle(LPWSTR* title) override
    {
        if (!page_) return E_UNEXPECTED;
        return out_string(page_->title(), title);
    }

    // ---- ICoreWebView2_3 ----
    HRESULT TrySuspend(IUnknown*) override { return E_NOTIMPL; }
    // TrySuspend never suspends anything, so there is nothing to resume and an open browser just
    // succeeds.
    HRESULT Resume() override { return page_ ? S_OK : E_UNEXPECTED; }
    HRESULT get_IsSuspended(BOOL* v) override { return answer(v, FALSE); }
    HRESULT SetVirtualHostNameToFolderMapping(LPCWSTR host, LPCWSTR folder,
                                              COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND access) override
    {
        if (!page_) return E_UNEXPECTED;
        if (!host || !*host || !folder || !*folder) return E_INVALIDARG;
        if (access < COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_DENY || access > COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_DENY_CORS)
            return E_INVALIDARG;
        const QString name = qs(host);
        // The name is put into a URL and read back; it is accepted only if it comes back whole as
        // the host. "app.example:80" comes back as "app.example" and is refused, as is a name with
        // a path or a user part. Case is ignored because QUrl lowercases hosts.
        const QUrl check(QStringLiteral("https://") + name + QStringLiteral("/"), QUrl::StrictMode);
        if (!check.isValid() || check.host().compare(name, Qt::CaseInsensitive) != 0) return E_INVALIDARG;
        const std::filesystem::path dir(qs(folder).toStdString());
        std::error_code ec;
        // With the error code argument this does not throw; a folder that is missing, cannot be
        // examined or is a plain file gets the same answer.
        if (!std::filesystem::is_directory(dir, ec)) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
        if (!folder_scheme_ready()) return E_UNEXPECTED;  // RegisterWebSchemes never ran
        map_folder(name, dir, this);
        return S_OK;
    }
    HRESULT ClearVirtualHostNameToFolderMapping(LPCWSTR host) override
    {
        if (!host) return E_INVALIDARG;
        unmap_folder(qs(host), this);
        // Succeeds whether or not the host had a mapping, and on a closed browser too.
        return S_OK;
    }

private:
    void install_scripts()
    {
        // Qt's client library for the web channel, taken from the resources built into the
        // WebChannel module.
        QFile channel_js(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        channel_js.open(QIODevice::ReadOnly);
        QWebEngineScript api;
        api.setName(QStringLiteral("webview-api"));
        api.setSourceCode(QString::fromUtf8(kPageApi));
        // The page's own world: its scripts use this API, and deliver() looks for it in the same
        // world.
        api.setWorldId(QWebEngineScript::MainWorld);
        api.setInjectionPoint(QWebEngineScript::DocumentCreation);
        api.setRunsOnSubFrames(false);
        QWebEngineScript bridge;
        bridge.setName(QStringLiteral("webview-bridge"));
        // Joined into one script so that the library has run by the time the bridge code after it
        // starts.
        bridge.setSourceCode(QString::fromUtf8(channel_js.readAll()) + QString::fromUtf8(kIsolatedBridge));
        bridge.setWorldId(QWebEngineScript::ApplicationWorld);
        bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
        bridge.setRunsOnSubFrames(false);
        page_->scripts().insert(api);
        page_->scripts().insert(bridge);
    }

    // Shared by back, forward, reload and stop. The action runs from the event loop, and S_OK does
    // not say it had an effect, for instance with no history to go back to. The busy state is not
    // set here; it follows when navigation_request accepts the navigation that results.
    HRESULT act(QWebEnginePage::WebAction a)
    {
        if (!page_) return E_UNEXPECTED;
        QTimer::singleShot(0, page_, [p = QPointer<Page>(page_), a] {
            if (p) p->triggerAction(a);
        });
        return S_OK;
    }

    HRESULT deliver(const nlohmann::json& value)
    {
        // The same setting blocks both directions: the program gets an error here, while on_post
        // drops the page's messages silently.
        if (!settings.web_message) return E_ACCESSDENIED;
        // Written as ASCII JSON, the value cannot end the expression it is placed in.
        const QString js =
            QStringLiteral("window.chrome&&window.chrome.webview&&window.chrome.webview.__deliver&&"
                           "window.chrome.webview.__deliver(%1)")
                .arg(QString::fromStdString(value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace)));
        // The chain of conditions in the script makes it do nothing in a page without the API, so
        // S_OK does not confirm that the message arrived.
        page_->runJavaScript(js, QWebEngineScript::MainWorld);
        return S_OK;
    }

    void on_post(const QString& origin, const QString& kind, const QString& text)
    {
        if (!settings.web_message) return;
        const auto args = read_post(origin, kind, text);
        if (!args) return;
        message_received_.fire([&](auto* h) { h->Invoke(this, args.get()); });
    }

    // Reached from the bridge, from a finished load with scripts off, or from the one-second
    // timer; whichever comes first wins and the rest return at once. DOMContentLoaded always goes
    // out before the completion that waited for it.
    void on_dom_ready()
    {
        if (dom_fired_) return;
        // Set before the handlers run, so a second report arriving while they do cannot raise the
        // event again.
        dom_fired_ = true;
        auto args = DomArgs::make(current_);
        dom_loaded_.fire([&](auto* h) { h->Invoke(this, args.get()); });
        if (completion_pending_) {
            completion_pending_ = false;
            fire_completed(current_, true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN);
        }
    }

    void on_load_finished(bool ok)
    {
        // A failed load completes at once, without waiting for a DOM report.
        if (!ok) {
            fire_completed(current_, false, COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR);
            return;
        }
        if (dom_fired_ || !settings.script) {
            // Without scripts the page cannot report its DOM; it is complete now.
            if (!dom_fired_) on_dom_ready();
            fire_completed(current_, true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN);
            return;
        }
        // The page's report of its DOM comes through the web channel, possibly after the load
        // finished; completion follows it, or a second at most.
        completion_pending_ = true;
        // Carries the id it was started for, so the timer of a page left in the meantime does
        // nothing to its successor. When it does act, on_dom_ready raises both outstanding events,
        // and a report that comes later finds dom_fired_ set.
        QTimer::singleShot(1000, context_.get(), [this, id = current_] {
            if (completion_pending_ && current_ == id) on_dom_ready();
        });
    }

    void fire_completed(ULONGLONG id, bool ok, COREWEBVIEW2_WEB_ERROR_STATUS status)
    {
        // Works because ids only rise: after 7 has completed, a second report for 7 is ignored and
        // 8 passes. Before the first navigation current_ and completed_ are both 0, so a stray
        // load signal raises nothing.
        if (id <= completed_) return;  // one completion per navigation
        completed_ = id;
        completion_pending_ = false;
        auto args = CompletedArgs::make(ok, status, id);
        navigation_completed_.fire([&](auto* h) { h->Invoke(this, args.get()); });
        // Comes after the handlers; if one of them closed the browser, settle_paint finds no page
        // and stops.
        settle_paint(id);
    }

    // The view is busy (platform::ui::kBusyProperty, which input scripts wait on) from a
    // navigation's start until its page has been painted.
    void set_busy(bool busy)
    {
        if (view_) view_->setProperty(platform::ui::kBusyProperty, busy);
    }

    // After a completion the view stays busy until the page is ready and the view shows it. The
    // page is ready once it has drawn two frames (a script's animation frames) with no element
    // marked data-suite-busy (a page that fills itself in from messages marks what it is still
    // waiting for). The view shows it once its picture is no longer the one it showed when the
    // page got ready, or when the navigation started: the view's picture arrives from the
    // compositor after the page drew, and a view grabbed in between shows the page before (or an
    // empty one), and once it has held still for a moment. A picture that never changes, or stays
    // one colour, ends the wait at the limit (kPaintWaitPolls polls). A later navigation takes
    // over.
    static constexpr int kPaintPollMs = 20;
    // At 20 ms a poll this is at least 3 seconds. The budget is shared: poll_painted passes what
    // it has left on to poll_shown.
    static constexpr int kPaintWaitPolls = 150;
    void settle_paint(ULONGLONG id)
    {
        // With scripts off the page cannot report its frames, so there is nothing to poll.
        if (!page_ || !settings.script) return set_busy(false);
        arm_frames();
        poll_painted(id, kPaintWaitPolls, false);
    }
    void arm_frames()
    {
        // The flag is kept in the isolated world, where the page's scripts neither see nor set it,
        // and poll_painted has to read it in the same world. It is cleared first, so that frames
        // drawn before this call do not count.
        page_->runJavaScript(QStringLiteral("window.__suitePainted = false;"
                                            "requestAnimationFrame(() => requestAnimationFrame(() => {"
                                            " window.__suitePainted = true; }));"),
                             QWebEngineScript::ApplicationWorld);
    }
    void poll_painted(ULONGLONG id, int polls_left, bool waited_for_page)
    {
        // Ends this chain without touching the busy state once another navigation has completed or
        // been accepted, since that one settles it. A cancelled navigation passes: with page 3
        // loaded and 4 cancelled, completed_ is 4 and current_ 3.
        if (!page_ || id != completed_ || id < current_) return;
        // The engine's callback is not tied to a receiver. context_ is destroyed by close(), so a
        // null pointer here means that this must not be used any more.
        QPointer<QObject> alive(context_.get());
        // Answers 2 while a marked element exists, 1 once the two frames are drawn and 0 before
        // that. The mark wins over the frames. It is found from the isolated world because both
        // worlds share the document.
        page_->runJavaScript(
            QStringLiteral("document.querySelector('[data-suite-busy]') ? 2 : window.__suitePainted === true ? 1 : 0"),
            QWebEngineScript::ApplicationWorld, [this, alive, id, polls_left, waited_for_page](const QVariant& state) {
                if (!alive || id != completed_ || id < current_) return;
                if (polls_left <= 0) return set_busy(false);
                const int now = state.toInt();
                // waited_for_page says that the poll before saw a marked element. With the answers
                // 0, 2, 2, 0, 1 the first only polls on, the first 2 takes a new picture to
                // compare with, the second 2 polls on, the next 0 arms the frames again, and the 1
                // moves to poll_shown.
                if (now == 2 && !waited_for_page) {
                    // What the view shows now is the page before it filled itself in.
                    shown_before_ = grab_view();
                } else if (now != 2 && waited_for_page) {
                    // Filled in: its next frames show it.
                    arm_frames();
                    // The old flag may have been set by frames drawn before the page was filled
                    // in, so even an answer of 1 is not trusted here; the next poll starts over
                    // with the newly armed frames.
                    return poll_painted_later(id, polls_left, false, true);
                } else if (now == 1) {
                    return poll_shown(id, polls_left);
                }
                poll_painted_later(id, polls_left, now == 2, false);
            });
    }
    void poll_painted_later(ULONGLONG id, int polls_left, bool waiting_for_page, bool filled)
    {
        // Tied to context_, so close() also stops the polling. Each round uses up one poll.
        QTimer::singleShot(kPaintPollMs, context_.get(), [this, id, polls_left, waiting_for_page, filled] {
            if (filled) return poll_painted(id, polls_left - 1, false);
            poll_painted(id, polls_left - 1, waiting_for_page);
        });
    }
    // The view's picture has to stay the same for kSteadyPolls polls as well: frames the page drew
    // before its last one may still be arriving.
    static constexpr int kSteadyPolls = 3;
    // The last picture and the count travel from poll to poll as arguments. With pictures B, X, X,
    // X, where B is the one from before, steady goes 0, 1, 2, 3 and the third X ends the wait. Any
    // change in between starts the count again at 1.
    void poll_shown(ULONGLONG id, int polls_left, QImage last = {}, int steady = 0)
    {
        if (!view_ || id != completed_ || id < current_) return;
        // A view not on the screen composes nothing to wait for.
        if (polls_left <= 0 || !view_->isVisible() || view_->width() <= 0 || view_->height() <= 0) return set_busy(false);
        QImage now = grab_view();
        // A picture of one colour is taken for a page not drawn yet. A null picture counts as one
        // too, so it cannot match the null last of the first poll and be taken for steady.
        if (one_colour(now) || now == shown_before_) {
            steady = 0;
        } else if (now == last) {
            if (++steady >= kSteadyPolls) {
                // Frees the picture; null also means that there is nothing to differ from, so a
                // navigation cancelled later waits only for a steady view.
                shown_before_ = QImage();
                return set_busy(false);
            }
        } else {
            steady = 1;
        }
        QTimer::singleShot(kPaintPollMs, context_.get(), [this, id, polls_left, now = std::move(now), steady] {
            poll_shown(id, polls_left - 1, now, steady);
        });
    }
    QImage grab_view() const
    {
        // Null when there is nothing to see. As shown_before_, that lets any picture with content
        // count as new.
        if (!view_ || !view_->isVisible() || view_->width() <= 0 || view_->height() <= 0) return {};
        // One fixed format makes pictures comparable and gives one_colour the 32-bit pixels it
        // reads.
        return view_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Returns at the first differing pixel, so only an image that really is uniform costs a full
    // scan.
    static bool one_colour(const QImage& image)
    {
        if (image.isNull()) return true;
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (line[x] != first) return false;
        }
        return true;
    }

    void fire_history()
    {
        ComPtr<EmptyArgs> args = EmptyArgs::make();
        history_changed_.fire([&](auto* h) { h->Invoke(this, args.get()); });
    }

    void on_permission(const QUrl& origin, QWebEnginePage::Feature feature)
    {
        // Handlers see the https form of the origin, but the engine is answered below with the
        // original one, which is the origin it asked about.
        auto args = PermissionArgs::make(shown(origin), permission_kind(feature));
        // The decision is read right after this, so handlers have to make it before they return.
        // One of them may also close the browser, hence the check of the page that follows.
        permission_requested_.fire([&](auto* h) { h->Invoke(this, args.get()); });
        // Only an explicit allow grants; unanswered requests are denied.
        if (page_)
            page_->setFeaturePermission(origin, feature,
                                        args->state == COREWEBVIEW2_PERMISSION_STATE_ALLOW
                                            ? QWebEnginePage::PermissionGrantedByUser
                                            : QWebEnginePage::PermissionDeniedByUser);
    }

    // Receiver of the signals and timers, and the sign that the browser is open: callbacks without
    // a receiver watch it through a QPointer.
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
    QPointer<QWebEngineView> view_;
    QPointer<Page> page_;
    // A child of the page and used only while constructing, so it is not cleared in close().
    QWebChannel* channel_ = nullptr;
    QPointer<Bridge> bridge_;
    LONGLONG next_token_ = 0;
    // The last id handed out, the last one accepted and the last one completed. After 1 loads and
    // 2 is cancelled they are 2, 1 and 2.
    ULONGLONG navigation_id_ = 0, current_ = 0, completed_ = 0;
    // completion_pending_ means that the load has finished but the DOM report is still awaited.
    bool dom_fired_ = false, completion_pending_ = false;
    // The view's picture the page being loaded has to replace (null: none).
    QImage shown_before_;
    EventList<ICoreWebView2NavigationStartingEventHandler> navigation_starting_;
    EventList<ICoreWebView2NavigationCompletedEventHandler> navigation_completed_;
    EventList<ICoreWebView2DOMContentLoadedEventHandler> dom_loaded_;
    EventList<ICoreWebView2ContentLoadingEventHandler> content_loading_;
    EventList<ICoreWebView2HistoryChangedEventHandler> history_changed_;
    EventList<ICoreWebView2WebMessageReceivedEventHandler> message_received_;
    EventList<ICoreWebView2PermissionRequestedEventHandler> permission_requested_;
    EventList<ICoreWebView2WindowCloseRequestedEventHandler> close_requested_;
};

bool Page::acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame)
{
    // After close() the page waits for its deletion and starts nothing new.
    if (!owner_) return false;
    // Navigations of frames inside the page pass without an event or an id.
    if (!main_frame) return true;
    // Only a clicked link counts as started by the user; typed addresses, forms, reloads and
    // history steps do not.
    return owner_->navigation_request(url, type == NavigationTypeLinkClicked);
}

// The nine settings: those the engine has are applied at once, the others kept.
class Settings final : public ComObject<Settings, ICoreWebView2Settings> {
public:
    explicit Settings(CoreWebView* view) : view_(view) {}
// Reads and writes the record inside the browser, so all Settings objects of one browser agree.
// Reading still works after close(); writing is refused then.
#define SETTING(Name, field)                                 \
    HRESULT get_##Name(BOOL* v) override                     \
    {                                                        \
        if (!v) return E_POINTER;                            \
        *v = view_->settings.field ? TRUE : FALSE;           \
        return S_OK;                                         \
    }                                                        \
    HRESULT put_##Name(BOOL v) override                      \
    {                                                        \
        if (view_->closed()) return E_UNEXPECTED;            \
        view_->settings.field = v != 0;                      \
        view_->apply_settings();                             \
        return S_OK;                                         \
    }
    SETTING(IsScriptEnabled, script)
    SETTING(IsWebMessageEnabled, web_message)
    SETTING(AreDefaultScriptDialogsEnabled, dialogs)
    SETTING(IsStatusBarEnabled, status_bar)
    SETTING(AreDevToolsEnabled, dev_tools)
    SETTING(AreDefaultContextMenusEnabled, context_menus)
    SETTING(AreHostObjectsAllowed, host_objects)
    SETTING(IsZoomControlEnabled, zoom_control)
    SETTING(IsBuiltInErrorPageEnabled, error_page)
#undef SETTING

private:
    // Keeps the browser object, and so the record, alive. The browser holds no Settings in return,
    // so there is no cycle.
    ComPtr<CoreWebView> view_;
};

// Makes a new object at each call and passes its reference to the caller. Defined here because
// Settings has to be complete.
HRESULT CoreWebView::get_Settings(ICoreWebView2Settings** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!page_) return E_UNEXPECTED;
    *out = Settings::make(this).detach();
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Decides how long the browser stays open: when the last reference to the controller goes, the
// browser is closed, even if the program still holds its ICoreWebView2.
class Controller final : public ComObject<Controller, ICoreWebView2Controller> {
public:
    Controller(ComPtr<CoreWebView> view, HWND parent) : view_(std::move(view)), parent_(parent) {}
    ~Controller() override { Close(); }

    HRESULT get_IsVisible(BOOL* v) override
    {
        if (!v) return E_POINTER;
        if (!live()) return E_UNEXPECTED;
        *v = view_->view()->isVisible() ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT put_IsVisible(BOOL v) override
    {
        if (!live()) return E_UNEXPECTED;
        view_->view()->setVisible(v != 0);
        return S_OK;
    }
    HRESULT get_Bounds(RECT* r) override
    {
        if (!r) return E_POINTER;
        if (!live()) return E_UNEXPECTED;
        // A RECT's right and bottom lie one past the last pixel, while QRect::right() is the last
        // pixel itself. At left 10 and width 100 the answer has to be 110, where QRect::right()
        // gives 109, so the sums use the width and height.
        const QRect g = view_->view()->geometry();
        *r = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        return S_OK;
    }
    HRESULT put_Bounds(RECT r) override
    {
        if (!live()) return E_UNEXPECTED;
        // Reversed edges are refused; an empty rectangle is allowed.
        if (r.right < r.left || r.bottom < r.top) return E_INVALIDARG;
        view_->view()->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
        return S_OK;
    }
    HRESULT get_ZoomFactor(double* f) override
    {
        if (!f) return E_POINTER;
        if (!live()) return E_UNEXPECTED;
        *f = view_->view()->zoomFactor();
        return S_OK;
    }
    HRESULT put_ZoomFactor(double f) override
    {
        if (!live()) return E_UNEXPECTED;
        // Written as a negation so that NaN, which fails both comparisons, is refused as well.
        if (!(f >= 0.25 && f <= 5.0)) return E_INVALIDARG;  // the engine's range
        view_->view()->setZoomFactor(f);
        return S_OK;
    }
    HRESULT get_ParentWindow(HWND* p) override { return answer(p, IsWindow(parent_) ? parent_ : nullptr); }
    HRESULT Close() override
    {
        // May be called repeatedly; close() finds nothing left to do the second time.
        if (view_) view_->close();
        return S_OK;
    }
    // The caller gets a reference of its own. The cast goes through ICoreWebView2_3 to name one
    // base of an object that has several.
    HRESULT get_CoreWebView2(ICoreWebView2** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!live()) return E_UNEXPECTED;
        *out = static_cast<ICoreWebView2_3*>(view_.get());
        (*out)->AddRef();
        return S_OK;
    }

private:
    bool live() const { return view_ && !view_->closed() && view_->view(); }
    ComPtr<CoreWebView> view_;
    HWND parent_;
};

// The engine's version ("<engine> (Chromium <version>)"); a failure without an application object.
HRESULT engine_version(LPWSTR* versionInfo)
{
    if (!versionInfo) return E_POINTER;
    *versionInfo = nullptr;
    // A QApplication is required, as the view is a widget; a plain QCoreApplication is refused
    // like a missing one.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    return out_string(QStringLiteral("%1 (Chromium %2)")
                          .arg(QString::fromLatin1(qWebEngineVersion()), QString::fromLatin1(qWebEngineChromiumVersion())),
                      versionInfo);
}

class Environment final : public ComObject<Environment, ICoreWebView2Environment> {
public:
    explicit Environment(QString folder) : folder_(std::move(folder)) {}

    HRESULT CreateCoreWebView2Controller(HWND parent,
                                         ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override
    {
        if (!handler) return E_INVALIDARG;
        if (!IsWindow(parent)) return HRESULT_FROM_WIN32(1400);  // ERROR_INVALID_WINDOW_HANDLE
        // Keeps the environment alive until the queued call has read its folder, even if the
        // caller releases it at once.
        ComPtr<Environment> self(this);
        ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> h(handler);
        // Once this method has answered S_OK, each path below calls the handler one time. The
        // window is checked again because it may be destroyed before the event loop gets here.
        QTimer::singleShot(0, qApp, [self, h, parent] {
            if (!IsWindow(parent)) {
                h->Invoke(HRESULT_FROM_WIN32(1400), nullptr);
                return;
            }
            QWidget* w = parent->widget();
            auto view = CoreWebView::make(w, profile_for(self->folder_));
            if (!view) {
                h->Invoke(E_OUTOFMEMORY, nullptr);
                return;
            }
            // Fills the parent as it is now; nothing here follows later size changes, which the
            // program passes on through put_Bounds.
            view->view()->setGeometry(0, 0, w->width(), w->height());
            view->view()->show();
            auto controller = Controller::make(view, parent);
            // The local reference ends with this call. A handler that does not keep one of its own
            // lets the controller go, and its destructor closes the new browser.
            h->Invoke(controller ? S_OK : E_OUTOFMEMORY, controller.get());
        });
        return S_OK;
    }
    HRESULT get_BrowserVersionString(LPWSTR* out) override { return engine_version(out); }

private:
    QString folder_;
};

}  // namespace
}  // namespace platform::web::detail

using namespace platform::web::detail;

namespace {

// The engine's sandbox refuses to start for the superuser and then ends the whole process, with
// whatever the user had not saved. Unless the sandbox was turned off on purpose (the engine's
// variable, or its switch in the engine's flags or on the command line), a run as the superuser
// gets no browser: the pane that asked for one reports the failure and the program goes on.
bool sandbox_refuses_to_start()
{
    // The effective user counts, so a program that runs with the superuser's rights is caught
    // whoever started it.
    if (::geteuid() != 0) return false;
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return false;
    const QString no_sandbox = QStringLiteral("--no-sandbox");
    // Compared as whole words, so a longer switch that merely begins the same way does not match.
    if (qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' ')).contains(no_sandbox)) return false;
    return !QCoreApplication::arguments().contains(no_sandbox);
}

// A failure found here is returned directly and the handler is not called; after S_OK the handler
// gets the result later, from the event loop.
HRESULT engine_create_environment(LPCWSTR userDataFolder,
                                  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)
{
    if (!handler) return E_INVALIDARG;
    ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> h(handler);
    const bool engine = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (!engine) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    if (sandbox_refuses_to_start()) return E_ACCESSDENIED;
    // Copied now, since the caller's text need not outlive this call. Null gives an empty folder
    // name.
    const QString folder = qs(userDataFolder);
    QTimer::singleShot(0, qApp, [h, folder] {
        auto env = Environment::make(folder);
        h->Invoke(env ? S_OK : E_OUTOFMEMORY, env.get());
    });
    return S_OK;
}

}  // namespace

// C linkage and default visibility let this be looked up by its plain name in the built library.
extern "C" __attribute__((visibility("default"))) const platform::web::detail::EngineEntry* platform_web_engine_entry()
{
    // Filled by position, so the order has to follow the fields of EngineEntry. Being static, it
    // stays valid for as long as the library is loaded.
    static const EngineEntry entry{kEngineEntryVersion,      &engine_version,     &engine_create_environment,
                                   &declare_scheme,          &set_scheme_handler};
    return &entry;
}
