// Comments placed from what their trackers leave, the rubber band and the area zoom, on a real
// project: the rectangles stand for the trackers' results.
#include <schedra/iprojcomment.h>
#include <schedra/iprojcomments.h>
#include <schedra/iprojnodes.h>
#include <schedra/iqsheetdc.h>

#include "net_edits.h"
#include "net_fixture.h"

namespace arrowpane_test {
namespace {

// These tests put comments on the layer, hand the function under test the rectangle or point a
// finished drag would leave, and read the outcome back from the project. The outcome shows in the
// comment's columns and row, in the number of comments, and in the message boxes and beeps that
// ui_ collects. Positions are built from column_left and row_top, so they follow the fixture's
// layout instead of fixed pixels. A true return does not mean that the project changed: a move
// that is taken back and a span that makes no comment return true as well.
class NetCommentsTest : public NetEditsFixture {
protected:
    ComPtr<IProjComment> comment(LONG first, LONG last, SHORT row)
    {
        // AddComment hands back a plain IUnknown, so the comment interface is queried from it. The
        // commit comes before the return, which keeps this setup apart from the edit the test
        // makes next.
        ComPtr<IUnknown> made;
        EXPECT_EQ(layer_->AddComment(first, last, row, made.put()), S_OK);
        engine_->Commit();
        return made.query<IProjComment>();
    }
    RECT frame_of(IProjComment* c)
    {
        // The rectangle starts out zeroed because the call's result is not checked.
        RECT r{};
        c->GetFrameRect(0, &r.left, &r.top, &r.right, &r.bottom);
        return r;
    }
    // The top of a row, and the left edge of a column.
    LONG row_top(LONG row) { return cell(0, row, 0).y; }
    LONG column_left(LONG column) { return cell(column, 0, 0).x; }
    // The defaulted comparison lets a test check both columns and the row in one expectation.
    struct Place {
        LONG start, end;
        SHORT row;
        bool operator==(const Place&) const = default;
    };
    static Place place_of(IProjComment* c)
    {
        Place p{};
        c->get_StartID(&p.start);
        c->get_EndID(&p.end);
        c->get_HeadingPosition(&p.row);
        return p;
    }
    int comments() { return count_of<IProjComments>(&IProjLayer::get_Comments); }
    // Taken from the first two rows, so it holds for the others only while the fixture's rows are
    // equally high.
    LONG row_height() { return row_top(1) - row_top(0); }
};

TEST_F(NetCommentsTest, TheGrabPointsRowIsTheRowAMovedCommentTakes)
{
    auto c = comment(5, 10, 2);
    const RECT frame = frame_of(c.get());
    // The box's top ends just above row 4, the grab point lies inside it.
    const LONG grab = 6;
    // Three pixels above row 4 the box's top is still in row 3, but the grab point six pixels
    // further down is three pixels inside row 4. Reading the row from the top edge alone would
    // give 3 and fail the test.
    const LONG top = row_top(4) - 3;
    const RECT moved{column_left(12), top, column_left(17), top + (frame.bottom - frame.top)};
    EXPECT_TRUE(arrowpane::PlaceMovedComment(*v_, c.get(), moved, frame, grab));
    EXPECT_EQ(place_of(c.get()), (Place{12, 17, 4}));
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(NetCommentsTest, AMoveOntoAnotherCommentIsTakenBack)
{
    auto a = comment(5, 10, 2);
    comment(5, 10, 4);
    const RECT frame = frame_of(a.get());
    // Columns 6 to 11 on row 4 share columns 6 to 10 with the other comment. The move is still
    // reported as handled, so only the restored place and the message tell that it was refused.
    const RECT moved{column_left(6), row_top(4) + 1, column_left(11), row_top(4) + 10};
    EXPECT_TRUE(arrowpane::PlaceMovedComment(*v_, a.get(), moved, frame, 0));
    EXPECT_EQ(place_of(a.get()), (Place{5, 10, 2}));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"注釈が重なっています");
}

TEST_F(NetCommentsTest, ACommentMovedToOneColumnOrBelowTheLastRowIsDeleted)
{
    struct Case {
        const char* what;
        LONG right_column;
        LONG y;
    };
    // Three row heights under the top of the last row is well past that row's bottom edge.
    const LONG below = row_top(kItemRows - 1) + 3 * row_height();
    // Each case breaks one rule only. The first has both edges in column 8 on a valid row; the
    // second spans columns 8 to 12, so its row alone is the reason for the deletion. The comment
    // can be made anew at the same place because the pass before deleted its own.
    for (const Case c : {Case{"one column", 8, row_top(3)}, Case{"below the rows", 12, below}}) {
        auto doomed = comment(5, 10, 2);
        // The comment is selected first so that the end of the pass can show that the deletion
        // also takes it out of the selection.
        v_->SelectOne(0, doomed.get());
        const int before = comments();
        ui_->boxes.clear();
        const RECT frame = frame_of(doomed.get());
        const RECT moved{column_left(8) + 2, c.y + 1, column_left(c.right_column) + 5, c.y + 10};
        EXPECT_TRUE(arrowpane::PlaceMovedComment(*v_, doomed.get(), moved, frame, 0)) << c.what;
        EXPECT_EQ(comments(), before - 1) << c.what;
        ASSERT_EQ(ui_->boxes.size(), 1u) << c.what;
        EXPECT_EQ(ui_->boxes[0].text, u"注釈を削除します") << c.what;
        EXPECT_TRUE(v_->selection().empty()) << c.what;
    }
}

TEST_F(NetCommentsTest, ACopyIsKeptOnlyOnAFreePlace)
{
    auto a = comment(5, 10, 2);
    comment(5, 10, 4);
    struct Case {
        const char* what;
        Place at;
        bool kept;
    };
    // Columns 6 to 9 lie wholly inside the comment on row 4, and 20 to 20 is a span without width.
    // The last case differs from the second only in its end column, so width is what decides
    // between them.
    for (const Case c : {Case{"onto the other", {6, 9, 4}, false}, Case{"one column", {20, 20, 6}, false},
                         Case{"free", {20, 25, 6}, true}}) {
        ComPtr<IUnknown> copy_unknown;
        ASSERT_EQ(a->Clone(copy_unknown.put()), S_OK);
        auto copy = copy_unknown.query<IProjComment>();
        copy->put_Layer(layer_.get());
        copy->put_StartID(c.at.start);
        copy->put_EndID(c.at.end);
        copy->put_HeadingPosition(c.at.row);
        // Counted after the copy has its layer and its place, so a rise of one can come only from
        // KeepCommentCopy.
        const int before = comments();
        EXPECT_EQ(arrowpane::KeepCommentCopy(*v_, copy), c.kept) << c.what;
        EXPECT_EQ(comments(), before + (c.kept ? 1 : 0)) << c.what;
    }
}

// The steps build on each other: each starts from the place the one before left. The last two
// arguments are the dragged edge, 0 for the left and 1 for the right, and the column in which it
// was pressed.
TEST_F(NetCommentsTest, ResizingSwapsPastTheOtherEdgeAndRefusesAnotherCommentsBody)
{
    auto c = comment(10, 15, 2);
    comment(20, 25, 2);
    const LONG top = row_top(2) + 2, bottom = row_top(2) + row_height() - 2;
    // The right edge dragged left of the left edge.
    EXPECT_TRUE(arrowpane::ResizeCommentTo(*v_, c.get(), RECT{column_left(10), top, column_left(7) + 5, bottom}, 1, 15));
    EXPECT_EQ(place_of(c.get()), (Place{7, 10, 2}));
    // An edge that ends in the column it was pressed in changes nothing.
    EXPECT_TRUE(arrowpane::ResizeCommentTo(*v_, c.get(), RECT{column_left(7) + 3, top, column_left(10), bottom}, 0, 7));
    EXPECT_EQ(place_of(c.get()), (Place{7, 10, 2}));
    // Onto the other comment's body.
    EXPECT_FALSE(arrowpane::ResizeCommentTo(*v_, c.get(), RECT{column_left(7), top, column_left(22), bottom}, 1, 10));
    EXPECT_EQ(place_of(c.get()), (Place{7, 10, 2}));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"注釈が重なっています");
    // The edges meeting delete the comment.
    const int before = comments();
    // The left edge ends in column 10, where the right edge already is, so no width is left.
    EXPECT_TRUE(arrowpane::ResizeCommentTo(*v_, c.get(), RECT{column_left(10) + 3, top, column_left(10), bottom}, 0, 7));
    EXPECT_EQ(comments(), before - 1);
}

TEST_F(NetCommentsTest, ANewCommentSpansTheDraggedColumnsOnlyWhenItLeavesItsStartColumnOnAFreePlace)
{
    comment(20, 25, 3);
    LONG column = 0, row = 0;
    ui_->beeps.clear();
    // Rows count from 0, so row kItemRows is the first one below the last item row.
    EXPECT_FALSE(arrowpane::CommentSpanStart(*v_, POINT{column_left(5) + 3, row_top(kItemRows) + 5}, &column, &row));
    EXPECT_EQ(ui_->beeps.size(), 1u) << "below the rows";
    ASSERT_TRUE(arrowpane::CommentSpanStart(*v_, POINT{column_left(5) + 3, row_top(3) + 5}, &column, &row));
    EXPECT_EQ(column, 5);
    EXPECT_EQ(row, 3);
    const int before = comments();
    // Nine pixels into column 5 is still the start column. The single message box counted after
    // the next drag shows that this one ends without a message.
    EXPECT_TRUE(arrowpane::CreateCommentSpan(*v_, row, column, POINT{column_left(5) + 9, row_top(3) + 9}));
    EXPECT_EQ(comments(), before) << "the start column only";
    EXPECT_TRUE(arrowpane::CreateCommentSpan(*v_, row, column, POINT{column_left(22) + 5, row_top(3) + 9}));
    EXPECT_EQ(comments(), before) << "ending on another comment";
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"注釈が重なっています");
    // Columns 5 to 12 stop short of the comment at 20 to 25, so the same start that was refused
    // before now gives a comment.
    EXPECT_TRUE(arrowpane::CreateCommentSpan(*v_, row, column, POINT{column_left(12) + 5, row_top(3) + 9}));
    ASSERT_EQ(comments(), before + 1);
}

