// The drag edits end to end on a real project: scripted mouse drags through the view's trackers,
// each edit one undo step.
#include <platform/ui/input_player.h>

#include <QTimer>

#include <schedra/iprojcomment.h>
#include <schedra/iprojcomments.h>

#include "net_edits.h"
#include "net_fixture.h"

namespace arrowpane_test {
namespace {

// Plays scripted mouse drags into the control window of a view on a real project and checks what
// the layer holds afterwards. A test that checks undo first commits its set-up, keeps the
// project's JSON, drags, reads the result back through the layer or the object, and then undoes
// one step and compares the JSON. The set-up has to be committed before the JSON is taken, or the
// undone step would hold more than the drag.
std::string drags_at(POINT p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

class NetDragsTest : public NetEditsFixture {
protected:
    // Turns the two points into a script for the player. Of the key flags only MK_CONTROL becomes
    // a held key; a "free" line ends the script whenever keys were given, so that no key stays
    // down for the next drag. The messages are pumped at the end so that posted work is done
    // before the test looks. A failed ASSERT here leaves only this helper, not the calling test.
    void drag(POINT from, POINT to, UINT keys = 0)
    {
        platform::ui::InputPlayer player(v_->control_window());
        std::string script;
        if (keys & MK_CONTROL) script += "hold ctrl\n";
        script += "drag left " + drags_at(from) + " to " + drags_at(to) + " steps 4\n";
        if (keys) script += "free\n";
        ASSERT_TRUE(player.play(script)) << player.error();
        platform::ui::pump_messages();
    }
    // Five pixels right of and below the corner of the cell at slot 0, so that a press falls
    // within the cell and not on its border.
    POINT inside(LONG column, LONG row) { return POINT{cell(column, row, 0).x + 5, cell(column, row, 0).y + 5}; }
    int comments() { return count_of<IProjComments>(&IProjLayer::get_Comments); }
    // Commits the new comment as a step of its own, so that an undo after a later drag takes back
    // the drag alone.
    ComPtr<IProjComment> comment_at(LONG first, LONG last, SHORT row)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(layer_->AddComment(first, last, row, made.put()), S_OK);
        engine_->Commit();
        return made.query<IProjComment>();
    }
};

TEST_F(NetDragsTest, ModeTwoMakesTheEndNodeAndTheActivityInOneStep)
{
    node_at(cell(5, 2));
    mode(2);
    const std::string before = project_json();
    // The drag starts on the existing node and ends in an empty cell, so one node and one activity
    // are added: two nodes and one activity in all.
    drag(cell(5, 2), cell(15, 4));
    EXPECT_EQ(nodes(), 2);
    EXPECT_EQ(acts(), 1);
    EXPECT_TRUE(undone_to(before));
}

TEST_F(NetDragsTest, ModeTwoReleasedInTheStartCellMakesNothingAndShowsArcsStraight)
{
    node_at(cell(5, 2));
    mode(2);
    ASSERT_EQ(view_->put_LineShape(3), S_OK);
    // The shape is sampled by a timer because it differs only while the drag's messages are being
    // handled; once drag returns, the view's own shape is back.
    std::vector<SHORT> shapes;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        SHORT s = 0;
        view_->get_LineShape(&s);
        shapes.push_back(s);
    });
    watch.start(1);
    // Six pixels right and three down stay within a 20 pixel cell, so the release counts as the
    // start cell.
    drag(cell(5, 2), POINT{cell(5, 2).x + 6, cell(5, 2).y + 3});
    watch.stop();
    EXPECT_EQ(nodes(), 1);
    EXPECT_EQ(acts(), 0);
    SHORT shape = 0;
    view_->get_LineShape(&shape);
    EXPECT_EQ(shape, 3) << "the view's own shape comes back";
    EXPECT_NE(std::find(shapes.begin(), shapes.end(), 5), shapes.end()) << "shown straight while dragging";
}

TEST_F(NetDragsTest, ModeThreeSpansACommentAlongTheRow)
{
    mode(3);
    const std::string before = project_json();
    drag(inside(5, 3), inside(12, 3));
    ASSERT_EQ(comments(), 1);
    // The new comment is read as the layer's current one, so this also checks that the drag leaves
    // it current.
    auto made = current(2).query<IProjComment>();
    ASSERT_TRUE(made);
    LONG first = 0, last = 0;
    made->get_StartID(&first);
    made->get_EndID(&last);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 12);
    EXPECT_EQ(v_->selection(), std::vector<IUnknown*>{id_of(made.get())});
    EXPECT_TRUE(undone_to(before));
}

