// Opening an .itm file of 20,000 items (20 headings of 1,000) through the editor's document
// (the framework's plain-archive open, the record read, the item document loaded from its
// image, the history started) beside the item document's own file load of the same file, the
// floor the editor's open cannot beat. And the web companion view's answer to a page's GET of
// "all" over that master beside the item document's own Get of "all".
#include <common/json_face.h>
#include <platform/com.h>
#include <platform/com/memory.h>
#include <platform/frame/app.h>
#include <platform/storage/storage.h>
#include <platform/testing/paths.h>

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/item_file.h>
#include <string>
#include <vector>

#include "rostelx_doc.h"
#include "stand_in_browser.h"
#include "web_view.h"

namespace {

using platform::ComPtr;

constexpr int kHeadings = 20;
constexpr int kItemsPerHeading = 1000;

const bool g_registry_set = [] {
    setenv("VELTA_REGISTRY_MACHINE", platform::testing::binary_path("/registry/machine.db").c_str(), 0);
    setenv("VELTA_REGISTRY_USER", "/tmp/bench_rostelx_user.db", 0);
    CoInitialize(nullptr);
    return true;
}();

ComPtr<IRostelDocument> new_document()
{
    ComPtr<IRostelDocument> doc;
    if (FAILED(CoCreateInstance(CLSID_RostelDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelDocument,
                                doc.put_void())) ||
        FAILED(doc->Init(0)))
        std::abort();
    return doc;
}

ComPtr<IRostel> new_item(const std::u16string& name)
{
    ComPtr<IRostel> item;
    if (FAILED(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void())))
        std::abort();
    item->put_Name(platform::Bstr(name).get());
    return item;
}