TEST_F(NetCommentsTest, AnEmptyRubberBandClearsTheSelectionUnlessCtrlOrShiftIsDown)
{
    auto node = node_at(cell(5, 2));
    const RECT empty_band{column_left(30), row_top(6), column_left(35), row_top(8)};
    ComPtr<IProjLayer> earlier;
    // The node is selected again on each pass, because the pass without keys clears the selection.
    // The band catches nothing, so what is left afterwards depends on the keys alone.
    for (UINT keys : {0u, static_cast<UINT>(MK_CONTROL), static_cast<UINT>(MK_SHIFT)}) {
        v_->SelectOne(0, node.get());
        arrowpane::SelectInBand(*v_, keys, empty_band);
        EXPECT_EQ(v_->selection().size(), keys ? 1u : 0u) << keys;
        // The layer the band before made is let go (its contents with it), not merely dropped.
        if (earlier) {
            ComPtr<IUnknown> nodes;
            earlier->get_Nodes(nodes.put());
            EXPECT_FALSE(nodes) << keys;
        }
        // Holding a reference keeps the layer object alive past the next band, so the next pass
        // can ask it for its nodes and find none.
        earlier = v_->selection_edits().selection_layer;
        ASSERT_TRUE(earlier) << keys;
    }
    // Columns 4 to 7 and rows 1 to 4 enclose the node at column 5, row 2. Catching it must leave
    // both the project and the number of undo steps as they were.
    const RECT catching{column_left(4), row_top(1), column_left(7), row_top(4)};
    v_->SelectOne(0, nullptr);
    const std::string before = project_json();
    const int steps = undo_steps();
    arrowpane::SelectInBand(*v_, 0, catching);
    // (Walking the history rebuilt the layer: its one node is the one to be caught.)
    ComPtr<IUnknown> list;
    layer_->get_Nodes(list.put());
    ComPtr<IDispatch> only;
    list.query<IProjNodes>()->Item(0, only.put());
    EXPECT_EQ(v_->selection(), std::vector<IUnknown*>{id_of(only.get())});
    EXPECT_TRUE(same_project(before));
    EXPECT_EQ(undo_steps(), steps);
}

