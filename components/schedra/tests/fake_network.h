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
#include <revertix/revertix.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <revertix/revertix.h>
#include <rostelstore/irosteldocument.h>
#include <revertix/revertix.h>
#include <schedra/schedra.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <schedra/not_implemented_faces.h>
#include "proj_act.h"
#include "proj_acts.h"
#include "proj_node.h"
#include "member_access.h"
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
                                 schedra::QSheetDCNotImpl<IQSheetDC>, IQJson> {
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
        return S_FALSE;  // it keeps no groups: none is in its list, as a document answers then
    }
    HRESULT get_CurrentRange(IUnknown** pVal) override { return current_range.copy_to(pVal); }
    HRESULT put_CurrentRange(IUnknown* newVal) override { return current_range = ComPtr<IUnknown>(newVal), S_OK; }
    HRESULT get_ViewMode(SHORT* pVal) override { return *pVal = view_mode, S_OK; }
    HRESULT get_SubItems(IUnknown** pVal) override { return sub_items.copy_to(pVal); }
    HRESULT put_ViewMode(SHORT newVal) override { return view_mode = newVal, S_OK; }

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
        if (riid == IID_IQCmdProc && undo) return undo->QueryInterface(riid, ppv);
        if (riid == IID_ISubItems && sub_items) return sub_items->QueryInterface(riid, ppv);
        if (riid == field_set_iid && field_set) return field_set->QueryInterface(riid, ppv);
        if (draw_attr && riid != IID_IUnknown && SUCCEEDED(draw_attr->QueryInterface(riid, ppv))) return S_OK;
        if (riid == IID_IOleObject && ole) return ole->QueryInterface(riid, ppv);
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

    // ---- the item area: the document's item font and colour, and per row the item shown, its
    // row line, font and colour ----
    HRESULT get_ItemFont(IFontDisp** pVal) override { return item_font.copy_to(pVal); }
    HRESULT put_ItemFont(IFontDisp* newVal) override
    {
        if (FAILED(item_result)) return item_result;
        item_font = ComPtr<IFontDisp>(newVal);
        return S_OK;
    }
    HRESULT get_ItemFontColor(OLE_COLOR* pVal) override { return *pVal = item_color, S_OK; }
    HRESULT put_ItemFontColor(OLE_COLOR newVal) override
    {
        if (FAILED(item_result)) return item_result;
        item_color = newVal;
        return S_OK;
    }
    HRESULT InsertAfterItemFieldString(SHORT nField, IUnknown* pObj) override
    {
        field_edits.emplace_back(nField, pObj);
        return S_OK;
    }
    HRESULT RemoveItemField(IUnknown* pObj) override
    {
        field_edits.emplace_back(-1, pObj);
        return S_OK;
    }
    HRESULT NotifyChanged() override { return ++views_notified, S_OK; }
    HRESULT RequestNotify(IUnknown* pSender, LONG nDispID) override
    {
        notices.emplace_back(pSender, nDispID);
        return S_OK;
    }
    SHORT FindItemIndex(IUnknown* pItem) override
    {
        SHORT index = -1;
        for (std::size_t i = 0; i < row_items.size(); ++i)
            if (row_items[i] && schedra::unknown_of(row_items[i].get()) == schedra::unknown_of(pItem))
                index = static_cast<SHORT>(i);
        return index;
    }
    HRESULT get_ItemObject(SHORT nIndex, IUnknown** pVal) override
    {
        *pVal = nullptr;
        if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= row_items.size()) return E_INVALIDARG;
        return row_items[static_cast<std::size_t>(nIndex)].copy_to(pVal);
    }
    HRESULT get_ItemLine(SHORT nIndex, IUnknown** pVal) override
    {
        *pVal = nullptr;
        const auto it = row_lines.find(nIndex);
        return it == row_lines.end() ? S_OK : it->second->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
    }
    HRESULT get_ItemFont(SHORT nIndex, IFontDisp** pVal) override { return row_fonts[nIndex].copy_to(pVal); }
    HRESULT put_ItemFont(SHORT nIndex, IFontDisp* newVal) override
    {
        row_fonts[nIndex] = ComPtr<IFontDisp>(newVal);
        return S_OK;
    }
    HRESULT get_ItemFontColor(SHORT nIndex, OLE_COLOR* pVal) override { return *pVal = row_colors[nIndex], S_OK; }
    HRESULT put_ItemFontColor(SHORT nIndex, OLE_COLOR newVal) override { return row_colors[nIndex] = newVal, S_OK; }

    // ---- the document's backup ("jsonbackup"), the only class its requests take ----
    HRESULT GetJson(BSTR*) override { return E_NOTIMPL; }
    HRESULT SetJson(BSTR) override { return E_NOTIMPL; }
    HRESULT Get(BSTR className, BSTR* json, BSTR* status) override
    {
        backup_requests.push_back("GET " + common::BstrToUtf8(className));
        if (status) {
            SysFreeString(*status);  // the caller lends an allocated text
            *status = platform::bstr_from(u"got");
        }
        if (!common::IsRequestKey(className, "jsonbackup")) return E_FAIL;
        *json = common::Utf8ToBstr(backup);
        return S_OK;
    }
    HRESULT Post(BSTR className, BSTR json, BSTR* status) override
    {
        backup_requests.push_back("POST " + common::BstrToUtf8(className));
        if (status) {
            SysFreeString(*status);  // the caller lends an allocated text
            *status = platform::bstr_from(u"posted");
        }
        if (!common::IsRequestKey(className, "jsonbackup")) return E_FAIL;
        backup = common::BstrToUtf8(json);
        return S_OK;
    }

    // A real undo engine attached to this document, with a first snapshot taken.
    void add_undo()
    {
        CoCreateInstance(CLSID_QCmdProc, nullptr, CLSCTX_INPROC_SERVER, IID_IQCmdProc, undo.put_void());
        ASSERT_TRUE(undo);
        undo->put_Document(static_cast<IQJson*>(this));
        undo->CommitCateg(1);
    }

    ComPtr<IFontDisp> item_font;
    OLE_COLOR item_color = 0;
    HRESULT item_result = S_OK;  // what put_ItemFont and put_ItemFontColor answer on failure
    std::vector<std::pair<SHORT, IUnknown*>> field_edits;  // -1: removed; compared only
    int views_notified = 0;
    std::vector<std::pair<IUnknown*, LONG>> notices;
    std::vector<ComPtr<IUnknown>> row_items;
    std::map<SHORT, ComPtr<IUnknown>> row_lines;
    std::map<SHORT, ComPtr<IFontDisp>> row_fonts;
    std::map<SHORT, OLE_COLOR> row_colors;
    std::string backup = R"({"doc":1})";
    std::vector<std::string> backup_requests;
    ComPtr<IQCmdProc> undo;
    IID field_set_iid = GUID_NULL;  // the field set's interface, answered by `field_set`
    ComPtr<IUnknown> field_set;
    ComPtr<IUnknown> sub_items;

    // The undo steps taken: every snapshot the undo engine asked for.
    int snapshots() const
    {
        return static_cast<int>(std::count(backup_requests.begin(), backup_requests.end(), std::string("GET jsonbackup")));
    }
    ComPtr<IUnknown> current_range;
    SHORT view_mode = 0;
    ComPtr<IUnknown> draw_attr;  // answers the document's drawing attributes when set
    ComPtr<IUnknown> ole;  // the document's OLE face (monikers), when a test gives it one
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
        start_node = nullptr;
    }

    HRESULT get_Document(IUnknown** pVal) override { return document.copy_to(pVal); }
    // Progress calculation and rescheduling, recorded with their date.
    HRESULT ActualSet(DATE date, LONG) override
    {
        actions.emplace_back("ActualSet", date);
        return S_OK;
    }
    HRESULT Reschedule(DATE date, LONG) override
    {
        actions.emplace_back("Reschedule", date);
        return S_OK;
    }
    std::vector<std::pair<std::string, DATE>> actions;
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
    HRESULT get_StartNode(IUnknown** pVal) override { return start_node.copy_to(pVal); }
    HRESULT put_StartNode(IUnknown* newVal) override
    {
        start_node = ComPtr<IUnknown>(newVal);
        return S_OK;
    }
    HRESULT put_IsActualLine(LONG newVal) override
    {
        actual_line.push_back(newVal);
        return S_OK;
    }

    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IProjNodes && nodes) return nodes->QueryInterface(riid, ppv);
        if (riid == IID_IProjActs && acts) return acts->QueryInterface(riid, ppv);
        if (riid == IID_IEnumVARIANT && acts) return acts->QueryInterface(riid, ppv);
        if (riid == IID_IRostelColumn && columns) return columns->QueryInterface(riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // As an item: its activities are its children, found by index; its own siblings and parent
    // are what the test gives it.
    HRESULT FindIndex(SHORT nIndex, IUnknown** ppUnk) override
    {
        *ppUnk = nullptr;
        ComPtr<IDispatch> item;
        if (acts->Item(nIndex, item.put()) != S_OK || !item) return S_FALSE;
        return item->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnk));
    }
    HRESULT get_Next(IUnknown** pVal) override { return next_sibling.copy_to(pVal), next_sibling ? S_OK : S_FALSE; }
    HRESULT get_Parent(IUnknown** pVal) override { return parent.copy_to(pVal), parent ? S_OK : S_FALSE; }
    HRESULT get_Name(BSTR* pVal) override { return *pVal = SysAllocString(name.c_str()), S_OK; }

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
    ComPtr<IUnknown> start_node;
    std::vector<LONG> actual_line;  // what put_IsActualLine was told
    ComPtr<IUnknown> columns;  // the layer's column face
    ComPtr<IUnknown> next_sibling, parent;
    std::u16string name = u"Layer";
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
    HRESULT GetMinSize(SHORT nRow, SHORT* pnMin) override
    {
        min_size_rows.push_back(nRow);
        *pnMin = min_size;
        return S_OK;
    }
    SHORT min_size = 5;
    std::vector<SHORT> min_size_rows;
    // The list's moves through its item tree are those of the item document `items`, when given.
    HRESULT MoveNextEx() override { return items ? items.query<IRostelDocument>()->MoveNextEx() : E_NOTIMPL; }
    HRESULT MovePrevEx(SHORT nLevel) override
    {
        return items ? items.query<IRostelDocument>()->MovePrevEx(nLevel) : E_NOTIMPL;
    }
    std::vector<ComPtr<FakeLayer>> layers;
    ComPtr<IUnknown> items;  // the item document whose moves the list plays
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
