// The layer painter over a real layer beside a small sheet: the order of the element painters
// in the two passes, the offset of a non-current layer, the draw helper's settings, and which
// nodes a page shows at its edges.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>

#include <chronoruler/ids.h>
#include <chronoruler/iqtimescale.h>
#include <penline/ids.h>
#include <penline/iveltadrawhelper.h>
#include <schedra/iqsheetdc.h>
#include <schedra/iqthunderline.h>

#include "layer_fixture.h"
#include "layer_painter.h"
#include "net_geometry.h"
#include "print_element_painter.h"

namespace schedra_test {
namespace {

using schedra::FormDrawState;

// A document whose print sheet puts column c at x = 100 + 10c and row r, sub-line s at
// y = 50 + 20r + s.
class SheetDoc final
    : public platform::ComObject<SheetDoc, platform::DispatchImpl<SheetDoc, schedra::PlanworkNotImpl<IPlanwork>>,
                                 schedra::QSheetDCNotImpl<IQSheetDC>> {
public:
    // An empty table: nothing of this document can be called by name through IDispatch, and the
    // tests need only the direct calls.
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }
    HRESULT get_IsShowHoliday(LONG* pVal) override { return *pVal = 1, S_OK; }
    HRESULT get_ItemCount(SHORT* pVal) override { return *pVal = 10, S_OK; }
    HRESULT get_ColumnUnitWidth(LONG, LONG* pVal) override { return *pVal = 10, S_OK; }
    HRESULT SHtoLP(LONG xKid, LONG, LONG yKid, LONG nVID, LONG* px, LONG* py, LONG) override
    {
        *px = 100 + 10 * xKid;
        *py = 50 + 20 * yKid + nVID;
        return S_OK;
    }
    // This height is not the distance between rows in SHtoLP, which is 20. The progress line test
    // depends on the 50: its bend rises by 60 % of it.
    HRESULT get_RowUnitHeight(LONG, LONG* pVal) override { return *pVal = 50, S_OK; }
    // The time scale is made on the first request and kept, so later requests reach the same
    // object. If it cannot be made, the answer is E_NOINTERFACE with a null pointer, as for an
    // unknown interface.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQTimeScale) {
            if (!scale) {
                CoCreateInstance(CLSID_QTimeScale, nullptr, CLSCTX_INPROC_SERVER, IID_IQTimeScale, scale.put_void());
                if (scale) scale->CreateFromDays(45292.0, 60, nullptr, nullptr, 0, 1);
            }
            if (scale) return scale->QueryInterface(riid, ppv);
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ComPtr<IQTimeScale> scale;
    // The same mapping for one axis at a time: direction 0 is horizontal, anything else vertical.
    // It has to agree with SHtoLP, or points found in the two ways would not meet. Row 2 with
    // offset 3 gives 50 + 40 + 3 = 93.
    HRESULT _SHtoLP(SHORT nDir, LONG nSeg, LONG nOff, LONG* pnPos, LONG) override
    {
        *pnPos = nDir == 0 ? 100 + 10 * nSeg + nOff : 50 + 20 * nSeg + nOff;
        return S_OK;
    }
    IUnknown* unknown() { return static_cast<IPlanwork*>(this); }
};

// Records what it is asked to paint, and the window origin at each call.
class RecordingPainter final : public schedra::ElementPainter {
public:
    // The device context is borrowed and must be the one the layer is drawn on, since its window
    // origin is what gets recorded.
    explicit RecordingPainter(HDC dc) : dc_(dc) {}
    void PaintNode(HDC, IProjNode*, const RECT&) override { log("node"); }
    void PaintActivity(HDC, IProjAct*, const RECT&, bool current, COLORREF color, int mode, bool) override
    {
        log("act mode=" + std::to_string(mode) + (current ? " current" : "") + " color=" + std::to_string(color));
    }
    void PaintComment(HDC, IUnknown*, const RECT&) override { log("comment"); }
    void PaintProgressLine(HDC, IProjLayer*, const RECT&) override { log("progress"); }
    std::vector<std::string> calls;

private:
    void log(std::string what)
    {
        // Read at the moment of the call, because the shift of a layer is in place only while its
        // elements are drawn and is gone afterwards.
        POINT org{};
        GetWindowOrgEx(dc_, &org);
        calls.push_back(what + " y0=" + std::to_string(org.y));
    }
    HDC dc_;
};

// One layer with two nodes and one activity, drawn through DrawLayer into a recording device
// context. Tests change the layer or the state and then compare what the painter was asked for.
class LayerPainterTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        CoCreateInstance(CLSID_VeltaDrawHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaDrawHelper,
                         state.drawHelper.put_void());
        // The assertion is fatal, so a test body does not run with a null helper.
        ASSERT_TRUE(state.drawHelper);
        state.unit = 3;
        state.barOffset = 9;
        state.columnUnitWidth = 10;
        state.rowUnitHeight = 20;
        layer = new_layer();
        // Two nodes and one activity account for the two "node" entries and the single "act" entry
        // the tests expect.
        add_node(layer.get(), 1, 0, 1, 0);
        add_node(layer.get(), 3, 0, 1, 0);
        add_act(layer.get(), 1);
        // Only the low byte is set, which is the red part of a COLORREF; it appears as 255 in the
        // recorded text.
        layer->put_Color(0x0000FF);
    }
    void TearDown() override
    {
        DeleteDC(dc);
        LayerTest::TearDown();
    }
    std::vector<std::string> paint(int mode)
    {
        // A new painter for each call, so the entries of one pass never mix with those of another.
        RecordingPainter painter(dc);
        schedra::DrawLayer(dc, state, painter, layer.get(), clip, mode);
        return painter.calls;
    }

    HDC dc = platform::CreateRecordingDC(400, 400);
    FormDrawState state;
    ComPtr<schedra::CProjLayer> layer;
    // With the sheet's x = 100 + 10c this holds columns 0 to 20, both of them lying exactly on an
    // edge.
    RECT clip{100, 40, 300, 300};
    ComPtr<SheetDoc> sheet_doc = SheetDoc::make();  // outlives the layers, which do not hold it
};

