// The layer's spatial index: the nodes and activities that can show in a rectangle, found
// without walking the layer, in the lists' order; it follows moves, deletions and shapes. The
// grid of the fixture: column c is x = 10c, row r with sub-line v is y = 100r + 10v.
#include <platform/storage/font.h>
#include <schedra/ids.h>
#include <schedra/iprojlayerindex.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

#include "edit_fixture.h"
#include "network_index.h"

namespace schedra_test {
namespace {

class LayerIndexTest : public EditTest {
protected:
    void SetUp() override
    {
        EditTest::SetUp();
        doc->items = 40;
        index = ComPtr<IUnknown>(static_cast<IProjLayer*>(layer.get())).query<IProjLayerIndex>();
        ASSERT_TRUE(index);
    }
    struct Found {
        std::vector<IUnknown*> nodes, acts;
    };
    Found find(const RECT& r)
    {
        Found f;
        EXPECT_EQ(index->FindInRect(0, &r, &f.nodes, &f.acts), S_OK);
        return f;
    }
    static IUnknown* id(IUnknown* object) { return ComPtr<IUnknown>(object).query<IUnknown>().get(); }
    static bool has(const std::vector<IUnknown*>& list, IUnknown* object)
    {
        return std::any_of(list.begin(), list.end(), [&](IUnknown* m) { return id(m) == id(object); });
    }
    ComPtr<IProjLayerIndex> index;
};

TEST_F(LayerIndexTest, FindsEveryNodeInsideAndNothingFarInTheListsOrder)
{
    std::vector<IProjNode*> nodes;
    for (LONG row = 0; row < 40; row += 3)
        for (LONG column = 0; column < 100; column += 7)
            nodes.push_back(node_at(layer.get(), column, row, 1));
    const RECT areas[] = {{200, 500, 400, 1300}, {0, 0, 60, 90}, {650, 3000, 1000, 4000}, {5000, 0, 6000, 100}};
    for (const RECT& r : areas) {
        const Found f = find(r);
        std::vector<IUnknown*> expected_order;
        for (IProjNode* n : nodes) {
            POINT p{};
            n->RecalcPosition(0, &p);
            const bool inside = p.x >= r.left && p.x < r.right + 3 && p.y >= r.top && p.y < r.bottom;
            // Within a few columns and a row of the rectangle at most.
            const bool near = p.x >= r.left - 40 && p.x <= r.right + 40 && p.y >= r.top - 200 && p.y <= r.bottom + 200;
            if (inside) { EXPECT_TRUE(has(f.nodes, n)) << "missing " << p.x << "," << p.y; }
            if (!near) { EXPECT_FALSE(has(f.nodes, n)) << "far " << p.x << "," << p.y; }
            if (has(f.nodes, n)) expected_order.push_back(id(n));
        }
        std::vector<IUnknown*> got;
        for (IUnknown* m : f.nodes)
            got.push_back(id(m));
        EXPECT_EQ(got, expected_order);
    }
}

TEST_F(LayerIndexTest, FollowsMovedAndDeletedNodesAndTheShapesOfActivities)
{
    IProjNode* a = node_at(layer.get(), 2, 2, 1);
    IProjNode* b = node_at(layer.get(), 60, 30, 1);
    IProjAct* ab = act_between(layer.get(), a, b);
    const RECT near_a{0, 150, 60, 260};
    // A straight or curved route's box meets only what lies between its ends.
    ab->put_Shape(0);
    EXPECT_TRUE(has(find(near_a).nodes, a));
    EXPECT_TRUE(has(find(near_a).acts, ab));
    const RECT beside{10, 3500, 60, 3600};  // a's column, below both ends
    EXPECT_FALSE(has(find(beside).acts, ab));
    const RECT outside{800, 150, 900, 260};  // right of both ends
    EXPECT_FALSE(has(find(outside).acts, ab));
    // Bent at its start, the route shows wherever its start's column or its end's row shows.
    ab->put_Shape(5);
    EXPECT_TRUE(has(find(beside).acts, ab));
    EXPECT_TRUE(has(find(RECT{800, 3000, 900, 3100}).acts, ab));
    EXPECT_FALSE(has(find(outside).acts, ab));

    // A moved node is found where it went and not where it was.
    ASSERT_EQ(a->put_HorzID(80), S_OK);
    EXPECT_FALSE(has(find(near_a).nodes, a));
    EXPECT_TRUE(has(find(RECT{780, 150, 840, 260}).nodes, a));
    // A deleted one is found nowhere.
    ASSERT_EQ(face(layer.get())->DeleteNode(b, 0), S_OK);
    EXPECT_FALSE(has(find(RECT{0, 0, 1000, 4000}).nodes, b));
}

TEST_F(LayerIndexTest, ThePaintsSearchTellsRoutesFromWhatOnlyTheShapesRulesShow)
{
    IProjNode* a = node_at(layer.get(), 2, 2, 1);
    IProjNode* b = node_at(layer.get(), 60, 30, 1);
    IProjAct* ab = act_between(layer.get(), a, b);
    IProjNode* c = node_at(layer.get(), 5, 10, 1);
    IProjNode* d = node_at(layer.get(), 8, 10, 1);
    IProjAct* cd = act_between(layer.get(), c, d);  // straight, listed after ab
    constexpr int kNone = -1;
    struct Case {
        SHORT shape;
        RECT rect;
        LONG reach;
        int kind;  // of ab; kNone when it is not found
        LONG gap = -1;  // from ab's columns (x 20 to 620) to the rectangle, when checked
    } cases[] = {
        {5, {0, 150, 60, 260}, 0, 0, 0},    // about its start: the route
        {5, {10, 3500, 60, 3600}, 0, 2},    // its start's column, far below: the rule alone
        {5, {800, 3000, 900, 3100}, 0, 1, 180},  // its end's row, right of both ends: its texts' row
        {5, {800, 3000, 900, 3100}, 300, 0},  // grown by the reach, the rectangle meets its box
        {5, {800, 150, 900, 260}, 0, kNone},  // neither its start's column nor its end's row
        {6, {590, 3500, 620, 3600}, 0, 2},    // bent at its end: the end's column
        {6, {800, 150, 900, 260}, 0, 1},      // and the start's row, where its texts stand
        {6, {800, 3000, 900, 3100}, 0, kNone},
        {0, {10, 3500, 60, 3600}, 0, kNone},  // straight: its box alone
    };
    for (const Case& t : cases) {
        ab->put_Shape(t.shape);
        std::vector<IUnknown*> nodes, acts;
        std::vector<BYTE> kinds;
        std::vector<LONG> gaps;
        ASSERT_EQ(index->FindInRectSplit(0, &t.rect, t.reach, &nodes, &acts, &kinds, &gaps, nullptr), S_OK);
        ASSERT_EQ(kinds.size(), acts.size());
        ASSERT_EQ(gaps.size(), acts.size());
        const auto at = std::find_if(acts.begin(), acts.end(), [&](IUnknown* m) { return id(m) == id(ab); });
        const int kind = at == acts.end() ? kNone : kinds[at - acts.begin()];
        EXPECT_EQ(kind, t.kind) << "shape " << t.shape << " at " << t.rect.left << "," << t.rect.top << " reach "
                                << t.reach;
        if (t.gap >= 0 && at != acts.end()) { EXPECT_EQ(gaps[at - acts.begin()], t.gap); }
        // The lists keep the collection's order, and the older search finds the same activities.
        if (at != acts.end() && has(acts, cd)) {
            EXPECT_LT(at - acts.begin(), std::find_if(acts.begin(), acts.end(), [&](IUnknown* m) {
                                             return id(m) == id(cd);
                                         }) - acts.begin());
        }
        if (t.reach == 0) { EXPECT_EQ(has(find(t.rect).acts, ab), t.kind != kNone); }
    }
    const RECT all{0, 0, 1000, 4000};
    std::vector<IUnknown*> nodes, acts;
    std::vector<BYTE> kinds;
    EXPECT_EQ(index->FindInRectSplit(0, nullptr, 0, &nodes, &acts, &kinds, nullptr, nullptr), E_POINTER);
    ComPtr<IUnknown> list;
    layer->get_Activities(list.put());
    list.query<IProjActs>()->put_SortMode(1);
    EXPECT_EQ(index->FindInRectSplit(0, &all, 0, &nodes, &acts, &kinds, nullptr, nullptr), S_FALSE);
    EXPECT_TRUE(acts.empty() && kinds.empty());
}

TEST_F(LayerIndexTest, TheLengthOfATextRowsNameFollowsARenameAtTheNextSearch)
{
    // Found by its texts' row alone (kind 1), the activity comes with its name's length as it
    // stands at each search, without a rebuild of the index; the other kinds come with -1.
    IProjNode* a = node_at(layer.get(), 2, 2, 1);
    IProjNode* b = node_at(layer.get(), 60, 30, 1);
    IProjAct* ab = act_between(layer.get(), a, b);
    ab->put_Shape(5);
    auto search = [&](const RECT& r) {
        std::vector<IUnknown*> nodes, acts;
        std::vector<BYTE> kinds;
        std::vector<LONG> gaps, lengths;
        EXPECT_EQ(index->FindInRectSplit(0, &r, 0, &nodes, &acts, &kinds, &gaps, &lengths), S_OK);
        EXPECT_EQ(lengths.size(), acts.size());
        const auto at = std::find_if(acts.begin(), acts.end(), [&](IUnknown* m) { return id(m) == id(ab); });
        EXPECT_NE(at, acts.end());
        return at == acts.end() || lengths.size() != acts.size() ? std::pair{-9, LONG{-9}}
                                                                  : std::pair{static_cast<int>(kinds[at - acts.begin()]),
                                                                              lengths[at - acts.begin()]};
    };
    const RECT text_row{800, 3000, 900, 3100}, route{0, 150, 60, 260};
    for (const std::u16string& name : {std::u16string(u"基礎"), std::u16string(57, u'長'), std::u16string()}) {
        ASSERT_EQ(ab->put_Name(platform::Bstr(name).get()), S_OK);
        EXPECT_EQ(search(text_row), std::pair(1, static_cast<LONG>(name.size())));
        EXPECT_EQ(search(route), std::pair(0, LONG{-1}));
    }
}

TEST_F(LayerIndexTest, AnActivityGivenTextsThatCanStandAnywhereIsToldApartAtTheNextSearch)
{
    // Bent at its start, the activity shows far below by its start's column alone (kind 2). A
    // leader, a font of its own or upright text, each given after a search, lets its texts stand
    // anywhere (kind 3) at the next one; taken away again, it is kind 2 once more.
    IProjNode* a = node_at(layer.get(), 2, 2, 1);
    IProjNode* b = node_at(layer.get(), 60, 30, 1);
    IProjAct* ab = act_between(layer.get(), a, b);
    ab->put_Shape(5);
    const RECT below{10, 3500, 60, 3600};
    auto kind_of_ab = [&] {
        std::vector<IUnknown*> nodes, acts;
        std::vector<BYTE> kinds;
        EXPECT_EQ(index->FindInRectSplit(0, &below, 0, &nodes, &acts, &kinds, nullptr, nullptr), S_OK);
        const auto at = std::find_if(acts.begin(), acts.end(), [&](IUnknown* m) { return id(m) == id(ab); });
        return at == acts.end() ? -1 : static_cast<int>(kinds[at - acts.begin()]);
    };
    ASSERT_EQ(kind_of_ab(), 2);
    ComPtr<IUnknown> leader;
    ASSERT_EQ(CoCreateInstance(CLSID_ProjLeader, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, leader.put_void()), S_OK);
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.lpstrName = const_cast<LPOLESTR>(u"Sans");
    desc.cySize.int64 = 90000;
    desc.sWeight = 400;
    ComPtr<IFontDisp> font;
    ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()), S_OK);
    const std::pair<const char*, std::function<void(bool)>> changes[] = {
        {"leader", [&](bool on) { ASSERT_EQ(ab->put_Leader(on ? leader.get() : nullptr), S_OK); }},
        {"font", [&](bool on) { ASSERT_EQ(ab->put_TextFont(on ? font.get() : nullptr), S_OK); }},
        {"upright", [&](bool on) { ASSERT_EQ(ab->put_IsVert(on ? 1 : 0), S_OK); }},
    };
    for (const auto& [what, change] : changes) {
        change(true);
        EXPECT_EQ(kind_of_ab(), 3) << what;
        change(false);
        EXPECT_EQ(kind_of_ab(), 2) << what;
    }
}

