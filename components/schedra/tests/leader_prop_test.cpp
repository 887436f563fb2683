// The leader page, offscreen in a page host over nodes of the fake layer that carry a leader:
// what it reads and writes, the reset of a moved label, and its pictures on the recording DC.
#include <platform/gdi/devices.h>

#include <penline/ids.h>
#include <string>

#include "leader_prop.h"
#include "page_host_fixture.h"
#include "proj_leader.h"

namespace schedra_test {
namespace {

using schedra::CLeaderProp;

// Two numbers packed in one LONG: 120 in the low word and 30 in the high word, 1966200 together.
// The tests rely on it being other than 0, as an offset of 0 means the label was not moved.
constexpr LONG kMoved = (30 << 16) | 120;  // a label dragged away from its node

// The tests put leaders with known values on nodes of the layer, open the page over such a node
// and read the leader back through the node. Pictures are checked by comparing recorded drawing
// calls: the page's output for an item is held against what its own draw helper records for the
// same shapes, so no call text of the helper is written out here.
class LeaderPropTest : public PageTestBase {
protected:
    // A node of the layer with a leader of the values.
    schedra::CProjNode* node_with_leader(LONG offset, SHORT frame = 1, SHORT kind = 0, SHORT align = 1)
    {
        auto* node = layer->add_node(2, 1, 1, kDay0 + 2);
        auto leader = schedra::CProjLeader::make();
        leader->put_Offset(offset);
        leader->put_FrameStyle(frame);
        leader->put_Style(kind);
        leader->put_Align(align);
        // The leader is filled in before the node gets it. The local reference ends with the
        // function, and the tests reach the leader again through leader_of.
        node->put_Leader(static_cast<IProjLeader*>(leader.get()));
        return node;
    }
    static ComPtr<IProjLeader> leader_of(schedra::CProjNode* node)
    {
        ComPtr<IUnknown> leader;
        node->get_Leader(leader.put());
        // A node without a leader leaves the pointer null, so the query is skipped and an empty
        // pointer is returned.
        return leader ? leader.query<IProjLeader>() : ComPtr<IProjLeader>();
    }
    struct LeaderValues {
        LONG offset = -1;
        SHORT frame = -1, kind = -1, align = -1;
        // The comparison covers the four values at once, so a test that changes one of them also
        // notices a change in the others.
        bool operator==(const LeaderValues&) const = default;
    };
    static LeaderValues values(IProjLeader* leader)
    {
        LeaderValues v;
        leader->get_Offset(&v.offset);
        leader->get_FrameStyle(&v.frame);
        leader->get_Style(&v.kind);
        leader->get_Align(&v.align);
        return v;
    }
    ComPtr<CLeaderProp> show(std::vector<IUnknown*> objects, bool with_helper = true)
    {
        auto page = CLeaderProp::make();
        // The helper has to be dropped before the page is opened, so that the page already lacks
        // it when it reads the node and fills its lists.
        if (!with_helper) page->drop_draw_helper();
        open(page.get(), std::move(objects));
        return page;
    }
    int selection(int id) const { return static_cast<int>(SendMessage(item(id), LB_GETCURSEL, 0, 0)); }
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the notification follows by hand.
    void pick(int id, int index)
    {
        SendMessage(item(id), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        command(id, LBN_SELCHANGE);
    }
    // What the page draws for the item (or the sample), as recorded calls.
    std::string drawn(int id, int index, bool selected = false)
    {
        HDC dc = platform::CreateRecordingDC(300, 80);
        DRAWITEMSTRUCT dis{};
        // The sample is an owner-drawn button and the others are list items. The index goes into
        // both itemID and itemData, as a list box would fill them for items that carry their index
        // as data.
        dis.CtlType = id == CLeaderProp::kSample ? ODT_BUTTON : ODT_LISTBOX;
        dis.CtlID = static_cast<UINT>(id);
        dis.itemID = static_cast<UINT>(index);
        dis.itemData = static_cast<ULONG_PTR>(index);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = selected ? ODS_SELECTED : 0;
        dis.hwndItem = item(id);
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, 100, 60};
        SendMessage(GetParent(item(id)), WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&dis));
        std::string calls = platform::GetRecordedCalls(dc);
        DeleteDC(dc);
        return calls;
    }
    // The same drawing done by the page's draw helper directly.
    template <typename Draw> static std::string drawn_by_helper(CLeaderProp& page, Draw draw)
    {
        IVeltaDrawHelper* helper = page.draw_helper();
        // A missing helper is reported without ending the function, which must return a string.
        // The drawing is then skipped and the text stays empty.
        EXPECT_TRUE(helper);
        HDC dc = platform::CreateRecordingDC(300, 80);
        if (helper) draw(helper, dc);
        std::string calls = platform::GetRecordedCalls(dc);
        DeleteDC(dc);
        return calls;
    }
};

TEST_F(LeaderPropTest, TheLeadersValuesOpenInTheControlsAndChangesAreWrittenAtApply)
{
    // Frame 3, kind 2 and alignment 0 differ from the defaults 1, 0 and 1, so controls left at
    // their defaults would show. Frame and kind are the list indexes themselves; alignment runs 0
    // left, 1 centre, 2 right.
    auto* node = node_with_leader(kMoved, 3, 2, 0);
    show({node->controlling_unknown()});
    EXPECT_EQ(selection(CLeaderProp::kFrameList), 3);
    EXPECT_EQ(selection(CLeaderProp::kKindList), 2);
    EXPECT_TRUE(checked(CLeaderProp::kLeft));
    EXPECT_EQ(SendMessage(item(CLeaderProp::kFrameList), LB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessage(item(CLeaderProp::kKindList), LB_GETCOUNT, 0, 0), 4);
    EXPECT_FALSE(IsWindowEnabled(item(CLeaderProp::kSample)));
    EXPECT_EQ(host_->page()->IsPageDirty(), S_FALSE);
    // The lists stand on the light grey stock brush.
    EXPECT_EQ(SendMessage(GetParent(item(CLeaderProp::kKindList)), WM_CTLCOLORLISTBOX, 0,
                          reinterpret_cast<LPARAM>(item(CLeaderProp::kKindList))),
              reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH)));