TEST_F(LayerPainterTest, TheFullPassPaintsNodesThenActivitiesThenTheProgressLine)
{
    layer->put_IsActualLine(1);
    state.currentLayer = static_cast<IProjLayer*>(layer.get());
    EXPECT_EQ(
        (std::vector<std::string>{"node y0=0", "node y0=0", "act mode=0 current color=255 y0=0", "progress y0=0"}),
        paint(0));
}

TEST_F(LayerPainterTest, TheHolidayPassPaintsActivitiesOnly)
{
    // The progress line is switched on here as well, so its absence below is due to the pass and
    // not to the setting.
    layer->put_IsActualLine(1);
    EXPECT_EQ((std::vector<std::string>{"act mode=1 color=255 y0=0"}), paint(1));
}

TEST_F(LayerPainterTest, ANonCurrentLayerIsDrawnLowerByItsOffsetButNotItsProgressLine)
{
    struct Case {
        SHORT offset;
        bool current;
        LONG origin;  // window origin y while the nodes and activities are drawn
    };
    // With a unit of 3, one step of offset moves the window origin by -6: 2 gives -12 and -1 gives
    // 6. A negative origin shifts the output down, so a layer with offset 2 appears 12 lower. For
    // the current layer the same offset has no effect.
    for (const Case c : {Case{2, false, -12}, Case{-1, false, 6}, Case{2, true, 0}}) {
        layer->put_Offset(c.offset);
        state.currentLayer = c.current ? static_cast<IProjLayer*>(layer.get()) : nullptr;
        layer->put_IsActualLine(1);
        const auto calls = paint(0);
        // Fatal, since the checks below index the entries: two nodes, the activity and the
        // progress line.
        ASSERT_EQ(4u, calls.size());
        const std::string o = " y0=" + std::to_string(c.origin);
        EXPECT_EQ("node" + o, calls[0]) << c.offset;
        EXPECT_NE(std::string::npos, calls[2].find(o)) << c.offset;
        EXPECT_EQ("progress y0=0", calls[3]) << c.offset;
        POINT org{};
        // The origin must be back at 0 after drawing; otherwise the shift would carry over into
        // whatever is drawn next.
        GetWindowOrgEx(dc, &org);
        EXPECT_EQ(0, org.y);
    }
}