TEST_F(LayerIndexTest, ASortedActivityListOrNoSheetIsLeftToAWalkOverEverything)
{
    node_at(layer.get(), 1, 1);
    std::vector<IUnknown*> nodes, acts;
    const RECT all{0, 0, 1000, 4000};
    ComPtr<IUnknown> list;
    layer->get_Activities(list.put());
    list.query<IProjActs>()->put_SortMode(1);
    EXPECT_EQ(index->FindInRect(0, &all, &nodes, &acts), S_FALSE);
    EXPECT_TRUE(nodes.empty());
    list.query<IProjActs>()->put_SortMode(0);
    EXPECT_EQ(index->FindInRect(0, &all, &nodes, &acts), S_OK);
    EXPECT_EQ(nodes.size(), 1u);
    EXPECT_EQ(index->FindInRect(0, nullptr, &nodes, &acts), E_POINTER);

    auto alone = schedra::CProjLayer::make();  // no document: no sheet to place anything on
    alone->Init(0);
    auto alone_index = ComPtr<IUnknown>(static_cast<IProjLayer*>(alone.get())).query<IProjLayerIndex>();
    EXPECT_EQ(alone_index->FindInRect(0, &all, &nodes, &acts), S_FALSE);
    alone->Init(1);
}

}  // namespace
}  // namespace schedra_test

