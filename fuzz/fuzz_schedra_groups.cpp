// Feeds arbitrary bytes to the readers of shared-node groups: the record (a count and pairs of
// layer and node indexes) and the JSON form, resolved through a document of two layers of three
// nodes each. The first byte picks the reader. Whatever the input, every member the group ends up
// with is a node of the document that names the group, and no member is listed twice.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/object.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayers.h>
#include <schedra/not_implemented_faces.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common_node.h"
#include "fuzz_support.h"
#include "proj_node.h"
#include "proj_nodes.h"

namespace {

using platform::ComPtr;

// The layer list: each "layer" is a node list, which is all the group asks of a layer.
class FuzzLayers final : public platform::ComObject<FuzzLayers, platform::DispatchImpl<FuzzLayers, schedra::ProjLayersNotImpl<schedra::RostelDocumentNotImpl<IProjLayers>>>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IProjLayers*) { return {}; }
    HRESULT get_Count(SHORT* pVal) override { return *pVal = static_cast<SHORT>(layers.size()), S_OK; }
    HRESULT Item(SHORT nIndex, IDispatch** ppItem) override
    {
        *ppItem = nullptr;
        if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= layers.size()) return E_INVALIDARG;
        return layers[static_cast<std::size_t>(nIndex)]->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(ppItem));
    }
    HRESULT FindIndex(IUnknown*, SHORT* pIndex) override { return *pIndex = -1, E_INVALIDARG; }
    std::vector<ComPtr<schedra::CProjNodes>> layers;
};

class FuzzDocument final : public platform::ComObject<FuzzDocument, platform::DispatchImpl<FuzzDocument, schedra::PlanworkNotImpl<IPlanwork>>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }
    HRESULT get_IsShowHoliday(LONG* pVal) override { return *pVal = 1, S_OK; }
    HRESULT get_DefLineShape(SHORT* pVal) override { return *pVal = 0, S_OK; }
    HRESULT get_DefLineStyle(SHORT* pVal) override { return *pVal = 0, S_OK; }
    HRESULT get_ActivityFont(IFontDisp** pVal) override { return *pVal = nullptr, S_OK; }
    HRESULT InitMark() override { return S_OK; }
    HRESULT RemoveCommonNode(IUnknown*) override { return S_OK; }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IProjLayers) return layers->QueryInterface(riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ComPtr<FuzzLayers> layers = FuzzLayers::make();
};

void check_members(schedra::CCommonNode& group)
{
    auto members = group.members();
    for (IUnknown* m : members) {
        ComPtr<IProjNode> node;
        ComPtr<IUnknown> named;
        if (!m || FAILED(m->QueryInterface(IID_IProjNode, node.put_void())) || !node) std::abort();
        node->get_CommonNode(named.put());
        if (named.get() != group.controlling_unknown()) std::abort();
    }
    std::sort(members.begin(), members.end());
    if (std::adjacent_find(members.begin(), members.end()) != members.end()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const fuzz::ScratchFolder scratch("schedra_groups");
    scratch.use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<platform::ui::RecordingUiService>());
    CoInitialize(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    auto doc = FuzzDocument::make();
    for (int l = 0; l < 2; ++l) {
        auto nodes = schedra::CProjNodes::make();
        for (int n = 0; n < 3; ++n) {
            auto node = schedra::CProjNode::make();
            node->controlling_unknown()->AddRef();
            VARIANT v;
            VariantInit(&v);
            v.punkVal = node->controlling_unknown();
            nodes->Add(v);
        }
        doc->layers->layers.push_back(nodes);
    }
    auto group = schedra::CCommonNode::make();
    group->put_Document(static_cast<IPlanwork*>(doc.get()));
    if (input->first % 2 == 0) {
        group->Load(fuzz::stream_over(input->rest).get());
    } else {
        platform::Bstr text = platform::Bstr::adopt(common::Utf8ToBstr(fuzz::chars_of(input->rest)));
        group->SetJson(text.get());
    }
    check_members(*group);
    // Break the links between the group and its members, then the lists.
    for (IUnknown* m : std::vector<IUnknown*>(group->members()))
        ComPtr<IUnknown>(m).query<IProjNode>()->put_CommonNode(nullptr);
    group->RemoveAll(1);
    for (auto& nodes : doc->layers->layers) nodes->RemoveAll(1);
    return 0;
}