// A sheet of columns of 20 pixels right of x 200 and rows of 20 below y 40, 20 columns to a
// print page, that keeps the current page and the view position it is given.
class ZoomSheet final : public platform::ComObject<ZoomSheet, schedra::QSheetDCNotImpl<IQSheetDC>> {
public:
    SHORT page = 1;
    // The comma stores the value first and then returns S_OK; the other one-line members work the
    // same way.
    HRESULT get_UnitPerPage(LONG* p) override { return *p = 20, S_OK; }
    HRESULT get_CurrentPage(SHORT* p) override { return *p = page, S_OK; }
    HRESULT put_CurrentPage(SHORT v) override { return page = v, S_OK; }
    // Integer division gives the column and the remainder the pixels into it: x 403 is column 10,
    // offset 3, and y 65 is row 1. Points left of 200 or above 40 round toward zero, so the
    // mapping holds only from the origin on.
    HRESULT LPtoSH(LONG x, LONG y, LONG* column, LONG* offset, LONG* row, LONG* slot, LONG) override
    {
        *column = (x - 200) / 20;
        *offset = (x - 200) % 20;
        *row = (y - 40) / 20;
        *slot = 0;
        return S_OK;
    }
    // The inverse of LPtoSH for a column and its offset: column 10 with offset 3 gives x 403. For
    // y it returns the top of the row, since LPtoSH does not keep the pixels within a row.
    HRESULT SHtoLP(LONG column, LONG offset, LONG row, LONG slot, LONG* x, LONG* y, LONG) override
    {
        *x = 200 + column * 20 + offset;
        *y = 40 + (row + slot) * 20;
        return S_OK;
    }
};