TEST_F(LayerPainterTest, TheHelperTakesTheLayersSettingsAndTheUnitAsRadius)
{
    layer->put_ActivityStyle(2);
    // The pass that paints only activities is enough to fill in the helper, so its settings do not
    // depend on nodes being drawn.
    paint(1);
    SHORT radius = 0, arrow = 0, mode = 0, bar_offset = 0;
    LONG width = 0;
    state.drawHelper->get_NodeRadius(&radius);
    state.drawHelper->get_ArrowLength(&arrow);
    state.drawHelper->get_DispMode(&mode);
    state.drawHelper->get_BarOffset(&bar_offset);
    state.drawHelper->get_UnitWidth(&width);
    // No node radius is set in the state yet, so the unit of 3 stands in for it, and the arrow is
    // three times the radius: 9. The bar offset is 9 as well, but it comes straight from the
    // state.
    EXPECT_EQ(3, radius);
    EXPECT_EQ(9, arrow);
    EXPECT_EQ(2, mode);
    EXPECT_EQ(9, bar_offset);
    EXPECT_EQ(10, width);
    // An explicit radius takes the place of the unit, and the arrow follows it: 3 * 5 = 15.
    state.nodeRadius = 5;
    paint(1);
    state.drawHelper->get_NodeRadius(&radius);
    state.drawHelper->get_ArrowLength(&arrow);
    EXPECT_EQ(5, radius);
    EXPECT_EQ(15, arrow);
}

// Neighbouring pages share the edge column. A node there belongs to the page its activity runs on:
// on the left edge it shows if it starts one, on the right edge if it ends one. A node inside
// needs no activity to show.
TEST_F(LayerPainterTest, PageEdgeNodesShowOnOnePageOnly)
{
    auto edge_layer = schedra::CProjLayer::make();
    edge_layer->put_Document(sheet_doc->unknown());
    edge_layer->Init(0);
    layers_.push_back(edge_layer);
    // x = 100 + 10c: column 0 lies on the left edge, column 20 on the right edge of the clip.
    auto* left_start = add_node(edge_layer.get(), 0, 0, 1, 0);    // only starts an activity
    auto* left_end = add_node(edge_layer.get(), 0, 1, 1, 0);      // only ends one
    auto* right_start = add_node(edge_layer.get(), 20, 2, 1, 0);  // only starts one
    auto* right_end = add_node(edge_layer.get(), 20, 3, 1, 0);    // only ends one
    // Column 25 lies at x = 350, beyond the right edge at 300.
    auto* outside = add_node(edge_layer.get(), 25, 0, 1, 0);
    auto* inside = add_node(edge_layer.get(), 5, 0, 1, 0);
    auto* act1 = add_act(edge_layer.get(), 1);
    auto* act2 = add_act(edge_layer.get(), 2);
    // Only the nodes' own lists are filled in; the activities are given no end nodes. What decides
    // here is whether a node has activities after or before it.
    left_start->AddNext(static_cast<IProjAct*>(act1));
    right_start->AddNext(static_cast<IProjAct*>(act1));
    left_end->AddPrev(static_cast<IProjAct*>(act2));
    right_end->AddPrev(static_cast<IProjAct*>(act2));

    const auto visible = [](schedra::CProjNode* n) {
        return schedra::PrintVisibilityInRect(static_cast<IProjNode*>(n), RECT{100, 40, 300, 300});
    };
    EXPECT_EQ(1, visible(left_start));
    EXPECT_EQ(0, visible(left_end));
    EXPECT_EQ(0, visible(right_start));
    EXPECT_EQ(1, visible(right_end));
    EXPECT_EQ(0, visible(outside));
    EXPECT_EQ(1, visible(inside));
}

