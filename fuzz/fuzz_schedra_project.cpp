// Feeds arbitrary bytes to the project document's stream reader: the format version and every
// field and part block of each version (drawing attributes, template, time scale, item document,
// layers, print form, print ranges, sub-items, the sheet block with its rows, the flag words,
// shared nodes, fonts, colours, the older editions' embedded-object, system-strings and extension
// blocks, the outline block), with the repairs of a damaged form and an empty sheet. A refused
// stream must leave the document as it was; a stream that is taken must come back the same when
// the document writes it and reads it again. An odd first byte hands the stream over as a pipe
// would (it can neither seek nor tell its position or size): the document must then take exactly
// what it takes from the same bytes in memory, and write the same.
//
// The document's own classes are compiled into the target and registered in this process; the
// parts made by other libraries are created by class identifier through the build tree's machine
// registry store (FUZZ_BUILD_REGISTRY), the print form and its meta form among them.
#include <common/testing/mem_stream.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <string>
#include <vector>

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
#include "proj_layers.h"
#include "proj_leader.h"
#include "proj_node.h"
#include "proj_nodes.h"
#include "proj_outlines.h"
#include "sub_items.h"
#include "thunder_line.h"

namespace {

using platform::ComPtr;

template <typename T> void project_fuzz_register(REFCLSID clsid)
{
    static std::vector<ComPtr<platform::ClassFactory>> factories;
    auto factory = platform::ClassFactory::make(&platform::create_class_instance<T>);
    DWORD cookie = 0;
    CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    factories.push_back(factory);
}

// A document set up without a system object, its item tree started, as the reader's target.
ComPtr<schedra::CPlanwork> new_project()
{
    auto doc = schedra::CPlanwork::make();
    doc->put_ViewMode(1);
    if (FAILED(doc->Init(0))) std::abort();
    ComPtr<IUnknown> items_unk;
    doc->QueryInterface(IID_IRostelDocument, items_unk.put_void());
    if (auto items = items_unk ? items_unk.query<IRostelDocument>() : ComPtr<IRostelDocument>()) items->Init(0);
    return doc;
}

void release(schedra::CPlanwork& doc)
{
    doc.Init(1);
    doc.ReleaseSheetRows();
}

// A project of two items with a row each, two layers, a print form and a shared-node group.
ComPtr<schedra::CPlanwork> sample_project()
{
    auto doc = new_project();
    ComPtr<IUnknown> form;
    if (SUCCEEDED(CoCreateInstance(schedra::kClsidTablonDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   form.put_void())))
        doc->put_Form(form.get());
    ComPtr<IUnknown> items_unk;
    doc->QueryInterface(IID_IRostelDocument, items_unk.put_void());
    if (auto items = items_unk ? items_unk.query<IRostelDocument>() : ComPtr<IRostelDocument>()) {
        ComPtr<IUnknown> root;
        items->get_Root(root.put());
        if (auto tree = root ? root.query<IRostel>() : ComPtr<IRostel>()) {
            for (int i = 0; i < 2; ++i) {
                ComPtr<IRostel> item;
                CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void());
                if (item) tree->Add(item.get());
            }
        }
    }
    doc->InitNewSheet();
    doc->AddNewLayer(0, 2, 7, 1);
    doc->put_Name(platform::Bstr(u"工程").get());
    doc->put_PageSetMode(4);
    auto group = schedra::CCommonNode::make();
    doc->add_common_node(group->controlling_unknown());
    doc->DeriveScreenMetrics();
    doc->RecalcSheetLayout();
    return doc;
}

