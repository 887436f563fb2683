// Feeds arbitrary bytes to the layer's stream reader (its four members: nodes, activities with
// their end nodes by index, comments, progress line; the flags, the revision and the draw
// attributes, the fields, the name and the current objects, in every revision) and to the
// project stream's sheet block (geometry and item rows with their fonts, lines of both
// generations and texts, resolved in an item tree). The first byte picks the reader. A refused
// layer stream must leave the layer as it was; a stream that is taken must come back the same
// when it is written and read again.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_schedra_document.h"
#include "fuzz_schedra_state.h"
#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "proj_act.h"
#include "proj_comments.h"
#include "proj_layer.h"
#include "proj_node.h"
#include "proj_nodes.h"
#include "q_line.h"
#include "q_line2.h"
#include "q_rect2.h"
#include "rostel.h"
#include "sheet_block.h"
#include "thunder_line.h"

namespace {

using platform::ComPtr;

// The document a layer holds: it answers the few members the layer and its objects ask of it.
fuzz::FuzzDocument* document()
{
    static ComPtr<fuzz::FuzzDocument> doc = fuzz::FuzzDocument::make();
    return doc.get();
}

// Hands the object's reference to the list.
template <typename List> void add_to(List* list, IUnknown* object)
{
    object->AddRef();
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UNKNOWN;
    v.punkVal = object;
    list->Add(v);
}

ComPtr<schedra::CProjLayer> new_layer()
{
    auto layer = schedra::CProjLayer::make();
    layer->put_Document(static_cast<IPlanwork*>(document()));
    layer->Init(0);
    return layer;
}

// A layer with two nodes, an activity and a few fields set.
ComPtr<schedra::CProjLayer> sample_layer()
{
    auto layer = new_layer();
    ComPtr<IUnknown> nodes_unk, acts_unk;
    layer->get_Nodes(nodes_unk.put());
    layer->get_Activities(acts_unk.put());
    auto nodes = nodes_unk.query<IProjNodes>();
    auto acts = acts_unk.query<IProjActs>();
    IUnknown* self = static_cast<IProjLayer*>(layer.get());
    for (LONG column : {2, 7}) {
        auto node = schedra::CProjNode::make();
        node->put_Layer(self);
        node->put_HorzID(column);
        node->put_Date(45383.0 + column);
        add_to(nodes.get(), node->controlling_unknown());
    }
    auto act = schedra::CProjAct::make();
    act->put_Layer(self);
    act->put_Name(platform::Bstr(u"掘削").get());
    IUnknown* a = act->controlling_unknown();
    add_to(acts.get(), a);
    layer->put_Name(platform::Bstr(u"工程").get());
    layer->put_Offset(-3);
    layer->put_LayerID(4);
    layer->put_CurrentActivity(a);
    return layer;
}

void read_layer(fuzz::Bytes bytes)
{
    auto layer = sample_layer();
    auto& face = static_cast<IPersistStreamInit&>(*layer);
    const HRESULT hr = fuzz::load_keeps_state(face, bytes);
    if (SUCCEEDED(hr)) {
        const auto written = fuzz::saved(face);
        auto again = new_layer();
        auto& other = static_cast<IPersistStreamInit&>(*again);
        if (FAILED(other.Load(fuzz::stream_over(written).get())) || fuzz::saved(other) != written) std::abort();
        again->Init(1);
    }
    layer->Init(1);
}

// An item tree of two items below its root.
ComPtr<IRostel> item_tree()
{
    ComPtr<IRostel> root;
    rostelstore::CRostel::create(root);
    for (int i = 0; i < 2; ++i) {
        ComPtr<IRostel> child;
        rostelstore::CRostel::create(child);
        root->Add(child.get());
    }
    return root;
}

std::vector<std::uint8_t> saved_block(const schedra::SheetMetrics& geometry, const schedra::SheetRowList& rows)
{
    ComPtr<IStream> out;
    if (FAILED(platform::create_memory_stream(nullptr, 0, out.put()))) std::abort();
    if (FAILED(schedra::SaveSheetBlock(geometry, &rows, true, out.get(), FALSE))) std::abort();
    return fuzz::contents(out.get());
}

void read_sheet_block(fuzz::Bytes bytes)
{
    auto root = item_tree();
    schedra::SheetMetrics geometry;
    schedra::SheetRowList rows;
    if (SUCCEEDED(schedra::LoadSheetBlock(geometry, rows, root.get(), fuzz::stream_over(bytes).get(), {}))) {
        const auto written = saved_block(geometry, rows);
        schedra::SheetMetrics again_geometry;
        schedra::SheetRowList again;
        if (FAILED(schedra::LoadSheetBlock(again_geometry, again, root.get(), fuzz::stream_over(written).get(), {})) ||
            saved_block(again_geometry, again) != written)
            std::abort();
    }
    root->RemoveAll();
}

// A sheet of two rows: the second item's with a font and texts, and a hidden first-generation one.
std::vector<std::uint8_t> sample_block()
{
    auto root = item_tree();
    auto a = std::make_unique<schedra::SheetItemRow>();
    auto b = std::make_unique<schedra::SheetItemRow>();
    ComPtr<IUnknown> item;
    root->FindIndex(1, item.put());
    a->item = item;
    CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, a->line.put_void());
    CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, b->line.put_void());
    if (!a->line || !b->line) std::abort();
    a->texts = {u"基礎", u""};
    FONTDESC desc{40, const_cast<LPOLESTR>(u"ＭＳ ゴシック"), CY{}, 400, 128, FALSE, FALSE, FALSE};
    desc.cySize.int64 = 100000;  // 10 pt
    OleCreateFontIndirect(&desc, IID_IFontDisp, a->font.put_void());
    b->format = 0;
    b->hidden = 1;
    schedra::SheetRowList rows;
    rows.push_back(std::move(a));
    rows.push_back(std::move(b));
    schedra::SheetMetrics geometry;
    schedra::SetGeometryValues(geometry, {0, 0, 60, 2, 120, 40, 5, 6, 16, 8, 3});
    auto bytes = saved_block(geometry, rows);
    root->RemoveAll();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Private registry stores of this process's own, removed when it ends, and message boxes
    // answered, neither shown nor kept.
    static const fuzz::ScratchFolder scratch("schedra_layer");
    scratch.use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    // The layer's members and the attributes they hold are made by class id, in this process.
    static auto lines = platform::ClassFactory::make(&platform::create_class_instance<penline::CQLine2>);
    static auto older_lines = platform::ClassFactory::make(&platform::create_class_instance<penline::CQLine>);
    static auto boxes = platform::ClassFactory::make(&platform::create_class_instance<penline::CQRect2>);
    static auto comments = platform::ClassFactory::make(&platform::create_class_instance<schedra::CProjComments>);
    static auto progress = platform::ClassFactory::make(&platform::create_class_instance<schedra::CQThunderLine>);
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_QLine2, lines.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    CoRegisterClassObject(CLSID_QLine, older_lines.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    CoRegisterClassObject(CLSID_QRect2, boxes.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    CoRegisterClassObject(CLSID_ProjComments, comments.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    CoRegisterClassObject(CLSID_QThunderLine, progress.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    fuzz::offer_seeds([] {
        for (SHORT revision : {2, 1, 0}) {
            auto layer = sample_layer();
            layer->SetFormatID(revision);
            fuzz::write_seed("layer-rev" + std::to_string(revision), 0,
                             fuzz::saved(static_cast<IPersistStreamInit&>(*layer)));
            layer->Init(1);
        }
        fuzz::write_seed("sheet-block", 1, sample_block());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::reset_schedra_state();
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    if (input->first % 2 == 0)
        read_layer(input->rest);
    else
        read_sheet_block(input->rest);
    return 0;
}
