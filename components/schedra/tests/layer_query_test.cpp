// The questions editors ask a layer: nodes and comments in a rectangle (half-open, wholly
// inside), activities between chosen nodes, the nodes that stay, the extent of the network and
// the anchor of a group of comments. The grid of the fixture: column c is x = 10c, row r with
// sub-line v is y = 100r + 10v.
#include <schedra/iprojcomments.h>

#include "edit_fixture.h"

namespace schedra_test {
namespace {

// A result list the layer fills with borrowed pointers; emptied without releasing.
template <typename I> class Borrowed {
public:
    explicit Borrowed(const CLSID& clsid)
    {
        // A constructor cannot use the fatal ASSERT macros, so a failed creation is reported here
        // without stopping the test.
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<I>(), list.put_void()), S_OK);
    }
    // The body runs before the member is destroyed, so the list is already empty when its own
    // reference is dropped.
    ~Borrowed() { list->RemoveAll(0); }
    // The pointer is lent without a reference for the caller and is good as long as this object
    // lives.
    IUnknown* unk() const { return list.get(); }
    SHORT count() const
    {
        SHORT n = 0;
        list->get_Count(&n);
        return n;
    }
    bool has(IUnknown* object) const
    {
        SHORT at = -1;
        // COM guarantees one identity pointer per object through IUnknown, so the argument is
        // first queried for it and a caller may pass any interface of the object. An answer other
        // than S_OK counts as not found.
        return list->FindIndex(ComPtr<IUnknown>(object).query<IUnknown>().get(), &at) == S_OK;
    }
    ComPtr<I> list;
};
using NodeList = Borrowed<IProjNodes>;
using ActList = Borrowed<IProjActs>;
using CommentList = Borrowed<IProjComments>;

class QueryTest : public EditTest {
protected:
    // The frame runs from the start column to the end column and covers the full height of its
    // row: columns 6 to 9 in row 3 give (60, 300) - (90, 400).
    ComPtr<IUnknown> comment(LONG start, LONG end, SHORT row)
    {
        ComPtr<IUnknown> c;
        EXPECT_EQ(face(layer.get())->AddComment(start, end, row, c.put()), S_OK);
        return c;
    }
};

