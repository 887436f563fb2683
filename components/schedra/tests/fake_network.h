#pragma once
// Fakes of the layer and the project document around the network objects: a document that
// answers the sheet geometry, the document properties, a real time scale, a real item document
// and the system's leader defaults; a layer that holds real node and activity lists and answers
// the few layer members the network objects call. Nodes and activities are the real classes.
#include <chronoruler/ids.h>
#include <chronoruler/iqtimescale.h>
#include <penline/ids.h>
#include <penline/iqrect2.h>
#include <platform/com/dispatch.h>
#include <platform/com/object.h>
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/schedra.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include <schedra/not_implemented_faces.h>
#include "proj_act.h"
#include "proj_acts.h"
#include "proj_node.h"
#include "proj_nodes.h"
#include "rostel_stub.h"
#include "test_util.h"

namespace schedra_test {

// The system's leader defaults, read by name through its dispatch interface.
PLATFORM_INTERFACE(ITestVeltaSystem, IDispatch, "44904292-A2ED-11D3-A822-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_LeaderAlign(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_LeaderType(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_LeaderStyle(SHORT * pVal) = 0;
};

class FakeSystem final : public platform::ComObject<FakeSystem, platform::DispatchImpl<FakeSystem, ITestVeltaSystem>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const ITestVeltaSystem*)
    {
        using C = FakeSystem;
        static const platform::DispMember table[] = {
            platform::disp_property_get<&C::get_LeaderAlign>(1, u"LeaderAlign", VT_I2),
            platform::disp_property_get<&C::get_LeaderType>(2, u"LeaderType", VT_I2),
            platform::disp_property_get<&C::get_LeaderStyle>(3, u"LeaderStyle", VT_I2)};
        return table;
    }
    HRESULT get_LeaderAlign(SHORT* pVal) override { return *pVal = 2, S_OK; }
    HRESULT get_LeaderType(SHORT* pVal) override { return *pVal = 3, S_OK; }
    HRESULT get_LeaderStyle(SHORT* pVal) override { return *pVal = 1, S_OK; }
};

// Sheet geometry: column c, row r, sub-line v stand at x = c * unit + 1000, y = r * 100 + v * 10
// (print: both doubled). Rows listed in `hidden_rows` are not visible.
class FakeDocument final
    : public platform::ComObject<FakeDocument, platform::DispatchImpl<FakeDocument, schedra::PlanworkNotImpl<IPlanwork>>,
                                 schedra::QSheetDCNotImpl<IQSheetDC>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }

    // IPlanwork
    HRESULT get_IsShowHoliday(LONG* pVal) override { return *pVal = show_holiday, S_OK; }
    HRESULT get_DefLineShape(SHORT* pVal) override { return *pVal = def_line_shape, S_OK; }
    HRESULT get_DefLineStyle(SHORT* pVal) override { return *pVal = def_line_style, S_OK; }
    HRESULT get_ActivityFont(IFontDisp** pVal) override { return activity_font.copy_to(pVal); }
    HRESULT InitMark() override
    {
        ++init_marks;
        for (auto& clear : on_init_mark) clear();
        return S_OK;
    }

    HRESULT RemoveCommonNode(IUnknown* pGroup) override
    {
        removed_groups.push_back(pGroup);
        return S_OK;
    }

    // IQSheetDC
    HRESULT get_ColumnUnitWidth(LONG bPrint, LONG* pVal) override { return *pVal = unit_width * (bPrint ? 2 : 1), S_OK; }
    HRESULT get_ItemCount(SHORT* pVal) override { return *pVal = item_count, S_OK; }
    HRESULT get_ItemVisibility(SHORT nIndex, LONG* pVal) override
    {
        *pVal = std::find(hidden_rows.begin(), hidden_rows.end(), nIndex) == hidden_rows.end();
        return S_OK;
    }
    HRESULT _SHtoLP(SHORT nDir, LONG nSeg, LONG nOff, LONG* pnPos, LONG bPrint) override
    {
        if (FAILED(sheet_result)) return sheet_result;
        const LONG scale = bPrint ? 2 : 1;
        *pnPos = (nDir == 0 ? nSeg * unit_width + 1000 + nOff : nSeg * 100 + nOff * 10) * scale;
        return S_OK;
    }
    HRESULT SHtoLP(LONG xKid, LONG nHID, LONG yKid, LONG nVID, LONG* px, LONG* py, LONG bPrint) override
    {
        HRESULT hr = _SHtoLP(0, xKid, nHID, px, bPrint);
        if (SUCCEEDED(hr)) hr = _SHtoLP(1, yKid, nVID, py, bPrint);
        return hr;
    }
    HRESULT get_Columns(LONG, LONG* pVal) override { return *pVal = columns, S_OK; }

    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQTimeScale && time_scale) return time_scale->QueryInterface(riid, ppv);
        if (riid == IID_IRostelDocument && items) return items->QueryInterface(riid, ppv);
        if (riid == IID_ITestVeltaSystem && system) return system->QueryInterface(riid, ppv);
        if (riid == IID_IProjLayers && layers) return layers->QueryInterface(riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

    // A real time scale of days from 2024-04-01 for `days` days, and a real item document whose
    // root holds `rows` items named "row 0", "row 1" ...
    void add_time_scale(LONG days = 100)
    {
        CoCreateInstance(CLSID_QTimeScale, nullptr, CLSCTX_INPROC_SERVER, IID_IQTimeScale, time_scale.put_void());
        ASSERT_TRUE(time_scale);
        time_scale->put_StartDate(45383.0);  // 2024-04-01
        time_scale->put_Units(days);
    }
    void add_items(int rows)
    {
        CoCreateInstance(CLSID_RostelDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelDocument, items.put_void());
        ASSERT_TRUE(items);
        items->Init(0);
        ComPtr<IUnknown> root;
        items->get_Root(root.put());
        for (int i = 0; i < rows; ++i) {
            ComPtr<IRostel> item;
            CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void());
            item->put_Name(bstr("row " + std::to_string(i)).get());
            root.query<IRostel>()->Add(item.get());
        }
    }
    void add_system() { system = FakeSystem::make(); }

    LONG show_holiday = 1;
    SHORT def_line_shape = 0;
    SHORT def_line_style = 0;
    ComPtr<IFontDisp> activity_font;
    LONG unit_width = 25;
    LONG columns = 1000;
    std::vector<std::function<void()>> on_init_mark;  // clears the marks of each layer
    int init_marks = 0;
    std::vector<IUnknown*> removed_groups;  // compared only
    SHORT item_count = 10;
    std::vector<SHORT> hidden_rows;
    HRESULT sheet_result = S_OK;
    ComPtr<IQTimeScale> time_scale;
    ComPtr<IRostelDocument> items;
    ComPtr<FakeSystem> system;
    ComPtr<IUnknown> layers;
};

