// Feeds arbitrary bytes to the readers of the network objects: the sub-item master list's record
// (its counted strings, the collection stream and the item documents' records inside it), its
// JSON form, the leader label's record and JSON form, the activity's and the node's records
// (with the line and box attributes, fonts and object blocks inside them), the activity's and the
// node's JSON forms and node references, the leader label's defaults read from a registry key
// (fuzz_registry_image.h) and the activity's and the node's JSON posted as requests. The first
// byte picks the reader. A refused read must leave the object as it was.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <fileobject/ids.h>
#include <platform/ui/service.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "cmd_proc.h"
#include "file_object.h"
#include "fuzz_registry_image.h"
#include "fuzz_schedra_state.h"
#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "item_records.h"
#include "node_ref.h"
#include "proj_act.h"
#include "proj_leader.h"
#include "proj_node.h"
#include "q_line2.h"
#include "q_rect2.h"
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

ComPtr<schedra::CProjAct> sample_act()
{
    auto act = schedra::CProjAct::make();
    act->put_Name(platform::Bstr(u"掘削").get());
    act->put_Shape(4);
    act->put_Ratio(30);
    act->InitLeader();
    return act;
}

// A file object holding a small text file, as an activity or a node embeds one: their records
// then carry the object's storage as a counted block.
ComPtr<IDispatch> sample_file_object()
{
    auto object = fileobject::CFileObject::make();
    const std::uint8_t record[] = {1, 0,   0,   0,   3,   0,   0,   0,   'a', 0,   '.', 0, 'b', 0, 10, 0,  0,
                                   0, 't', 'e', 'x', 't', '/', 'p', 'l', 'a', 'i', 'n', 1, 0,   0, 0,  'k'};
    auto in = fuzz::stream_over(record);
    if (!in || FAILED(static_cast<IPersistStreamInit*>(object.get())->Load(in.get()))) std::abort();
    return ComPtr<IDispatch>(static_cast<IDispatch*>(static_cast<IFileObject*>(object.get())));
}

ComPtr<schedra::CProjNode> sample_node()
{
    auto node = schedra::CProjNode::make();
    node->put_Name(platform::Bstr(u"&DATE%Y/%m").get());
    node->put_Style(10);
    node->put_Date(45383.5);
    return node;
}

// A node reference as a record and as JSON; no document, so nothing is resolved.
void read_node_ref(fuzz::Bytes bytes)
{
    ComPtr<IProjNode> node;
    schedra::ReadNodeRef(fuzz::stream_over(bytes).get(), nullptr, &node);
    const auto json = common::Json::parse(fuzz::chars_of(bytes), nullptr, false);
    if (!json.is_discarded()) schedra::NodeRefFromJson(json, nullptr, node);
    if (node) std::abort();
}

ComPtr<schedra::CProjLeader> sample_leader()
{
    auto leader = schedra::CProjLeader::make();
    leader->put_FrameStyle(3);
    leader->put_Offset(0x00200010);
    return leader;
}

constexpr const char16_t* kLeaderKey = u"Software\\FuzzSchedra\\Leader";

platform::RegKey leader_key(fuzz::Bytes image)
{
    platform::RegKey key;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kLeaderKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key.put(),
                       nullptr) != ERROR_SUCCESS)
        std::abort();
    fuzz::write_key_image(key.get(), image);
    return key;
}

// The leader's defaults from a key: whatever the key holds, the leader saves a record that reads
// again. (Its kinds are taken as they come, as its JSON reader takes them, so a record of kinds
// past four bits reads back masked.)
void read_leader_key(fuzz::Bytes bytes)
{
    const auto key = leader_key(bytes);
    auto leader = sample_leader();
    if (FAILED(leader->LoadDefaultFromKey(reinterpret_cast<LONG_PTR>(key.get())))) return;
    auto again = schedra::CProjLeader::make();
    if (FAILED(fuzz::load_keeps_state(static_cast<IPersistStreamInit&>(*again), fuzz::saved(*leader)))) std::abort();
}

