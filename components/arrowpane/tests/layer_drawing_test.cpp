// The network of a layer as the view draws it, on the recording device context with the real
// draw helper, whose calls are noted: the passes over two layers, the layer offset, vertical and
// dummy activities, node styles, half nodes, the progress-line vertices and a progress line with no activity on it.
#include <platform/com/memory.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/gdi/owner.h>

#include <algorithm>
#include <penline/ids.h>
#include <schedra/iprojact.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojnode.h>
#include <schedra/iqsheetdc.h>
#include <schedra/iqthunderline.h>
#include <string>

#include "paint_fakes.h"
#include "view_fixture.h"
#include "view_paint.h"
#include "view_paint_state.h"

namespace arrowpane_test {
namespace {

using arrowpane::CProjView;

int layer_count_of(const std::vector<std::string>& log, const std::string& entry)
{
    return static_cast<int>(
        std::count_if(log.begin(), log.end(), [&](const std::string& s) { return s.rfind(entry, 0) == 0; }));
}

std::vector<std::string> layer_entries(const std::vector<std::string>& log, const std::string& entry)
{
    std::vector<std::string> out;
    std::copy_if(log.begin(), log.end(), std::back_inserter(out),
                 [&](const std::string& s) { return s.rfind(entry, 0) == 0; });
    return out;
}

TEST(LayerDrawingRules, DateTextsFollowTheLayersFormat)
{
    struct Case {
        SHORT format;
        std::u16string text;
    };
    const Case cases[] = {{0, u"3/4/6"}, {1, u"3/4"}, {2, u"3/6"}, {3, u"4/6"},
                          {4, u"3"},     {5, u"4"},   {6, u"6"},   {7, u""}};
    for (const Case& c : cases)
        EXPECT_EQ(arrowpane::ActivityDateText(c.format, 3, 4, 6), c.text) << c.format;
}

// The kept sizes of texts: many texts of every length (the empty one, those that fill a cell and
// those kept apart as longer), growing the table many times over, each found with its own size;
// texts never kept, and every text after a clear, are not found.
TEST(LayerDrawingRules, KeptTextSizesFindEachTextWithItsOwnSize)
{
    arrowpane::ViewPaintState::TextSizes kept;
    std::vector<std::u16string> texts;
    for (int i = 0; i < 20000; ++i) {
        std::u16string text(static_cast<std::size_t>(i % 29), u'\u4f5c');
        const std::string figures = std::to_string(i);
        text.append(figures.begin(), figures.end());
        texts.push_back(i == 0 ? std::u16string() : text);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(kept.find(texts[i]), nullptr) << i;
        kept.put(texts[i], SIZE{static_cast<LONG>(i), static_cast<LONG>(texts[i].size())});
    }
    EXPECT_EQ(kept.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const SIZE* found = kept.find(texts[i]);
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(found->cx, static_cast<LONG>(i));
        EXPECT_EQ(found->cy, static_cast<LONG>(texts[i].size()));
    }
    EXPECT_EQ(kept.find(u"never kept"), nullptr);
    EXPECT_EQ(kept.find(std::u16string(40, u'x')), nullptr);
    kept.clear();
    EXPECT_EQ(kept.size(), 0u);
    for (const std::u16string& text : texts)
        ASSERT_EQ(kept.find(text), nullptr);
}

TEST(LayerDrawingRules, HighlightsFollowTheCriticalKindAndTheDuration)
{
    struct Case {
        LONG critical, duration, work;
        int type;
    };
    // 1: RGB(96,0,96); 2: RGB(0,128,128); 3: RGB(0,128,0); 0: none.
    const Case cases[] = {{1, 5, 3, 1}, {1, 2, 3, 1}, {2, 3, 3, 3}, {2, 2, 3, 2}, {0, 2, 3, 2}, {0, 3, 3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(arrowpane::ActivityHighlightType(c.critical, c.duration, c.work), c.type)
            << c.critical << "/" << c.duration << "/" << c.work;
}

// Two layers of a real document on a sheet of 20-pixel rows and columns, with the draw helper
// noted.
TEST(LayerDrawingRules, HolidayStripsAnswerEveryBandAsTheClipDoes)
{
    // The holiday pass asks strips of its clip once per layer and answers each activity's band
    // from them where they tell. Over a clip of many pieces (runs of columns of several widths,
    // gaps of none to three pixels, single pixels at the first and last of a strip, pieces at the
    // box's edges and one short of its height),
    // moved by the window origin or not, every band across it and past its edges must meet the
    // clip exactly when RectVisible says so; under a scaling mapping no strips are made.
    HDC screen = GetDC(nullptr);
    platform::GdiOwner<HDC> dc(CreateCompatibleDC(screen));
    platform::GdiOwner<HBITMAP> bitmap(CreateCompatibleBitmap(screen, 420, 120));
    ReleaseDC(nullptr, screen);
    const HGDIOBJ before = SelectObject(dc.get(), bitmap.get());
    const RECT pieces[] = {{0, 10, 16, 110},    {17, 10, 18, 110},   {32, 10, 33, 110},   {40, 10, 72, 110},
                           {74, 10, 75, 110},   {95, 10, 96, 110},   {120, 10, 136, 110}, {139, 10, 140, 110},
                           {160, 10, 161, 110}, {200, 12, 233, 110}, {300, 10, 301, 110}, {316, 10, 320, 110},
                           {352, 10, 353, 110}, {367, 10, 368, 110}, {395, 10, 400, 110}};
    platform::GdiOwner<HRGN> clip(CreateRectRgn(0, 0, 0, 0));
    for (const RECT& r : pieces) {
        platform::GdiOwner<HRGN> piece(CreateRectRgnIndirect(&r));
        CombineRgn(clip.get(), clip.get(), piece.get(), RGN_OR);
    }
    int met = 0, missed = 0;
    for (const POINT origin : {POINT{0, 0}, POINT{-37, 5}, POINT{250, -3}}) {
        SetWindowOrgEx(dc.get(), origin.x, origin.y, nullptr);
        SelectClipRgn(dc.get(), clip.get());
        arrowpane::ActivityCull cull;
        cull.clip_kind = GetClipBox(dc.get(), &cull.clip);
        arrowpane::KeepHolidayStrips(dc.get(), cull);
        ASSERT_FALSE(cull.holiday_strips.empty());
        for (LONG left = cull.clip.left - 40; left < cull.clip.right + 40; ++left)
            for (const LONG width : {1, 2, 15, 16, 17, 33, 70, 200}) {
                const RECT band{left, cull.clip.top, left + width, cull.clip.bottom};
                const bool expected = RectVisible(dc.get(), &band) != FALSE;
                ASSERT_EQ(arrowpane::HolidayBandMeetsClip(dc.get(), left, left + width, cull), expected)
                    << "band " << left << ".." << left + width << ", origin " << origin.x << "," << origin.y;
                ++(expected ? met : missed);
            }
    }
    EXPECT_GT(met, 1000);
    EXPECT_GT(missed, 1000);
    // A mapping that scales: the strips would not cover the clip's pixels as the band does.
    SetMapMode(dc.get(), MM_ANISOTROPIC);
    SetWindowExtEx(dc.get(), 2, 2, nullptr);
    SetViewportExtEx(dc.get(), 3, 3, nullptr);
    arrowpane::ActivityCull scaled;
    scaled.clip_kind = GetClipBox(dc.get(), &scaled.clip);
    arrowpane::KeepHolidayStrips(dc.get(), scaled);
    EXPECT_TRUE(scaled.holiday_strips.empty());
    SelectObject(dc.get(), before);
}

class LayerDrawingTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        CoCreateInstance(CLSID_VeltaDrawHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaDrawHelper,
                         real_helper_.put_void());
        ASSERT_TRUE(real_helper_) << "the element drawing library is registered";
        PaintRecordingHelper::real = real_helper_.get();
        PaintRecordingHelper::log = &log_;
        register_class(CLSID_VeltaDrawHelper, &PaintRecordingHelper::create);

        doc_ = new_document();
        ComPtr<IUnknown> made;
        ASSERT_EQ(doc_->AddLayer(0, 2, 0, 0, made.put()), S_OK);
        other_ = made.query<IProjLayer>();
        current_ = current_layer(doc_.get());
        ASSERT_TRUE(other_ && current_);
        doc_->put_CurrentLayer(current_.get());
        doc_->put_IsShowHoliday(1);
        other_->put_Color(RGB(255, 0, 0));
        current_->put_Color(RGB(0, 255, 0));
        current_->put_HolidayStyle(0);
        paint_real_sheet(ComPtr<IUnknown>(doc_.get()).get());
        view_ = host();
        ASSERT_EQ(view_->Attach(&attachable(doc_.get())), S_OK);
        v_ = impl(view_.get());
        v_->UpdateLayout();
        const arrowpane::ViewLayout& l = v_->layout();
        network_ = RECT{l.item_area_width, l.header_height, l.draw_right, l.draw_bottom};
    }
    void TearDown() override
    {
        if (view_) view_->Detach();
        PaintRecordingHelper::log = nullptr;
        PaintRecordingHelper::real = nullptr;
        ViewFixture::TearDown();
        real_helper_ = nullptr;
    }
    ComPtr<IProjNode> node(IProjLayer* layer, LONG x, LONG y)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(layer->AddNode(x, y, 0, made.put()), S_OK);
        auto out = made.query<IProjNode>();
        // Placed by its cell: the column and item row under the point.
        if (out) out->InitFromID(layer, (x - 200) / 20, static_cast<SHORT>((y - 40) / 20), 0);
        return out;
    }
    ComPtr<IProjAct> act(IProjLayer* layer, IProjNode* a, IProjNode* b, const char16_t* name = nullptr)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(layer->AddAct(a, b, made.put()), S_OK);
        auto out = made.query<IProjAct>();
        if (out && name) out->put_Name(platform::Bstr(name).get());
        return out;
    }
    std::vector<std::string> draws(bool holiday_pass)
    {
        platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(800, 400));
        log_.clear();
        if (holiday_pass)
            v_->DrawLayersHolidayPass(dc.get(), network_);
        else
            v_->DrawLayersMainPass(dc.get(), network_);
        return log_;
    }

    ComPtr<IVeltaDrawHelper> real_helper_;
    std::vector<std::string> log_;
    ComPtr<IProjLayer> other_, current_;
    ComPtr<IProjView> view_;
    CProjView* v_ = nullptr;
    RECT network_{};
};

