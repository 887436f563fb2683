// The program's schemes and the folders mapped to host names.
#include "engine_entry.h"
#include "internal.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <map>
#include <system_error>

namespace platform::web::detail {

namespace {

struct Registry {
    std::vector<QByteArray> declared;
    std::map<QByteArray, WebSchemeHandler> handlers;
    struct Mapping {
        std::filesystem::path folder;
        const void* owner;
    };
    std::map<QString, Mapping> folders;  // host name (lower case) -> folder
};

Registry& registry()
{
    static Registry r;
    return r;
}

void declare(const QByteArray& name)
{
    auto& d = registry().declared;
    if (std::find(d.begin(), d.end(), name) != d.end()) return;
    QWebEngineUrlScheme scheme(name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
    d.push_back(name);
}

// Serves a request of one scheme: the program's handler, or a mapped folder.
class Dispatcher final : public QWebEngineUrlSchemeHandler {
public:
    explicit Dispatcher(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        std::string body, mime;
        if (!serve_request(job->requestUrl(), body, mime)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* buffer = new QBuffer(job);  // the job owns the reply
        buffer->setData(QByteArray(body.data(), static_cast<qsizetype>(body.size())));
        job->reply(QByteArray::fromStdString(mime), buffer);
    }
};

bool read_mapped(const QUrl& url, std::string& body, std::string& mime)
{
    const auto& f = registry().folders;
    auto it = f.find(url.host().toLower());
    if (it == f.end()) return false;
    const auto path = resolve_in_folder(it->second.folder, url.path(QUrl::FullyDecoded).toStdU16String());
    if (!path) return false;
    QFile file(QString::fromStdString(path->string()));
    constexpr qint64 kMaxFile = 256ll * 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFile) return false;
    const QByteArray data = file.readAll();
    body.assign(data.constData(), static_cast<size_t>(data.size()));
    mime = QMimeDatabase().mimeTypeForFile(file.fileName()).name().toStdString();
    return true;
}

}  // namespace

bool serve_request(const QUrl& url, std::string& body, std::string& mime)
{
    body.clear();
    mime.clear();
    bool found = false;
    if (url.scheme() == QLatin1String(kFolderScheme)) {
        found = read_mapped(url, body, mime);
    } else {
        auto& h = registry().handlers;
        auto it = h.find(url.scheme().toLatin1());
        if (it != h.end() && it->second) found = it->second(url.toString().toStdU16String(), body, mime);
    }
    if (found && mime.empty()) mime = "application/octet-stream";
    return found;
}

std::optional<std::filesystem::path> resolve_in_folder(const std::filesystem::path& folder, const std::u16string& path)
{
    // Every segment must be a plain name: no climbing, no separators of another system, no NULs.
    std::filesystem::path relative;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find(u'/', start);
        if (slash == std::u16string::npos) slash = path.size();
        const std::u16string seg = path.substr(start, slash - start);
        start = slash + 1;
        if (seg.empty()) continue;
        if (seg == u"." || seg == u".." || seg.find(u'\\') != seg.npos || seg.find(u'\0') != seg.npos) return std::nullopt;
        relative /= QString::fromStdU16String(seg).toStdString();
    }
    if (relative.empty()) relative = "index.html";
    std::error_code ec;
    const auto root = std::filesystem::canonical(folder, ec);
    if (ec) return std::nullopt;
    // Links are followed, and whatever they reach must still lie inside the folder.
    const auto target = std::filesystem::canonical(root / relative, ec);
    if (ec || !std::filesystem::is_regular_file(target, ec)) return std::nullopt;
    auto r = root.begin();
    auto t = target.begin();
    for (; r != root.end(); ++r, ++t)
        if (t == target.end() || *r != *t) return std::nullopt;
    return target;
}

QWebEngineProfile* profile_for(const QString& folder)
{
    static std::map<QString, QWebEngineProfile*> profiles;
    auto& p = profiles[folder];
    if (p) return p;
    // The profiles live as long as the application: pages must go before their profile.
    p = folder.isEmpty() ? new QWebEngineProfile(qApp) : new QWebEngineProfile(QStringLiteral("suite"), qApp);
    if (!folder.isEmpty()) {
        p->setPersistentStoragePath(folder);
        p->setCachePath(folder + QStringLiteral("/cache"));
    }
    auto* dispatcher = new Dispatcher(p);
    for (const QByteArray& s : registry().declared)
        p->installUrlSchemeHandler(s, dispatcher);
    return p;
}

bool folder_scheme_ready()
{
    auto& d = registry().declared;
    return std::find(d.begin(), d.end(), QByteArray(kFolderScheme)) != d.end();
}

bool map_folder(const QString& host, const std::filesystem::path& folder, const void* owner)
{
    registry().folders[host.toLower()] = Registry::Mapping{folder, owner};
    return true;
}

bool is_mapped(const QString& host)
{
    return registry().folders.contains(host.toLower());
}

void unmap_folder(const QString& host, const void* owner)
{
    auto& f = registry().folders;
    auto it = f.find(host.toLower());
    if (it != f.end() && (!owner || it->second.owner == owner)) f.erase(it);
}

void unmap_all(const void* owner)
{
    auto& f = registry().folders;
    std::erase_if(f, [owner](const auto& e) { return e.second.owner == owner; });
}

void declare_scheme(std::u16string_view scheme)
{
    declare(kFolderScheme);
    if (!scheme.empty()) declare(QString::fromUtf16(scheme.data(), static_cast<qsizetype>(scheme.size())).toLower().toLatin1());
}

void set_scheme_handler(std::u16string_view scheme, WebSchemeHandler handler)
{
    const QByteArray key = QString::fromUtf16(scheme.data(), static_cast<qsizetype>(scheme.size())).toLower().toLatin1();
    auto& h = registry().handlers;
    if (handler)
        h[key] = std::move(handler);
    else
        h.erase(key);
}

}  // namespace platform::web::detail