TEST_F(NetDragsTest, ModeThreeEndingInTheStartColumnOrOnAnotherCommentMakesNone)
{
    comment_at(20, 25, 3);
    mode(3);
    // Starting 5 pixels into the column, 8 more end at 13 of 20: still column 5, so nothing is
    // made and no message is shown.
    drag(inside(5, 3), POINT{inside(5, 3).x + 8, inside(5, 3).y});
    EXPECT_EQ(comments(), 1);
    EXPECT_TRUE(ui_->boxes.empty());
    // Column 22 lies within the comment on columns 20 to 25, so this drag is refused with a
    // message.
    drag(inside(8, 3), inside(22, 3));
    EXPECT_EQ(comments(), 1);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"注釈が重なっています");
}

TEST_F(NetDragsTest, ACommentDraggedByItsBodyMovesInOneStep)
{
    auto c = comment_at(5, 10, 2);
    const std::string before = project_json();
    // From column 7 to 17 and row 2 to 5 is ten columns and three rows: 5 to 10 becomes 15 to 20,
    // and row 2 becomes 5.
    drag(inside(7, 2), inside(17, 5));
    LONG first = 0, last = 0;
    SHORT row = 0;
    c->get_StartID(&first);
    c->get_EndID(&last);
    c->get_HeadingPosition(&row);
    EXPECT_EQ(first, 15);
    EXPECT_EQ(last, 20);
    EXPECT_EQ(row, 5);
    EXPECT_TRUE(undone_to(before));
}

TEST_F(NetDragsTest, ANodeDraggedToAnotherColumnTakesThatColumnsDate)
{
    auto node = node_at(cell(5, 2));
    const std::string before = project_json();
    drag(cell(5, 2), cell(9, 2));
    LONG column = 0;
    node->get_HorzID(&column);
    EXPECT_EQ(column, 9);
    DATE date = 0, expected = 0;
    node->get_Date(&date);
    arrowpane::NetTimeScale(*v_)->GetTime(9, 1, &expected);
    EXPECT_EQ(date, expected);
    EXPECT_TRUE(undone_to(before));
}

TEST_F(NetDragsTest, AnActivityLineDraggedToAnotherRowTakesItsMovableNodeThere)
{
    layer_->put_TextStyle(0);  // no text above the line to catch the press
    auto a = node_at(cell(5, 2));
    auto b = node_at(cell(15, 2));
    ComPtr<IUnknown> made;
    ASSERT_EQ(layer_->AddAct(a.get(), b.get(), made.put()), S_OK);
    layer_->put_CurrentActivity(nullptr);
    engine_->Commit();
    auto act = made.query<IProjAct>();
    ComPtr<IUnknown> movable;
    ASSERT_EQ(act->get_MovableNode(movable.put()), S_OK);
    auto node = movable.query<IProjNode>();
    ASSERT_TRUE(node);
    const std::string before = project_json();
    const POINT on_line = v_->ActivityLabelAnchor(act.get());
    // Only the height changes: x is kept, so the row is the one thing the drag can alter.
    drag(on_line, POINT{on_line.x, cell(10, 5).y});
    SHORT row = 0;
    node->get_HeadingPosition(&row);
    EXPECT_EQ(row, 5);
    EXPECT_TRUE(undone_to(before));
}

TEST_F(NetDragsTest, TheRubberBandSelectsWhatItCatches)
{
    auto node = node_at(cell(5, 2));
    // The band runs from column 3, row 1 to column 7, row 3, around the node at column 5, row 2.
    // The next one covers empty cells and so clears the selection.
    drag(POINT{cell(3, 1).x + 2, cell(3, 1).y - 5}, inside(7, 3));
    EXPECT_EQ(v_->selection(), std::vector<IUnknown*>{id_of(node.get())});
    drag(inside(20, 6), inside(25, 8));
    EXPECT_TRUE(v_->selection().empty());
    // The layer the band's catch was gathered into is emptied and let go with the document: kept,
    // its parts would hold one another for ever.
    EXPECT_TRUE(v_->selection_edits().selection_layer);
    // Detached here so that the release can be checked; TearDown detaches the view again, so the
    // call has to bear being repeated.
    v_->Detach();
    EXPECT_FALSE(v_->selection_edits().selection_layer);
}

}  // namespace
}  // namespace arrowpane_test
