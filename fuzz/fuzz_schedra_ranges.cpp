// Feeds arbitrary bytes to the readers of print ranges and outlines: a print range's record and
// JSON form (set, or posted as a request), the print-range list's collection stream and JSON
// list, and the outline list's record and JSON form, whose node references resolve through a
// document of two layers of three nodes each. The first byte picks the reader.
//
// A refused read must leave the object as it was. A print range that took a record writes it
// back in a form that reads back the same, and one that took a JSON text has a start column its
// record can hold. Whatever the outline list took, each node holds outline references exactly
// while an entry names it, and none once the list is emptied.
#include <common/json_forms.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz_schedra_document.h"
#include "fuzz_schedra_state.h"
#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "print_range.h"
#include "print_ranges.h"
#include "proj_outlines.h"

namespace {

using platform::ComPtr;

std::string sample_range_json(int from, int to)
{
    const common::Json j = {{"x1", from},
                            {"x2", to},
                            {"from", 1},
                            {"to", 4},
                            {"start", common::DateToJson(45383.0 + from)},
                            {"end", common::DateToJson(45383.0 + to)},
                            {"name", "第1工区"},
                            {"is_sync", false},
                            {"x1_M", from + 1},
                            {"start_M", common::DateToJson(45384.0 + from)}};
    return j.dump();
}

ComPtr<schedra::CPrintRange> sample_range(int from = 3, int to = 10)
{
    auto range = schedra::CPrintRange::make();
    const platform::Bstr text = platform::Bstr::adopt(common::Utf8ToBstr(sample_range_json(from, to)));
    if (FAILED(range->SetJson(text.get()))) std::abort();
    return range;
}

ComPtr<schedra::CPrintRanges> sample_list()
{
    auto list = schedra::CPrintRanges::make();
    for (int i = 0; i < 2; ++i) {
        auto range = sample_range(10 * i, 10 * i + 8);
        range->controlling_unknown()->AddRef();
        VARIANT v;
        VariantInit(&v);
        v.punkVal = range->controlling_unknown();
        if (FAILED(list->Add(v))) std::abort();
    }
    return list;
}

// Two outlines over the document's nodes, one of them naming a node twice.
ComPtr<schedra::CProjOutlines> sample_outlines(fuzz::FuzzDocument* doc)
{
    auto outlines = schedra::CProjOutlines::make();
    outlines->put_Document(static_cast<IPlanwork*>(doc));
    const auto node = [doc](int layer, int index) {
        return doc->layers->layers[static_cast<std::size_t>(layer)]->members()[static_cast<std::size_t>(index)];
    };
    outlines->Add(node(0, 0), node(1, 2), platform::Bstr(u"工区").get());
    outlines->Add(node(1, 1), node(1, 1), nullptr);
    outlines->put_DateFormat(3);
    return outlines;
}

template <typename Object> HRESULT read_json(Object& object, fuzz::Bytes bytes)
{
    const auto before = fuzz::saved(object);
    platform::Bstr text = platform::Bstr::adopt(common::Utf8ToBstr(fuzz::chars_of(bytes)));
    const HRESULT hr = object.SetJson(text.get());
    if (FAILED(hr) && fuzz::saved(object) != before) std::abort();
    return hr;
}

// A record the range took reads back into a new range as the same record.
void check_round_trip(schedra::CPrintRange& range)
{
    const auto bytes = fuzz::saved(range);
    auto again = schedra::CPrintRange::make();
    if (FAILED(static_cast<IPersistStreamInit*>(again.get())->Load(fuzz::stream_over(bytes).get()))) std::abort();
    if (fuzz::saved(*again) != bytes) std::abort();
}

// Every node holds outline references exactly while an entry names it.
void check_outline_refs(fuzz::FuzzDocument& doc, schedra::CProjOutlines& outlines)
{
    for (const auto& nodes : doc.layers->layers) {
        for (IUnknown* member : nodes->members()) {
            const ComPtr<IProjNode> node = ComPtr<IUnknown>(member).query<IProjNode>();
            const bool named = std::any_of(outlines.entries().begin(), outlines.entries().end(), [&](const auto& e) {
                return e.start.get() == node.get() || e.end.get() == node.get();
            });
            LONG referred = 0;
            node->get_IsOutlineRef(&referred);
            if ((referred != 0) != named) std::abort();
        }
    }
}

void read_outlines(fuzz::Bytes bytes, bool json)
{
    auto doc = fuzz::make_document(2, 3);
    auto outlines = sample_outlines(doc.get());
    if (json)
        read_json(*outlines, bytes);
    else
        fuzz::load_keeps_state(static_cast<IPersistStreamInit&>(*outlines), bytes);
    check_outline_refs(*doc, *outlines);
    outlines->RemoveAll(0);
    check_outline_refs(*doc, *outlines);
    doc->clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const fuzz::ScratchFolder scratch("schedra_ranges");
    scratch.use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    // The list makes its ranges itself; nothing here is made by class id.
    fuzz::offer_seeds([] {
        fuzz::write_seed("range", 0, fuzz::saved(*sample_range()));
        fuzz::write_seed("range.json", 1, sample_range_json(3, 10));
        fuzz::write_seed("range-post.json", 6, sample_range_json(3, 10));
        auto list = sample_list();
        fuzz::write_seed("ranges", 2, fuzz::saved(*list));
        BSTR text = nullptr;
        static_cast<IQJson*>(list.get())->GetJson(&text);
        const platform::Bstr json = platform::Bstr::adopt(text);
        fuzz::write_seed("ranges.json", 3, common::BstrToUtf8(json.get()));
        list->RemoveAll(1);
        auto doc = fuzz::make_document(2, 3);
        auto outlines = sample_outlines(doc.get());
        fuzz::write_seed("outlines", 4, fuzz::saved(*outlines));
        BSTR outline_text = nullptr;
        static_cast<IQJson*>(outlines.get())->GetJson(&outline_text);
        const platform::Bstr outline_json = platform::Bstr::adopt(outline_text);
        fuzz::write_seed("outlines.json", 5, common::BstrToUtf8(outline_json.get()));
        outlines->RemoveAll(0);
        doc->clear();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::reset_schedra_state();
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    switch (input->first % 7) {
    case 0: {
        auto range = sample_range();
        if (SUCCEEDED(fuzz::load_keeps_state(static_cast<IPersistStreamInit&>(*range), input->rest)))
            check_round_trip(*range);
        break;
    }
    case 1: {
        auto range = sample_range();
        if (SUCCEEDED(read_json(*range, input->rest)) && range->values().start_id > schedra::kMaxStartColumn)
            std::abort();
        break;
    }
    case 2: {
        auto list = sample_list();
        fuzz::load_keeps_state(static_cast<IPersistStreamInit&>(*list), input->rest);
        list->RemoveAll(1);
        break;
    }
    case 3: {
        auto list = sample_list();
        read_json(*list, input->rest);
        list->RemoveAll(1);
        break;
    }
    case 4:
        read_outlines(input->rest, false);
        break;
    case 5:
        read_outlines(input->rest, true);
        break;
    default: {
        // The range's JSON posted under the request name it serves: answered with a status, a
        // refused text leaving the range as it was.
        auto range = sample_range();
        const auto before = fuzz::saved(*range);
        platform::Bstr text = platform::Bstr::adopt(common::Utf8ToBstr(fuzz::chars_of(input->rest)));
        platform::Bstr status;
        const HRESULT hr = range->Post(platform::Bstr(u"cur_range").get(), text.get(), status.put());
        if (!status.get() || (FAILED(hr) && fuzz::saved(*range) != before)) std::abort();
        if (SUCCEEDED(hr) && range->values().start_id > schedra::kMaxStartColumn) std::abort();
        break;
    }
    }
    return 0;
}
