// Opening an .itm file of 20,000 items (20 headings of 1,000) through the editor's document
// (the framework's plain-archive open, the record read, the item document loaded from its
// image, the history started) beside the item document's own file load of the same file, the
// floor the editor's open cannot beat. And the web companion view's answer to a page's GET of
// "all" over that master beside the item document's own Get of "all".
#include <platform/com.h>
#include <platform/frame/app.h>
#include <platform/storage/storage.h>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <vector>

#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/item_file.h>

#include <common/json_face.h>
#include <platform/com/memory.h>

#include "rostelx_doc.h"
#include "stand_in_browser.h"
#include "web_view.h"

namespace {

using platform::ComPtr;

constexpr int kHeadings = 20;
constexpr int kItemsPerHeading = 1000;

const bool g_registry_set = [] {
    setenv("VELTA_REGISTRY_MACHINE", ROSTELX_BENCH_REGISTRY, 0);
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

void BM_OpenThroughDocument(benchmark::State& state)
{
    const std::u16string& path = master_file();
    platform::frame::Application app(u"Rostel-X");
    for (auto _ : state) {
        rostelx::CRostelXDoc doc;
        if (!doc.OnOpenDocument(path.c_str()) || !doc.m_pItemDocument) std::abort();
        state.PauseTiming();
        doc.OnCloseDocument();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenThroughDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ItemDocumentLoad(benchmark::State& state)
{
    const std::u16string& path = master_file();
    for (auto _ : state) {
        ComPtr<IRostelDocument> doc = new_document();
        ComPtr<IPersistFile> file = doc.query<IPersistFile>();
        if (!file || FAILED(file->Load(path.c_str(), STGM_READ))) std::abort();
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
        g_posted = json && json[0] ? 1 : 0;
        return true;
    }
};

void BM_WebGetAllReply(benchmark::State& state)
{
    platform::frame::Application app(u"Rostel-X");
    rostelx::CRostelXDoc doc;
    if (!doc.OnOpenDocument(master_file().c_str()) || !doc.m_pItemDocument) std::abort();
    rostelx::CWebView::SetBrowserMaker([](HWND) -> WebView2Wrapper* { return new CountingBrowser; });
    {
        rostelx::CWebView view;
        doc.AddView(&view);
        view.OnInitialUpdate();
        for (auto _ : state) {
            g_posted = 0;
            view.OnWebMessage(u"{\"cmd\":\"GET\",\"class\":\"all\",\"data\":\"\"}");
            if (g_posted == 0) std::abort();
        }
        doc.RemoveView(&view);
    }
    rostelx::CWebView::SetBrowserMaker(nullptr);
    doc.OnCloseDocument();
}
BENCHMARK(BM_WebGetAllReply)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DocumentGetAll(benchmark::State& state)
{
    platform::frame::Application app(u"Rostel-X");
    rostelx::CRostelXDoc doc;
    if (!doc.OnOpenDocument(master_file().c_str()) || !doc.m_pItemDocument) std::abort();
    ComPtr<IQJson> face = doc.m_pItemDocument.query<IQJson>();
    if (!face) std::abort();
    for (auto _ : state) {
        platform::Bstr json, status;
        if (FAILED(face->Get(platform::Bstr(u"all").get(), json.put(), status.put())) || json.empty()) std::abort();
        benchmark::DoNotOptimize(json.get());
    }
    doc.OnCloseDocument();
}
BENCHMARK(BM_DocumentGetAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
