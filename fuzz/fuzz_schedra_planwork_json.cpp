// Feeds arbitrary text to the project document's JSON readers. The first byte picks the reader:
// SetJson, Post under one of the document's keys, a heading item's SetJson (which hands the text
// to the document as the whole project), or an item's JSON form given to a node as its heading
// item (the document's item row takes a copy). Every request answers a status text; the readings
// that fail (SetJson, "all", "jsonbackup", the heading's, the heading item's) must leave the
// project as it was, and a project they take must read back from its own text. The seeds include
// a project with a shared-node group.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <chronoruler/iqtimescale.h>
#include <nlohmann/json.hpp>
#include <rostelstore/irosteldocument.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "cmd_proc.h"
#include "common_node.h"
#include "fuzz_schedra_state.h"
#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "planwork.h"
#include "print_range.h"
#include "print_ranges.h"
#include "proj_act.h"
#include "proj_acts.h"
#include "proj_comment.h"
#include "proj_comments.h"
#include "proj_item.h"
#include "proj_layer.h"
#include "proj_node.h"
#include "proj_nodes.h"
#include "proj_outlines.h"
#include "q_line.h"
#include "q_line2.h"
#include "q_rect2.h"
#include "rostel.h"
#include "rostel_document.h"
#include "thunder_line.h"