TEST_F(LayerPainterTest, APageVisitsTheActivitiesWhoseRouteCanShowThereAndTheirEndsOnly)
{
    auto sheet_layer = schedra::CProjLayer::make();
    sheet_layer->put_Document(sheet_doc->unknown());
    sheet_layer->Init(0);
    layers_.push_back(sheet_layer);
    // x = 100 + 10c: the clip holds columns 0 to 20 and every row.
    struct Case {
        const char* what;
        LONG from, to;  // columns of the ends
        SHORT shape;
        bool painted;
    };
    const Case cases[] = {
        {"inside", 5, 8, 0, true},
        {"out of the page", 10, 40, 0, true},
        {"into the page", 30, 10, 5, true},
        {"beyond the edge, its texts on a band the page holds", 40, 50, 5, false},
        {"beyond the edge, on its own row", 40, 50, 3, false},
        {"beyond the edge, its texts on its start's row", 45, 60, 6, false},
    };
    std::vector<schedra::CProjNode*> ends;
    for (const Case& c : cases) {
        auto* from = add_node(sheet_layer.get(), c.from, 1, 1, 0);
        auto* to = add_node(sheet_layer.get(), c.to, 2, 1, 0);
        // Two nodes are stored per case, so half their number is the index of the case: 0, 1, 2
        // and so on. It becomes the activity's id, by which the painted ones are matched to the
        // table.
        auto* act = add_act(sheet_layer.get(), static_cast<LONG>(ends.size() / 2));
        act->put_Shape(c.shape);
        act->put_StartNode(from->controlling_unknown());
        act->put_EndNode(to->controlling_unknown());
        // The link is made from both sides: the activity knows its end nodes, and each node has
        // the activity in its own list.
        from->AddNext(static_cast<IProjAct*>(act));
        to->AddPrev(static_cast<IProjAct*>(act));
        ends.push_back(from);
        ends.push_back(to);
    }
    // Columns from 0 up give x of at least 100, so no computed point can equal this one.
    const POINT unplaced{-7, -7};
    // Both passes must choose the same activities, so one table serves for the two.
    for (const int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        // Reset before each pass; otherwise points placed in the first pass would pass for work of
        // the second.
        for (schedra::CProjNode* node : ends)
            node->put__dispPoint(1, unplaced);
        struct Painted final : schedra::ElementPainter {
            void PaintNode(HDC, IProjNode*, const RECT&) override {}
            void PaintActivity(HDC, IProjAct* act, const RECT&, bool, COLORREF, int, bool) override
            {
                LONG id = -1;
                act->get_ActID(&id);
                ids.push_back(id);
            }
            void PaintComment(HDC, IUnknown*, const RECT&) override {}
            void PaintProgressLine(HDC, IProjLayer*, const RECT&) override {}
            std::vector<LONG> ids;
        } painter;
        schedra::DrawLayer(dc, state, painter, sheet_layer.get(), clip, mode);
        std::vector<LONG> expected;
        for (std::size_t i = 0; i < std::size(cases); ++i)
            if (cases[i].painted) expected.push_back(static_cast<LONG>(i));
        // Compares the order too: activities are expected in the order in which they were added.
        EXPECT_EQ(expected, painter.ids);
        // The ends of what is painted are placed for it; the others are left as they were.
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            POINT p{};
            // Entry 2 * i is the start node of case i, and the one after it is the end node. The
            // start is looked at even where it lies off the page, as in the case from column 30 to
            // 10, where x must be 400.
            ends[2 * i]->get__dispPoint(1, &p);
            EXPECT_EQ(cases[i].painted, p.x != unplaced.x || p.y != unplaced.y) << cases[i].what;
            if (cases[i].painted) {
                EXPECT_EQ(100 + 10 * cases[i].from, p.x) << cases[i].what;
            }
        }
    }
}

