// Feeds arbitrary bytes to the project document's file face and to its snapshot face. The first
// byte picks the reader: the rest is written to a file that the document opens (a compound file
// or a flat one: the "Contents" stream's count and image, the document's storage and its project
// stream), or it is a snapshot the document restores. A refused open or restore must leave the
// document as it was; a restored project must take its own snapshot back and then keep it stable.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <revertix/revertix.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <vector>

#include "cmd_proc.h"
#include "common_node.h"
#include "fuzz_schedra_state.h"
#include "fuzz_support.h"
#include "planwork.h"
#include "proj_act.h"
#include "proj_comment.h"
#include "proj_comments.h"
#include "proj_layer.h"
#include "proj_leader.h"
#include "proj_node.h"
#include "q_line.h"
#include "q_line2.h"
#include "q_rect2.h"
#include "rostel.h"
#include "rostel_document.h"
#include "tablon_document.h"
#include "thunder_line.h"

namespace {

using platform::ComPtr;

// The classes a project's item document and layers are made of and read into, their line and box
// attributes, the undo engine, and the print form (which has a snapshot face).
struct ProjectFilesClass {
    const CLSID* clsid;
    platform::ClassCreator create;
};
const ProjectFilesClass kProjectFilesClasses[] = {
    {&CLSID_RostelDocument, &platform::create_class_instance<rostelstore::CRostelDocument>},
    {&CLSID_Rostel, &platform::create_class_instance<rostelstore::CRostel>},
    {&CLSID_QCmdProc, &platform::create_class_instance<revertix::CQCmdProc>},
    {&CLSID_ProjLayer, &platform::create_class_instance<schedra::CProjLayer>},
    {&CLSID_ProjNode, &platform::create_class_instance<schedra::CProjNode>},
    {&CLSID_ProjAct, &platform::create_class_instance<schedra::CProjAct>},
    {&CLSID_ProjComment, &platform::create_class_instance<schedra::CProjComment>},
    {&CLSID_ProjComments, &platform::create_class_instance<schedra::CProjComments>},
    {&CLSID_ProjLeader, &platform::create_class_instance<schedra::CProjLeader>},
    {&CLSID_QThunderLine, &platform::create_class_instance<schedra::CQThunderLine>},
    {&CLSID_CommonNode, &platform::create_class_instance<schedra::CCommonNode>},
    {&CLSID_QLine, &platform::create_class_instance<penline::CQLine>},
    {&CLSID_QLine2, &platform::create_class_instance<penline::CQLine2>},
    {&CLSID_QRect2, &platform::create_class_instance<penline::CQRect2>},
    {&schedra::kClsidTablonDocument, &platform::create_class_instance<tablonstore::CTablonDocument>},
};

const fuzz::ScratchFolder& scratch()
{
    static const fuzz::ScratchFolder folder("schedra_project_files");
    return folder;
}

const std::shared_ptr<platform::ui::RecordingUiService>& ui()
{
    static const auto service = std::make_shared<platform::ui::RecordingUiService>();
    return service;
}

// A project of two item rows and two layers with a print form, without the parts of the libraries
// that are not linked in (time scale, drawing attributes, project template).
ComPtr<schedra::CPlanwork> new_project()
{
    auto doc = schedra::CPlanwork::make();
    doc->put_ViewMode(1);
    if (FAILED(doc->Init(0))) std::abort();
    auto form = tablonstore::CTablonDocument::make();
    doc->put_Form(static_cast<ITablonDocument*>(form.get()));
    ComPtr<IUnknown> root_unk;
    auto items = ComPtr<IUnknown>(static_cast<IPlanwork*>(doc.get())).query<IRostelDocument>();
    if (!items || FAILED(items->Init(0)) || FAILED(items->get_Root(root_unk.put()))) std::abort();
    auto root = root_unk.query<IRostel>();
    for (const char16_t* name : {u"基礎", u"躯体"}) {
        ComPtr<IRostel> item;
        if (FAILED(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void())))
            std::abort();
        item->put_Name(platform::Bstr(name).get());
        root->Add(item.get());
    }
    if (doc->InitNewSheet() != 1) std::abort();
    doc->AddNewLayer(0, 2, 7, 1);
    doc->put_Name(platform::Bstr(u"工事").get());
    // The sheet laid out as a loaded or restored project lays it out.
    doc->DeriveScreenMetrics();
    doc->RecalcSheetLayout();
    return doc;
}

std::vector<std::uint8_t> snapshot_of(schedra::CPlanwork& doc)
{
    ComPtr<IStream> out;
    if (FAILED(platform::create_memory_stream(nullptr, 0, out.put()))) std::abort();
    if (FAILED(static_cast<IBackupObject&>(doc).bkoSave(out.get(), 0))) std::abort();
    return fuzz::contents(out.get());
}

HRESULT restore(schedra::CPlanwork& doc, fuzz::Bytes bytes)
{
    auto in = fuzz::stream_over(bytes);
    return in ? static_cast<IBackupObject&>(doc).bkoLoad(in.get()) : E_OUTOFMEMORY;
}

HRESULT open(schedra::CPlanwork& doc, fuzz::Bytes bytes)
{
    const std::u16string path = scratch().write("input.velta", bytes);
    return static_cast<IPersistFile&>(doc).Load(path.c_str(), 0);
}

void write_seeds()
{
    auto doc = new_project();
    const std::u16string path = scratch().write("seed.velta", {});
    if (FAILED(static_cast<IPersistFile&>(*doc).Save(path.c_str(), FALSE))) std::abort();
    const auto file = fuzz::file_bytes(scratch().path() / "seed.velta");
    fuzz::write_seed("project.velta", 0, file);
    const auto snapshot = snapshot_of(*doc);
    fuzz::write_seed("project.snapshot", 1, snapshot);
    doc->Init(1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    scratch().use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    static platform::ui::ScopedUiService service(ui());
    CoInitialize(nullptr);
    for (const ProjectFilesClass& c : kProjectFilesClasses) {
        auto factory = platform::ClassFactory::make(c.create);
        DWORD cookie = 0;
        if (FAILED(CoRegisterClassObject(*c.clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie)))
            std::abort();
    }
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::reset_schedra_state();
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    auto doc = new_project();
    const auto before = snapshot_of(*doc);
    const HRESULT hr = input->first % 2 == 0 ? open(*doc, input->rest) : restore(*doc, input->rest);
    if (FAILED(hr)) {
        if (snapshot_of(*doc) != before) std::abort();
    } else if (input->first % 2 == 1) {
        // A restored project takes its own snapshot back; from then on the snapshot is stable (a
        // sheet stored without rows is rebuilt once, as its reader repairs it).
        const auto taken = snapshot_of(*doc);
        if (FAILED(restore(*doc, taken))) std::abort();
        const auto second = snapshot_of(*doc);
        if (FAILED(restore(*doc, second)) || snapshot_of(*doc) != second) std::abort();
    }
    doc->Init(1);
    ui()->boxes.clear();
    ui()->beeps.clear();
    return 0;
}
