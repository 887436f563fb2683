// The accumulation per slot: quantities and amounts of the graph's resource, stacked or per
// layer, on a real project, and the distribution of single activity records.
#include "test_util.h"

namespace graphel_test {
namespace {

using graphel::CMappedAct;

// Tests set up activities, attach a graph and compare a window of its per-slot cells. The helpers
// read the cells straight from the implementation object, because the tests need values before
// anything is drawn.
class AccumulationTest : public ProjectTest {
protected:
    // A graph in resource mode for the resource "R".
    ComPtr<IQGraph> resource_graph()
    {
        auto g = graph();
        // With 0 the graph reads the activities' resources; with 1 it counts activities, as the
        // rebuild in the resource name test shows.
        g->put_IsReferenceProj(0);
        g->put_ResName(bstr(u"R").get());
        return g;
    }
    // The window is half open: 9 to 16 gives slots 9 through 15. Most tests take a slot on either
    // side of the activity to show that nothing spills over.
    static std::vector<LONG> units(IQGraph* g, std::size_t layer, LONG from, LONG to)
    {
        const auto& cells = impl(g)->layers().at(layer)->Units;
        return std::vector<LONG>(cells.begin() + from, cells.begin() + to);
    }
    static std::vector<double> amounts(IQGraph* g, std::size_t layer, LONG from, LONG to)
    {
        const auto& cells = impl(g)->layers().at(layer)->Amounts;
        return std::vector<double>(cells.begin() + from, cells.begin() + to);
    }
    void resources(IProjAct* act, const nlohmann::json& list) { set_extension(act, {{"resources", list}}); }
};

// Volume 7 over the 5 slots 10 to 14 gives 1 each with 2 left over. The two spare units go to
// slots 10 and 11, or to 13 and 14 when summing late. The end slot 15 is not part of the activity.
TEST_F(AccumulationTest, AProratedVolumeIsSharedOverTheWorkingSlotsEarliestOrLatestFirst)
{
    auto act = add_act(layer_.get(), 10, 15, 5);
    resources(act.get(), {{{"name", "R"}, {"volume", 7}, {"is_daily", true}}});
    auto g = resource_graph();
    ASSERT_EQ(g->Attach(shown()), S_OK);
    EXPECT_EQ(units(g.get(), 0, 9, 16), (std::vector<LONG>{0, 2, 2, 1, 1, 1, 0}));
    EXPECT_EQ(impl(g.get())->layers()[0]->UnitTotal, 7);
    EXPECT_EQ(impl(g.get())->max_units(), 2);
    g->put_IsSumLate(1);
    // The late setting takes effect only through this rebuild.
    g->UpdateResourceList();
    EXPECT_EQ(units(g.get(), 0, 9, 16), (std::vector<LONG>{0, 1, 1, 1, 2, 2, 0}));
}

// Two resources on one activity let the cells show which name was used: 3 for "R", 5 for "S", and
// 1 once the graph counts activities instead.
TEST_F(AccumulationTest, TheResourceNameRebuildsAtOnceOtherSettingsAtTheNextRebuild)
{
    auto act = add_act(layer_.get(), 10, 12, 2);
    resources(act.get(), {{{"name", "R"}, {"volume", 3}}, {{"name", "S"}, {"volume", 5}}});
    auto g = resource_graph();
    ASSERT_EQ(g->Attach(shown()), S_OK);
    EXPECT_EQ(units(g.get(), 0, 10, 12), (std::vector<LONG>{3, 3}));
    g->put_ResName(bstr(u"S").get());
    EXPECT_EQ(units(g.get(), 0, 10, 12), (std::vector<LONG>{5, 5}));
    g->put_IsReferenceProj(1);
    // Still the values for "S": the new mode is stored but the cells are not gathered again until
    // the notice below.
    EXPECT_EQ(units(g.get(), 0, 10, 12), (std::vector<LONG>{5, 5}));
    // The project's notices: -11 rebuilds, -2 lets the project go.
    impl(g.get())->OnChanged(-11);
    EXPECT_EQ(units(g.get(), 0, 10, 12), (std::vector<LONG>{1, 1}));
    impl(g.get())->OnChanged(-2);
    ComPtr<IUnknown> document;
    EXPECT_EQ(g->get_Document(document.put()), S_FALSE);
    EXPECT_TRUE(impl(g.get())->layers().empty());
}

TEST_F(AccumulationTest, VolumesBySlotAndWholeVolumesSharedOut)
{
    // The fractions show that volumes are cut, not rounded: 2.9 becomes 2, which fills two of five
    // slots where 3 would fill three, and 3.7 becomes 3 in each slot.
    const struct {
        const char* what;
        nlohmann::json resource;
        std::vector<LONG> cells;  // slots 10..14
    } cases[] = {
        {"volume 2 over 5 slots", {{"name", "R"}, {"volume", 2.9}, {"is_daily", true}}, {1, 1, 0, 0, 0}},
        {"per slot", {{"name", "R"}, {"volume", 3.7}}, {3, 3, 3, 3, 3}},
        {"another name", {{"name", "S"}, {"volume", 3}}, {0, 0, 0, 0, 0}},
        {"no name counts", {{"volume", 1}}, {1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        auto act = add_act(layer_.get(), 10, 15, 5);
        // json::array makes the one-element list explicit; braces around a single json value may
        // be taken as a plain copy of it.
        resources(act.get(), nlohmann::json::array({c.resource}));
        auto g = resource_graph();
        ASSERT_EQ(g->Attach(shown()), S_OK);
        EXPECT_EQ(units(g.get(), 0, 10, 15), c.cells) << c.what;
        // The cases share one project, so each lets go of it and removes its activity; otherwise
        // the next case would gather both activities.
        g->Detach();
        layer_->DeleteAct(act.get(), 0);
    }
}

// The first layer works in slots 2 and 3, the second in 3 and 4. Kept apart, each row holds its
// own ones. Stacked, the second row includes the first, so slot 3 holds 2 and the row's total is
// 4.
TEST_F(AccumulationTest, LayersStackUnlessTheCumulativeLineShowsThemApart)
{
    auto second = add_layer();
    add_act(layer_.get(), 2, 4, 2);
    add_act(second.get(), 3, 5, 2);
    auto g = graph();  // counting mode: one per activity and slot
    g->put_DisplayStyle(kGraphCumulative);
    g->put_IsLayerSep(1);
    ASSERT_EQ(g->Attach(shown()), S_OK);
    ASSERT_EQ(impl(g.get())->layers().size(), 2u);
    EXPECT_EQ(units(g.get(), 0, 1, 6), (std::vector<LONG>{0, 1, 1, 0, 0}));
    EXPECT_EQ(units(g.get(), 1, 1, 6), (std::vector<LONG>{0, 0, 1, 1, 0}));
    for (SHORT style : {kGraphCumulative, kGraphHistogram, kGraphTable}) {
        g->put_DisplayStyle(style);
        // Each round misses one of the two conditions for separate rows: the cumulative style
        // without the layer setting, or the setting with another style. All three must therefore
        // stack.
        g->put_IsLayerSep(style == kGraphCumulative ? 0 : 1);
        g->UpdateResourceList();
        EXPECT_EQ(units(g.get(), 1, 1, 6), (std::vector<LONG>{0, 1, 2, 1, 0})) << style;
        EXPECT_EQ(impl(g.get())->layers()[1]->UnitTotal, 4);
        EXPECT_EQ(impl(g.get())->max_units(), 2);
    }
}

// Slot 12 is a holiday within an activity of 3 working slots. Quantities fall on 10, 11 and 13,
// passing over it, while the cost of 300 goes as 100 to each of 10, 11 and 12.
TEST_F(AccumulationTest, WorkAcrossAShownHolidaySkipsItForQuantitiesButNotForAmounts)
{
    auto scale = doc_.query<IQTimeScale>();
    ASSERT_EQ(scale->put_IsHoliday(12, 1), S_OK);
    LONG skip = 0;
    doc_.query<IQSheetDC>()->get_IsSkip(12, &skip);
    // The zero expected in slot 12 means something only if the sheet really skips that slot, so
    // this is checked first.
    ASSERT_EQ(skip, 1);
    auto act = add_act(layer_.get(), 10, 15, 3, 300);
    act->put_IsAccrossHoliday(1);
    auto g = graph();
    ASSERT_EQ(g->Attach(shown()), S_OK);
    EXPECT_EQ(units(g.get(), 0, 9, 16), (std::vector<LONG>{0, 1, 1, 0, 1, 0, 0}));
    g->put_ContentType(kGraphAmount);
    g->put_CurveID(3);  // over the work, not the whole term
    g->UpdateResourceList();
    EXPECT_EQ(amounts(g.get(), 0, 9, 16), (std::vector<double>{0, 100, 100, 100, 0, 0, 0}));
    EXPECT_EQ(impl(g.get())->max_amount(), 100);
    // Resources by amount: price × volume, spread the same way.
    auto g2 = resource_graph();
    g2->put_ContentType(kGraphAmount);
    g2->put_CurveID(3);
    // 20 × 3 is 60, or 20 in each of three slots. The activity's own cost of 300 plays no part in
    // resource mode.
    resources(act.get(), {{{"name", "R"}, {"price", 20}, {"volume", 3}}});
    ASSERT_EQ(g2->Attach(shown()), S_OK);
    EXPECT_EQ(amounts(g2.get(), 0, 9, 16), (std::vector<double>{0, 20, 20, 20, 0, 0, 0}));
}

// The cost of 500 gives 100 a slot over the term of 5, and 250 a slot over the work of 2. The
// total stays 500 either way the amount is spread.
TEST_F(AccumulationTest, FullTermLayersSpreadTheAmountOverTheWholeTerm)
{
    add_act(layer_.get(), 10, 15, 2, 500);
    auto g = graph();
    g->put_ContentType(kGraphAmount);
    g->put_CurveID(5);  // the whole term
    ASSERT_EQ(g->Attach(shown()), S_OK);
    EXPECT_EQ(amounts(g.get(), 0, 10, 16), (std::vector<double>{100, 100, 100, 100, 100, 0}));
    g->put_CurveID(3);  // the work only
    g->UpdateResourceList();
    EXPECT_EQ(amounts(g.get(), 0, 10, 16), (std::vector<double>{250, 250, 0, 0, 0, 0}));
    EXPECT_EQ(impl(g.get())->layers()[0]->AmountTotal, 500);
    // Quantities ignore the whole term.
    g->put_CurveID(5);
    g->put_ContentType(kGraphQuantity);
    g->UpdateResourceList();
    EXPECT_EQ(units(g.get(), 0, 10, 16), (std::vector<LONG>{1, 1, 0, 0, 0, 0}));
}

// Cost 90 over slots 1 to 3 gives 30 each, and 30 over slots 2 to 4 gives 10 each, so the shared
// slots 2 and 3 hold 40. The resource worth 9000 must not show up in these sums.
TEST_F(AccumulationTest, CountingModeCountsActivitiesAndSpreadsTheirCost)
{
    add_act(layer_.get(), 1, 4, 3, 90);
    auto other = add_act(layer_.get(), 2, 5, 3, 30);
    resources(other.get(), {{{"name", "R"}, {"price", 1000}, {"volume", 9}}});
    auto g = graph();
    ASSERT_EQ(g->Attach(shown()), S_OK);
    EXPECT_EQ(units(g.get(), 0, 0, 6), (std::vector<LONG>{0, 1, 2, 2, 1, 0}));
    g->put_ContentType(kGraphAmount);
    g->UpdateResourceList();
    EXPECT_EQ(amounts(g.get(), 0, 0, 6), (std::vector<double>{0, 30, 40, 40, 10, 0}));
    // Without an XML document the graph always counts.
    graphel::SetGraphDomMakerForTests([](const CLSID&, IXMLDOMDocument** out) {
        *out = nullptr;
        return REGDB_E_CLASSNOTREG;
    });
    // Only this graph is created while the replacement maker fails; the reset straight after keeps
    // the failure from reaching graphs made later.
    auto plain = graph();
    graphel::SetGraphDomMakerForTests(nullptr);
    // Asks for resource mode, yet the cells below are still counts of activities.
    plain->put_IsReferenceProj(0);
    ASSERT_EQ(plain->Attach(shown()), S_OK);
    EXPECT_EQ(units(plain.get(), 0, 0, 6), (std::vector<LONG>{0, 1, 2, 2, 1, 0}));
}

// Both names are listed while both layers show. Hiding layer 1 and rebuilding drops its name from
// the list and its row from the gathered layers.
TEST_F(AccumulationTest, AHiddenLayerTakesNoPartAndItsNamesAreNotCollected)
{
    auto second = add_layer();
    resources(add_act(layer_.get(), 1, 3, 2).get(), {{{"name", "見える"}, {"volume", 1}}});
    resources(add_act(second.get(), 1, 3, 2).get(), {{{"name", "隠れた"}, {"volume", 1}}});
    auto g = resource_graph();
    ASSERT_EQ(g->Attach(shown()), S_OK);
    SHORT count = 0;
    g->get_ResCount(&count);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(g->put_IsShowLayer(1, 0), S_OK);
    g->UpdateResourceList();
    g->get_ResCount(&count);
    // Stops the test here on a wrong count, since the name at index 0 is read next.
    ASSERT_EQ(count, 1);
    platform::Bstr name;
    g->get_ResNames(0, name.put());
    EXPECT_EQ(name.str(), u"見える");
    EXPECT_EQ(impl(g.get())->layers().size(), 1u);
}

// Single records: a span shorter than the count and slots beyond the sheet.
TEST_F(AccumulationTest, ASpanShorterThanItsCountLeavesTheRemainderOutAndSlotsBeyondTheSheetAreNotFilled)
{
    auto g = graph();
    ASSERT_EQ(g->Attach(shown()), S_OK);
    CMappedAct act;
    act.StartID = 10;
    act.EndID = 12;
    // The span 10 to 12 has two slots but the work is 5. Each slot gets 500 / 5 = 100, so 200 is
    // placed and the other 300 is not squeezed into the span.
    act.Work = act.Term = act.TermWithoutHoliday = 5;
    act.Cost = 500;
    std::vector<double> cells(41, 0.0);
    double cost = act.Cost;
    impl(g.get())->DistributeAmount(act, cells, cost, true, false, false);
    EXPECT_EQ(cells[10], 100);
    EXPECT_EQ(cells[11], 100);
    EXPECT_EQ(cells[12], 0);

    // The sheet has slots 0..40: an activity running past it fills only those.
    act.StartID = 38;
    // Seven slots from 38, of which the sheet has only 38, 39 and 40. The share stays 700 / 7 =
    // 100 and is not raised to make up for the slots beyond the end.
    act.EndID = 45;
    act.Work = act.Term = 7;
    std::vector<LONG> units(41, 0);
    impl(g.get())->DistributeQuantity(act, units, cost, true, false, false);
    EXPECT_EQ(units[37], 0);
    EXPECT_EQ(units[38], 1);
    EXPECT_EQ(units[40], 1);
    cells.assign(41, 0.0);
    // The amount is passed beside the record, so both are set to the same figure.
    act.Cost = cost = 700;
    impl(g.get())->DistributeAmount(act, cells, cost, true, false, false);
    EXPECT_EQ(cells[40], 100);
    // An activity before the sheet fills nothing.
    act.StartID = -5;
    act.EndID = -1;
    // Cleared first, so that the count of 41 zeros proves this call wrote nothing.
    units.assign(41, 0);
    impl(g.get())->DistributeQuantity(act, units, cost, true, false, false);
    EXPECT_EQ(std::count(units.begin(), units.end(), 0), 41);
}

}  // namespace
}  // namespace graphel_test