class NetAreaZoomTest : public ViewFixture {};

TEST_F(NetAreaZoomTest, TheAreaZoomMakesThePageAtTheMiddleOfItsColumnsCurrent)
{
    auto doc = new_document();
    current_layer(doc.get());
    auto sheet = ZoomSheet::make();
    ForwardingDocument& shown = attachable(doc.get());
    // The sheet is put in place before Attach, so the view meets it from the start.
    shown.sheet = ComPtr<IUnknown>(static_cast<IQSheetDC*>(sheet.get()));
    auto view = host();
    ASSERT_EQ(view->Attach(&shown), S_OK);
    auto others = listen(doc.get());
    struct Case {
        LONG first, last;
        SHORT page;
    };
    // The middle of 10 and 30 is column 20, the first of page 2 with 20 columns to a page. The
    // middle of 0 and 38 is 19, the last column of page 1. The second case also has to bring the
    // page back from 2.
    for (const Case c : {Case{10, 30, 2}, Case{0, 38, 1}}) {
        others->codes.clear();
        arrowpane::ZoomToArea(*impl(view.get()), RECT{200 + 20 * c.first + 3, 65, 200 + 20 * c.last + 3, 125});
        EXPECT_EQ(sheet->page, c.page) << c.first << ".." << c.last;
        // The exact comparison also fails if a zoom notifies the document's other listeners twice.
        EXPECT_EQ(others->codes, std::vector<DISPID>{-8});
    }
    view->Detach();
}

}  // namespace
}  // namespace arrowpane_test
