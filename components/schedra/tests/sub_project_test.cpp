// Sub-projects and area deletion: copies of what lies in a rectangle (or of one activity with
// its nodes) in a stand-alone layer outside the layer list, and the deletion of the gathered
// objects from the current layer.
#include <schedra/iprojcomment.h>

#include <algorithm>

#include "item_rows_fixture.h"
#include "net_geometry.h"

namespace schedra_test {
namespace {

class SubProjectTest : public ItemRowsFixture {
protected:
    void SetUp() override
    {
        ItemRowsFixture::SetUp();
        mine = layer_at(doc.get(), 0);
        doc->put_CurrentLayer(mine.get());
        steps.clear();
    }
    // The rectangle around the objects' points and frames (right and bottom exclusive).
    RECT around(std::initializer_list<IUnknown*> objects)
    {
        RECT r{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
        const auto take = [&](LONG x0, LONG y0, LONG x1, LONG y1) {
            r = {std::min(r.left, x0), std::min(r.top, y0), std::max(r.right, x1 + 1), std::max(r.bottom, y1 + 1)};
        };
        for (IUnknown* o : objects) {
            if (auto node = schedra::Query<IProjNode>(o)) {
                LONG x = 0, y = 0;
                schedra::CalcNodePoint(node.get(), x, y, 0, true);
                take(x, y, x, y);
            } else if (auto comment = schedra::Query<IProjComment>(o)) {
                RECT f{};
                comment->GetFrameRect(0, &f.left, &f.top, &f.right, &f.bottom);
                take(f.left, f.top, f.right, f.bottom);
            }
        }
        return r;
    }
    template <typename I> ComPtr<I> nth(IProjLayer* layer, HRESULT (STDMETHODCALLTYPE IProjLayer::*list)(IUnknown**), SHORT at)
    {
        ComPtr<IUnknown> l;
        (layer->*list)(l.put());
        ComPtr<IDispatch> item;
        if (auto nodes = l.query<IProjNodes>()) nodes->Item(at, item.put());
        if (auto acts = l.query<IProjActs>()) acts->Item(at, item.put());
        if (auto comments = l.query<IProjComments>()) comments->Item(at, item.put());
        return item ? item.query<I>() : ComPtr<I>();
    }
    // Counts of nodes, activities and comments.
    static std::string contents(IUnknown* layer_unk)
    {
        auto layer = ComPtr<IUnknown>(layer_unk).query<IProjLayer>();
        ComPtr<IUnknown> n, a, c;
        layer->get_Nodes(n.put()), layer->get_Activities(a.put()), layer->get_Comments(c.put());
        SHORT nn = 0, na = 0, nc = 0;
        n.query<IProjNodes>()->get_Count(&nn), a.query<IProjActs>()->get_Count(&na);
        c.query<IProjComments>()->get_Count(&nc);
        return std::to_string(nn) + " " + std::to_string(na) + " " + std::to_string(nc);
    }
    // Row r's objects in the current layer: its two nodes, its activity and its comment.
    ComPtr<IProjNode> node_of_row(SHORT r, SHORT k) { return nth<IProjNode>(mine.get(), &IProjLayer::get_Nodes, 2 * r + k); }
    ComPtr<IProjAct> act_of_row(SHORT r) { return nth<IProjAct>(mine.get(), &IProjLayer::get_Activities, r); }
    ComPtr<IProjComment> comment_of_row(SHORT r) { return nth<IProjComment>(mine.get(), &IProjLayer::get_Comments, r); }

    ComPtr<IProjLayer> mine;
};

TEST_F(SubProjectTest, RectanglesGiveStandAloneCopies)
{
    const std::string before = contents(mine.get());
    const RECT whole = around({node_of_row(2, 0).get(), node_of_row(2, 1).get(), comment_of_row(2).get()});
    ComPtr<IUnknown> sub;
    ASSERT_EQ(doc->CreateSubProject(whole.left, whole.top, whole.right, whole.bottom, 0, 0, sub.put()), S_OK);
    EXPECT_EQ(contents(sub.get()), "2 1 1");
    EXPECT_EQ(contents(mine.get()), before);
    SHORT at = 0;
    layers(doc.get())->FindIndex(sub.get(), &at);
    EXPECT_EQ(at, -1);  // not among the document's layers
    sub.query<IProjLayer>()->Init(1);

    // One end of the activity only: the node without the activity.
    const RECT one = around({node_of_row(2, 0).get()});
    ComPtr<IUnknown> half;
    ASSERT_EQ(doc->CreateSubProject(one.left, one.top, one.right, one.bottom, 0, 0, half.put()), S_OK);
    EXPECT_EQ(contents(half.get()), "1 0 0");
    half.query<IProjLayer>()->Init(1);

    ComPtr<IUnknown> single;
    ASSERT_EQ(doc->CreateSingleSubProject(act_of_row(4).get(), 1, single.put()), S_OK);
    EXPECT_EQ(contents(single.get()), "2 1 0");
    EXPECT_EQ(contents(mine.get()), "14 7 8");  // the activity and its two nodes left the layer
    single.query<IProjLayer>()->Init(1);
    ComPtr<IUnknown> empty;
    ASSERT_EQ(doc->CreateSingleSubProject(comment_of_row(1).get(), 0, empty.put()), S_OK);
    EXPECT_EQ(contents(empty.get()), "0 0 0");
    empty.query<IProjLayer>()->Init(1);
}

TEST_F(SubProjectTest, DeletingTheStartNodeClearsItAndTheCriticalMarks)
{
    auto start = node_of_row(3, 0);
    mine->put_StartNode(start.get());
    doc->put_IsCritical(1);
    act_of_row(5)->put_IsCritical(1);
    const RECT area = around({start.get(), node_of_row(3, 1).get()});
    steps.clear();
    ComPtr<IUnknown> sub;
    ASSERT_EQ(doc->CreateSubProject(area.left, area.top, area.right, area.bottom, 1, 0, sub.put()), S_OK);
    ComPtr<IUnknown> now;
    mine->get_StartNode(now.put());
    EXPECT_FALSE(now);
    LONG critical = 1, marked = 1;
    doc->get_IsCritical(&critical);
    act_of_row(4)->get_IsCritical(&marked);  // row 5's activity is the fifth now
    EXPECT_EQ(critical, 0);
    EXPECT_EQ(marked, 0);
    EXPECT_EQ(contents(mine.get()), "14 7 8");
    // The copy of the start node is the sub-project's own start node.
    ComPtr<IUnknown> copied_start;
    sub.query<IProjLayer>()->get_StartNode(copied_start.put());
    EXPECT_TRUE(copied_start);
    sub.query<IProjLayer>()->Init(1);
}

TEST_F(SubProjectTest, AreaDeletionKeepsNodesThatRefuse)
{
    auto kept = node_of_row(6, 0);
    kept->AddOutlineRef();
    const RECT area = around({kept.get(), node_of_row(6, 1).get(), comment_of_row(6).get()});
    ASSERT_EQ(doc->DeleteArea(area.left, area.top, area.right, area.bottom, 0), S_OK);
    EXPECT_EQ(contents(mine.get()), "15 7 7");
    EXPECT_EQ(node_of_row(6, 0).get(), kept.get());
    EXPECT_TRUE(dirty(doc.get()));
    kept->ReleaseOutlineRef();

    // Nothing in the area: nothing changes, not even the modified flag.
    plan()->set_modified(false);
    const std::string before = contents(mine.get());
    EXPECT_EQ(doc->DeleteArea(-50, -50, -40, -40, 0), S_OK);
    EXPECT_EQ(contents(mine.get()), before);
    EXPECT_FALSE(dirty(doc.get()));
}

TEST_F(SubProjectTest, WithoutACurrentLayerNothingHappens)
{
    auto bare = schedra::CPlanwork::make();
    ComPtr<IUnknown> sub;
    EXPECT_EQ(bare->CreateSubProject(0, 0, 100, 100, 1, 0, sub.put()), S_FALSE);
    EXPECT_EQ(bare->CreateSingleSubProject(act_of_row(0).get(), 1, sub.put()), S_FALSE);
    EXPECT_EQ(bare->DeleteArea(0, 0, 100, 100, 0), S_FALSE);
    EXPECT_FALSE(sub);
}

TEST_F(SubProjectTest, ActivitiesAreFoundByColumnRangeInEveryLayer)
{
    EXPECT_EQ(doc->_FindActivityFromIDRange(0, 10, nullptr), E_INVALIDARG);
    ComPtr<IUnknown> found;
    // Row r's activities run from column 4r (+1 in the second layer) to 4r+1 (+1).
    ASSERT_EQ(doc->_FindActivityFromIDRange(4, 9, found.put()), S_OK);
    SHORT n = 0;
    found.query<IProjActs>()->get_Count(&n);
    EXPECT_EQ(n, 3);  // rows 1 and 2 of the first layer, row 1 of the second
}

}  // namespace
}  // namespace schedra_test