// A layer over real node and activity lists. IsSamePosition is the layer's rule (same layer,
// column, row and sub-line, dates within half a second); activity numbers are handed out from 1.
class FakeLayer final : public platform::ComObject<FakeLayer, RostelStub<schedra::ProjLayerNotImpl<IProjLayer>>> {
public:
    HRESULT final_construct() override
    {
        nodes = schedra::CProjNodes::make();
        acts = schedra::CProjActs::make();
        nodes->put_Layer(identity());
        acts->put_Layer(identity());
        return S_OK;
    }
    // Breaks the cycles between the layer and its lists and members.
    void clear()
    {
        if (acts) acts->RemoveAll(1), acts->put_Layer(nullptr);
        if (nodes) nodes->put_Layer(nullptr), nodes->RemoveAll(1);
        acts = nullptr;
        nodes = nullptr;
        document = nullptr;
    }

    HRESULT get_Document(IUnknown** pVal) override { return document.copy_to(pVal); }
    HRESULT IsSamePosition(IUnknown* a, IUnknown* b) override
    {
        ComPtr<IProjNode> n1, n2;
        if (!a || !b || FAILED(a->QueryInterface(IID_IProjNode, n1.put_void())) ||
            FAILED(b->QueryInterface(IID_IProjNode, n2.put_void())))
            return S_FALSE;
        ComPtr<IUnknown> l1, l2;
        n1->get_Layer(l1.put());
        n2->get_Layer(l2.put());
        LONG h1 = 0, h2 = 0, v1 = 0, v2 = 0;
        SHORT r1 = 0, r2 = 0;
        DATE d1 = 0, d2 = 0;
        n1->get_HorzID(&h1), n2->get_HorzID(&h2), n1->get_VertID(&v1), n2->get_VertID(&v2);
        n1->get_HeadingPosition(&r1), n2->get_HeadingPosition(&r2), n1->get_Date(&d1), n2->get_Date(&d2);
        return l1 == l2 && h1 == h2 && v1 == v2 && r1 == r2 && std::fabs(d1 - d2) < 0.5 / 86400 ? S_OK : S_FALSE;
    }
    HRESULT GetNewActID(IUnknown*, LONG* pnActID) override { return *pnActID = layer_id * 65536 + ++last_id, S_OK; }
    HRESULT GetNodePointer(SHORT nIndex, IUnknown** ppNode) override
    {
        *ppNode = nullptr;
        ComPtr<IDispatch> item;
        const HRESULT hr = nodes->Item(nIndex, item.put());
        if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
        return item->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppNode));
    }
    HRESULT get_BarHeight1(SHORT* pVal) override { return *pVal = 40, S_OK; }
    HRESULT get_BarHeight2(SHORT* pVal) override { return *pVal = 30, S_OK; }
    HRESULT get_BarLeft(SHORT* pVal) override { return *pVal = 3, S_OK; }
    HRESULT get_BarRight(SHORT* pVal) override { return *pVal = 4, S_OK; }
    HRESULT get_DrawAttribute(SHORT nIndex, IUnknown** pVal) override
    {
        *pVal = nullptr;
        if (nIndex != 0 || !box) return S_OK;
        return box->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
    }

    HRESULT get_IsSlant(LONG* pVal) override { return *pVal = is_slant, S_OK; }
    HRESULT get_IsLock(LONG* pVal) override { return *pVal = is_lock, S_OK; }

    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IProjNodes && nodes) return nodes->QueryInterface(riid, ppv);
        if (riid == IID_IProjActs && acts) return acts->QueryInterface(riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

    // A new node of this layer at the position (with the date, when one is given), added to its
    // list; borrowed from the list.
    schedra::CProjNode* add_node(LONG column, SHORT row, LONG sub_line, DATE date = 0)
    {
        auto node = schedra::CProjNode::make();
        node->InitFromID(identity(), column, row, sub_line);
        if (date != 0) node->put_Date(date);
        IUnknown* unk = node->controlling_unknown();
        unk->AddRef();
        nodes->Add(pointer_variant(unk));
        return node.get();
    }
    // A new activity of this layer between two of its nodes, added to its list; borrowed.
    schedra::CProjAct* add_act(schedra::CProjNode* from, schedra::CProjNode* to)
    {
        auto act = schedra::CProjAct::make();
        act->put_Layer(identity());
        act->put_StartNode(from ? from->controlling_unknown() : nullptr);
        act->put_EndNode(to ? to->controlling_unknown() : nullptr);
        IUnknown* unk = act->controlling_unknown();
        unk->AddRef();
        acts->Add(pointer_variant(unk));
        return act.get();
    }
    IUnknown* identity() { return static_cast<IProjLayer*>(this); }
    void clear_marks()
    {
        for (IUnknown* n : nodes->members()) n ? platform::ComPtr<IUnknown>(n).query<IProjNode>()->put_IsMark(0) : S_OK;
        for (IUnknown* a : acts->members()) a ? platform::ComPtr<IUnknown>(a).query<IProjAct>()->put_IsMark(0) : S_OK;
    }

    ComPtr<schedra::CProjNodes> nodes;
    ComPtr<schedra::CProjActs> acts;
    ComPtr<IUnknown> document;
    ComPtr<IQRect2> box;
    LONG is_slant = 1;
    LONG is_lock = 0;
    LONG layer_id = 1;
    LONG last_id = 0;
};