TEST_F(LayerDrawingTest, TheHolidayPassDrawsOnlyCrossingActivitiesAndTheCurrentLayerComesLast)
{
    // A crossing activity on each layer and a plain one on the current layer, in columns apart.
    auto o = act(other_.get(), node(other_.get(), 260, 50).get(), node(other_.get(), 320, 50).get());
    auto c1 = act(current_.get(), node(current_.get(), 380, 50).get(), node(current_.get(), 440, 50).get());
    auto c2 = act(current_.get(), node(current_.get(), 500, 50).get(), node(current_.get(), 560, 50).get());
    ASSERT_TRUE(o && c1 && c2);
    o->put_IsAccrossHoliday(1);
    c1->put_IsAccrossHoliday(1);
    c2->put_IsAccrossHoliday(0);
    other_->put_HolidayStyle(0);

    const auto first = layer_entries(draws(true), "DrawActivity2");
    ASSERT_EQ(first.size(), 2u) << "only the crossing activities";
    POINT o1{}, o2{}, c11{}, c12{};
    ASSERT_TRUE(arrowpane::ActivityEndPoints(o.get(), &o1, &o2));
    ASSERT_TRUE(arrowpane::ActivityEndPoints(c1.get(), &c11, &c12));
    EXPECT_EQ(first[0].rfind("DrawActivity2(" + pt_text(o1), 0), 0u) << first[0];
    EXPECT_EQ(first[1].rfind("DrawActivity2(" + pt_text(c11), 0), 0u) << first[1];

    // The main pass draws all three; crossing ones with the hide pen of the layer's holiday style.
    const auto main = draws(false);
    const auto lines = layer_entries(main, "DrawActivity2");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("DrawActivity2(" + pt_text(o1), 0), 0u) << "the other layer first";
    const auto hides = layer_entries(main, "put_HideType");
    EXPECT_EQ(hides, (std::vector<std::string>{"put_HideType(0)", "put_HideType(0)", "put_HideType(3)"}));

    // With holidays hidden nothing is drawn in the holiday pass and nothing hides.
    doc_->put_IsShowHoliday(0);
    EXPECT_EQ(layer_count_of(draws(true), "DrawActivity2"), 0);
    EXPECT_EQ(layer_entries(draws(false), "put_HideType"),
              (std::vector<std::string>{"put_HideType(3)", "put_HideType(3)", "put_HideType(3)"}));
}

