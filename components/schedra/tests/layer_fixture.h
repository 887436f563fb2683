/*
 * Ties real layers to a recording document and takes them down in a fixed order. A test gets its
 * layers from new_layer, which links each to the shared document, sets it up and remembers it for
 * TearDown. Nodes and activities are then put straight into the layer's lists through the property
 * setters, without the layer's own editing methods. What the layer tells the document ends up in
 * plain counters and vectors that the test reads directly.
 */
#pragma once
// A real layer beside a small document: the document answers the few IPlanwork members a layer
// calls, records what it is told, and hands out real drawing attributes and, once a test sets
// it, a layer list.
#include <presetta/ids.h>
#include <presetta/iveltadrawattr.h>
#include <schedra/not_implemented_faces.h>
#include <schedra/schedra.h>

#include "proj_act.h"
#include "proj_layer.h"
#include "proj_node.h"
#include "test_util.h"

namespace schedra_test {

class LayerDoc final
    : public platform::ComObject<LayerDoc, platform::DispatchImpl<LayerDoc, schedra::PlanworkNotImpl<IPlanwork>>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }

    HRESULT get_IsShowHoliday(LONG* pVal) override { return *pVal = 1, S_OK; }
    HRESULT RemoveLayerID(SHORT nLayerID) override { return removed_ids.push_back(nLayerID), S_OK; }
    HRESULT NotifyChanged() override { return ++notified, S_OK; }
    HRESULT ShowProperty(HWND, SHORT nMode) override { return shown.push_back(nMode), S_OK; }
    HRESULT get_CurrentLayer(IUnknown** pVal) override { return current.copy_to(pVal); }

    // An object set in draw_attr or layers answers for its own interface; until a test sets it,
    // the document refuses that interface like an unknown one, with a null result.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IVeltaDrawAttr && draw_attr) return draw_attr->QueryInterface(riid, ppv);
        if (riid == IID_IProjLayers && layers) return layers->QueryInterface(riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Borrowed: no reference is added. The cast names one base, so the conversion to IUnknown
    // follows a fixed path.
    IUnknown* unknown() { return static_cast<IPlanwork*>(this); }

    ComPtr<IUnknown> draw_attr;
    ComPtr<IUnknown> layers;
    ComPtr<IUnknown> current;
    std::vector<SHORT> removed_ids;
    std::vector<SHORT> shown;
    int notified = 0;
};

class LayerTest : public SchedraTest {
protected:
    void TearDown() override
    {
        // Each layer is closed with Init(1) while the document still exists; only then are the
        // layers released, and the document after them.
        for (auto& l : layers_)
            l->Init(1);
        layers_.clear();
        doc = nullptr;
        SchedraTest::TearDown();
    }
    // A new layer of the document, set up.
    ComPtr<schedra::CProjLayer> new_layer(bool with_doc = true)
    {
        auto layer = schedra::CProjLayer::make();
        // The document is linked before Init(0), so it is already there during the setup.
        if (with_doc) layer->put_Document(doc->unknown());
        layer->Init(0);
        layers_.push_back(layer);
        return layer;
    }
    void add_draw_attr()
    {
        CoCreateInstance(CLSID_VeltaDrawAttr, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, doc->draw_attr.put_void());
        // A failed ASSERT leaves only this helper, not the calling test, which runs on without
        // drawing attributes.
        ASSERT_TRUE(doc->draw_attr);
    }
    static IUnknown* unk(schedra::CProjLayer* layer) { return static_cast<IProjLayer*>(layer); }
    // An activity of the layer with the given number, in its activity list; borrowed.
    static schedra::CProjAct* add_act(schedra::CProjLayer* layer, LONG act_id = 0)
    {
        auto act = schedra::CProjAct::make();
        act->put_Layer(unk(layer));
        act->put_ActID(act_id);
        IUnknown* a = act->controlling_unknown();
        // This reference is left for the list. The local pointer gives up its own on return, so
        // the returned raw pointer is good only while the list holds the activity.
        a->AddRef();
        ComPtr<IUnknown> acts;
        layer->get_Activities(acts.put());
        acts.query<IProjActs>()->Add(pointer_variant(a));
        return act.get();
    }
    // Borrowed in the same way as from add_act. Values are stored as given, with no limit to the
    // sheet.
    static schedra::CProjNode* add_node(schedra::CProjLayer* layer, LONG column, SHORT row, LONG sub, DATE date)
    {
        auto node = schedra::CProjNode::make();
        node->put_Layer(unk(layer));
        node->put_HorzID(column);
        node->put_HeadingPosition(row);
        node->put_VertID(sub);
        node->put_Date(date);
        IUnknown* n = node->controlling_unknown();
        n->AddRef();
        ComPtr<IUnknown> nodes;
        layer->get_Nodes(nodes.put());
        nodes.query<IProjNodes>()->Add(pointer_variant(n));
        return node.get();
    }
    static bool dirty(schedra::CProjLayer* layer) { return layer->IsDirty() == S_OK; }

    ComPtr<LayerDoc> doc = LayerDoc::make();
    std::vector<ComPtr<schedra::CProjLayer>> layers_;
};

}  // namespace schedra_test