namespace {

using platform::ComPtr;

constexpr const char* kDocumentKeys[] = {
    "all",     "jsonbackup", "sheetDC",  "property", "actFont",  "itmFont", "calFont",      "actColor",
    "itmColor", "calColor",  "extjson",  "cur_act",  "cur_node", "cur_cmt", "cmts",         "tline",
    "form",    "cur_range",  "subwbs",   "outlines", "layer",    "ALL",     "print_ranges",
};

// The selector after the keys: the text goes through a heading item of the document.
constexpr std::uint8_t kHeadingSelector = std::size(kDocumentKeys) + 1;
// The one after it: the text is an item's JSON form, and the item is given to the first node of
// the current layer as its heading item, which the document's item row then takes a copy of.
constexpr std::uint8_t kItemSelector = kHeadingSelector + 1;

platform::Bstr bstr_of(std::string_view utf8)
{
    return platform::Bstr::adopt(common::Utf8ToBstr(std::string(utf8)));
}

std::string json_of(IQJson* face)
{
    BSTR text = nullptr;
    face->GetJson(&text);
    const platform::Bstr json = platform::Bstr::adopt(text);
    return common::BstrToUtf8(json.get());
}

// A node of the layer at the place, as the editor adds one: the layer's node list holds it.
IProjNode* add_node(IUnknown* layer_unk, LONG column, SHORT row, LONG sub)
{
    ComPtr<IProjLayer> layer;
    ComPtr<IUnknown> nodes_unk;
    ComPtr<IProjNodes> nodes;
    if (layer_unk) layer_unk->QueryInterface(IID_IProjLayer, layer.put_void());
    if (layer) layer->get_Nodes(nodes_unk.put());
    if (nodes_unk) nodes_unk->QueryInterface(IID_IProjNodes, nodes.put_void());
    if (!nodes) std::abort();
    auto node = schedra::CProjNode::make();
    node->put_Layer(layer.get());
    node->put_HorzID(column);
    node->put_HeadingPosition(row);
    node->put_VertID(sub);
    node->OnUpdateTimeFromPosition();  // its date from its column
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_UNKNOWN;
    arg.punkVal = node->controlling_unknown();  // the list takes the reference given here
    arg.punkVal->AddRef();
    if (FAILED(nodes->Add(arg))) std::abort();
    return node.get();
}

// A sample project's text: two items with a row each, two layers, the first with two nodes and
// an activity between them. Linked, the second layer has a node at the place of the first
// layer's first node, and the two are joined into a shared-node group as the editor's link
// command joins them.
std::string make_sample_text(bool linked)
{
    auto doc = schedra::CPlanwork::make();
    doc->put_ViewMode(1);
    doc->Init(0);
    ComPtr<IUnknown> scale;
    doc->get_TimeScale(scale.put());
    ComPtr<IQTimeScale> axis;
    if (scale) scale->QueryInterface(IID_IQTimeScale, axis.put_void());
    if (axis) axis->CreateFromDays(46000.0, 60, nullptr, nullptr, 0, 1);
    ComPtr<IRostelDocument> items;
    doc->QueryInterface(IID_IRostelDocument, items.put_void());
    if (items) items->Init(0);
    ComPtr<IUnknown> root;
    doc->get_Root(root.put());
    ComPtr<IRostel> parent;
    if (root) root->QueryInterface(IID_IRostel, parent.put_void());
    for (int i = 0; parent && i < 2; ++i) {
        auto item = rostelstore::CRostel::make();
        item->put_Name(bstr_of("工種").get());
        parent->Add(static_cast<IRostel*>(item.get()));
    }
    doc->InitNewSheet();
    ComPtr<IUnknown> second;
    doc->AddLayer(0, 2, 7, 1, second.put());
    ComPtr<IUnknown> first;
    doc->get_CurrentLayer(first.put());
    IProjNode* const start = add_node(first.get(), 1, 0, 1);
    IProjNode* const finish = add_node(first.get(), 4, 0, 1);
    ComPtr<IProjLayer> layer;
    ComPtr<IUnknown> act;
    if (first) first->QueryInterface(IID_IProjLayer, layer.put_void());
    if (!layer || FAILED(layer->AddAct(start, finish, act.put()))) std::abort();
    if (linked) {
        add_node(second.get(), 1, 0, 1);
        if (FAILED(doc->CreateCommonNode(start))) std::abort();
    }
    doc->put_IsCritical(1);
    std::string written = json_of(doc.get());
    doc->Init(1);
    return written;
}

const std::string& sample_text()
{
    static const std::string text = make_sample_text(false);
    return text;
}

std::string backup_of(const std::string& project)
{
    auto doc = schedra::CPlanwork::make();
    doc->put_ViewMode(1);
    doc->Init(0);
    IQJson* face = doc.get();
    face->SetJson(bstr_of(project).get());
    platform::Bstr text, status;
    face->Get(bstr_of("jsonbackup").get(), text.put(), status.put());
    doc->Init(1);
    return common::BstrToUtf8(text.get());
}

// One document for the whole run, brought back to the sample before an input when the input
// before it changed it, so that every input starts from the same project. It lives as long as
// the process: its outlines hold it, so only its Init(1) could let it go.
schedra::CPlanwork& the_document()
{
    static auto* const doc = [] {
        auto* made = schedra::CPlanwork::make().detach();
        made->put_ViewMode(1);
        made->Init(0);
        return made;
    }();
    return *doc;
}

// The first node of the document's current layer.
ComPtr<IProjNode> first_node(schedra::CPlanwork& doc)
{
    ComPtr<IUnknown> layer_unk;
    ComPtr<IProjLayer> layer;
    ComPtr<IUnknown> nodes_unk;
    ComPtr<IProjNodes> nodes;
    ComPtr<IDispatch> item;
    ComPtr<IProjNode> node;
    doc.get_CurrentLayer(layer_unk.put());
    if (layer_unk) layer_unk->QueryInterface(IID_IProjLayer, layer.put_void());
    if (layer) layer->get_Nodes(nodes_unk.put());
    if (nodes_unk) nodes_unk->QueryInterface(IID_IProjNodes, nodes.put_void());
    if (nodes && nodes->Item(0, item.put()) == S_OK && item) item->QueryInterface(IID_IProjNode, node.put_void());
    return node;
}

// An item read from the text (or left as made, when the text is refused) handed to the node as
// its heading item: the item of the node's row takes a copy of it.
HRESULT give_heading_item(schedra::CPlanwork& doc, const platform::Bstr& text)
{
    const auto node = first_node(doc);
    if (!node) std::abort();
    auto item = rostelstore::CRostel::make();
    static_cast<IQJson*>(item.get())->SetJson(text.get());
    return node->put_HeadingObject(static_cast<IRostel*>(item.get()));
}

// An item's JSON form as the item writes it.
std::string item_text()
{
    auto item = rostelstore::CRostel::make();
    item->put_Name(bstr_of("仮設工").get());
    return json_of(static_cast<IQJson*>(item.get()));
}

void read_document(std::uint8_t selector, std::string_view text)
{
    auto& doc = the_document();
    IQJson* face = &doc;
    static std::string settled;
    if (settled.empty() || json_of(face) != settled) {
        // A project's own text must read.
        if (FAILED(face->SetJson(bstr_of(sample_text()).get()))) std::abort();
        settled = json_of(face);
    }
    const platform::Bstr body = bstr_of(text);
    HRESULT hr;
    bool whole = true;
    if (selector == 0) {
        hr = face->SetJson(body.get());
    } else if (selector == kHeadingSelector) {
        // A heading item's SetJson hands the text to its document as the whole project.
        auto heading = schedra::CProjItem::make();
        if (FAILED(heading->put_Document(static_cast<IPlanwork*>(&doc)))) std::abort();
        hr = heading->SetJson(body.get());
        heading->put_Document(nullptr);
    } else if (selector == kItemSelector) {
        hr = give_heading_item(doc, body);
    } else {
        const char* key = kDocumentKeys[(selector - 1) % std::size(kDocumentKeys)];
        platform::Bstr status;
        hr = face->Post(bstr_of(key).get(), body.get(), status.put());
        if (!status.get()) std::abort();
        whole = std::string_view(key) == "all" || std::string_view(key) == "jsonbackup";
    }
    const std::string after = json_of(face);
    if (whole && FAILED(hr) && after != settled) std::abort();
    if (whole && SUCCEEDED(hr) && FAILED(face->SetJson(bstr_of(after).get()))) std::abort();
}

template <typename T> void register_class(REFCLSID clsid)
{
    static auto factory = platform::ClassFactory::make(&platform::create_class_instance<T>);
    DWORD cookie = 0;
    CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
#ifdef FUZZ_BUILD_REGISTRY
    setenv("VELTA_REGISTRY_MACHINE", fuzz::build_path("/registry/machine.db").c_str(), 0);
#endif
    static const fuzz::ScratchFolder scratch("schedra_planwork_json");
    scratch.use_private_registry(false);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    // The document's own parts are made by class id, in this process; the others come from the
    // libraries the machine registry store names.
    register_class<penline::CQLine2>(CLSID_QLine2);
    register_class<penline::CQLine>(CLSID_QLine);
    register_class<penline::CQRect2>(CLSID_QRect2);
    register_class<schedra::CProjComments>(CLSID_ProjComments);
    register_class<schedra::CProjComment>(CLSID_ProjComment);
    register_class<schedra::CQThunderLine>(CLSID_QThunderLine);
    register_class<schedra::CProjLayer>(CLSID_ProjLayer);
    register_class<schedra::CPrintRanges>(CLSID_PrintRanges);
    register_class<schedra::CPrintRange>(CLSID_PrintRange);
    register_class<schedra::CCommonNode>(CLSID_CommonNode);
    register_class<schedra::CProjOutlines>(CLSID_ProjOutlines);
    register_class<rostelstore::CRostelDocument>(CLSID_RostelDocument);
    register_class<rostelstore::CRostel>(CLSID_Rostel);
    register_class<revertix::CQCmdProc>(CLSID_QCmdProc);
    register_class<schedra::CProjNode>(CLSID_ProjNode);
    register_class<schedra::CProjNodes>(CLSID_ProjNodes);
    register_class<schedra::CProjAct>(CLSID_ProjAct);
    register_class<schedra::CProjActs>(CLSID_ProjActs);
    fuzz::offer_seeds([] {
        const std::string& text = sample_text();
        fuzz::write_seed("project.json", 0, text);
        fuzz::write_seed("project-all.json", 1, text);
        const std::string backup = backup_of(text);
        fuzz::write_seed("project-backup.json", 2, backup);
        fuzz::write_seed("heading-backup.json", kHeadingSelector, backup);
        // A project with a shared-node group, whole and as the backup form.
        const std::string linked = make_sample_text(true);
        const auto written = nlohmann::json::parse(linked);
        if (written.value("is_common", false) != true || written.value("commonNodes", nlohmann::json()).empty())
            std::abort();
        fuzz::write_seed("linked.json", 0, linked);
        fuzz::write_seed("linked-backup.json", 2, backup_of(linked));
        fuzz::write_seed("heading-item.json", kItemSelector, item_text());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::reset_schedra_state();
    const auto input = fuzz::split(data, size, 1u << 16);
    if (!input) return 0;
    read_document(static_cast<std::uint8_t>(input->first % (kItemSelector + 1)), fuzz::chars_of(input->rest));
    return 0;
}