TEST_F(LayerDrawingTest, AnOffsetLayerIsDrawnLowerButItsCommentsStay)
{
    // Rows of 20 pixels: the node radius is 5 and an offset of 2 moves the layer 20 pixels down.
    ASSERT_EQ(v_->layout().node_radius, 5);
    other_->put_Offset(2);
    act(other_.get(), node(other_.get(), 300, 50).get(), node(other_.get(), 400, 50).get());
    ComPtr<IUnknown> comment;
    ASSERT_EQ(other_->AddComment(10, 14, 1, comment.put()), S_OK);
    const auto main = draws(false);
    const auto lines = layer_entries(main, "DrawActivity2");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("@-20"), std::string::npos) << lines[0];
    for (const auto& n : layer_entries(main, "DrawNode"))
        EXPECT_NE(n.find("@-20"), std::string::npos) << n;
    const auto comments = layer_entries(main, "DrawComment");
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0].find('@'), std::string::npos) << comments[0];

    // The current layer is never shifted.
    current_->put_Offset(2);
    act(current_.get(), node(current_.get(), 300, 110).get(), node(current_.get(), 400, 110).get());
    const auto again = layer_entries(draws(false), "DrawActivity2");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].find('@'), std::string::npos) << again[1];
}

TEST_F(LayerDrawingTest, VerticalActivitiesAreDottedWithoutTextsAndDummiesOfNoWorkShowNoDate)
{
    current_->put_DateFormat(0);
    auto vertical =
        act(current_.get(), node(current_.get(), 300, 50).get(), node(current_.get(), 300, 130).get(), u"upright");
    ASSERT_TRUE(vertical);
    auto main = draws(false);
    EXPECT_EQ(layer_entries(main, "put_LineStyle").back(), "put_LineStyle(1)");
    EXPECT_EQ(layer_count_of(main, "DrawAttrText"), 0) << "no name and no date";

    auto dummy =
        act(current_.get(), node(current_.get(), 400, 170).get(), node(current_.get(), 500, 170).get(), u"dummy");
    ASSERT_TRUE(dummy);
    dummy->put_LineStyle(1);
    dummy->put_Work(0);
    main = draws(false);
    const auto texts = layer_entries(main, "DrawAttrText");
    ASSERT_EQ(texts.size(), 1u) << "the name only";
    EXPECT_NE(texts[0].find("dummy"), std::string::npos);

    // With work the dummy shows its figures in the layer's format.
    dummy->put_Work(3);
    LONG work = 0, term = 0, without = 0;
    dummy->get_Work(&work);
    dummy->get_Term(&term);
    dummy->get_TermWithoutHoliday(&without);
    const std::u16string date = arrowpane::ActivityDateText(0, work, without, term);
    const auto with_date = layer_entries(draws(false), "DrawAttrText");
    ASSERT_EQ(with_date.size(), 2u);
    EXPECT_NE(with_date[1].find(std::string(date.begin(), date.end())), std::string::npos) << with_date[1];
}

