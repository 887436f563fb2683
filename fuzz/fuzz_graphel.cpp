// Feeds arbitrary bytes to the graph control's readers; the first byte picks the XML resources
// of an object (the text read into a document first), the JSON extension of an activity (as the
// extension itself and inside an activity's JSON form), the graph's stream (written back in the
// current or the old layout), its JSON object, or its settings as a print form hands them over
// (the system object's property stream), or a project file (read into a project made by class
// identifier, through the build tree's registry store) that a graph attaches to and accumulates:
// the layers' and activities' records it maps and the curve code it decodes. Every resource
// element read is summed for a name it counts for, as the accumulation does; a refused stream or
// JSON text must leave the graph as it was, and what was taken writes itself and reads back the
// same, its fonts too.
#include <common/archived_storage.h>
#include <common/memory_storage.h>
#include <platform/archive/archive.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>
#include <platform/xml/dom.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <schedra/ids.h>
#include <schedra/iplanwork.h>

#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "q_graph.h"
#include "resources.h"

namespace {

using platform::ComPtr;

// Sums what the readers give for the first name met, the unnamed ones included, and checks that
// every entry is whole.
void sum_entries(const graphel::ResourceEntry& e, std::u16string& first, double& sum)
{
    if (first.empty()) first = e.name;
    if (graphel::ResourceMatches(e, first)) sum = std::fma(e.price, e.volume, sum);
}

void read_xml_resources(fuzz::Bytes bytes)
{
    ComPtr<IXMLDOMDocument> document;
    if (FAILED(platform::CreateXmlDocument(document.put())) || !document) std::abort();
    platform::Bstr text(common::Utf8ToU16(fuzz::chars_of(bytes)));
    VARIANT_BOOL ok = VARIANT_FALSE;
    document->loadXML(text.get(), &ok);
    std::u16string first;
    double sum = 0;
    const HRESULT hr =
        graphel::ForEachXmlResource(document.get(), [&](const graphel::ResourceEntry& e) { sum_entries(e, first, sum); });
    if (hr == S_FALSE) std::abort();  // a document is always one
    double amount = -1;
    const HRESULT amount_hr = graphel::XmlAmount(document.get(), {}, first, amount);
    if (SUCCEEDED(hr) && amount_hr == 0 && !(amount == sum || (std::isnan(amount) && std::isnan(sum)))) std::abort();
}

void read_extension(fuzz::Bytes bytes)
{
    const std::string_view text = fuzz::chars_of(bytes);
    std::u16string first;
    double sum = 0;
    const bool parsed =
        graphel::ForEachJsonResource(text, [&](const graphel::ResourceEntry& e) { sum_entries(e, first, sum); });
    double amount = 5;
    const int status = graphel::JsonAmount(text, first, amount);
    if (parsed != (status == 0)) std::abort();
    if (!parsed && amount != 5) std::abort();  // a text that does not parse leaves the amount
    // The same text as an activity's JSON form: what it takes is compact JSON that parses again.
    const std::string taken = graphel::ExtensionOfActivityJson(common::Utf8ToU16(text));
    if (!taken.empty() && !graphel::ForEachJsonResource(taken, [](const graphel::ResourceEntry&) {})) std::abort();
}

platform::ComPtr<graphel::CQGraph> new_graph()
{
    auto graph = graphel::CQGraph::make();
    if (!graph) std::abort();
    return graph;
}

std::u16string json_of(graphel::CQGraph& graph)
{
    platform::Bstr text;
    if (graph.GetJson(text.put()) != S_OK) std::abort();
    return text.str();
}

// The stream, read into a graph; taken, it is written in the current layout, and must read back
// into another graph that writes the same bytes, or in the old layout, which must read back (the
// old layout sets flags of its own as it is read, so its bytes change once).
void read_stream(fuzz::Bytes bytes, bool old_layout)
{
    auto graph = new_graph();
    IPersistStreamInit& persist = *graph;
    if (FAILED(fuzz::load_keeps_state(persist, bytes))) return;
    json_of(*graph);
    // The fonts read are handed out whole.
    ComPtr<IFontDisp> title, gage;
    if (FAILED(graph->get_TitleFont(title.put())) || FAILED(graph->get_GageFont(gage.put()))) std::abort();
    if (old_layout) graph->put_DocVersion(0);
    const auto written = fuzz::saved(persist);
    auto again = new_graph();
    IPersistStreamInit& persist_again = *again;
    auto in = fuzz::stream_over(written);
    if (FAILED(persist_again.Load(in.get()))) std::abort();
    if (!old_layout && fuzz::saved(persist_again) != written) std::abort();
}

// The JSON object: a refused text changes nothing; a taken one writes itself and reads back the
// same.
void read_json(fuzz::Bytes bytes)
{
    auto graph = new_graph();
    const std::u16string before = json_of(*graph);
    platform::Bstr text(common::Utf8ToU16(fuzz::chars_of(bytes)));
    if (FAILED(graph->SetJson(text.get()))) {
        if (json_of(*graph) != before) std::abort();
        return;
    }
    const std::u16string taken = json_of(*graph);
    auto again = new_graph();
    platform::Bstr copy(taken);
    if (again->SetJson(copy.get()) != S_OK || json_of(*again) != taken) std::abort();
    IPersistStreamInit& persist = *graph;
    fuzz::saved(persist);
}

// The graph's settings as a print form hands them over (its system object's property stream):
// a refused stream leaves the settings the form would save again as they were.
void read_property_stream(fuzz::Bytes bytes)
{
    auto graph = new_graph();
    platform::ComPtr<IQSysObj> sys;
    if (FAILED(graph->QueryInterface(IID_IQSysObj, sys.put_void())) || !sys) std::abort();
    const auto settings = [&] {
        auto out = fuzz::stream_over({});
        if (FAILED(sys->SavePropertyStream(out.get(), FALSE))) std::abort();
        return fuzz::contents(out.get());
    };
    const auto before = settings();
    auto in = fuzz::stream_over(bytes);
    if (FAILED(sys->LoadPropertyStream(in.get())) && settings() != before) std::abort();
}

// The project as a print form's graph sees it: every query goes to the project, except the
// calendar rows, which a project gets from its print form: a project read alone is lent a row set.
class LendingDocument final : public IUnknown {
public:
    LendingDocument(IUnknown* real, IUnknown* calendar) : inner_(real), cal_set_(calendar) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            return S_OK;
        }
        const HRESULT hr = inner_->QueryInterface(riid, ppv);
        if (FAILED(hr) && riid == IID_IQCalSet) return cal_set_->QueryInterface(riid, ppv);
        return hr;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

private:
    IUnknown* inner_;
    IUnknown* cal_set_;
};

