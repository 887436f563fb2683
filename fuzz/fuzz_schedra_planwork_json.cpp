// Feeds arbitrary text to the project document's JSON readers. The first byte picks the reader:
// SetJson, Post under one of the document's keys, or a heading item's SetJson (which hands the
// text to the document as the whole project). Every request answers a status text; the readings
// that fail (SetJson, "all", "jsonbackup", the heading's) must leave the project as it was, and a
// project they take must read back from its own text.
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

// The sample's text, made once: two items with a row each, two layers, the first with two nodes
// and an activity between them.
const std::string& sample_text()
{
    static const std::string text = [] {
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
        ComPtr<IQJson> layer;
        if (first) first->QueryInterface(IID_IQJson, layer.put_void());
        if (layer) {
            nlohmann::json j = nlohmann::json::parse(json_of(layer.get()));
            j["nodes"] = nlohmann::json::parse(R"([{"x":1},{"x":4}])");
            j["acts"] = nlohmann::json::parse(R"([{"n1":0,"n2":1,"name":"A"}])");
            layer->SetJson(bstr_of(j.dump()).get());
        }
        doc->put_IsCritical(1);
        std::string written = json_of(doc.get());
        doc->Init(1);
        return written;
    }();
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
    static platform::ui::ScopedUiService ui(std::make_shared<platform::ui::RecordingUiService>());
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
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::reset_schedra_state();
    const auto input = fuzz::split(data, size, 1u << 16);
    if (!input) return 0;
    read_document(static_cast<std::uint8_t>(input->first % (kHeadingSelector + 1)), fuzz::chars_of(input->rest));
    return 0;
}