TEST_F(LayerDrawingTest, NodeStylesDecideSymbolAndNameAndHalfNodesLeaveNoRoom)
{
    // A bar-style layer: style 1 nodes show no symbol unless the layer is the current one.
    other_->put_ActivityStyle(2);
    auto a = node(other_.get(), 300, 50);
    a->put_Style(1);
    auto b = node(current_.get(), 300, 110);
    b->put_Style(0);
    b->put_Name(platform::Bstr(u"unnamed").get());
    auto main = draws(false);
    const auto symbols = layer_entries(main, "DrawNode");
    ASSERT_EQ(symbols.size(), 1u) << "only the current layer's node";
    EXPECT_EQ(symbols[0].rfind("DrawNode(0,", 0), 0u) << symbols[0];
    EXPECT_EQ(layer_count_of(main, "DrawAttrText"), 0) << "style 0 shows no name";

    // Half nodes at both ends: the arrow leaves no room at either end and takes arrow type 2.
    auto s = node(current_.get(), 400, 150);
    auto e = node(current_.get(), 500, 150);
    s->put_Style(10);
    e->put_Style(10);
    auto half = act(current_.get(), s.get(), e.get());
    ASSERT_TRUE(half);
    SHORT heading = 0;
    LONG vert = 0;
    s->get_HeadingPosition(&heading);
    s->get_VertID(&vert);
    half->put_HeadingPosition(heading);
    half->put_HeadingPositionY(vert);
    main = draws(false);
    EXPECT_EQ(layer_entries(main, "put_IsStartNodeOffset").back(), "put_IsStartNodeOffset(0)");
    EXPECT_EQ(layer_entries(main, "put_IsEndNodeOffset").back(), "put_IsEndNodeOffset(0)");
    const auto types = layer_entries(main, "put_ArrowType");
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types[types.size() - 2], "put_ArrowType(2)") << "before the line; restored after";
    EXPECT_EQ(layer_count_of(main, "DrawHalfNode"), 2);
}

