// The resource list control: what a stored document of n resources costs to load and to read back
// as the item views read it (every item's ten cells), next to its floor: the same text parsed into
// a DOM and the same attributes read from each resource element directly.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/storage/storage.h>
#include <platform/xml/dom.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "rdom_ctl.h"
#include "resource_doc.h"

using platform::ComPtr;

namespace {

constexpr std::u16string_view kAttributes[] = {u"resID",    u"name", u"price",     u"volume", u"unit",
                                               u"baseUnit", u"term", u"dailyFlag", u"others"};

// A document of n resources with every attribute set, as the control stores it.
std::u16string document_text(int n)
{
    std::u16string text = u"<?xml version=\"1.0\"?><!--" + std::u16string(glossar::kComment) +
                          u"--><pm:dataRoot xmlns:pm=\"" + std::u16string(glossar::kNamespace) + u"\">";
    for (int i = 0; i < n; ++i) {
        const std::u16string k = common::Utf8ToU16(std::to_string(i));
        text += u"<pm:Resource resID=\"" + k + u"\" name=\"資材" + k + u"\" price=\"" + k +
                u"50.5\" volume=\"2.5\" unit=\"㎡\" baseUnit=\"日\" term=\"10\" dailyFlag=\"true\" others=\"外部" + k +
                u"\"/>";
    }
    return text + u"</pm:dataRoot>";
}

// The stream the control reads: its own saved form of the document.
ComPtr<IStream> stored(int n)
{
    auto control = glossar::CRDOMCtl::make();
    control->put_xml(platform::Bstr(document_text(n)).get());
    ComPtr<IStream> stream;
    platform::create_memory_stream(nullptr, 0, stream.put());
    static_cast<IPersistStreamInit*>(control.get())->Save(stream.get(), FALSE);
    return stream;
}

void rewind(IStream* stream)
{
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
}

// The control loaded from its stream and every item's ten cells read through its item faces.
void BM_ControlLoadAndCells(benchmark::State& state)
{
    const auto stream = stored(static_cast<int>(state.range(0)));
    std::size_t chars = 0;
    for (auto _ : state) {
        auto control = glossar::CRDOMCtl::make();
        rewind(stream.get());
        if (FAILED(static_cast<IPersistStreamInit*>(control.get())->Load(stream.get())))
            return state.SkipWithError("the control could not load its stream");
        SHORT count = 0;
        control->get_Count(&count);
        if (count != state.range(0)) return state.SkipWithError("the control does not hold every resource");
        for (SHORT i = 0; i < count; ++i) {
            ComPtr<IUnknown> item;
            control->FindIndex(i, item.put());
            ComPtr<IRostelColumn> columns;
            if (item) item->QueryInterface(IID_IRostelColumn, columns.put_void());
            if (!columns) return state.SkipWithError("an item has no cells");
            for (SHORT c = 0; c < 10; ++c) {
                platform::Bstr cell;
                columns->get_ColName(c, cell.put());
                chars += cell.length();
            }
        }
    }
    benchmark::DoNotOptimize(chars);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ControlLoadAndCells)->Arg(10000)->Unit(benchmark::kMillisecond);

// The floor: the same stream parsed into a DOM, and the nine attributes the cells come from read
// from every resource element.
void BM_DomLoadAndAttributes(benchmark::State& state)
{
    const auto stream = stored(static_cast<int>(state.range(0)));
    std::size_t chars = 0;
    for (auto _ : state) {
        ComPtr<IXMLDOMDocument> document;
        platform::CreateXmlDocument(document.put());
        rewind(stream.get());
        platform::Variant source(static_cast<IUnknown*>(stream.get()));
        VARIANT_BOOL ok = VARIANT_FALSE;
        document->load(source.get(), &ok);
        if (ok != VARIANT_TRUE) return state.SkipWithError("the DOM could not load the stream");
        auto root = glossar::DataRoot(document.get());
        ComPtr<IXMLDOMNode> node;
        if (root) root->get_firstChild(node.put());
        std::int64_t resources = 0;
        while (node) {
            for (std::u16string_view name : kAttributes)
                chars += glossar::AttributeText(node.get(), name).size();
            ComPtr<IXMLDOMNode> next;
            node->get_nextSibling(next.put());
            node = std::move(next);
            ++resources;
        }
        if (resources != state.range(0)) return state.SkipWithError("the DOM does not hold every resource");
    }
    benchmark::DoNotOptimize(chars);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DomLoadAndAttributes)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