// The document's layer list: layers by index, and the index of a layer.
class FakeLayers final : public platform::ComObject<
                                 FakeLayers, platform::DispatchImpl<FakeLayers, schedra::ProjLayersNotImpl<
                                                                    schedra::RostelDocumentNotImpl<IProjLayers>>>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IProjLayers*) { return {}; }
    HRESULT get_Count(SHORT* pVal) override { return *pVal = static_cast<SHORT>(layers.size()), S_OK; }
    HRESULT Item(SHORT nIndex, IDispatch** ppItem) override
    {
        *ppItem = nullptr;
        if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= layers.size()) return E_INVALIDARG;
        return layers[static_cast<std::size_t>(nIndex)]->identity()->QueryInterface(IID_IDispatch,
                                                                                     reinterpret_cast<void**>(ppItem));
    }
    HRESULT FindIndex(IUnknown* pUnk, SHORT* pIndex) override
    {
        for (std::size_t i = 0; i < layers.size(); ++i)
            if (layers[i]->identity() == pUnk) return *pIndex = static_cast<SHORT>(i), S_OK;
        *pIndex = -1;
        return E_INVALIDARG;
    }
    std::vector<ComPtr<FakeLayer>> layers;
};

// A layer with a document, both torn down with the fixture.
class NetworkTest : public SchedraTest {
protected:
    void SetUp() override
    {
        SchedraTest::SetUp();
        doc = FakeDocument::make();
        layer = FakeLayer::make();
        layer->document = ComPtr<IUnknown>(static_cast<IQSheetDC*>(doc.get()));
        doc->on_init_mark.push_back([l = layer.get()] { l->clear_marks(); });
    }
    void TearDown() override
    {
        doc->on_init_mark.clear();
        layer->clear();
        layer = nullptr;
        doc = nullptr;
        SchedraTest::TearDown();
    }
    IUnknown* layer_unknown() { return layer->identity(); }

    ComPtr<FakeDocument> doc;
    ComPtr<FakeLayer> layer;
};

// Both regions exist and have the same bounding box (a region built through an object against
// the draw helper's own).
inline void expect_same_region_box(HRGN got, HRGN expected)
{
    ASSERT_TRUE(got);
    ASSERT_TRUE(expected);
    RECT a{}, b{};
    GetRgnBox(got, &a);
    GetRgnBox(expected, &b);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(a.bottom, b.bottom);
}

}  // namespace schedra_test