TEST_F(LayerDrawingTest, ProgressVerticesFollowTheShapeOfTheActivity)
{
    auto n1 = node(current_.get(), 300, 50);
    auto n2 = node(current_.get(), 500, 130);
    auto a = act(current_.get(), n1.get(), n2.get());
    ASSERT_TRUE(a);
    n1->put__dispPoint(0, POINT{100, 100});
    n2->put__dispPoint(0, POINT{200, 150});
    a->put_Ratio(40);
    const LONG heading_y = arrowpane::ActivityHeadingY(a.get(), v_->sheet());
    // u = 20 * 3 / 5 = 12; the bow is 12 * (50 - 10) / 50, rounded: 10.
    struct Case {
        SHORT shape;
        POINT at;
    };
    const Case cases[] = {{0, {140, 120}},       {1, {140, 110}}, {2, {140, 130}}, {3, {140, heading_y}},
                          {4, {140, heading_y}}, {5, {140, 150}}, {6, {140, 100}}};
    for (const Case& c : cases) {
        a->put_Shape(c.shape);
        POINT got{-1, -1};
        ASSERT_EQ(v_->GetProgressPoint(a.get(), &got), S_OK);
        EXPECT_EQ(got.x, c.at.x) << "shape " << c.shape;
        EXPECT_EQ(got.y, c.at.y) << "shape " << c.shape;
    }
    POINT got{};
    EXPECT_EQ(v_->GetProgressPoint(nullptr, &got), E_INVALIDARG);
    view_->Detach();
    EXPECT_EQ(v_->GetProgressPoint(a.get(), &got), E_NOINTERFACE) << "without the sheet";
    view_ = nullptr;
}