TEST_F(QueryTest, NodesInARectangleCountItsLeftAndTopButNotItsRightAndBottom)
{
    IProjNode* corner = node_at(layer.get(), 2, 0, 1);   // (20, 10): on the left and top edges
    IProjNode* inside = node_at(layer.get(), 3, 0, 2);   // (30, 20)
    IProjNode* right = node_at(layer.get(), 4, 0, 2);    // (40, 20): on the right edge
    IProjNode* bottom = node_at(layer.get(), 3, 0, 3);   // (30, 30): on the bottom edge
    NodeList found(CLSID_ProjNodes);
    // The arguments are left, top, right, bottom, so a node counts when 20 <= x < 40 and 10 <= y <
    // 30. The corner passes on both lower bounds; x = 40 and y = 30 each fail on an upper one.
    ASSERT_EQ(face(layer.get())->GetNodeInRect(20, 10, 40, 30, 0, found.unk()), S_OK);
    EXPECT_EQ(found.count(), 2);
    EXPECT_TRUE(found.has(corner));
    EXPECT_TRUE(found.has(inside));
    EXPECT_FALSE(found.has(right));
    EXPECT_FALSE(found.has(bottom));

    // The result list must be of the kind the question fills: a comment list is refused for nodes,
    // a node list for comments, and null as well.
    CommentList wrong(CLSID_ProjComments);
    EXPECT_EQ(face(layer.get())->GetNodeInRect(0, 0, 100, 100, 0, wrong.unk()), E_INVALIDARG);
    EXPECT_EQ(face(layer.get())->GetNodeInRect(0, 0, 100, 100, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(face(layer.get())->GetCommentInRect(0, 0, 100, 100, 0, found.unk()), E_INVALIDARG);
}

TEST_F(QueryTest, CommentsCountOnlyWhenWhollyInside)
{
    auto c = comment(2, 4, 1);  // frame (20, 100) - (40, 200)
    struct Case {
        RECT area;
        bool found;
    };
    // Unlike a node, a frame may touch the right and bottom edges of the area and still count,
    // because its own edges are compared and not a single point.
    const Case cases[] = {
        {{20, 100, 40, 200}, true},   // edges touching from inside
        {{0, 0, 500, 500}, true},
        {{21, 100, 40, 200}, false},  // the frame sticks out by one pixel
        {{20, 100, 40, 199}, false},
        {{50, 100, 90, 200}, false},  // apart
    };
    for (const Case& k : cases) {
        // A new list for each case keeps a comment found earlier from passing for a find in this
        // one.
        CommentList found(CLSID_ProjComments);
        ASSERT_EQ(face(layer.get())->GetCommentInRect(k.area.left, k.area.top, k.area.right, k.area.bottom, 0,
                                                      found.unk()),
                  S_OK);
        EXPECT_EQ(found.has(c.get()), k.found) << k.area.left << "," << k.area.top << "," << k.area.right << ","
                                              << k.area.bottom;
    }
}

TEST_F(QueryTest, ActivitiesBetweenChosenNodesAndTheNodesThatStay)
{
    IProjNode* a = node_at(layer.get(), 1, 0);
    IProjNode* b = node_at(layer.get(), 3, 0);
    IProjNode* c = node_at(layer.get(), 5, 0);
    IProjAct* ab = act_between(layer.get(), a, b);
    act_between(layer.get(), b, c);
    {
        NodeList chosen(CLSID_ProjNodes);
        chosen.list->Add(pointer_variant(a));
        ActList acts(CLSID_ProjActs);
        ASSERT_EQ(face(layer.get())->GetActInNode(chosen.unk(), acts.unk()), S_OK);
        // An activity needs both of its ends among the chosen nodes.
        EXPECT_EQ(acts.count(), 0) << "only the start node of the activity is chosen";
        chosen.list->Add(pointer_variant(b));
        ASSERT_EQ(face(layer.get())->GetActInNode(chosen.unk(), acts.unk()), S_OK);
        // The activity from b to c stays out, since c was not chosen.
        EXPECT_EQ(acts.count(), 1);
        EXPECT_TRUE(acts.has(ab));
    }
    // The marks are initialised before two are set, so that b is the one node left without a mark,
    // and unmarked nodes are the ones that stay.
    layer->InitNodeMark();
    a->put_IsMark(1);
    c->put_IsMark(1);
    NodeList stays(CLSID_ProjNodes);
    ASSERT_EQ(face(layer.get())->GetStayNode(nullptr, stays.unk()), S_OK);
    EXPECT_EQ(stays.count(), 1);
    EXPECT_TRUE(stays.has(b));
}

TEST_F(QueryTest, ExtentOfTheNetwork)
{
    // The outputs start at -1 so that the zeros expected below prove they were written.
    LONG x_min = -1, x_max = -1;
    SHORT row_min = -1, row_max = -1;
    ASSERT_EQ(face(layer.get())->GetProjectRange(&x_min, &row_min, &x_max, &row_max), S_OK);
    // An empty network still answers S_OK, but with the minimum above the maximum (32000 against
    // 0). A caller has to recognise this inverted range, while the rectangle is simply all zeros.
    EXPECT_EQ(std::make_tuple(x_min, row_min, x_max, row_max), std::make_tuple(LONG(32000), SHORT(32000), LONG(0), SHORT(0)));
    LONG l = -1, t = -1, r = -1, b = -1;
    ASSERT_EQ(face(layer.get())->GetProjectRect(0, &l, &t, &r, &b), S_OK);
    EXPECT_EQ(std::make_tuple(l, t, r, b), std::make_tuple(LONG(0), LONG(0), LONG(0), LONG(0)));

    // Comments alone: the first one sets the range.
    comment(6, 9, 3);
    ASSERT_EQ(face(layer.get())->GetProjectRange(&x_min, &row_min, &x_max, &row_max), S_OK);
    // The range names the last row itself, whereas the rectangle ends at its lower edge: row 3
    // gives a bottom of 400.
    EXPECT_EQ(std::make_tuple(x_min, row_min, x_max, row_max), std::make_tuple(LONG(6), SHORT(3), LONG(9), SHORT(3)));
    ASSERT_EQ(face(layer.get())->GetProjectRect(0, &l, &t, &r, &b), S_OK);
    EXPECT_EQ(std::make_tuple(l, t, r, b), std::make_tuple(LONG(60), LONG(300), LONG(90), LONG(400)));

    // A node widens the range; its single point is lost in the union with the first frame.
    node_at(layer.get(), 2, 1, 1);
    ASSERT_EQ(face(layer.get())->GetProjectRange(&x_min, &row_min, &x_max, &row_max), S_OK);
    EXPECT_EQ(std::make_tuple(x_min, row_min, x_max, row_max), std::make_tuple(LONG(2), SHORT(1), LONG(9), SHORT(3)));
    ASSERT_EQ(face(layer.get())->GetProjectRect(0, &l, &t, &r, &b), S_OK);
    // The node at (20, 110) moves the range to column 2 and row 1, yet the rectangle stays as it
    // was, so the two answers can disagree.
    EXPECT_EQ(std::make_tuple(l, t, r, b), std::make_tuple(LONG(60), LONG(300), LONG(90), LONG(400)));
    node_at(layer.get(), 1, 0, 0);
    ASSERT_EQ(face(layer.get())->GetProjectRect(0, &l, &t, &r, &b), S_OK);
    // Two nodes span a real area, (10, 0) - (20, 110), and its union with the frame (60, 300) -
    // (90, 400) gives this result.
    EXPECT_EQ(std::make_tuple(l, t, r, b), std::make_tuple(LONG(10), LONG(0), LONG(90), LONG(400)));
}

TEST_F(QueryTest, ThePivotCommentIsTheLeftmostThenTheUppermost)
{
    CommentList none(CLSID_ProjComments);
    LONG x = -1, y = -1;
    EXPECT_EQ(face(layer.get())->GetPivotCommentPos(none.unk(), &x, &y, 0), E_FAIL);
    // The position is set to zero even though the call fails, so the result code is what tells an
    // empty group from an anchor at the origin.
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(LONG(0), LONG(0)));

    auto lower = comment(4, 8, 3);
    auto upper = comment(4, 6, 1);
    // This comment has the uppermost row of the three but loses on its column, which is compared
    // first.
    auto later = comment(5, 6, 0);
    // Declared after the comments, the group is destroyed before them and so empties its borrowed
    // pointers while they are still alive.
    CommentList group(CLSID_ProjComments);
    for (auto* c : {lower.get(), upper.get(), later.get()})
        group.list->Add(pointer_variant(c));
    ASSERT_EQ(face(layer.get())->GetPivotCommentPos(group.unk(), &x, &y, 0), S_OK);
    // The two comments at column 4 tie on x = 40, and row 1 beats row 3 although the other was
    // added first. The y is 100 * 1 + 10 * 1, one sub-line below the top of the frame.
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(LONG(40), LONG(110))) << "column 4, row 1, offset 1";
}

}  // namespace
}  // namespace schedra_test