    pick(CLeaderProp::kFrameList, 4);
    pick(CLeaderProp::kKindList, 1);
    click(CLeaderProp::kRight);
    EXPECT_EQ(values(leader_of(node).get()).frame, 3) << "nothing is written before Apply";
    // Three changes were made, but the host was told of the dirty state once.
    EXPECT_EQ(host_->status_log(), (std::vector<DWORD>{PROPPAGESTATUS_DIRTY}));
    ASSERT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(values(leader_of(node).get()), (LeaderValues{kMoved, 4, 1, 2})) << "the offset stays without a reset";
}

TEST_F(LeaderPropTest, ResetIsOfferedForAMovedLabelOnlyAndIsWrittenAgainAtEachApply)
{
    auto* still = node_with_leader(0);
    show({still->controlling_unknown()});
    EXPECT_FALSE(IsWindowEnabled(item(CLeaderProp::kReset)));
    host_->close_page();

    auto* moved = node_with_leader(kMoved);
    show({moved->controlling_unknown()});
    ASSERT_TRUE(IsWindowEnabled(item(CLeaderProp::kReset)));
    click(CLeaderProp::kReset);
    EXPECT_FALSE(IsWindowEnabled(item(CLeaderProp::kReset)));
    EXPECT_EQ(host_->page()->IsPageDirty(), S_OK);
    ASSERT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(values(leader_of(moved).get()).offset, 0);

    // Moved again meanwhile: the next Apply of the same page puts it back again.
    leader_of(moved)->put_Offset(kMoved);
    click(CLeaderProp::kCentre);
    ASSERT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(values(leader_of(moved).get()).offset, 0);
}