// These tests call the print painter's methods directly, without DrawLayer. What DrawLayer would
// do beforehand, such as placing the nodes, is done by the helpers here.
class PrintElementTest : public LayerPainterTest {
protected:
    ComPtr<schedra::CProjLayer> sheet_layer()
    {
        auto l = schedra::CProjLayer::make();
        l->put_Document(sheet_doc->unknown());
        l->Init(0);
        layers_.push_back(l);
        return l;
    }
    // An activity of the layer between two new nodes, their print points computed; borrowed.
    schedra::CProjAct* linked_act(schedra::CProjLayer* l, LONG from_column, SHORT from_row, LONG to_column,
                                  SHORT to_row)
    {
        auto* from = add_node(l, from_column, from_row, 1, 0);
        auto* to = add_node(l, to_column, to_row, 1, 0);
        LONG x = 0, y = 0;
        // Called for the point it stores in the node, which the painter reads later; the x and y
        // it hands back are not used.
        schedra::CalcNodePoint(static_cast<IProjNode*>(from), x, y, 1, true);
        schedra::CalcNodePoint(static_cast<IProjNode*>(to), x, y, 1, true);
        auto* act = add_act(l, 1);
        act->put_StartNode(from->controlling_unknown());
        act->put_EndNode(to->controlling_unknown());
        return act;
    }
};

TEST_F(PrintElementTest, ABarActivityShowsItsNameAndFiguresAndABarHeightOf25As10)
{
    auto l = sheet_layer();
    l->put_ActivityStyle(2);
    l->put_DateFormat(4);  // the work
    l->put_TextStyle(2);
    auto* act = linked_act(l.get(), 1, 0, 5, 0);  // from (110, 51) to (150, 51)
    // The helper is given 10 for this height, as the check on its bar height below shows.
    act->put_BarHeight1(25);
    act->put_Name(bstr("dig").get());
    act->put_Work(5);
    schedra::PrintElementPainter painter(state);
    // Drops what was recorded before, so the searches below see only this one call.
    platform::ClearRecordedCalls(dc);
    painter.PaintActivity(dc, static_cast<IProjAct*>(act), clip, false, 0, 0, true);
    const std::string calls = platform::GetRecordedCalls(dc);
    SHORT bar = 0, disp = -1;
    state.drawHelper->get_BarHeight1(&bar);
    state.drawHelper->get_DispMode(&disp);
    EXPECT_EQ(10, bar);
    EXPECT_EQ(2, disp);
    // The quotation marks are part of the search: a bare 5 would also be found in coordinates such
    // as 150.
    EXPECT_NE(std::string::npos, calls.find("\"5\"")) << calls;
    EXPECT_NE(std::string::npos, calls.find("\"dig\"")) << calls;

    // In the holiday pass an activity that does not cross holidays is not drawn at all.
    platform::ClearRecordedCalls(dc);
    painter.PaintActivity(dc, static_cast<IProjAct*>(act), clip, false, 0, 1, true);
    const std::string holiday_pass = platform::GetRecordedCalls(dc);
    EXPECT_EQ(std::string::npos, holiday_pass.find("\"dig\""));
    EXPECT_EQ(std::string::npos, holiday_pass.find("Polygon")) << holiday_pass;
}

