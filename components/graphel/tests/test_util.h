#pragma once
// Helpers of the graph library's tests: graphs made from the library's own code, real projects
// made by class identifier (a new project from the system's defaults, a day scale, activities
// between columns of its layers), and resource documents of the resource library.
#include <platform/com.h>
#include <platform/com/memory.h>
#include <platform/com/variant.h>
#include <platform/text/convert.h>
#include <platform/xml/dom.h>

#include <gtest/gtest.h>

#include <chronoruler/iqtimescale.h>
#include <common/json_face.h>
#include <glossar/ids.h>
#include <nlohmann/json.hpp>
#include <presetta/ids.h>
#include <revertix/revertix.h>
#include <schedra/schedra.h>
#include <memory>
#include <string>
#include <vector>

#include "q_graph.h"

namespace graphel_test {

using platform::ComPtr;

inline platform::Bstr bstr(std::u16string_view text)
{
    return platform::Bstr(text);
}

inline ComPtr<IQGraph> new_graph()
{
    ComPtr<IQGraph> graph;
    EXPECT_EQ(graphel::CQGraph::create_instance(nullptr, IID_IQGraph, graph.put_void()), S_OK);
    return graph;
}

inline graphel::CQGraph* impl(IQGraph* graph)
{
    return static_cast<graphel::CQGraph*>(static_cast<platform::DispatchImpl<graphel::CQGraph, IQGraph>*>(graph));
}

// A resource document holding the given "pm:Resource" elements (attribute text as written).
inline ComPtr<IUnknown> resource_document(std::u16string_view elements)
{
    ComPtr<IUnknown> rdom;
    EXPECT_EQ(CoCreateInstance(CLSID_RDOM, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, rdom.put_void()), S_OK);
    auto document = rdom.query<IXMLDOMDocument>();
    EXPECT_TRUE(document);
    if (!document) return rdom;
    const std::u16string text = u"<pm:dataRoot xmlns:pm=\"urn:test\">" + std::u16string(elements) + u"</pm:dataRoot>";
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(document->loadXML(bstr(text).get(), &ok), S_OK);
    return rdom;
}

class GraphTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override
    {
        for (auto& g : graphs_)
            g->Detach();
        graphs_.clear();
        for (auto& d : docs_)
            d->Init(1);
        docs_.clear();
        CoUninitialize();
    }
    ComPtr<IQGraph> graph()
    {
        auto g = new_graph();
        if (g) graphs_.push_back(g);
        return g;
    }

    std::vector<ComPtr<IQGraph>> graphs_;
    std::vector<ComPtr<IPlanwork>> docs_;
};

// The project document as a graph sees it in the program: every query goes to the real
// document, except the calendar rows, which a project gets from its print form's class object:
// a project made without a form is lent a calendar row set of its own.
class LendingDocument final : public IUnknown {
public:
    LendingDocument(IUnknown* real, IUnknown* calendar) : inner(real), cal_set(calendar) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        const HRESULT hr = inner->QueryInterface(riid, ppv);
        if (FAILED(hr) && riid == IID_IQCalSet && cal_set) return cal_set->QueryInterface(riid, ppv);
        return hr;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    ComPtr<IUnknown> inner;
    ComPtr<IUnknown> cal_set;
    ULONG refs = 1;
};

// A new project as the program makes one, on a day scale of 40 days from Monday 1 April 2024,
// holidays shown.
class ProjectTest : public GraphTest {
protected:
    static constexpr DATE kFirstDay = 45383.0;

    void SetUp() override
    {
        GraphTest::SetUp();
        ComPtr<IUnknown> system;
        ASSERT_EQ(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, system.put_void()),
                  S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, doc_.put_void()), S_OK);
        ASSERT_EQ(doc_->InitOption(system.get()), S_OK);
        docs_.push_back(doc_);
        auto scale = doc_.query<IQTimeScale>();
        ASSERT_TRUE(scale);
        scale->put_StartDate(kFirstDay);
        scale->put_Units(40);
        ASSERT_EQ(scale->CreateFromDays(kFirstDay, 40, nullptr, nullptr, 0, 1), S_OK);
        doc_->put_IsShowHoliday(1);
        ComPtr<IUnknown> cal;
        ASSERT_EQ(CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, cal.put_void()), S_OK);
        shown_ = std::make_unique<LendingDocument>(doc_.get(), cal.get());
        layer_ = layer(0);
        ASSERT_TRUE(layer_);
    }

    ComPtr<IProjLayer> layer(SHORT index)
    {
        ComPtr<IDispatch> item;
        doc_.query<IProjLayers>()->Item(index, item.put());
        return item ? item.query<IProjLayer>() : ComPtr<IProjLayer>();
    }
    ComPtr<IProjLayer> add_layer()
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(doc_->AddLayer(0, 0, 0, 0, made.put()), S_OK);
        return made.query<IProjLayer>();
    }
    // An activity of the layer from column `from` to `to` on the first row, of the given work.
    ComPtr<IProjAct> add_act(IProjLayer* l, LONG from, LONG to, LONG work, double cost = 0)
    {
        ComPtr<IUnknown> a, b, act;
        l->AddNode(0, 0, 1, a.put());
        l->AddNode(0, 0, 1, b.put());
        for (auto [node, column] : {std::pair{a.get(), from}, std::pair{b.get(), to}}) {
            auto n = ComPtr<IUnknown>(node).query<IProjNode>();
            n->put_HorzID(column);
            n->put_HeadingPosition(0);
            n->put_VertID(1);
            n->put_Date(kFirstDay + column);
        }
        EXPECT_EQ(l->AddAct(a.get(), b.get(), act.put()), S_OK);
        auto face = act.query<IProjAct>();
        if (face) {
            face->put_Work(work);
            face->put_Cost(cost);
        }
        return face;
    }
    // Gives the activity a JSON extension (the member "extjson", with "is_extjson" as given).
    void set_extension(IProjAct* act, const nlohmann::json& ext, const nlohmann::json& flag = true)
    {
        auto json = ComPtr<IProjAct>(act).query<IQJson>();
        ASSERT_TRUE(json);
        platform::Bstr text;
        ASSERT_EQ(json->GetJson(text.put()), S_OK);
        const std::u16string u16 = text.str();
        nlohmann::json j = nlohmann::json::parse(platform::utf16_to_utf8(u16));
        j["is_extjson"] = flag;
        j["extjson"] = ext;
        ASSERT_EQ(json->SetJson(bstr(platform::utf8_to_utf16(j.dump())).get()), S_OK);
    }
    // The document a graph attaches to.
    IUnknown* shown() { return shown_.get(); }
    ComPtr<IQGraph> attached_graph()
    {
        auto g = graph();
        EXPECT_EQ(g->Attach(shown()), S_OK);
        return g;
    }
    void TearDown() override
    {
        ProjectTest_TearDown();
    }
    void ProjectTest_TearDown()
    {
        for (auto& g : graphs_)
            g->Detach();
        GraphTest::TearDown();
        shown_.reset();
    }

    std::unique_ptr<LendingDocument> shown_;
    ComPtr<IPlanwork> doc_;
    ComPtr<IProjLayer> layer_;
};

}  // namespace graphel_test