namespace schedra_test {
namespace {

// The grid's own search against a plain test of every box: areas open to the first or last rows
// (as a paint near the sheet's start asks), areas beyond everything, boxes in negative cells,
// boxes over many blocks and activities found both by their boxes and by their shapes' rules.
TEST(NetworkIndexGrid, FindsWhatAPlainTestOfEveryBoxFinds)
{
    constexpr LONG kOpen0 = std::numeric_limits<LONG>::min(), kOpen1 = std::numeric_limits<LONG>::max();
    std::vector<IUnknown*> nodes, acts;
    std::vector<schedra::CellArea> node_cells;
    std::vector<schedra::NetworkIndex::ActCells> act_cells;
    // Stand-in identities: the index only hands the pointers back.
    auto tag = [](std::uintptr_t i) { return reinterpret_cast<IUnknown*>((i + 1) * 16); };
    for (LONG i = 0; i < 300; ++i) {
        const LONG col = (i * 37) % 500 - 120, row = (i * 13) % 90 - 20;
        nodes.push_back(tag(nodes.size()));
        node_cells.push_back({col, col, row, row});
        schedra::NetworkIndex::ActCells a;
        a.box = {col, col + (i % 7 == 0 ? 400 : i % 5), row, row + (i % 11 == 0 ? 60 : i % 3)};
        // Bent shapes, shown beyond their boxes by a column or a row as well.
        a.has_band_row = i % 4 == 0;
        a.band_row = row + i % 9;
        a.has_band_col = i % 6 == 0;
        a.band_col = col + 3;
        acts.push_back(tag(1000 + acts.size()));
        act_cells.push_back(a);
    }
    schedra::NetworkIndex index;
    index.build(nodes, node_cells, acts, act_cells, 7);
    const schedra::CellArea areas[] = {
        {-13, 98, kOpen0, 22}, {100, 200, 30, kOpen1}, {kOpen0 / 2, kOpen1 / 2, kOpen0, kOpen1},
        {600, 700, 0, 10},     {-500, -130, -50, 80},  {0, 31, -8, -1},
    };
    auto meets = [](const schedra::CellArea& a, const schedra::CellArea& b) {
        return a.col0 <= b.col1 && b.col0 <= a.col1 && a.row0 <= b.row1 && b.row0 <= a.row1;
    };
    auto shows = [&](const schedra::NetworkIndex::ActCells& a, const schedra::CellArea& area) {
        return meets(a.box, area) || (a.has_band_row && a.band_row >= area.row0 && a.band_row <= area.row1) ||
               (a.has_band_col && a.band_col >= area.col0 && a.band_col <= area.col1);
    };
    for (const schedra::CellArea& area : areas) {
        std::vector<IUnknown*> want_nodes, want_acts, got_nodes, got_acts;
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (meets(node_cells[i], area)) want_nodes.push_back(nodes[i]);
        for (std::size_t i = 0; i < acts.size(); ++i)
            if (shows(act_cells[i], area)) want_acts.push_back(acts[i]);
        index.find(area, area, &got_nodes, &got_acts);
        EXPECT_EQ(got_nodes, want_nodes) << area.col0 << ".." << area.col1 << " x " << area.row0 << ".." << area.row1;
        EXPECT_EQ(got_acts, want_acts) << area.col0 << ".." << area.col1 << " x " << area.row0 << ".." << area.row1;
        // The paint's search finds the same, each once and in the list's order.
        std::vector<unsigned char> kinds;
        index.find_split(area, area, area, &got_nodes, &got_acts, &kinds, nullptr);
        EXPECT_EQ(got_nodes, want_nodes);
        EXPECT_EQ(got_acts, want_acts) << area.col0 << ".." << area.col1 << " x " << area.row0 << ".." << area.row1;
    }
}

// A paint that asks again for the areas it asked before is answered from the last search: the
// answer stays what a fresh index gives, between other areas and after the index is made again
// from moved cells (no answer of the old network survives the new one).
TEST(NetworkIndexGrid, ASearchAskedAgainAnswersAsAFreshIndex)
{
    auto tag = [](std::uintptr_t i) { return reinterpret_cast<IUnknown*>((i + 1) * 16); };
    auto network = [&](LONG shift, std::vector<IUnknown*>& nodes, std::vector<schedra::CellArea>& node_cells,
                       std::vector<IUnknown*>& acts, std::vector<schedra::NetworkIndex::ActCells>& act_cells,
                       std::vector<std::u16string>& names) {
        names.resize(200);
        for (LONG i = 0; i < 200; ++i) {
            const LONG col = (i * 37 + shift) % 300, row = (i * 13 + shift) % 60;
            nodes.push_back(tag(nodes.size()));
            node_cells.push_back({col, col, row, row});
            schedra::NetworkIndex::ActCells a;
            a.box = {col, col + i % 5, row, row + i % 3};
            a.has_band_row = i % 4 == 0;
            a.band_row = row + i % 9;
            a.text_row = row + i % 2;
            a.free_text = i % 10 == 0;
            names[static_cast<std::size_t>(i)] = std::u16string(static_cast<std::size_t>(i % 17), u'x');
            a.name = &names[static_cast<std::size_t>(i)];
            acts.push_back(tag(1000 + acts.size()));
            act_cells.push_back(a);
        }
    };
    struct Answer {
        std::vector<IUnknown*> nodes, acts;
        std::vector<unsigned char> kinds;
        std::vector<schedra::CellArea> boxes;
        std::vector<LONG> names;
        bool operator==(const Answer& o) const
        {
            auto same_boxes = [&] {
                for (std::size_t i = 0; i < boxes.size(); ++i)
                    if (boxes[i].col0 != o.boxes[i].col0 || boxes[i].col1 != o.boxes[i].col1 ||
                        boxes[i].row0 != o.boxes[i].row0 || boxes[i].row1 != o.boxes[i].row1)
                        return false;
                return true;
            };
            return nodes == o.nodes && acts == o.acts && kinds == o.kinds && names == o.names &&
                   boxes.size() == o.boxes.size() && same_boxes();
        }
    };
    auto ask = [](const schedra::NetworkIndex& index, const schedra::CellArea& area) {
        const schedra::CellArea route{area.col0 - 2, area.col1 + 2, area.row0 - 2, area.row1 + 2};
        Answer out;
        index.find_split(area, route, area, &out.nodes, &out.acts, &out.kinds, &out.boxes, &out.names);
        return out;
    };
    const schedra::CellArea areas[] = {{10, 80, 5, 30}, {100, 180, 20, 50}, {10, 80, 5, 30}, {10, 80, 5, 31}};
    std::vector<IUnknown*> nodes, acts;
    std::vector<schedra::CellArea> node_cells;
    std::vector<schedra::NetworkIndex::ActCells> act_cells;
    std::vector<std::u16string> names;
    network(0, nodes, node_cells, acts, act_cells, names);
    schedra::NetworkIndex index;
    index.build(nodes, node_cells, acts, act_cells, 1);
    for (const schedra::CellArea& area : areas) {
        schedra::NetworkIndex fresh;
        fresh.build(nodes, node_cells, acts, act_cells, 1);
        const Answer want = ask(fresh, area);
        EXPECT_FALSE(want.acts.empty());
        EXPECT_TRUE(ask(index, area) == want) << area.col0 << ".." << area.col1;
        EXPECT_TRUE(ask(index, area) == want) << "asked again: " << area.col0 << ".." << area.col1;
    }
    // A rename shows in the answer given again.
    const Answer before = ask(index, areas[0]);
    for (std::u16string& name : names)
        name += u"yy";
    const Answer renamed = ask(index, areas[0]);
    EXPECT_EQ(renamed.acts, before.acts);
    EXPECT_NE(renamed.names, before.names);
    // The index made again from moved cells answers the same area for the moved network.
    std::vector<IUnknown*> moved_nodes, moved_acts;
    std::vector<schedra::CellArea> moved_node_cells;
    std::vector<schedra::NetworkIndex::ActCells> moved_act_cells;
    std::vector<std::u16string> moved_names;
    network(17, moved_nodes, moved_node_cells, moved_acts, moved_act_cells, moved_names);
    index.build(moved_nodes, moved_node_cells, moved_acts, moved_act_cells, 2);
    schedra::NetworkIndex fresh;
    fresh.build(moved_nodes, moved_node_cells, moved_acts, moved_act_cells, 2);
    const Answer moved = ask(fresh, areas[0]);
    EXPECT_FALSE(moved == before);
    EXPECT_TRUE(ask(index, areas[0]) == moved);
}

}  // namespace
}  // namespace schedra_test
