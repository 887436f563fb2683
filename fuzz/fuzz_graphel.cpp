// Feeds arbitrary bytes to the graph control's readers; the first byte picks the XML resources
// of an object (the text read into a document first) or the JSON extension of an activity (as
// the extension itself and inside an activity's JSON form). Every element read is summed for a
// resource name it counts for, as the accumulation does.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/xml/dom.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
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
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    switch (input->first % 2) {
    case 0:
        read_xml_resources(input->rest);
        break;
    default:
        read_extension(input->rest);
        break;
    }
    return 0;
}