template <typename Face> ComPtr<Face> made(REFCLSID clsid)
{
    ComPtr<Face> object;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<Face>(), object.put_void())) ||
        !object)
        std::abort();
    return object;
}

// A project's storage image (what a project file archives) read into a project, then mapped by
// a graph attached to it.
void map_project(fuzz::Bytes bytes)
{
    static const ComPtr<IUnknown> system = made<IUnknown>(CLSID_VeltaSystem);
    static const ComPtr<IUnknown> cal_set = made<IUnknown>(CLSID_QCalSet);
    common::MemoryStorage storage;
    if (FAILED(common::OpenMemoryStorage(bytes, STGM_READ | STGM_SHARE_EXCLUSIVE, storage))) return;
    auto project = made<IPlanwork>(CLSID_Planwork);
    if (FAILED(project->InitOption(system.get()))) std::abort();
    if (SUCCEEDED(project.query<IPersistStorage>()->Load(storage.storage.get()))) {
        LendingDocument shown(project.get(), cal_set.get());
        auto graph = new_graph();
        if (SUCCEEDED(graph->Attach(&shown))) {
            // The curve styles the graph's page offers, the accumulation run again for each.
            for (SHORT code : {1, 2, 9, 10}) {
                graph->put_CurveID(code);
                graph->Rebuild();
            }
        }
        graph->Detach();
    }
    project->Init(1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
#ifdef FUZZ_BUILD_REGISTRY
    setenv("VELTA_REGISTRY_MACHINE", fuzz::build_path("/registry/machine.db").c_str(), 0);
#endif
    // A user store of this process's own; message boxes are answered, neither shown nor kept.
    static const fuzz::ScratchFolder scratch("graphel");
    scratch.use_private_registry(false);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    CoInitialize(nullptr);
    fuzz::offer_seeds([] {
        fuzz::write_seed("xml", 0,
                         "<pm:dataRoot xmlns:pm=\"urn:velta-x:resources\"><pm:Resource name=\"足場\" price=\"1500\" "
                         "volume=\"2.5\" dailyFlag=\"true\"/><pm:Resource price=\"10\" volume=\"3\"/></pm:dataRoot>");
        fuzz::write_seed("extension", 1,
                         R"({"resources":[{"name":"作業員","price":18000,"volume":9,"is_daily":true},)"
                         R"({"name":"重機","price":45000,"volume":1}]})");
        fuzz::write_seed("activity", 1, R"({"is_extjson":true,"extjson":{"resources":[{"name":"a","volume":2}]}})");
        auto graph = new_graph();
        graph->put_ResName(platform::Bstr(u"足場").get());
        IPersistStreamInit& persist = *graph;
        fuzz::write_seed("current", 2, fuzz::saved(persist));
        graph->put_DocVersion(0);
        fuzz::write_seed("old", 3, fuzz::saved(persist));
        const std::string json = common::ToUtf8(json_of(*graph));
        fuzz::write_seed("json", 4, json);
        platform::ComPtr<IQSysObj> sys;
        graph->QueryInterface(IID_IQSysObj, sys.put_void());
        auto out = fuzz::stream_over({});
        if (sys && SUCCEEDED(sys->SavePropertyStream(out.get(), FALSE)))
            fuzz::write_seed("property-stream", 5, fuzz::contents(out.get()));
        // The sample project's storage image, as the editor archived it in the project file.
        {
            const auto file = fuzz::file_bytes(fuzz::source_path("/data/samples/sample.veltax"));
            common::MemoryStorage storage;
            ComPtr<IStream> contents;
            std::vector<std::uint8_t> image;
            if (FAILED(common::OpenMemoryStorage(file, STGM_READ | STGM_SHARE_EXCLUSIVE, storage)) ||
                FAILED(storage.storage->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                                   contents.put())))
                std::abort();
            platform::Archive ar(contents.get(), platform::Archive::Mode::load);
            if (FAILED(common::ReadWholeArchivedImage(ar, image))) std::abort();
            fuzz::write_seed("sample-project", 6, fuzz::Bytes(image));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    switch (input->first % 7) {
    case 0:
        read_xml_resources(input->rest);
        break;
    case 1:
        read_extension(input->rest);
        break;
    case 2:
        read_stream(input->rest, false);
        break;
    case 3:
        read_stream(input->rest, true);
        break;
    case 4:
        read_json(input->rest);
        break;
    case 5:
        read_property_stream(input->rest);
        break;
    default:
        map_project(input->rest);
        break;
    }
    return 0;
}
