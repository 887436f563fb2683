// Feeds arbitrary bytes to the embedded browser's readers of what its pages send: the first byte
// picks the reader.
//   0  a request to the program's folder scheme: the rest is the address (UTF-8). A folder is
//      mapped to a host name; it holds pages, a sub-folder, a link to a page inside it and a
//      link to a file outside it. Whatever is served is the content of a file inside the folder
//      (never the file outside, whatever the address's dots, escapes, case or links);
//   1  a page's post through the message bridge: the rest is the page's origin, the kind ("s"
//      a string, "j" any other value) and the JSON text, separated by NUL bytes. A post that
//      is taken shows a mapped folder's origin as https, answers its JSON text as given, and
//      answers a string only for the string kind.
// Nothing may crash, hang or leak.
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/web/webview2.h>

#include <QCoreApplication>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "internal.h"

namespace {

namespace fs = std::filesystem;
using platform::ComPtr;

const char kHost[] = "pages.example";
std::set<std::string>* g_served = nullptr;  // the contents of the files inside the folder
std::string* g_outside = nullptr;

std::string taken(LPWSTR text)
{
    const std::u16string s = text ? std::u16string(text) : std::u16string();
    CoTaskMemFree(text);
    return QString::fromStdU16String(s).toStdString();
}

void request(fuzz::Bytes bytes)
{
    const QUrl url(QString::fromUtf8(fuzz::chars_of(bytes).data(), static_cast<qsizetype>(bytes.size())));
    std::string body, mime;
    if (!platform::web::detail::serve_request(url, body, mime)) return;
    if (mime.empty() || !g_served->contains(body) || body == *g_outside) std::abort();
}

void post(fuzz::Bytes bytes)
{
    std::string_view rest = fuzz::chars_of(bytes);
    const auto field = [&rest] {
        const std::size_t nul = rest.find('\0');
        const std::string_view out = rest.substr(0, nul);
        rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
        return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
    };
    const QString origin = field();
    const QString kind = field();
    const QString text = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
    const auto args = platform::web::detail::read_post(origin, kind, text);
    if (!args) return;
    LPWSTR source = nullptr, json = nullptr, as_string = nullptr;
    if (FAILED(args->get_Source(&source)) || FAILED(args->get_WebMessageAsJson(&json))) std::abort();
    const HRESULT string_hr = args->TryGetWebMessageAsString(&as_string);
    const std::string shown = taken(source), message = taken(json), string = taken(as_string);
    const std::string folder_origin = "webview-folder://";
    const std::string expected_origin = origin.startsWith(QString::fromStdString(folder_origin))
                                            ? "https://" + origin.mid(static_cast<qsizetype>(folder_origin.size())).toStdString()
                                            : origin.toStdString();
    if (shown != expected_origin || message != text.toStdString()) std::abort();
    // A string comes only from the string kind, and its JSON text is never shorter than it.
    if (SUCCEEDED(string_hr) != (kind == QLatin1String("s"))) std::abort();
    if (SUCCEEDED(string_hr) && QString::fromStdString(string).size() > text.size()) std::abort();
}

void write_seeds()
{
    const std::string host = kHost;
    const std::string addresses[] = {
        "webview-folder://" + host + "/",
        "webview-folder://" + host + "/sub/page.html",
        "webview-folder://PAGES.Example/%73ub/./page.html?x#y",
        "webview-folder://" + host + "/../secret.txt",
        "webview-folder://" + host + "/link-out",
        "webview-folder://" + host + "/link-in",
        "webview-folder://" + host + "/sub%2F..%2F..%2Fsecret.txt",
        "velta://app/index.html",
    };
    for (std::size_t i = 0; i < std::size(addresses); ++i)
        fuzz::write_seed("address" + std::to_string(i), 0, addresses[i]);
    const auto post_of = [](std::string origin, std::string kind, std::string text) {
        return origin + '\0' + kind + '\0' + text;
    };
    const std::string posts[] = {
        post_of("webview-folder://" + host, "s", R"("工程表\u0000\ud83d\ude00")"),
        post_of("velta://app", "j", R"({"command":"open","args":[1,2.5,null]})"),
        post_of("https://example.com", "s", R"(["not a string"])"),
    };
    for (std::size_t i = 0; i < std::size(posts); ++i)
        fuzz::write_seed("post" + std::to_string(i), 1, posts[i]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static const fuzz::ScratchFolder scratch("web_bridge");
    static QCoreApplication app(*argc, *argv);
    fuzz::offer_seeds(write_seeds);
    // The folder: pages, a sub-folder, a link to a page inside and one to a file outside.
    const fs::path site = scratch.path() / "site";
    fs::create_directories(site / "sub");
    static std::set<std::string> served;
    const auto put = [](const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    for (const auto& [leaf, text] : {std::pair<const char*, const char*>{"index.html", "<p>index</p>"},
                                     {"sub/page.html", "<p>page</p>"},
                                     {"sub/data.json", "{\"a\":1}"}}) {
        put(site / leaf, text);
        served.insert(text);
    }
    static std::string outside = "outside the folder";
    put(scratch.path() / "secret.txt", outside);
    fs::create_symlink("../secret.txt", site / "link-out");
    fs::create_symlink("sub/page.html", site / "link-in");
    g_served = &served;
    g_outside = &outside;
    platform::web::detail::map_folder(QString::fromLatin1(kHost), site, &served);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size, 1u << 16);
    if (!input) return 0;
    if (input->first % 2 == 0)
        request(input->rest);
    else
        post(input->rest);
    return 0;
}