// The activity's or the node's JSON as a POST under its request name: answered with a status,
// a refused text leaving the object as it was.
template <typename Object> void post(Object& object, const char16_t* request, fuzz::Bytes bytes)
{
    const auto before = fuzz::saved(object);
    platform::Bstr text = platform::Bstr::adopt(common::Utf8ToBstr(fuzz::chars_of(bytes)));
    platform::Bstr status;
    const HRESULT hr = object.Post(platform::Bstr(request).get(), text.get(), status.put());
    if (!status.get()) std::abort();
    if (FAILED(hr) && fuzz::saved(object) != before) std::abort();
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
    // answered, neither shown nor kept.
    static const fuzz::ScratchFolder scratch("schedra");
    scratch.use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    // The list makes its item documents by class id: they are made in this process, as are the
    // items their records name.
    // Each document makes its undo engine by class id as well.
    static auto documents = platform::ClassFactory::make(&platform::create_class_instance<rostelstore::CRostelDocument>);
    static auto engines = platform::ClassFactory::make(&platform::create_class_instance<revertix::CQCmdProc>);
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_RostelDocument, documents.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    CoRegisterClassObject(CLSID_QCmdProc, engines.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    // The activity's drawing attributes are line and box attributes, made by class id.
    static auto lines = platform::ClassFactory::make(&platform::create_class_instance<penline::CQLine2>);
    static auto boxes = platform::ClassFactory::make(&platform::create_class_instance<penline::CQRect2>);
    CoRegisterClassObject(CLSID_QLine2, lines.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    CoRegisterClassObject(CLSID_QRect2, boxes.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    // The objects an activity's or a node's record may carry are file objects, made here too.
    static auto files = platform::ClassFactory::make(&platform::create_class_instance<fileobject::CFileObject>);
    CoRegisterClassObject(CLSID_FileObject, files.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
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
        fuzz::write_seed("act", 4, fuzz::saved(*sample_act()));
        fuzz::write_seed("node", 5, fuzz::saved(*sample_node()));
        BSTR node_text = nullptr;
        sample_node()->GetJson(&node_text);
        const platform::Bstr node_json = platform::Bstr::adopt(node_text);
        fuzz::write_seed("node.json", 6, common::BstrToUtf8(node_json.get()));
        fuzz::write_seed("node-post.json", 11, common::BstrToUtf8(node_json.get()));
        fuzz::write_seed("noderef", 7, R"({"layer":1,"node":0})");
        BSTR act_text = nullptr;
        sample_act()->GetJson(&act_text);
        const platform::Bstr act_json = platform::Bstr::adopt(act_text);
        auto act_form = common::Json::parse(common::BstrToUtf8(act_json.get()));
        act_form["n1"] = 0;
        act_form["n2"] = 1;
        act_form["renderdata"] = {{"is_net1", true}, {"is_bar1", true}, {"barheight1", 7}};
        fuzz::write_seed("act.json", 8, act_form.dump());
        fuzz::write_seed("act-post.json", 10, act_form.dump());
        {
            auto act = sample_act();
            auto node = sample_node();
            if (FAILED(act->put_ObjectEx(sample_file_object().get())) ||
                FAILED(node->put_ObjectEx(sample_file_object().get())))
                std::abort();
            fuzz::write_seed("act-object", 4, fuzz::saved(*act));
            fuzz::write_seed("node-object", 5, fuzz::saved(*node));
            act->ObjectRelease();
            node->ObjectRelease();
        }
        {
            const auto key = leader_key({});
            sample_leader()->SaveDefaultFromKey(reinterpret_cast<LONG_PTR>(key.get()));
            fuzz::write_seed("leader-key", 9, fuzz::Bytes(fuzz::key_image(key.get())));
        }
        list->RemoveAll(TRUE);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::reset_schedra_state();
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    switch (input->first % 12) {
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
    case 3: {
        auto leader = sample_leader();
        read_json(*leader, input->rest);
        break;
    }
    case 4: {
        // An object the record carried holds the activity as its site until the owner lets it
        // go, as a layer does with its activities when it goes.
        auto act = sample_act();
        fuzz::load_keeps_state(static_cast<IPersistStreamInit&>(*act), input->rest);
        act->ObjectRelease();
        break;
    }
    case 5: {
        auto node = sample_node();
        fuzz::load_keeps_state(static_cast<IPersistStreamInit&>(*node), input->rest);
        node->ObjectRelease();
        break;
    }
    case 6: {
        auto node = sample_node();
        read_json(*node, input->rest);
        break;
    }
    case 7: read_node_ref(input->rest); break;
    case 9: read_leader_key(input->rest); break;
    case 10: post(*sample_act(), u"cur_act", input->rest); break;
    case 11: {
        auto node = sample_node();
        post(*node, u"cur_node", input->rest);
        node->ObjectRelease();
        break;
    }
    default: {
        auto act = sample_act();
        read_json(*act, input->rest);
        break;
    }
    }
    return 0;
}
