// Feeds arbitrary bytes to the readers of the network objects: the sub-item master list's record
// (its counted strings, the collection stream and the item documents' records inside it), its
// JSON form, and the leader label's record and JSON form. The first byte picks the reader. A
// refused read must leave the object as it was.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "cmd_proc.h"
#include "fuzz_support.h"
#include "item_records.h"
#include "proj_leader.h"
#include "rostel.h"
#include "rostel_document.h"
#include "sub_items.h"

namespace {

using platform::ComPtr;

// A list with one item document of one item, the second master current.
ComPtr<schedra::CSubItems> sample_list()
{
    auto list = schedra::CSubItems::make();
    ComPtr<IRostelDocument> doc;
    if (FAILED(rostelstore::CRostelDocument::create_instance(nullptr, IID_IRostelDocument, doc.put_void())))
        std::abort();
    doc->Init(0);
    ComPtr<IUnknown> root;
    doc->get_Root(root.put());
    ComPtr<IRostel> item;
    rostelstore::CRostel::create(item);
    if (ComPtr<IRostel> r = root.query<IRostel>()) r->Add(item.get());
    VARIANT v;
    VariantInit(&v);
    v.punkVal = doc.detach();
    if (FAILED(list->Add(v))) std::abort();
    list->put_SubMasterID(0);
    list->put_PrimaryName(platform::Bstr(u"副").get());
    return list;
}

ComPtr<schedra::CProjLeader> sample_leader()
{
    auto leader = schedra::CProjLeader::make();
    leader->put_FrameStyle(3);
    leader->put_Offset(0x00200010);
    return leader;
}

template <typename Object> void read_json(Object& object, fuzz::Bytes bytes)
{
    const auto before = fuzz::saved(object);
    platform::Bstr text = platform::Bstr::adopt(common::Utf8ToBstr(fuzz::chars_of(bytes)));
    if (FAILED(object.SetJson(text.get())) && fuzz::saved(object) != before) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Private registry stores of this process's own, removed when it ends, and message boxes
    // recorded rather than shown.
    static const fuzz::ScratchFolder scratch("schedra");
    scratch.use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<platform::ui::RecordingUiService>());
    CoInitialize(nullptr);
    // The list makes its item documents by class id: they are made in this process, as are the
    // items their records name.
    // Each document makes its undo engine by class id as well.
    static auto documents = platform::ClassFactory::make(&platform::create_class_instance<rostelstore::CRostelDocument>);
    static auto engines = platform::ClassFactory::make(&platform::create_class_instance<revertix::CQCmdProc>);
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_RostelDocument, documents.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    CoRegisterClassObject(CLSID_QCmdProc, engines.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    rostelstore::AllowObjectClass(CLSID_Rostel, [](REFIID riid, void** ppv) {
        return rostelstore::CRostel::create_instance(nullptr, riid, ppv);
    });
    fuzz::offer_seeds([] {
        auto list = sample_list();
        fuzz::write_seed("subitems", 0, fuzz::saved(*list));
        BSTR text = nullptr;
        list->GetJson(&text);
        const platform::Bstr json = platform::Bstr::adopt(text);
        fuzz::write_seed("subitems.json", 1, common::BstrToUtf8(json.get()));
        auto leader = sample_leader();
        fuzz::write_seed("leader", 2, fuzz::saved(*leader));
        fuzz::write_seed("leader.json", 3, R"({"align":2,"offset_x":5,"size_cx":40,"style":1,"type":4})");
        list->RemoveAll(TRUE);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    switch (input->first % 4) {
    case 0: {
        auto list = sample_list();
        fuzz::load_keeps_state(static_cast<IPersistStreamInit&>(*list), input->rest);
        list->RemoveAll(TRUE);
        break;
    }
    case 1: {
        auto list = sample_list();
        read_json(*list, input->rest);
        list->RemoveAll(TRUE);
        break;
    }
    case 2: {
        auto leader = sample_leader();
        fuzz::load_keeps_state(static_cast<IPersistStreamInit&>(*leader), input->rest);
        break;
    }
    default: {
        auto leader = sample_leader();
        read_json(*leader, input->rest);
        break;
    }
    }
    return 0;
}
