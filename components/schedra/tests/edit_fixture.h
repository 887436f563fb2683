#pragma once
// Layers of a small document that has a real undo engine, a sheet on a plain grid and a JSON
// face the engine takes its snapshots from, so that every recorded undo step shows as one
// snapshot. The grid: column c, offset h is x = 10c + h; row r, sub-line v is y = 100r + 10v.
#include <chronoruler/ids.h>
#include <chronoruler/iqtimescale.h>
#include <common/json_face.h>
#include <revertix/revertix.h>
#include <schedra/iqsheetdc.h>
#include <schedra/not_implemented_faces.h>
#include <schedra/schedra.h>

#include <functional>

#include "proj_layer.h"
#include "test_util.h"

namespace schedra_test {

class EditDoc final
    : public platform::ComObject<EditDoc, platform::DispatchImpl<EditDoc, schedra::PlanworkNotImpl<IPlanwork>>,
                                 schedra::QSheetDCNotImpl<IQSheetDC>, IQJson> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }

    // ---- IPlanwork: what a layer asks of its document ----
    HRESULT get_IsShowHoliday(LONG* pVal) override { return *pVal = 1, S_OK; }
    HRESULT NotifyChanged() override { return ++notified, S_OK; }
    HRESULT RequestNotify(IUnknown*, LONG id) override { return requests.push_back(id), S_OK; }
    HRESULT get_IsCritical(LONG* pVal) override { return *pVal = critical, S_OK; }
    HRESULT put_IsCritical(LONG v) override { return critical = v, S_OK; }
    HRESULT InitCriticalMark() override { return ++critical_cleared, S_OK; }
    HRESULT InitMark() override { return ++marks_cleared, S_OK; }
    // Keeps no groups: none is in its list (S_FALSE), as a document answers for a group it does not hold.
    HRESULT RemoveCommonNode(IUnknown* group) override { return dropped_groups.push_back(group), S_FALSE; }
    HRESULT LoopCheck(IUnknown*) override { return loop ? S_OK : S_FALSE; }
    HRESULT LinkCheck(IUnknown* a, IUnknown* b, SHORT* pnLink) override
    {
        *pnLink = link ? link(a, b) : 0;
        return *pnLink ? S_OK : S_FALSE;
    }

    // ---- IQSheetDC: a plain grid ----
    HRESULT get_Columns(LONG, LONG* pVal) override { return *pVal = columns, S_OK; }
    HRESULT get_ColumnUnitWidth(LONG, LONG* pVal) override { return *pVal = 10, S_OK; }
    HRESULT get_ItemCount(SHORT* pVal) override { return *pVal = items, S_OK; }
    HRESULT get_ItemHeight(SHORT, SHORT* pVal) override { return *pVal = item_height, S_OK; }
    HRESULT SHtoLP(LONG c, LONG h, LONG r, LONG v, LONG* px, LONG* py, LONG) override
    {
        *px = 10 * c + h, *py = row_pitch * r + 10 * v;
        return S_OK;
    }
    HRESULT _SHtoLP(SHORT dir, LONG seg, LONG off, LONG* pos, LONG) override
    {
        *pos = dir == 0 ? 10 * seg + off : row_pitch * seg + 10 * off;
        return S_OK;
    }
    HRESULT LPtoSH(LONG x, LONG y, LONG* c, LONG* h, LONG* r, LONG* v, LONG) override
    {
        *c = x / 10, *h = x % 10, *r = y / 100, *v = (y % 100) / 10;
        return S_OK;
    }
    HRESULT AdjustHeight(SHORT row, LONG y) override { return heights.emplace_back(row, y), S_OK; }

    // ---- IQJson: the undo engine's snapshots ----
    HRESULT GetJson(BSTR*) override { return E_NOTIMPL; }
    HRESULT SetJson(BSTR) override { return E_NOTIMPL; }
    HRESULT Post(BSTR, BSTR, BSTR*) override { return S_OK; }
    HRESULT Get(BSTR, BSTR* json, BSTR*) override
    {
        ++snapshots;
        *json = SysAllocString(u"{}");
        return S_OK;
    }

    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQCmdProc && engine) return engine->QueryInterface(riid, ppv);
        if (riid == IID_IProjLayers && layers) return layers->QueryInterface(riid, ppv);
        if (riid == IID_IQTimeScale && time_scale) return time_scale->QueryInterface(riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    IUnknown* unknown() { return static_cast<IPlanwork*>(this); }

    ComPtr<IQCmdProc> engine;
    ComPtr<IUnknown> layers;
    ComPtr<IQTimeScale> time_scale;
    LONG columns = 100;
    SHORT items = 5;
    SHORT item_height = 4;
    LONG row_pitch = 100;  // the screen height of a row
    LONG critical = 0;
    bool loop = false;
    std::function<SHORT(IUnknown*, IUnknown*)> link;
    int notified = 0, critical_cleared = 0, marks_cleared = 0, snapshots = 0;
    std::vector<LONG> requests;
    std::vector<IUnknown*> dropped_groups;  // compared only
    std::vector<std::pair<SHORT, LONG>> heights;
};