TEST_F(LeaderPropTest, WithoutALeaderThePageShowsItsDefaultsAndWritesNothing)
{
    for (const bool with_helper : {true, false}) {
        SCOPED_TRACE(with_helper);
        auto* node = layer->add_node(4, 1, 1, kDay0 + 4);  // no leader
        // The node's whole JSON text is taken before the page opens, so the comparison after Apply
        // catches a write to a field that has no check of its own.
        const std::string before = json_text(node->controlling_unknown());
        auto page = show({node->controlling_unknown()}, with_helper);
        EXPECT_EQ(selection(CLeaderProp::kFrameList), 1);
        EXPECT_EQ(selection(CLeaderProp::kKindList), 0);
        EXPECT_TRUE(checked(CLeaderProp::kCentre));
        EXPECT_FALSE(IsWindowEnabled(item(CLeaderProp::kReset)));
        EXPECT_EQ(drawn(CLeaderProp::kSample, 0), "") << "no sample without a leader";
        // Neither the reset nor a list pick may make the page dirty when there is no leader to
        // write to. Apply then succeeds and has nothing to do.
        click(CLeaderProp::kReset);
        pick(CLeaderProp::kKindList, 3);
        EXPECT_EQ(host_->apply(), S_OK);
        EXPECT_EQ(host_->page()->IsPageDirty(), S_FALSE);
        EXPECT_EQ(json_text(node->controlling_unknown()), before);
        host_->close_page();
    }
}

TEST_F(LeaderPropTest, ListPicturesAreTheDrawHelpersFrameWithTheKindOrTheRuledText)
{
    auto* node = node_with_leader(kMoved);
    auto page = show({node->controlling_unknown()});
    // The item rectangle is 100 by 60, and the frame lies 2 pixels inside it on each side.
    const RECT frame{2, 2, 98, 58};
    const std::string bare_frame = drawn_by_helper(*page, [&](IVeltaDrawHelper* h, HDC dc) {
        RECT r = frame;
        h->DrawFrame(dc, &r);
    });
    ASSERT_FALSE(bare_frame.empty());
    // Kind 3 (none) is the frame alone; the others draw into it.
    EXPECT_EQ(drawn(CLeaderProp::kKindList, 3), bare_frame);
    for (int kind : {0, 1, 2}) {
        const std::string calls = drawn(CLeaderProp::kKindList, kind);
        // rfind with position 0 matches only at the very start, so the item's calls must begin
        // with the frame's calls. The size check after it makes sure something was drawn on top.
        EXPECT_EQ(calls.rfind(bare_frame, 0), 0u) << kind;
        EXPECT_GT(calls.size(), bare_frame.size()) << kind;
    }
    // The arrow is the helper's own, drawn with the black stock pen from the left to the right edge.
    const std::string arrow = drawn_by_helper(*page, [&](IVeltaDrawHelper* h, HDC dc) {
        // The arrow runs 5 pixels inside the frame, from 2 + 5 = 7 to 98 - 5 = 93, at y 30, the
        // middle between 2 and 58.
        h->DrawArrow(dc, POINT{7, 30}, POINT{93, 30}, 0, 0, 0);
    });
    EXPECT_NE(drawn(CLeaderProp::kKindList, 0).find(arrow), std::string::npos);
    EXPECT_NE(drawn(CLeaderProp::kKindList, 0), drawn(CLeaderProp::kKindList, 1));
    EXPECT_NE(drawn(CLeaderProp::kKindList, 1), drawn(CLeaderProp::kKindList, 2)) << "dotted, not plain";

    // Frame style 0 is the bare text in the frame; the other styles rule it.
    const auto ruling = [&](int style) {
        const std::string calls = drawn(CLeaderProp::kFrameList, style);
        EXPECT_EQ(calls.rfind(bare_frame, 0), 0u) << style;
        EXPECT_NE(calls.find("DrawTextW(\"文字\""), std::string::npos) << style;
        // The frame's own calls are cut off first, since lines or rectangles among them would be
        // mistaken for the ruling. The pair then says whether lines and whether boxes were drawn:
        // styles 1 and 2 use lines, 3 and 4 rectangles.
        const std::string rest = calls.substr(bare_frame.size());
        return std::pair(rest.find("LineTo") != std::string::npos, rest.find("Rectangle") != std::string::npos);
    };
    EXPECT_EQ(ruling(0), std::pair(false, false));
    EXPECT_EQ(ruling(1), std::pair(true, false));
    EXPECT_EQ(ruling(2), std::pair(true, false));
    EXPECT_EQ(ruling(3), std::pair(false, true));
    EXPECT_EQ(ruling(4), std::pair(false, true));
    EXPECT_NE(drawn(CLeaderProp::kFrameList, 1), drawn(CLeaderProp::kFrameList, 2)) << "a double underline";
    EXPECT_NE(drawn(CLeaderProp::kFrameList, 3), drawn(CLeaderProp::kFrameList, 4)) << "a double box";
    // A selected item also gets the helper's selection circle.
    const std::string circle = drawn_by_helper(*page, [&](IVeltaDrawHelper* h, HDC dc) {
        RECT r = frame;
        h->DrawSelectedCircle(dc, &r);
    });
    // The circle's calls are looked for anywhere in the text, as the item also draws its frame and
    // kind. The same item unselected must not contain them.
    EXPECT_NE(drawn(CLeaderProp::kKindList, 1, true).find(circle), std::string::npos);
    EXPECT_EQ(drawn(CLeaderProp::kKindList, 1, false).find(circle), std::string::npos);
}