// The master's file, written once by the one writer of the record.
const std::u16string& master_file()
{
    static QTemporaryDir dir;
    static const std::u16string path = [] {
        ComPtr<IRostelDocument> doc = new_document();
        ComPtr<IUnknown> root_unknown;
        doc->get_Root(root_unknown.put());
        ComPtr<IRostel> root = root_unknown.query<IRostel>();
        for (int h = 0; h < kHeadings; ++h) {
            ComPtr<IRostel> heading = new_item(u"見出し " + std::u16string(1, char16_t(u'A' + h)));
            for (int i = 0; i < kItemsPerHeading; ++i) {
                ComPtr<IRostel> item = new_item(u"項目");
                item->put_URL(platform::Bstr(u"https://www.quellar.example/items/").get());
                heading->Add(item.get());
            }
            root->Add(heading.get());
        }
        std::vector<std::uint8_t> record;
        if (FAILED(rostelstore::ItemFileRecord(doc.get(), record))) std::abort();
        doc->Init(1);
        const QString file = dir.filePath(QStringLiteral("master.itm"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(reinterpret_cast<const char*>(record.data()), qint64(record.size())) != qint64(record.size()))
            std::abort();
        return file.toStdU16String();
    }();
    return path;
}

// The items under the master's headings: an open that stops short is no figure for the file.
int items_of(IRostelDocument* doc)
{
    ComPtr<IUnknown> root_unknown;
    if (!doc || FAILED(doc->get_Root(root_unknown.put())) || !root_unknown) return 0;
    ComPtr<IRostel> root = root_unknown.query<IRostel>();
    SHORT headings = 0;
    if (!root || FAILED(root->get_Count(&headings))) return 0;
    int items = 0;
    for (SHORT h = 0; h < headings; ++h) {
        ComPtr<IUnknown> heading_unknown;
        if (root->FindIndex(h, heading_unknown.put()) != S_OK) continue;
        ComPtr<IRostel> heading = heading_unknown.query<IRostel>();
        SHORT count = 0;
        if (heading && SUCCEEDED(heading->get_Count(&count))) items += count;
    }
    return items;
}

void BM_OpenThroughDocument(benchmark::State& state)
{
    const std::u16string& path = master_file();
    platform::frame::Application app(u"Rostel-X");
    {
        rostelx::CRostelXDoc doc;
        const bool opened = doc.OnOpenDocument(path.c_str()) && doc.m_pItemDocument;
        const int items = opened ? items_of(doc.m_pItemDocument.get()) : 0;
        doc.OnCloseDocument();
        if (!opened) return state.SkipWithError("the document could not open the file");
        if (items != kHeadings * kItemsPerHeading)
            return state.SkipWithError("the opened master does not hold its 20,000 items");
    }
    for (auto _ : state) {
        rostelx::CRostelXDoc doc;
        if (!doc.OnOpenDocument(path.c_str()) || !doc.m_pItemDocument)
            return state.SkipWithError("the document could not open the file");
        state.PauseTiming();
        doc.OnCloseDocument();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenThroughDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ItemDocumentLoad(benchmark::State& state)
{
    const std::u16string& path = master_file();
    {
        ComPtr<IRostelDocument> doc = new_document();
        ComPtr<IPersistFile> file = doc.query<IPersistFile>();
        const bool loaded = file && SUCCEEDED(file->Load(path.c_str(), STGM_READ));
        const int items = loaded ? items_of(doc.get()) : 0;
        doc->Init(1);
        if (!loaded) return state.SkipWithError("the item document could not load the file");
        if (items != kHeadings * kItemsPerHeading)
            return state.SkipWithError("the loaded master does not hold its 20,000 items");
    }
    for (auto _ : state) {
        ComPtr<IRostelDocument> doc = new_document();
        ComPtr<IPersistFile> file = doc.query<IPersistFile>();
        if (!file || FAILED(file->Load(path.c_str(), STGM_READ)))
            return state.SkipWithError("the item document could not load the file");
        state.PauseTiming();
        doc->Init(1);
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ItemDocumentLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// A browser that takes every post and keeps only its length (the page side of the talk).
std::size_t g_posted = 0;

class CountingBrowser final : public apps_common_test::StandInBrowserBase {
public:
    bool postWebMessageAsJson(LPCWSTR json) override
    {
        g_posted = 0;
        while (json && json[g_posted])
            ++g_posted;
        return true;
    }
};

void BM_WebGetAllReply(benchmark::State& state)
{
    platform::frame::Application app(u"Rostel-X");
    rostelx::CRostelXDoc doc;
    if (!doc.OnOpenDocument(master_file().c_str()) || !doc.m_pItemDocument)
        return state.SkipWithError("the document could not open the file");
    // The answer carries the master's "all": no shorter than the document's own text of it.
    std::size_t all_length = 0;
    if (ComPtr<IQJson> face = doc.m_pItemDocument.query<IQJson>()) {
        platform::Bstr json, status;
        if (SUCCEEDED(face->Get(platform::Bstr(u"all").get(), json.put(), status.put()))) all_length = json.length();
    }
    rostelx::CWebView::SetBrowserMaker([](HWND) -> WebView2Wrapper* { return new CountingBrowser; });
    const char* failed = nullptr;
    {
        rostelx::CWebView view;
        doc.AddView(&view);
        view.OnInitialUpdate();
        for (auto _ : state) {
            g_posted = 0;
            view.OnWebMessage(u"{\"cmd\":\"GET\",\"class\":\"all\",\"data\":\"\"}");
            if (g_posted == 0) {
                failed = "the view posted no answer";
                break;
            }
        }
        if (!failed && (all_length == 0 || g_posted < all_length))
            failed = "the answer does not carry the master's items";
        doc.RemoveView(&view);
    }
    rostelx::CWebView::SetBrowserMaker(nullptr);
    doc.OnCloseDocument();
    state.counters["answer_chars"] = static_cast<double>(g_posted);
    if (failed) state.SkipWithError(failed);
}
BENCHMARK(BM_WebGetAllReply)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DocumentGetAll(benchmark::State& state)
{
    platform::frame::Application app(u"Rostel-X");
    rostelx::CRostelXDoc doc;
    if (!doc.OnOpenDocument(master_file().c_str()) || !doc.m_pItemDocument)
        return state.SkipWithError("the document could not open the file");
    ComPtr<IQJson> face = doc.m_pItemDocument.query<IQJson>();
    if (!face) return state.SkipWithError("the item document has no JSON face");
    std::size_t length = 0;
    for (auto _ : state) {
        platform::Bstr json, status;
        if (FAILED(face->Get(platform::Bstr(u"all").get(), json.put(), status.put())) || json.empty()) {
            doc.OnCloseDocument();
            return state.SkipWithError("Get \"all\" failed");
        }
        length = json.length();
        benchmark::DoNotOptimize(json.get());
    }
    doc.OnCloseDocument();
    state.counters["answer_chars"] = static_cast<double>(length);
}
BENCHMARK(BM_DocumentGetAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