TEST_F(LayerDrawingTest, AProgressLineWithoutActivitiesRunsStraightDownAndBackDotted)
{
    // A layer with a progress line and nothing on it, handles shown (progress mode).
    ASSERT_EQ(current_->put_IsActualLine(1), S_OK);
    ASSERT_EQ(view_->put_InputMode(4), S_OK);
    auto line = current_.query<IQThunderLine>();
    ASSERT_TRUE(line);
    LONG column = 0;
    line->get_ID(&column);
    POINT top{};
    ASSERT_EQ(v_->sheet()->SHtoLP(column, 0, 0, 0, &top.x, &top.y, 0), S_OK);
    platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(800, 400));
    const RECT pane{200, 40, 800, 400};
    v_->DrawLayer(dc.get(), current_.get(), pane, false, true);
    const std::string calls = platform::GetRecordedCalls(dc.get());
    const std::size_t start = calls.find("MoveToEx(" + std::to_string(top.x) + ", " + std::to_string(top.y));
    ASSERT_NE(start, std::string::npos) << calls;
    std::vector<std::string> path;
    for (std::size_t at = start; at < calls.size();) {
        const std::size_t end = calls.find('\n', at);
        const std::string entry = calls.substr(at, end - at);
        if (entry.rfind("LineTo", 0) == 0 || entry.rfind("FillRect", 0) == 0 || entry.rfind("FrameRect", 0) == 0 ||
            entry.find("style=0x2") != std::string::npos)
            path.push_back(entry);
        at = end + 1;
    }
    ASSERT_EQ(path.size(), 5u) << calls.substr(start);
    // The solid stroke down to the pane's bottom, a filled handle at each end, then the dotted
    // stroke back up to the top: no vertex and no vertex frame between.
    auto square = [](POINT at) {
        return "FillRect({" + std::to_string(at.x - 5) + "," + std::to_string(at.y - 5) + "," +
               std::to_string(at.x + 5) + "," + std::to_string(at.y + 5) + "}, BLACK_BRUSH)";
    };
    const POINT bottom{top.x, pane.bottom};
    EXPECT_EQ(path[0], square(top));
    EXPECT_EQ(path[1], "LineTo(" + std::to_string(bottom.x) + ", " + std::to_string(bottom.y) + ")");
    EXPECT_EQ(path[2], square(bottom));
    EXPECT_NE(path[3].find("style=0x2"), std::string::npos) << path[3];
    EXPECT_EQ(path[4], "LineTo(" + std::to_string(top.x) + ", " + std::to_string(top.y) + ")");
}

TEST_F(LayerDrawingTest, SelectedObjectsAreMarkedByInvertingTheirOutline)
{
    auto a = act(current_.get(), node(current_.get(), 260, 50).get(), node(current_.get(), 360, 50).get());
    ASSERT_TRUE(a);
    platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(800, 400));
    v_->UpdateNodeVisibility(current_.get(), network_);
    v_->DrawSelectionMarks(dc.get());
    EXPECT_EQ(platform::GetRecordedCalls(dc.get()).find("6684742)"), std::string::npos) << "nothing selected";
    v_->SelectOne(0, a.get());
    v_->DrawSelectionMarks(dc.get());
    // One inverting copy of the outline's box.
    const std::string calls = platform::GetRecordedCalls(dc.get());
    std::size_t marks = 0;
    for (std::size_t at = calls.find("6684742)"); at != std::string::npos; at = calls.find("6684742)", at + 1))
        ++marks;
    EXPECT_EQ(marks, 1u) << calls;
}

}  // namespace
}  // namespace arrowpane_test
