// A graph attached to a real project: the project's faces, the undo bracket, which layers take
// part, the records of layers and activities, the resource names and the progress series.
#include <rostelstore/ids.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/not_implemented_faces.h>

#include "resources.h"
#include "test_util.h"

namespace graphel_test {
namespace {

using graphel::CMappedAct;

// Fixture for graphs attached to the project that ProjectTest sets up. The helpers read the public
// interface (names) as well as the implementation's records (act_ids), so a test can hold what a
// caller sees against what the graph keeps.
class GraphProjectTest : public ProjectTest {
protected:
    // The names in the order the graph numbers them. A failed read is reported but does not stop
    // the loop, so the result has as many entries as ResCount gave.
    std::vector<std::u16string> names(IQGraph* g)
    {
        std::vector<std::u16string> out;
        SHORT count = 0;
        g->get_ResCount(&count);
        for (SHORT i = 0; i < count; ++i) {
            platform::Bstr name;
            EXPECT_EQ(g->get_ResNames(i, name.put()), S_OK);
            out.push_back(name.str());
        }
        return out;
    }
    // Keeps the order of the layer's records, which the ordering test depends on. A position past
    // the list makes at() throw, so the test fails rather than reading beyond the end.
    std::vector<LONG> act_ids(IQGraph* g, std::size_t layer = 0)
    {
        std::vector<LONG> ids;
        for (const CMappedAct& a : impl(g)->layers().at(layer)->Acts)
            ids.push_back(a.ActID);
        return ids;
    }
    // Expected lists are built from the activities themselves, so no test depends on which numbers
    // the project hands out.
    LONG id_of(IProjAct* act)
    {
        LONG id = 0;
        act->get_ActID(&id);
        return id;
    }
};

TEST_F(GraphProjectTest, AnAttachedGraphAnswersTheProjectsFaces)
{
    auto g = attached_graph();
    ComPtr<IUnknown> document;
    ASSERT_EQ(g->get_Document(document.put()), S_OK);
    EXPECT_EQ(document.get(), shown());
    // This layer comes after attaching and is still counted: the fixture's own plus this one give
    // 2.
    add_layer();
    SHORT layers = 0;
    EXPECT_EQ(g->get_MaxLayer(&layers), S_OK);
    EXPECT_EQ(layers, 2);
    // These two faces are there while a project is attached. The same query for the sheet face
    // fails at the end of the test, once the graph has let go of the document.
    EXPECT_TRUE(g.query<IQSheetDC>());
    EXPECT_TRUE(g.query<IQCmdProc>());
    // Attaching the same document again does nothing; another one detaches from the first.
    EXPECT_EQ(g->Attach(shown()), S_OK);
    // Null is refused as an argument, yet the old document is dropped all the same. A caller
    // cannot take the error to mean that the graph is still attached.
    EXPECT_EQ(g->Attach(nullptr), E_INVALIDARG);
    EXPECT_EQ(g->get_Document(document.put()), S_FALSE);
    EXPECT_FALSE(g.query<IQSheetDC>());
}

TEST_F(GraphProjectTest, TheProjectsDateLineIsTheCalendarSets)
{
    ComPtr<IQCalSet> cal;
    shown()->QueryInterface(IID_IQCalSet, cal.put_void());
    ASSERT_TRUE(cal);
    // Set before attaching, because a linked graph copies the value at that moment.
    cal->put_DateLine1(7);
    auto g = attached_graph();
    SHORT line = 0;
    EXPECT_EQ(g->get_VeltaDateLine(&line), S_OK);
    EXPECT_EQ(line, 7);
    // Linked: attaching took the graph's date line and sum unit from it.
    g->get_DateLine(&line);
    EXPECT_EQ(line, 7);
    g->get_SumUnit(&line);
    EXPECT_EQ(line, 7);
    // InitNew clears the changed flag, so the check at the end speaks for the date line write
    // alone.
    g.query<IPersistStreamInit>()->InitNew();
    // The write goes through to the calendar set, which then reads 2, and it marks the graph
    // changed as well.
    EXPECT_EQ(g->put_VeltaDateLine(2), S_OK);
    cal->get_DateLine1(&line);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(g.query<IPersistStreamInit>()->IsDirty(), S_OK);
}

TEST_F(GraphProjectTest, SemaphoBracketsChangesIntoOneUndoStep)
{
    auto g = attached_graph();
    auto engine = doc_.query<IQCmdProc>();
    ASSERT_TRUE(engine);
    // Commits first, so that work left over from setting up the project does not run into the
    // bracket below.
    engine->Commit();
    LONG raised = 0;
    // Writing 1 raises the semaphore of the project's own command engine and writing 0 lowers it.
    // The layer's new name falls between the two and can be undone once the bracket is closed.
    ASSERT_EQ(g->put_Semapho(1), S_OK);
    engine->IsSemapho(&raised);
    EXPECT_NE(raised, 0);
    layer_->put_Name(bstr(u"変更").get());
    ASSERT_EQ(g->put_Semapho(0), S_OK);
    engine->IsSemapho(&raised);
    EXPECT_EQ(raised, 0);
    LONG can_undo = 0;
    engine->CanUndo(&can_undo);
    EXPECT_EQ(can_undo, 1);
    // A read revokes what is pending and commits; its output is not written.
    LONG out = 42;
    EXPECT_EQ(g->get_Semapho(&out), S_OK);
    EXPECT_EQ(out, 42);
}

TEST_F(GraphProjectTest, LayerParticipationFollowsTheMap)
{
    auto second = add_layer();
    second->put_Name(bstr(u"第二").get());
    // Hidden before the graph attaches, so the map takes over a 0 for this layer.
    second->put_IsShow(0);
    auto g = attached_graph();
    platform::Bstr name;
    LONG shown = -1;
    ASSERT_EQ(g->GetLayerInfo(1, name.put(), &shown), S_OK);
    EXPECT_EQ(name.str(), u"第二");
    EXPECT_EQ(shown, 0);  // from the layer's own IsShow
    // 5 is written and 1 is read back: the map keeps a flag, not the number it was given.
    ASSERT_EQ(g->put_IsShowLayer(1, 5), S_OK);
    ASSERT_EQ(g->get_IsShowLayer(1, &shown), S_OK);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(g.query<IPersistStreamInit>()->IsDirty(), S_FALSE);  // no changed flag

    // An emptied map is built again by a read, not by a write: after a write the map holds
    // only the layer written, so the other one reads as not taking part.
    impl(g.get())->visibility_map().clear();
    ASSERT_EQ(g->put_IsShowLayer(1, 1), S_OK);
    ASSERT_EQ(g->get_IsShowLayer(0, &shown), S_OK);
    EXPECT_EQ(shown, 0);
    impl(g.get())->visibility_map().clear();
    // The read finds an empty map and fills it from the layers' own flags, so layer 0, absent
    // after the write above, takes part again.
    ASSERT_EQ(g->get_IsShowLayer(0, &shown), S_OK);
    EXPECT_EQ(shown, 1);
    // No layer at that position: the list's own failure, the outputs untouched.
    shown = 3;
    EXPECT_EQ(g->GetLayerInfo(5, name.put(), &shown), E_INVALIDARG);
    EXPECT_EQ(shown, 3);
    // The same missing position gets another answer here than from GetLayerInfo: S_FALSE instead
    // of an error, and the output is set to 0 instead of being left at 3.
    EXPECT_EQ(g->get_IsShowLayer(5, &shown), S_FALSE);
    EXPECT_EQ(shown, 0);
}

TEST_F(GraphProjectTest, ActivitiesAreKeptByStartEqualStartsInTheLayersOrderAndIdleOnesLeftOut)
{
    // The numbers are start slot, end slot, work and cost, as the checks on the first record show
    // for the activity from 2 to 5.
    auto a = add_act(layer_.get(), 6, 9, 3, 300);
    auto b = add_act(layer_.get(), 2, 5, 3, 100);
    auto c = add_act(layer_.get(), 6, 8, 2, 50);
    auto idle = add_act(layer_.get(), 1, 4, 0, 1000);  // no work: not counted, its cost left out
    auto g = attached_graph();
    ASSERT_EQ(impl(g.get())->layers().size(), 1u);
    // The activity starting at 2 moves to the front. The two starting at 6 stay in the order they
    // were added, although the second of them ends earlier (8 against 9), so the end plays no part
    // in the sorting.
    EXPECT_EQ(act_ids(g.get()), (std::vector<LONG>{id_of(b.get()), id_of(a.get()), id_of(c.get())}));
    // 300 + 100 + 50 = 450; the idle activity's 1000 would have made it 1450.
    EXPECT_EQ(impl(g.get())->layers()[0]->AmountTotal, 450);
    const CMappedAct& first = impl(g.get())->layers()[0]->Acts[0];
    EXPECT_EQ(first.StartID, 2);
    EXPECT_EQ(first.EndID, 5);
    EXPECT_EQ(first.Work, 3);
    EXPECT_EQ(first.Cost, 100);
    EXPECT_TRUE(first.Act);
}

TEST_F(GraphProjectTest, ResourceNamesAreListedInTheOrderFirstMet)
{
    // The start slots fix the order in which the activities are visited, and with it the expected
    // order of names.
    auto a = add_act(layer_.get(), 1, 4, 3);
    auto b = add_act(layer_.get(), 5, 8, 3);
    auto c = add_act(layer_.get(), 9, 12, 3);
    set_extension(a.get(), {{"resources", {{{"name", "足場"}, {"volume", 2}}, {{"name", "型枠工"}}}}});
    // A resource document is the second source of names beside the JSON extension. It repeats one
    // name from the first activity and ends with a resource that has no name.
    auto rdom = resource_document(u"<pm:Resource name=\"鉄筋工\"/><pm:Resource name=\"足場\"/><pm:Resource/>");
    ASSERT_EQ(b->put_Sysquote(rdom.get()), S_OK);
    set_extension(c.get(), {{"resources", {{{"name", "ignored"}}}}}, "true");  // not a boolean
    auto g = attached_graph();
    // The first activity gives two names and the second adds one. Its repeated name is not listed
    // again, and the nameless resource appears as an empty string. The third activity's extension
    // is passed over.
    EXPECT_EQ(names(g.get()), (std::vector<std::u16string>{u"足場", u"型枠工", u"鉄筋工", u""}));
    // Losing its extension does not cost the third activity its record: it is still kept, with an
    // empty extension text.
    ASSERT_EQ(impl(g.get())->layers()[0]->Acts.size(), 3u);
    EXPECT_EQ(impl(g.get())->layers()[0]->Acts[2].ExtJson, "");
}

TEST_F(GraphProjectTest, TheExtensionReadAloneIsTheOneTheActivitysJsonFormCarries)
{
    auto a = add_act(layer_.get(), 1, 4, 3);
    auto b = add_act(layer_.get(), 5, 8, 3);
    auto c = add_act(layer_.get(), 9, 12, 3);
    // A fraction, a name outside ASCII and a second key beside the resources make differences in
    // number format, escaping or key order show up in the comparison of texts.
    set_extension(a.get(), {{"resources", {{{"name", "足場"}, {"price", 0.1}, {"volume", 2}}}}, {"メモ", "x"}});
    set_extension(b.get(), "text");
    auto g = attached_graph();
    const auto& acts = impl(g.get())->layers()[0]->Acts;
    ASSERT_EQ(acts.size(), 3u);
    for (const CMappedAct& act : acts) {
        platform::Bstr text;
        ASSERT_EQ(act.Act.query<IQJson>()->GetJson(text.put()), S_OK);
        // Two routes to one text: the record's was read when the graph attached, the other is cut
        // out of the activity's full JSON here. They have to agree character by character.
        EXPECT_EQ(act.ExtJson, graphel::ExtensionOfActivityJson(text.view()));
    }
    EXPECT_EQ(acts[0].ExtJson, R"({"resources":[{"name":"足場","price":0.1,"volume":2}],"メモ":"x"})");
    // An extension that is a bare string keeps its quotes, so it is still JSON and differs from
    // the empty text of an activity without one.
    EXPECT_EQ(acts[1].ExtJson, R"("text")");
    EXPECT_EQ(acts[2].ExtJson, "");
    (void)c;
}

TEST_F(GraphProjectTest, AnObjectThatIsNoDocumentBesideJsonResourcesGivesNoAmountButTheQuantity)
{
    auto g = graph();
    g->put_IsReferenceProj(0);
    g->put_ResName(bstr(u"足場").get());
    ASSERT_EQ(g->Attach(shown()), S_OK);
    // The record is filled by hand, because the test needs an object and a JSON extension side by
    // side.
    CMappedAct act;
    act.StartID = 1;
    act.EndID = 3;
    act.Work = act.Term = act.TermWithoutHoliday = 2;
    act.Cost = 500;
    // The volume is 4 in each slot and the amount is 10 * 4 = 40 in total.
    act.ExtJson = R"({"resources":[{"name":"足場","price":10,"volume":4}]})";
    auto not_a_document = new_graph();  // any object that is no resource document
    act.ObjectEx = ComPtr<IQGraph>(not_a_document).query<IDispatch>();
    // One cell per slot, well beyond the activity's end, so a write past slot 2 would land in the
    // vector and be seen.
    std::vector<LONG> units(41, 0);
    double cost = act.Cost;
    impl(g.get())->DistributeQuantity(act, units, cost, true, false, false);
    // The start slot is included and the end slot is not, so slots 1 and 2 are filled and 3 stays
    // empty. The quantity is not divided: both slots hold the full 4.
    EXPECT_EQ(units[1], 4);
    EXPECT_EQ(units[2], 4);
    EXPECT_EQ(units[3], 0);
    std::vector<double> amounts(41, 0.0);
    // With the object present the amount is not taken from the extension, although its price and
    // volume are there.
    impl(g.get())->DistributeAmount(act, amounts, cost, true, false, false);
    for (double cell : amounts)
        EXPECT_EQ(cell, 0);
    // Without the object the extension's amount is spread: 40 over two slots.
    act.ObjectEx.reset();
    // The same vector is used again. Its cells are all still 0, so the 20s below come from this
    // call alone.
    impl(g.get())->DistributeAmount(act, amounts, cost, true, false, false);
    EXPECT_EQ(amounts[1], 20);
    EXPECT_EQ(amounts[2], 20);
}

TEST_F(GraphProjectTest, ALayerAddedSinceThePatternWasStoredTakesItsOwnFlag)
{
    auto first = layer_;
    auto second = add_layer();
    add_act(first.get(), 1, 3, 2);
    add_act(second.get(), 1, 3, 2);
    auto g = graph();
    // Stored for one layer, which it hid; the second layer came later and is shown.
    impl(g.get())->SetPendingPattern({0x0000}, 1);
    // Attaching applies the pending pattern, which is why it has to be set before this call.
    ASSERT_EQ(g->Attach(shown()), S_OK);
    // layers() holds the layers that take part, not all those in the project, so the hidden first
    // one is missing.
    ASSERT_EQ(impl(g.get())->layers().size(), 1u);
    SHORT second_id = 0;
    second->get_LayerID(&second_id);
    EXPECT_EQ(impl(g.get())->layers()[0]->LayerID, second_id);
    // Attaching raised the stored count from 1 to 2; the added layer is now covered by the pattern
    // too.
    EXPECT_EQ(impl(g.get())->stored_layer_count(), 2);
    // One bit per layer, the first in the lowest bit: hidden gives 0 and shown gives 2, together
    // 0x0002.
    EXPECT_EQ(impl(g.get())->PackVisibility(), (std::vector<std::uint16_t>{0x0002}));
}

// A snapshot of the project's layers, as a child of the progress master keeps it: layers with
// fixed figures and a progress date.
class SnapLayer final
    : public platform::ComObject<SnapLayer, schedra::ProjLayerNotImpl<schedra::RostelNotImpl<IProjLayer>>> {
public:
    DATE date = 0;
    LONG total_work = 0, rated_work = 0;
    double total_cost = 0, rated_cost = 0;
    // Makes get_RatedTerm fail while the other figures can still be read, which gives a layer that
    // is readable in part.
    bool fail_reads = false;
    // Holds a reference to whatever was set last, so a test can see that the layer itself was
    // bound to a document.
    ComPtr<IUnknown> document;
    HRESULT get_ActualDate(DATE* p) override { return *p = date, S_OK; }
    HRESULT get_TotalTerm(LONG* p) override { return *p = 0, S_OK; }
    HRESULT get_TotalWork(LONG* p) override { return *p = total_work, S_OK; }
    HRESULT get_TotalCost(DOUBLE* p) override { return *p = total_cost, S_OK; }
    HRESULT get_RatedTerm(LONG* p) override { return *p = 0, fail_reads ? E_FAIL : S_OK; }
    HRESULT get_RatedWork(LONG* p) override { return *p = rated_work, S_OK; }
    HRESULT get_RatedCost(DOUBLE* p) override { return *p = rated_cost, S_OK; }
    HRESULT put_Document(IUnknown* d) override { return document = ComPtr<IUnknown>(d), S_OK; }
    HRESULT get_Document(IUnknown** p) override { return document.copy_to(p); }
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

// A layer list with just what a progress record needs: a count, items by position and a document
// that can be set.
class Snapshot final
    : public platform::ComObject<Snapshot, schedra::ProjLayersNotImpl<schedra::RostelDocumentNotImpl<IProjLayers>>> {
public:
    std::vector<ComPtr<SnapLayer>> layers;
    // Plain pointers without a reference, kept for comparing identity and not for calling through.
    std::vector<IUnknown*> bound;  // what Document was set to, in order
    HRESULT get_Count(SHORT* p) override { return *p = static_cast<SHORT>(layers.size()), S_OK; }
    // The caller receives its own reference from QueryInterface. For a position outside the list
    // the output is already null when the error is returned.
    HRESULT Item(SHORT i, IDispatch** p) override
    {
        *p = nullptr;
        if (i < 0 || static_cast<std::size_t>(i) >= layers.size()) return E_INVALIDARG;
        IProjLayer* layer = layers[static_cast<std::size_t>(i)].get();
        return layer->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(p));
    }
    HRESULT put_Document(IUnknown* d) override { return bound.push_back(d), S_OK; }
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

// Each tuple is one layer: total work, rated work, total cost, rated cost. All layers of a
// snapshot share its date.
ComPtr<Snapshot> snapshot(DATE date, std::initializer_list<std::tuple<LONG, LONG, double, double>> figures)
{
    auto s = Snapshot::make();
    for (auto [total_work, rated_work, total_cost, rated_cost] : figures) {
        auto layer = SnapLayer::make();
        layer->date = date;
        layer->total_work = total_work;
        layer->rated_work = rated_work;
        layer->total_cost = total_cost;
        layer->rated_cost = rated_cost;
        s->layers.push_back(layer);
    }
    return s;
}

TEST_F(GraphProjectTest, ProgressRecordsSumTheSnapshotsLayersAndSitInTheSlotOfTheirDate)
{
    auto g = attached_graph();
    auto* graph = impl(g.get());
    // Four days after the first day, so the record belongs in slot 4. The sums are 10 + 30 = 40
    // and 2 + 6 = 8 for work, and 4000 and 600 for cost.
    auto first = snapshot(kFirstDay + 4, {{10, 2, 1000, 100}, {30, 6, 3000, 500}});
    first->layers[1]->fail_reads = false;
    graphel::ProgressRecord one;
    ASSERT_TRUE(graph->MakeProgressRecord(static_cast<IProjLayers*>(first.get()), one));
    EXPECT_EQ(one.TotalWork, 40);
    EXPECT_EQ(one.RatedWork, 8);
    EXPECT_EQ(one.TotalCost, 4000);
    EXPECT_EQ(one.RatedCost, 600);
    EXPECT_EQ(one.Slot, 4);
    // Bound to the project while read, then let go.
    ASSERT_EQ(first->bound.size(), 2u);
    EXPECT_EQ(first->bound[0], shown());
    EXPECT_EQ(first->bound[1], nullptr);
    EXPECT_TRUE(first->layers[0]->document);

    // A layer whose figures cannot all be read adds nothing.
    auto second = snapshot(kFirstDay + 10, {{10, 6, 1000, 800}, {30, 30, 3000, 3000}});
    second->layers[1]->fail_reads = true;
    graphel::ProgressRecord two;
    // One unreadable layer does not fail the record. Its total work of 30 could be read, yet it is
    // left out, so TotalWork is 10 and the sums stay consistent with each other.
    ASSERT_TRUE(graph->MakeProgressRecord(static_cast<IProjLayers*>(second.get()), two));
    EXPECT_EQ(two.TotalWork, 10);
    EXPECT_EQ(two.Slot, 10);

    // The rise of the completion rate per slot, in 0.01 % units: 20 % over slots 0..3, then
    // from 20 % to 60 % over slots 4..9.
    graph->FillProgressIncrements(nullptr, one);
    // The earlier record gives the starting rate and slot; passing null for it, as above, starts
    // from 0 % at slot 0.
    graph->FillProgressIncrements(&one, two);
    const auto& cells = graph->graph_amounts();
    // 8 of 40 is 20 %, or 2000 units, and over four slots that is 500 each. The second record has
    // 6 of 10, 60 %, so the remaining 4000 units are shared by six slots.
    EXPECT_DOUBLE_EQ(cells.at(0), 500);
    EXPECT_DOUBLE_EQ(cells.at(3), 500);
    EXPECT_DOUBLE_EQ(cells.at(4), 4000.0 / 6);
    EXPECT_DOUBLE_EQ(cells.at(9), 4000.0 / 6);
    // The slot of the later record is not part of the span, so slot 10 stays empty.
    EXPECT_EQ(cells.at(10), 0);
    // By amount: 15 % then 80 %.
    g->put_ContentType(1);
    graph->FillProgressIncrements(nullptr, one);
    // 600 of 4000 is 15 %, or 1500 units over four slots, which makes 375. The earlier 500 is not
    // carried on; adding to it would read 875.
    EXPECT_DOUBLE_EQ(cells.at(0), 1500.0 / 4);
    // Nothing between equal slots or backwards.
    graph->FillProgressIncrements(&two, one);
    EXPECT_DOUBLE_EQ(cells.at(0), 1500.0 / 4);
    // The graph itself serves as an object that is no layer list.
    EXPECT_FALSE(graph->MakeProgressRecord(g.get(), one));  // no layer list
}

TEST_F(GraphProjectTest, TheProgressGraphNeedsASubItemMasterNamedProgress)
{
    auto g = attached_graph();
    LONG can = -1;
    // Starts from -1 to show that the 0 is written even though the answer is S_FALSE.
    EXPECT_EQ(g->get_CanVisualizeProgress(&can), S_FALSE);
    EXPECT_EQ(can, 0);
    EXPECT_EQ(impl(g.get())->FindProgressMaster(nullptr), E_INVALIDARG);

    ComPtr<IUnknown> subs_unknown;
    ASSERT_EQ(doc_->get_SubItems(subs_unknown.put()), S_OK);
    auto subs = subs_unknown.query<ISubItems>();
    ASSERT_TRUE(subs);
    // The first master has another name, so the search must go past it to reach the second.
    for (const char16_t* name : {u"工種", u"_progress"}) {
        ComPtr<IRostelDocument> master;
        ASSERT_EQ(CoCreateInstance(CLSID_RostelDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelDocument,
                                   master.put_void()),
                  S_OK);
        ComPtr<IRostel> root;
        ASSERT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, root.put_void()), S_OK);
        // The name is given to the root item, and the document carries it through put_Root.
        root->put_Name(bstr(name).get());
        ASSERT_EQ(master->put_Root(root.get()), S_OK);
        // The list takes over the reference it is given.
        VARIANT item{};
        item.vt = VT_DISPATCH;
        item.pdispVal = master.detach();
        ASSERT_EQ(subs->Add(item), S_OK);
    }
    EXPECT_EQ(g->get_CanVisualizeProgress(&can), S_OK);
    EXPECT_EQ(can, 1);
    // The progress graph over a master without snapshots has no records.
    g->put_IsProgress(1);
    // Updates the list after the switch, so that the progress graph has looked at the master
    // before its records are read.
    g->UpdateResourceList();
    EXPECT_TRUE(impl(g.get())->progress_records().empty());
}

}  // namespace
}  // namespace graphel_test