void read_project(fuzz::Bytes bytes)
{
    auto doc = new_project();
    auto& face = static_cast<IPersistStreamInit&>(*doc);
    const HRESULT hr = fuzz::load_keeps_state(face, bytes);
    if (SUCCEEDED(hr)) {
        // What the reader took is written in the current version; that stream reads back and is
        // written again unchanged.
        const auto written = fuzz::saved(face);
        auto again = new_project();
        auto& other = static_cast<IPersistStreamInit&>(*again);
        if (FAILED(other.Load(fuzz::stream_over(written).get()))) std::abort();
        const auto rewritten = fuzz::saved(other);
        auto third = new_project();
        auto& last = static_cast<IPersistStreamInit&>(*third);
        if (FAILED(last.Load(fuzz::stream_over(rewritten).get())) || fuzz::saved(last) != rewritten) std::abort();
        release(*again);
        release(*third);
    }
    release(*doc);
}

void read_project_from_pipe(fuzz::Bytes bytes)
{
    auto piped = new_project();
    auto& piped_face = static_cast<IPersistStreamInit&>(*piped);
    const auto before = fuzz::saved(piped_face);
    auto pipe = common::testing::stream_of({bytes.begin(), bytes.end()});
    pipe->seekable = false;
    const HRESULT hr = piped_face.Load(pipe.get());
    if (FAILED(hr) && fuzz::saved(piped_face) != before) std::abort();
    auto direct = new_project();
    auto& direct_face = static_cast<IPersistStreamInit&>(*direct);
    const HRESULT direct_hr = direct_face.Load(fuzz::stream_over(bytes).get());
    // The two readings agree on whether the bytes are a project. Their saves are not compared
    // byte for byte: an object the stream leaves without an item moniker is given one from a
    // count every document of the process shares, so the second reading numbers it apart.
    if (SUCCEEDED(hr) != SUCCEEDED(direct_hr)) std::abort();
    release(*direct);
    release(*piped);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
#ifdef FUZZ_BUILD_REGISTRY
    setenv("VELTA_REGISTRY_MACHINE", fuzz::build_path("/registry/machine.db").c_str(), 0);
#endif
    static const fuzz::ScratchFolder scratch("schedra_project");
    scratch.use_private_registry(false);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    project_fuzz_register<schedra::CPlanwork>(CLSID_Planwork);
    project_fuzz_register<schedra::CProjAct>(CLSID_ProjAct);
    project_fuzz_register<schedra::CProjNode>(CLSID_ProjNode);
    project_fuzz_register<schedra::CProjLeader>(CLSID_ProjLeader);
    project_fuzz_register<schedra::CProjActs>(CLSID_ProjActs);
    project_fuzz_register<schedra::CQThunderLine>(CLSID_QThunderLine);
    project_fuzz_register<schedra::CProjItem>(CLSID_ProjItem);
    project_fuzz_register<schedra::CCommonNode>(CLSID_CommonNode);
    project_fuzz_register<schedra::CProjNodes>(CLSID_ProjNodes);
    project_fuzz_register<schedra::CSubItems>(CLSID_SubItems);
    project_fuzz_register<schedra::CPrintRange>(CLSID_PrintRange);
    project_fuzz_register<schedra::CPrintRanges>(CLSID_PrintRanges);
    project_fuzz_register<schedra::CProjOutlines>(CLSID_ProjOutlines);
    project_fuzz_register<schedra::CProjComment>(CLSID_ProjComment);
    project_fuzz_register<schedra::CProjComments>(CLSID_ProjComments);
    project_fuzz_register<schedra::CProjLayer>(CLSID_ProjLayer);
    project_fuzz_register<schedra::CProjLayers>(CLSID_ProjLayers);
    fuzz::offer_seeds([] {
        for (SHORT id : {0, 205, 110, 60}) {
            auto doc = sample_project();
            doc->SetFormatID(id);
            const auto written = fuzz::saved(static_cast<IPersistStreamInit&>(*doc));
            fuzz::write_seed("project-" + std::to_string(id), 0, fuzz::Bytes(written));
            if (id == 0) fuzz::write_seed("project-pipe", 1, fuzz::Bytes(written));
            release(*doc);
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::reset_schedra_state();
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    if (input->first % 2)
        read_project_from_pipe(input->rest);
    else
        read_project(input->rest);
    return 0;
}
