#pragma once
// A project document for the readers of the network objects that name nodes by layer index and
// node index: its layer list holds node lists (all a node reference asks of a layer), and the
// document members the readers call answer plain values.
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/com/object.h>

#include <schedra/iplanwork.h>
#include <schedra/iprojlayers.h>
#include <schedra/not_implemented_faces.h>
#include <vector>

#include "planwork_stub.h"
#include "proj_node.h"
#include "proj_nodes.h"

namespace fuzz {

class FuzzLayers final : public platform::ComObject<FuzzLayers, platform::DispatchImpl<FuzzLayers, schedra::ProjLayersNotImpl<schedra::RostelDocumentNotImpl<IProjLayers>>>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IProjLayers*) { return {}; }
    HRESULT get_Count(SHORT* pVal) override { return *pVal = static_cast<SHORT>(layers.size()), S_OK; }
    HRESULT Item(SHORT nIndex, IDispatch** ppItem) override
    {
        *ppItem = nullptr;
        if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= layers.size()) return E_INVALIDARG;
        return layers[static_cast<std::size_t>(nIndex)]->QueryInterface(IID_IDispatch,
                                                                        reinterpret_cast<void**>(ppItem));
    }
    HRESULT FindIndex(IUnknown*, SHORT* pIndex) override { return *pIndex = -1, E_INVALIDARG; }
    HRESULT GetMinSize(SHORT, SHORT* pnMin) override { return *pnMin = 2, S_OK; }
    std::vector<platform::ComPtr<schedra::CProjNodes>> layers;
};

class FuzzDocument final : public platform::ComObject<FuzzDocument, schedra_test::PlanworkStub<FuzzDocument>> {
public:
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

    // Empties the node lists, letting their nodes go.
    void clear()
    {
        for (auto& nodes : layers->layers)
            nodes->RemoveAll(1);
    }

    platform::ComPtr<FuzzLayers> layers = FuzzLayers::make();
};

// A document of `layer_count` layers of `node_count` new nodes each.
inline platform::ComPtr<FuzzDocument> make_document(int layer_count, int node_count)
{
    auto doc = FuzzDocument::make();
    for (int l = 0; l < layer_count; ++l) {
        auto nodes = schedra::CProjNodes::make();
        for (int n = 0; n < node_count; ++n) {
            auto node = schedra::CProjNode::make();
            node->controlling_unknown()->AddRef();
            VARIANT v;
            VariantInit(&v);
            v.punkVal = node->controlling_unknown();
            nodes->Add(v);
        }
        doc->layers->layers.push_back(nodes);
    }
    return doc;
}

}  // namespace fuzz