TEST_F(LeaderPropTest, TheSampleIsTheHelpersShapeSampleWithTheLayersBox)
{
    CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IQRect2, layer->box.put_void());
    ASSERT_TRUE(layer->box);
    auto* node = node_with_leader(kMoved, 2, 1, 0);
    auto page = show({node->controlling_unknown()});
    const std::string expected = drawn_by_helper(*page, [&](IVeltaDrawHelper* h, HDC dc) {
        RECT frame{2, 2, 98, 58};
        h->DrawFrame(dc, &frame);
        // The sample's inner rectangle is the frame taken in by 10 pixels on each side: 2 + 10 =
        // 12, 98 - 10 = 88 and 58 - 10 = 48.
        RECT inner{12, 12, 88, 48};
        SetBkMode(dc, TRANSPARENT);
        // The box has to be handed to the helper before the sample is drawn. The last three
        // numbers of the drawing call are the 2, 1 and 0 the node's leader was made with.
        h->put_SelectedQRect2(layer->box.get());
        h->DrawShapeSample2Ex(dc, &inner, 0, 2, 7, 2, 1, 0);
    });
    EXPECT_EQ(drawn(CLeaderProp::kSample, 0), expected);
    ComPtr<IUnknown> handed;
    page->draw_helper()->get_SelectedQRect2(handed.put());
    EXPECT_TRUE(platform::same_object(handed.get(), layer->box.get())) << "a node's label takes its layer's box";

    // Without a draw helper nothing is drawn and nothing is written, though the page reads the
    // leader and answers its lists.
    host_->close_page();
    show({node->controlling_unknown()}, false);
    EXPECT_EQ(drawn(CLeaderProp::kSample, 0), "");
    EXPECT_EQ(drawn(CLeaderProp::kKindList, 0), "");
    EXPECT_EQ(selection(CLeaderProp::kFrameList), 2);
    // Without a helper these changes are not taken up: Apply succeeds, the page stays clean and
    // the leader keeps the values it was created with, its offset included.
    pick(CLeaderProp::kFrameList, 0);
    click(CLeaderProp::kReset);
    ASSERT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(host_->page()->IsPageDirty(), S_FALSE);
    EXPECT_EQ(values(leader_of(node).get()), (LeaderValues{kMoved, 2, 1, 0}));
}

}  // namespace
}  // namespace schedra_test