TEST_F(PrintElementTest, AZeroLengthActivityIsADummyLineWithoutTexts)
{
    auto l = sheet_layer();
    // Both ends are in column 3, at (130, 51) and (130, 71). The activity has no length in time
    // although its ends are on different rows.
    auto* act = linked_act(l.get(), 3, 0, 3, 1);
    // Name and work are set so that there are texts that could be drawn; without them their
    // absence would prove nothing.
    act->put_Name(bstr("zero").get());
    act->put_Work(3);
    schedra::PrintElementPainter painter(state);
    platform::ClearRecordedCalls(dc);
    painter.PaintActivity(dc, static_cast<IProjAct*>(act), clip, false, 0, 0, true);
    const std::string calls = platform::GetRecordedCalls(dc);
    SHORT line_style = -1, hide = -1;
    state.drawHelper->get_LineStyle(&line_style);
    state.drawHelper->get_HideType(&hide);
    EXPECT_EQ(1, line_style);
    EXPECT_EQ(1, hide);
    EXPECT_EQ(std::string::npos, calls.find("\"zero\""));
    EXPECT_EQ(std::string::npos, calls.find("\"3\""));
}

TEST_F(PrintElementTest, TheProgressLineBendsUpAtAnActivityHalfDone)
{
    auto l = sheet_layer();
    auto* act = linked_act(l.get(), 1, 0, 5, 0);  // from (110, 51) to (150, 51)
    // Half of the way from x = 110 to x = 150 is 130, the point where the line is expected to
    // bend.
    act->put_Ratio(50);
    act->put_Shape(1);
    ComPtr<IQThunderLine> thunder;
    ASSERT_EQ(S_OK, l->QueryInterface(IID_IQThunderLine, thunder.put_void()));
    // The line stands at column 2, so its base is x = 100 + 20 = 120.
    thunder->put_ID(2);
    ASSERT_EQ(S_OK, thunder->InsertAct(act->controlling_unknown()));

    schedra::PrintElementPainter painter(state);
    platform::ClearRecordedCalls(dc);
    painter.PaintProgressLine(dc, l.get(), clip);
    const std::string calls = platform::GetRecordedCalls(dc);
    // From the top of column 2 to the activity's middle, 60 % of a row of 50 above its line,
    // down to the bottom of the page, and back up with the base line's pen.
    EXPECT_NE(std::string::npos, calls.find("MoveToEx(120, 50)\nLineTo(130, 21)\nLineTo(120, 300)\n")) << calls;
    EXPECT_NE(std::string::npos, calls.find("LineTo(120, 50)")) << calls;
}

TEST_F(PrintElementTest, AFixedNodeGetsItsMarkUnlessItsLayerDrawsBars)
{
    auto l = sheet_layer();
    auto* node = add_node(l.get(), 5, 1, 1, 0);
    node->put_IsFix(1);
    schedra::PrintElementPainter painter(state);
    // The same fixed node is drawn under both styles, so the layer's style alone decides about the
    // mark, which is recognised by its PolyDraw call.
    for (SHORT style : {0, 2}) {
        l->put_ActivityStyle(style);
        platform::ClearRecordedCalls(dc);
        painter.PaintNode(dc, static_cast<IProjNode*>(node), clip);
        const std::string calls = platform::GetRecordedCalls(dc);
        EXPECT_EQ(style == 0, calls.find("PolyDraw") != std::string::npos) << style << calls;
    }
}

TEST_F(PrintElementTest, ANodeOnTheRightEdgeWithoutIncomingActivitiesDrawsNothing)
{
    auto l = sheet_layer();
    auto* node = add_node(l.get(), 20, 1, 1, 0);  // x = 300 = clip.right
    schedra::PrintElementPainter painter(state);
    platform::ClearRecordedCalls(dc);
    painter.PaintNode(dc, static_cast<IProjNode*>(node), clip);
    // The comparison is with the entire record: a node left to the neighbouring page must not
    // cause even one recorded call.
    EXPECT_EQ("", platform::GetRecordedCalls(dc));
}

}  // namespace
}  // namespace schedra_test