class EditTest : public SchedraTest {
protected:
    void SetUp() override
    {
        SchedraTest::SetUp();
        ASSERT_EQ(CoCreateInstance(CLSID_QCmdProc, nullptr, CLSCTX_INPROC_SERVER, IID_IQCmdProc, doc->engine.put_void()),
                  S_OK);
        doc->engine->put_Document(doc->unknown());
        layer = new_layer();
    }
    void TearDown() override
    {
        for (auto& l : layers_)
            l->Init(1);
        layers_.clear();
        layer = nullptr;
        if (doc->engine) doc->engine->put_Document(nullptr);
        doc = nullptr;
        SchedraTest::TearDown();
    }
    ComPtr<schedra::CProjLayer> new_layer()
    {
        auto l = schedra::CProjLayer::make();
        l->put_Document(doc->unknown());
        l->Init(0);
        layers_.push_back(l);
        return l;
    }
    // A real time scale of days (100 from 2024-04-01 unless told): the progress line and nodes
    // placed by date stand on it.
    void add_time_scale(DATE first = 45383.0, LONG days = 100)
    {
        CoCreateInstance(CLSID_QTimeScale, nullptr, CLSCTX_INPROC_SERVER, IID_IQTimeScale, doc->time_scale.put_void());
        ASSERT_TRUE(doc->time_scale);
        doc->time_scale->put_StartDate(first);
        doc->time_scale->put_Units(days);
        ASSERT_EQ(doc->time_scale->CreateFromDays(first, days, nullptr, nullptr, 0, 1), S_OK);
    }
    static IProjLayer* face(schedra::CProjLayer* l) { return l; }
    // A node of the layer at the sheet position, made through AddNode; borrowed from the layer.
    IProjNode* node_at(schedra::CProjLayer* l, LONG column, LONG row, LONG sub = 0)
    {
        ComPtr<IUnknown> unk;
        EXPECT_EQ(face(l)->AddNode(10 * column, 100 * row + 10 * sub, 0, unk.put()), S_OK);
        return unk.query<IProjNode>().get();
    }
    IProjAct* act_between(schedra::CProjLayer* l, IProjNode* a, IProjNode* b)
    {
        ComPtr<IUnknown> unk;
        EXPECT_EQ(face(l)->AddAct(a, b, unk.put()), S_OK);
        return unk.query<IProjAct>().get();
    }
    static SHORT count_of(IUnknown* list)
    {
        SHORT n = -1;
        if (auto nodes = ComPtr<IUnknown>(list).query<IProjNodes>()) nodes->get_Count(&n);
        if (auto acts = ComPtr<IUnknown>(list).query<IProjActs>()) acts->get_Count(&n);
        return n;
    }
    SHORT nodes_of(schedra::CProjLayer* l)
    {
        ComPtr<IUnknown> list;
        l->get_Nodes(list.put());
        return count_of(list.get());
    }
    SHORT acts_of(schedra::CProjLayer* l)
    {
        ComPtr<IUnknown> list;
        l->get_Activities(list.put());
        return count_of(list.get());
    }
    static ULONG refs(IUnknown* unk)
    {
        unk->AddRef();
        return unk->Release();
    }

    ComPtr<EditDoc> doc = EditDoc::make();
    ComPtr<schedra::CProjLayer> layer;
    std::vector<ComPtr<schedra::CProjLayer>> layers_;
};

}  // namespace schedra_test
